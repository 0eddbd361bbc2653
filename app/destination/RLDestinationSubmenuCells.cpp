/*
 * Builds the two kinds of row of the sub-list menu in code and keeps their text, icons and
 * highlight in step with the model object they are given. A row is made by create(), which lays
 * out its controls for a 320-point width, then filled by setSubitem or setPlace, which ask for a
 * new layout. layoutSubviews finishes the work that depends on the space or the text: the left
 * inset of a sub-list's button, and the centring of the parent row's arrow and label.
 */
#include "app/destination/RLDestinationSubmenuCells.h"

#include <algorithm>

#include "app/feed/RLFeaturedCells.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPlace.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NamedImages.h"

namespace {

// The width the rows are built with. The sub-list button takes 320 - 40 = 280 points and the
// selected mark starts at x = 280, so the two do not overlap.
constexpr double kSubmenuRowWidth = 320;
const gfx::Color kSubmenuText = gfx::RGB(92, 92, 92);
const gfx::Color kSubmenuAccent = gfx::RGB(74, 189, 204);

}  // namespace

// ---- Sub-list row ----

std::pair<const char*, const char*> RLDestinationPlaceSubitemCell::iconsForKind(RLPlaceSubitemKind kind) {
    // Both names of a pair are set or both are null, so setSubitem can test the first alone. A
    // kind without a case here gets no icon.
    switch (kind) {
        case RLPlaceSubitemKind::Route: return {"dest_map_route", "dest_map_route_hl"};
        case RLPlaceSubitemKind::City: return {"dest_menu_icon_city", "dest_menu_icon_city_hl"};
        case RLPlaceSubitemKind::Sights: return {"dest_menu_icon_attration", "dest_menu_icon_attration_hl"};
        case RLPlaceSubitemKind::Restaurant: return {"dest_menu_icon_restaurant", "dest_menu_icon_restaurant_hl"};
        case RLPlaceSubitemKind::Mall: return {"dest_menu_icon_shopping", "dest_menu_icon_shopping_hl"};
        case RLPlaceSubitemKind::Hotel: return {"dest_menu_icon_hotel", "dest_menu_icon_hotel_hl"};
        default: return {nullptr, nullptr};
    }
}

std::shared_ptr<RLDestinationPlaceSubitemCell> RLDestinationPlaceSubitemCell::create() {
    auto cell = std::make_shared<RLDestinationPlaceSubitemCell>(ui::TableViewCellStyle::Default, kClassName);
    cell->setFrame(ui::Rect(0, 0, kSubmenuRowWidth, height()));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->btnItem = ui::Button::create(ui::Rect(0, 0, kSubmenuRowWidth - 40, height()));
    cell->btnItem->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
    cell->btnItem->setTitleColor(kSubmenuText, ui::ControlStateNormal);
    cell->btnItem->setTitleColor(kSubmenuAccent, ui::ControlStateHighlighted);
    cell->btnItem->titleLabel()->setFont(gfx::Font::systemFontOfSize(15));
    cell->btnItem->titleEdgeInsets = ui::EdgeInsets(0, 10, 0, 0);
    // Touches select the row: the menu hears them.
    cell->btnItem->userInteractionEnabled = false;
    cell->hightLightIcon = ui::ImageView::withImage(ui::imageNamed("dest_menu_selected"));
    cell->hightLightIcon->setFrame(ui::Rect(kSubmenuRowWidth - 40, 14, 20, 20));
    cell->hightLightIcon->setContentMode(ui::ContentMode::Center);
    cell->hightLightIcon->setHidden(true);
    // The constraint serves as the store of the left space: it starts at 120, setSubitem may
    // change its constant, and layoutSubviews copies that constant into the button's content
    // insets.
    cell->leftSpaceContrainst = featuredcells::constant(cell->btnItem, ui::LayoutAttribute::Leading, kChineseLeftSpace);
    cell->contentView()->addSubview(cell->btnItem);
    cell->contentView()->addSubview(cell->hightLightIcon);
    return cell;
}

void RLDestinationPlaceSubitemCell::setSubitem(const std::shared_ptr<RLPlaceSubitem>& item) {
    subitem = item;
    // create() has already set the 120 of the Chinese interface, so the other languages alone need
    // a change, to 90.
    if (!OstraModel::sharedInstance()->chinese) leftSpaceContrainst->setConstant(kLeftSpace);
    const std::string name = item ? item->name : std::string();
    btnItem->setTitle(name, ui::ControlStateNormal);
    // The highlighted state gets the same title, so a highlight changes the colour and the icon
    // but not the words.
    btnItem->setTitle(name, ui::ControlStateHighlighted);
    btnItem->accessibilityLabel = name;
    // The icon by the kind the answer gave, whatever the language is now.
    auto [normal, highlighted] = iconsForKind(item ? item->kind() : RLPlaceSubitemKind::Unknown);
    if (normal) {
        btnItem->setImage(ui::imageNamed(normal), ui::ControlStateNormal);
        btnItem->setImage(ui::imageNamed(highlighted), ui::ControlStateHighlighted);
    }
    setNeedsLayout();
}

