/*
 * Makes ready-styled controls, mostly from data: each bar button is one BarButtonLook handed to
 * barButton, which loads the pictures and applies size and shift. The green and remove buttons and
 * the caption are styled by their own functions, and imageContaints draws several pictures into
 * one. No views are kept between calls, so a caller gets a new button each time and owns it.
 */
#include "app/widgets/OstraViewFactory.h"

#include <cmath>

#include "app/category/UIFont+Gotham.h"
#include "platform/core/Device.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/NamedImages.h"

namespace {

enum class Loading { Cached, Uncached };

// Size, pictures and horizontal picture shift of one bar button; the shift
// differs before system 7, whose bars place their items differently. The
// label names the picture for whoever cannot see it (and for scripts).
struct BarButtonLook {
    const char* label;
    double width, height;
    const char* normal;
    const char* highlighted;
    Loading loading;
    // Points to the right; a negative value moves the picture left.
    double shiftBefore7, shiftFrom7;
    bool clearBackground = false;
    bool tallImage = false;  // top and bottom image insets of -10
};

ui::ImagePtr load(const char* name, Loading loading) {
    return loading == Loading::Cached ? ui::imageNamed(name) : ui::imageNamedUncached(name);
}

// False for 7.0 itself, which already takes the newer shift.
bool beforeSystem7() { return core::Device::compareSystemVersion("7.0") < 0; }

std::shared_ptr<ui::Button> barButton(const BarButtonLook& look) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({0, 0, look.width, look.height});
    button->accessibilityLabel = look.label;
    button->setImage(load(look.normal, look.loading), ui::ControlStateNormal);
    button->setImage(load(look.highlighted, look.loading), ui::ControlStateHighlighted);
    const double s = beforeSystem7() ? look.shiftBefore7 : look.shiftFrom7;
    const double vertical = look.tallImage ? -10 : 0;
    // Opposite left and right insets move the picture without changing its width: a button 65 wide
    // with a shift of 21.5 draws its picture area from 21.5 to 86.5, past its own right edge. The
    // frame does not move with it. A vertical inset of -10 makes the area of a button 44 high 64
    // high.
    button->imageEdgeInsets = {vertical, s, vertical, -s};
    if (look.clearBackground) button->setBackgroundColor(gfx::Color::clear());
    return button;
}

double textWidth(const std::string& text, const gfx::FontPtr& font) {
    // No text means no width, and the measurer is not asked.
    if (text.empty()) return 0;
    return gfx::TextMeasurer::current().lineWidth(text, *font);
}

// The width is fixed by the caller and does not follow the title, unlike that of the remove
// button. Only the normal state is given a background.
std::shared_ptr<ui::Button> greenButton(const std::string& title, double width, const char* background) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({0, 0, width, 30});
    button->setBackgroundImage(ui::imageNamedUncached(background), ui::ControlStateNormal);
    button->setTitle(title, ui::ControlStateNormal);
    button->titleLabel()->setFont(gfx::Font::boldSystemFontOfSize(13));
    // Lifts the title by one point, while the content insets below lower the whole content by one;
    // both pairs are opposite, so neither changes a height.
    button->titleEdgeInsets = {-1, 0, 1, 0};
    button->titleLabel()->shadowOffset = {0, 1};
    button->contentEdgeInsets = {1, 0, -1, 0};
    return button;
}

// The caps are the left and top parts that keep their size when the picture is stretched. A
// missing picture stays null, so the button state or view simply goes without one.
ui::ImagePtr stretchable(const ui::ImagePtr& image, int leftCap, int topCap) {
    if (!image) return nullptr;
    return std::make_shared<const gfx::Image>(image->stretchableWithCaps(leftCap, topCap));
}

}  // namespace

