/*
 * Shows how many places of one kind a trip has, as an icon beside a two-part text row. A fixed
 * table maps the kind's number to its icon file and its singular and plural text keys, and both
 * static lookups go through it. setPOICount can be called again on the same label: it replaces the
 * icon and rebuilds the row each time.
 */
#include "app/trip/RLTripViewPOILabel.h"

#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/widgets/OstraComponentsView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/ImageView.h"

namespace {

struct KindNames {
    int type;
    const char* icon;
    const char* singular;
    const char* plural;
};

// The numbers repeat those of RLTripPOIKind in the header, so a new kind needs an entry in both.
// Shops use one key for singular and plural.
constexpr KindNames kKinds[] = {
    {5, "food_count_icon.png", "POI_RESTARAUNT", "POI_RESTARAUNTS"},
    {6, "shop_count_icon.png", "POI_MALL", "POI_MALL"},
    {10, "hotel_count_icon.png", "POI_HOTEL", "POI_HOTELS"},
    {11, "attraction_count_icon.png", "POI_ATTRACTION", "POI_ATTRACTIONS"},
    {9999, "flight_count_icon.png", "POI_FLIGHT", "POI_FLIGHTS"},
};

const KindNames* kindOf(int type) {
    for (const auto& kind : kKinds)
        if (kind.type == type) return &kind;
    return nullptr;
}

const gfx::Color kPOILabelGrey = gfx::RGB(92, 92, 92);

}  // namespace

RLTripViewPOILabel::RLTripViewPOILabel(const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<RLTripViewPOILabel> RLTripViewPOILabel::create(const ui::Rect& frame) {
    auto label = std::make_shared<RLTripViewPOILabel>(frame);
    label->prepare();
    return label;
}

// Meant to run once, from create: a second run would add another icon and row on top of the first
// ones.
void RLTripViewPOILabel::prepare() {
    userInteractionEnabled = false;
    setFrame({frame().origin.x, frame().origin.y, kWidth, kHeight});
    setBackgroundColor(gfx::Color::white());
    icon_ = ui::ImageView::create({0, 0, kHeight, kHeight});
    addSubview(icon_);
    l_ = OstraComponentsView::create();
    addSubview(l_);
}

std::string RLTripViewPOILabel::iconName(int type) {
    const auto* kind = kindOf(type);
    return kind ? kind->icon : "";
}

std::string RLTripViewPOILabel::nameKey(int count, int type) {
    const auto* kind = kindOf(type);
    if (!kind) return "";
    return count >= 2 ? kind->plural : kind->singular;
}

void RLTripViewPOILabel::setPOICount(int count, int type) {
    const std::string icon = iconName(type);
    // An unknown kind sets a null image, so the icon of an earlier call does not stay behind.
    icon_->setImage(icon.empty() ? nullptr : NoCache::imageNamedWithoutCache(icon));
    const std::string key = nameKey(count, type);
    const bool chinese = Gotham::chineseInterface();

    l_->clearItems();
    auto number = std::make_shared<OstraAttrItem>();
    number->text = std::to_string(count);
    number->font = Gotham::gothamBookWithSize(chinese ? 20 : 18, false);
    number->color = kPOILabelGrey;
    auto name = std::make_shared<OstraAttrItem>();
    name->text = key.empty() ? "" : core::localized(key);
    name->font = Gotham::defaultWithSize(chinese ? 14 : 12);
    name->color = kPOILabelGrey;
    l_->appendItem(number);
    l_->appendItem(name);
    // The margins depend on the direction of the row and are set before it is rendered. Both
    // layouts start at x = 35, which is the 27 wide icon plus a gap of 8.
    if (chinese) {
        number->margin = name->margin = {2, 0};
        l_->renderWithLeft(35, 0, kHeight);
    } else {
        number->margin = name->margin = {0, -3.5};
        l_->renderVerticalWithLeft(35, 0);
    }
}
