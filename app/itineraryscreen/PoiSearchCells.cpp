/*
 * Builds the rows of the place searches and fills them with texts and pictures. A cell comes into
 * being in two steps: create() makes it under a shared pointer, then build() adds the subviews
 * that setPoi() or update() write to later. A cell made by its constructor alone therefore has
 * null labels and cannot be filled. The place row is refilled as a whole by setPoi(), while the
 * two add rows rework their add line or button in update().
 */
#include "app/itineraryscreen/PoiSearchCells.h"

#include <algorithm>

#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/widgets/OstraComponentsView.h"
#include "platform/core/Format.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"

namespace {

const gfx::Color kPoiRowNameGrey = gfx::Color::colorWithWhite(92.0 / 255.0);
const gfx::Color kPoiRowSoftGrey = gfx::Color::colorWithWhite(0.6);

std::shared_ptr<ui::Label> poiRowLabel(const ui::Rect& frame, gfx::FontPtr font, gfx::Color color) {
    auto label = ui::Label::create(frame);
    label->setBackgroundColor(gfx::Color::clear());
    label->setFont(std::move(font));
    label->textColor = color;
    return label;
}

std::shared_ptr<ui::Label> notFoundLine(const ui::Rect& frame) {
    auto label = poiRowLabel(frame, Gotham::defaultBoldWithSize(16), kPoiRowSoftGrey);
    label->setText(core::localized("POI_NO_FOUND"));
    return label;
}

// The text build() puts in first and the one update() swaps in both come from here, so the swap
// keeps font, colour and margin.
std::shared_ptr<OstraAttrItem> addLineText(const std::string& key) {
    auto item = std::make_shared<OstraAttrItem>();
    item->text = core::localized(key);
    item->font = Gotham::defaultWithSize(16);
    item->color = kPoiRowSoftGrey;
    item->margin = {4, 1};
    return item;
}

}  // namespace

// ---- OstraPOICell ----

OstraPOICell::OstraPOICell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<OstraPOICell> OstraPOICell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<OstraPOICell>(reuseIdentifier);
    cell->build();
    return cell;
}

void OstraPOICell::build() {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(gfx::Color::clear());
    auto content = contentView();
    icon = ui::ImageView::create({15, 15, 34, 34});
    content->addSubview(icon);
    // The texts start at 57, which is 8 points right of the icon's edge at 15 + 34 = 49.
    nameLabel = poiRowLabel({57, 14, 239, 21}, Gotham::defaultWithSize(16), kPoiRowNameGrey);
    // A place's name on one line of a fixed row: a long one ends in an ellipsis.
    nameLabel->fit = ui::LabelFit::MayShortenContent;
    content->addSubview(nameLabel);
    descriptionLabel = poiRowLabel({57, 35, 239, 15}, Gotham::defaultWithSize(11), kPoiRowSoftGrey);
    content->addSubview(descriptionLabel);
    auto arrow = ui::ImageView::create({287, 14.5, 29, 33});
    arrow->setImage(ui::imageNamed("gray_arrow.png"));
    arrow->setContentMode(ui::ContentMode::Center);
    content->addSubview(arrow);
}

// Both paths write icon, name and description, so a cell used again shows nothing of the place it
// held before.
void OstraPOICell::setPoi(const std::shared_ptr<OstraPOI>& poi) {
    poi_ = poi;
    if (!poi) {
        icon->setImage(nullptr);
        nameLabel->setText("");
        descriptionLabel->setText("");
        return;
    }
    const auto iconName = poi->searchIconImage();
    // A place without an icon name clears the picture; skipping the call would leave the previous
    // place's icon standing.
    icon->setImage(iconName ? ui::imageNamed(*iconName) : nullptr);
    nameLabel->setText(poi->localizedName());
    // A missing address and an empty one count the same: either way the model's parent address
    // stands in.
    const std::string address = poi->address.value_or("");
    descriptionLabel->setText(address.empty() ? OstraModel::sharedInstance()->parentAddressOfPlace(poi) : address);
}

// ---- OstraNewPOICell ----

OstraNewPOICell::OstraNewPOICell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<OstraNewPOICell> OstraNewPOICell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<OstraNewPOICell>(reuseIdentifier);
    cell->build();
    return cell;
}

void OstraNewPOICell::build() {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(gfx::Color::clear());
    auto content = contentView();
    auto box = ui::View::create({15, 40, 290, 44});
    box->setBackgroundColor(gfx::Color::white());
    content->addSubview(box);
    // The rule covers the box's lowest 3 points: the box runs from 40 to 84, the rule from 81 to
    // 84. It is added after the box so that it lies on top.
    auto rule = ui::View::create({15, 81, 290, 3});
    rule->setBackgroundColor(gfx::Color::colorWithWhite(231.0 / 255.0));
    content->addSubview(rule);
    notFoundLabel = notFoundLine({15, 15, 200, 20});
    content->addSubview(notFoundLabel);
    label = OstraComponentsView::create();
    auto plus = std::make_shared<OstraAttrItem>();
    plus->image = ui::imageNamed("tripedit_flights_add.png");
    plus->margin = {0, 8};
    // The order matters: the plus takes index 0 and the text index 1, and update() replaces the
    // item at index 1.
    label->appendItem(plus);
    label->appendItem(addLineText("POI_ADD_ADDRESS_NAME"));
    content->addSubview(label);
    renderLabel();
}