// Call it after setSubitem, since the title is read from the stored item. A later
// setHighlighted(false) takes the highlight off the button but leaves the mark visible.
void RLDestinationPlaceSubitemCell::setAsHighlightedItem() {
    hightLightIcon->setHidden(false);
    const std::string name = subitem ? subitem->name : std::string();
    btnItem->setTitle(name, ui::ControlStateNormal);
    btnItem->setTitle(name, ui::ControlStateHighlighted);
    btnItem->setHighlighted(true);
}

void RLDestinationPlaceSubitemCell::setHighlighted(bool highlighted, bool animated) {
    RLTableViewCell::setHighlighted(highlighted, animated);
    // The button takes no touches, so it would not light up by itself; the row passes its own
    // state on.
    btnItem->setHighlighted(highlighted);
}

void RLDestinationPlaceSubitemCell::layoutSubviews() {
    RLTableViewCell::layoutSubviews();
    // Read anew at each layout, so a constant changed by setSubitem takes effect with the layout
    // it asks for.
    btnItem->contentEdgeInsets = ui::EdgeInsets(0, leftSpaceContrainst->constant(), 0, 0);
}

// ---- Parent row ----

std::shared_ptr<RLDestinationPlaceGotoCell> RLDestinationPlaceGotoCell::create() {
    auto cell = std::make_shared<RLDestinationPlaceGotoCell>(ui::TableViewCellStyle::Default, kClassName);
    cell->setFrame(ui::Rect(0, 0, kSubmenuRowWidth, height()));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->containerView = ui::View::create(ui::Rect(0, 0, kSubmenuRowWidth, height()));
    cell->gotoIcon = ui::ImageView::withImage(ui::imageNamed("dest_menu_goto"));
    cell->gotoIcon->setFrame(ui::Rect(0, 13.5, 20, 20));
    cell->gotoIcon->setHighlightedImage(ui::imageNamed("dest_menu_goto_hl"));
    cell->gotoLabel = featuredcells::label(ui::Rect(26, 14.5, 200, 18), gfx::Font::systemFontOfSize(15), kSubmenuText);
    cell->gotoLabel->highlightedTextColor = kSubmenuAccent;
    // Taken from the frames just set: the label starts at 26 and the arrow ends at 20, which gives
    // 6. layoutSubviews keeps this distance whatever the text.
    cell->gap_ = cell->gotoLabel->frame().minX() - cell->gotoIcon->frame().maxX();
    cell->containerView->addSubview(cell->gotoIcon);
    cell->containerView->addSubview(cell->gotoLabel);
    cell->contentView()->addSubview(cell->containerView);
    return cell;
}

void RLDestinationPlaceGotoCell::setPlace(const std::shared_ptr<OstraPlace>& value) {
    place = value;
    // Without a place or a parent the name is empty and the row shows the localized text alone.
    const std::string parent = value && value->parentPlace ? value->parentPlace->name : std::string();
    gotoLabel->setText(core::format("%@%@", core::localized("DESTINATION_FILTER_GOTO"), parent));
    accessibilityLabel = gotoLabel->text();
    // The arrow moves with the length of the text, so a new text needs a new layout.
    setNeedsLayout();
}

void RLDestinationPlaceGotoCell::setHighlighted(bool highlighted, bool animated) {
    RLTableViewCell::setHighlighted(highlighted, animated);
    gotoLabel->highlighted = highlighted;
    gotoIcon->setHighlighted(highlighted);
}

void RLDestinationPlaceGotoCell::layoutSubviews() {
    RLTableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const double iconWidth = gotoIcon->frame().width();
    // The text may take what the arrow and the gap leave, then shrinks to fit.
    const double room = std::max(0.0, width - iconWidth - gap_);
    // With a row of 320, an arrow of 20 and a gap of 6, room is 294. The lower bound of 0 keeps a
    // row narrower than arrow and gap from giving a negative width.
    auto fitted = gotoLabel->sizeThatFits(ui::Size(room, gotoLabel->frame().height()));
    const double labelWidth = std::min(room, fitted.width);
    gotoLabel->setFrame(ui::Rect(gap_ + iconWidth, 14.5, labelWidth, gotoLabel->frame().height()));
    gotoIcon->setFrame(ui::Rect(0, 13.5, iconWidth, gotoIcon->frame().height()));
    const double containerWidth = gap_ + iconWidth + labelWidth;
    // The arrow and label are placed relative to the container, so centring the container centres
    // both. A label of 100 makes it 126 wide, and in a row of 320 it starts at (320 - 126) / 2 =
    // 97.
    containerView->setFrame(ui::Rect((width - containerWidth) / 2, 0, containerWidth, contentView()->bounds().height()));
}