std::shared_ptr<ui::Button> OstraViewFactory::okButton() {
    // The values follow the order of BarButtonLook: label, width, height, the two pictures,
    // loading, then the shift before system 7 (12.5) and from 7 on (21.5). The two flags may be
    // left off and are then false.
    return barButton({"Done", 65, 44, "navbar_ok.png", "navbar_ok_hl.png", Loading::Uncached, 12.5, 21.5});
}
std::shared_ptr<ui::Button> OstraViewFactory::shareButton() {
    return barButton({"share", 70, 44, "navbar_share.png", "navbar_share_hl.png", Loading::Uncached, 15, 26});
}
std::shared_ptr<ui::Button> OstraViewFactory::shareButton2() {
    // The trailing pair keeps the background as it is and turns on the tall picture area.
    return barButton({"share", 54, 44, "share_button_image.png", "share_button_image_hl.png", Loading::Uncached, 5, 20,
                      false, true});
}
std::shared_ptr<ui::Button> OstraViewFactory::tripButton() {
    return barButton({"trip", 60, 44, "navbar_trip.png", "navbar_trip_hl.png", Loading::Uncached, 6, 21.5});
}
std::shared_ptr<ui::Button> OstraViewFactory::addButton() {
    return barButton({"add", 56, 44, "navbar_add.png", "navbar_add_hl.png", Loading::Uncached, 5, 20, false, true});
}
std::shared_ptr<ui::Button> OstraViewFactory::mapButton() {
    return barButton({"map", 60, 44, "dest_baritem_map.png", "dest_baritem_map_hl.png", Loading::Cached, 6, 21.5});
}
std::shared_ptr<ui::Button> OstraViewFactory::homeButton() {
    return barButton({"home", 60, 44, "navbar_home.png", "navbar_home_hl.png", Loading::Cached, 6, 21.5});
}
std::shared_ptr<ui::Button> OstraViewFactory::cancelButton() {
    return barButton({"cancel", 60, 44, "navbar_cancel.png", "navbar_cancel_hl.png", Loading::Cached, 6, 21.5});
}
std::shared_ptr<ui::Button> OstraViewFactory::backButton() {
    // The one bar button here whose picture moves left, by 10 or 23 points.
    return barButton({"back", 60, 44, "navbar_back.png", "navbar_back_hl.png", Loading::Cached, -10, -23});
}
std::shared_ptr<ui::Button> OstraViewFactory::nextButton() {
    return barButton({"next", 65, 44, "navbar_next.png", "navbar_next_hl.png", Loading::Uncached, 13, 28});
}
std::shared_ptr<ui::Button> OstraViewFactory::navigationbarArchiveButton() {
    return barButton({"archive", 70, 44, "navbar_archive.png", "navbar_archive_hl.png", Loading::Uncached, 15, 29});
}
std::shared_ptr<ui::Button> OstraViewFactory::routeInfoButton() {
    // Both shifts are 10, so the system version makes no difference; the last value asks for a
    // clear background.
    return barButton({"route info", 60, 44, "navbar_info", "navbar_info_hl", Loading::Cached, 10, 10, true});
}
std::shared_ptr<ui::Button> OstraViewFactory::routeMapButton() {
    return barButton({"route map", 60, 44, "navbar_map", "navbar_map_hl", Loading::Cached, 10, 10, true});
}
std::shared_ptr<ui::Button> OstraViewFactory::trashButton() {
    // 65 high, where the other bar buttons are 44.
    return barButton({"delete", 55, 65, "navbar_trash", "navbar_trash_hl", Loading::Cached, 10, 17.5, true});
}
std::shared_ptr<ui::Button> OstraViewFactory::sortButton() {
    return barButton({"sort", 59, 44, "navbar_sort.png", "navbar_sort_hl.png", Loading::Cached, 10, 21});
}

// Callers must check for nullptr before wrapping the result in a bar item, since a type outside 1
// to 3 has no button.
std::shared_ptr<ui::Button> OstraViewFactory::parentPlaceButtonWithParentType(int parentType) {
    switch (parentType) {
    case 1:
        return barButton({"country", 60, 44, "navbar_country.png", "navbar_country_hl.png", Loading::Uncached, 9, 21});
    case 2:
        return barButton(
            {"province", 60, 44, "navbar_province.png", "navbar_province_hl.png", Loading::Uncached, 9, 21});
    case 3:
        return barButton({"city", 60, 44, "navbar_city.png", "navbar_city_hl.png", Loading::Uncached, 9, 21});
    default:
        return nullptr;
    }
}

std::shared_ptr<ui::Button> OstraViewFactory::greenButtonWithTitle(const std::string& title) {
    return greenButton(title, 61, "rightitem_btn.png");
}