void OstraNewPOICell::update() {
    auto text = addLineText("POI_ADD_ADDRESS");
    // Without a font the text cannot be measured and the item keeps its default width. Rounding up
    // keeps a fraction of a point from being cut off the end.
    if (text->font)
        text->width = std::ceil(gfx::TextMeasurer::current().sizeOfText(text->text, *text->font, {0, 0},
                                                                        gfx::LineBreakMode::Clip, 1).width);
    label->updateItem(text, 1);
    // A line of the full 266 points starts at (320 - 266) / 2 = 27, which leaves 12 points to
    // either edge of the 290 wide box.
    label->setMaxWidth(266);
    renderLabel();
}

void OstraNewPOICell::renderLabel() {
    label->renderWithLeft(15, 46, 30);
    auto frame = label->frame();
    frame.origin.x = (320 - frame.size.width) / 2;
    label->setFrame(frame);
}

// ---- RLNewPOICellTableViewCell ----

RLNewPOICellTableViewCell::RLNewPOICellTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// build() calls shared_from_this(), which works once a shared pointer owns the cell; that is why
// it runs here and not in the constructor.
std::shared_ptr<RLNewPOICellTableViewCell> RLNewPOICellTableViewCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<RLNewPOICellTableViewCell>(reuseIdentifier);
    cell->build();
    return cell;
}

void RLNewPOICellTableViewCell::build() {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(gfx::Color::clear());
    auto content = contentView();
    // Line and button inside the row: it is the list's last row, and a
    // list's end cuts what reaches past it.
    notFoundLabel = notFoundLine({0, kNotFoundTop, 200, 20});
    content->addSubview(notFoundLabel);
    addBtn = ui::Button::create({0, kButtonTopBelowLine, 100, kButtonHeight});
    // The left 55 and right 20 points of the picture keep their shape and the part between them
    // stretches, so one picture serves titles of different length.
    const gfx::CapInsets caps{0, 55, 0, 20};
    for (auto [name, state] : {std::pair{"add_new_poi_btn_default.png", ui::ControlStateNormal},
                               std::pair{"add_new_poi_btn_selected.png", ui::ControlStateHighlighted}}) {
        if (auto image = ui::imageNamed(name))
            addBtn->setBackgroundImage(std::make_shared<const gfx::Image>(image->resizableWithCapInsets(caps)), state);
    }
    addBtn->setTitleColor(kPoiRowSoftGrey, ui::ControlStateNormal);
    addBtn->setTitleColor(gfx::Color::white(), ui::ControlStateHighlighted);
    addBtn->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
    // 45 points clear the picture's plus, 5 end the title. As content insets:
    // title insets would narrow the title's own width and cut it short.
    addBtn->contentEdgeInsets = {0, 45, 0, 5};
    // The cell owns the button and the button keeps the action, so a strong pointer in it would
    // keep the cell alive for good.
    std::weak_ptr<RLNewPOICellTableViewCell> weak = std::static_pointer_cast<RLNewPOICellTableViewCell>(shared_from_this());
    addBtn->addAction(
        [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
            if (auto cell = weak.lock()) cell->selectBtn();
        },
        ui::ControlEventTouchUpInside);
    content->addSubview(addBtn);
}

std::string RLNewPOICellTableViewCell::titleFor(int poiType, const std::string& name) {
    const char* key = nullptr;
    switch (poiType) {
    case 5: key = "POI_ADD_RESTAURANT_%S"; break;
    case 6: key = "POI_ADD_SHOP_%S"; break;
    case 10: key = "POI_ADD_HOTEL_%S"; break;
    case 11: key = "POI_ADD_ATTRACTION_%S"; break;
    case 15: key = "POI_ADD_TRAFFIC_%S"; break;
    case 21: key = "POI_ADD_ACTIVITY_%S"; break;
    // Categories outside the list land here, among them the initial 0, and the name is left out of
    // the title.
    default: return core::localized(kBadTypeTitle);
    }
    return core::localizedFormat(key, name);
}

// Reads poiType, poiName and foundNothing as they are now. The setters only store, so a change
// shows after the next call.
void RLNewPOICellTableViewCell::update() {
    const std::string title = titleFor(poiType, poiName);
    addBtn->setTitle(title, ui::ControlStateNormal);
    auto font = addBtn->titleLabel()->font();
    const double textWidth =
        font ? gfx::TextMeasurer::current().sizeOfText(title, *font, {0, 0}, gfx::LineBreakMode::Clip, 1).width : 0;
    auto frame = addBtn->frame();
    // The content insets use 50 of the 60 extra points and 10 stay spare. A title 123.4 wide gives
    // 124 + 60 = 184; one wider than 294 hits the limit of 354.
    frame.size.width = std::min(std::ceil(textWidth) + 60, kMaxButtonWidth);
    // Without the line the button stands in the middle of the row.
    notFoundLabel->setHidden(!foundNothing);
    // With the line above it the button spans 32 to 72 of the 75 points. Without the line it
    // starts at floor((75 - 40) / 2) = 17.
    frame.origin.y = foundNothing ? kButtonTopBelowLine : std::floor((height() - kButtonHeight) / 2);
    addBtn->setFrame(frame);
}

void RLNewPOICellTableViewCell::selectBtn() {
    if (auto target = delegate.lock()) target->selectBtn();
}