std::shared_ptr<ui::Button> OstraViewFactory::bigGreenButtonWithTitle(const std::string& title) {
    return greenButton(title, 70, "big_green_btn.png");
}

std::shared_ptr<ui::Button> OstraViewFactory::removeButtonWithTitle(const std::string& title) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    setRemoveButton(button, title);
    return button;
}

// Can be called again on the same button with a new title: each property is overwritten and the
// width is worked out afresh. The origin of the frame is kept, so a button that was already placed
// stays where it is.
void OstraViewFactory::setRemoveButton(const std::shared_ptr<ui::Button>& button, const std::string& title) {
    if (!button) return;
    auto normal = stretchable(ui::imageNamed("remove_button.png"), 65, 18);
    auto highlighted = stretchable(ui::imageNamed("remove_button_hl.png"), 65, 18);
    button->setBackgroundImage(normal, ui::ControlStateNormal);
    button->setBackgroundImage(highlighted, ui::ControlStateHighlighted);
    button->setTitle(title, ui::ControlStateNormal);
    // Moves the title 13 points to the right without narrowing it.
    button->titleEdgeInsets = {0, 13, 0, -13};
    button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    button->setTitleColor(gfx::RGB(196, 52, 79), ui::ControlStateHighlighted);
    button->setTitleShadowColor(gfx::Color::clear(), ui::ControlStateNormal);
    button->titleLabel()->shadowOffset = {0, -1};
    auto font = Gotham::defaultWithSize(16);
    button->titleLabel()->setFont(font);
    ui::Rect f = button->frame();
    // Measured with the same font the title label was just given, or the width would not fit the
    // title. A title 40 wide gives 100, an empty one 60.
    f.size.width = textWidth(title, font) + 60;
    // The highlighted picture sets the height for both states.
    f.size.height = ui::imageSize(highlighted).height;
    button->setFrame(f);
}

std::shared_ptr<ui::View> OstraViewFactory::tripviewLocationLabel(const std::string& text) {
    auto label = ui::Label::create();
    label->setBackgroundColor(gfx::Color::clear());
    auto font = gfx::Font::boldSystemFontOfSize(13);
    label->setFont(font);
    label->textColor = gfx::Color::colorWithWhite(0.6);
    label->textAlignment = ui::TextAlignment::Center;
    label->setText(text);
    const double t = textWidth(text, font);
    // For a text 50 wide the label is 70 and the container 72.
    label->setFrame({0, 0, t + 20, 18});

    auto container = ui::View::create({0, 0, t + 22, 18});
    container->setClipsToBounds(true);
    auto background = ui::ImageView::create(container->bounds());
    background->setImage(stretchable(ui::imageNamedUncached("tripview_locationlabel_background.png"), 1, 0));
    // The background goes in first so that the text lies over it.
    container->addSubview(background);
    container->addSubview(label);
    return container;
}

// Works in two passes, because the canvas needs its full height before anything can be drawn: the
// first keeps the usable pictures with their scaled heights, the second draws them in the given
// order without gaps.
ui::ImagePtr OstraViewFactory::imageContaints(const std::vector<ui::ImagePtr>& images) {
    constexpr double kWidth = 290;
    std::vector<std::pair<ui::ImagePtr, double>> rows;
    double total = 0;
    for (const auto& image : images) {
        const ui::Size size = ui::imageSize(image);
        // A picture without width would scale to an endless height.
        if (!(size.width > 0) || !(size.height > 0) || !std::isfinite(size.width) || !std::isfinite(size.height))
            continue;
        // Small pictures are enlarged as well: 580 by 400 and 145 by 100 both become 290 by 200,
        // for a total of 400.
        const double height = size.height * kWidth / size.width;
        rows.emplace_back(image, height);
        total += height;
    }
    if (rows.empty()) return nullptr;
    gfx::Canvas canvas({kWidth, total}, 1.0);
    double y = 0;
    for (const auto& [image, height] : rows) {
        canvas.drawImage(*image, {0, y, kWidth, height});
        y += height;
    }
    return std::make_shared<const gfx::Image>(canvas.image());
}
