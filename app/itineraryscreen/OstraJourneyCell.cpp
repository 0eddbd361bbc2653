/*
 * Draws one place of a day as a coloured header with, when expanded, a row for each point of
 * interest followed by a row for each sleep. The owner sets the place, day, lists, expand flag and
 * delegate, then calls render(), which throws away the previous views and builds new ones.
 * heightForPlace() computes the row's height separately from the same measures, so the two must
 * change together. Row buttons carry their list index as tag, and the tap handlers turn it back
 * into an item for the delegate.
 */
#include "app/itineraryscreen/OstraJourneyCell.h"

#include "app/category/UIFont+Gotham.h"
#include "app/category/UIView+shadow.h"
#include "app/itineraryscreen/JourneyParts.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraJourneyDay.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraSleepInfo.h"
#include "app/widgets/OstraComponentsView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"

namespace {

constexpr double kJourneyRowStep = 45;
// The header's 41 points plus the 3 of the darker strip below it; the first row starts here.
constexpr double kJourneyHeaderBottom = 44;

}  // namespace

OstraJourneyCell::OstraJourneyCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// Adds no views: the cell stays blank until render() is called.
std::shared_ptr<OstraJourneyCell> OstraJourneyCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<OstraJourneyCell>(reuseIdentifier);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setBackgroundColor(gfx::Color::clear());
    return cell;
}

// The place does not affect the result. Collapsed, the height is 59: the header's 44 and 15 below
// it. Three entries expanded give 45 * 3 + 59 = 194. With no entries the height is 62, expanded or
// not.
double OstraJourneyCell::heightForPlace(const std::shared_ptr<OstraPlace>&,
                                        const std::vector<std::shared_ptr<OstraPOI>>& pois,
                                        const std::vector<std::shared_ptr<OstraSleepInfo>>& sleeps, bool expand) {
    const size_t n = pois.size() + sleeps.size();
    double height = expand ? kJourneyRowStep * static_cast<double>(n) + 44 + 15 : 59;
    if (n == 0) height += 3;
    return height;
}

void OstraJourneyCell::addRendered(const std::shared_ptr<ui::View>& view) {
    // A tag that is already set is kept, but 0 counts as unset and is replaced. A view whose tag
    // can rightly be 0 must not come through here.
    view->tag = view->tag == 0 ? kRenderedTag : view->tag;
    contentView()->addSubview(view);
}

// The handlers are registered through shared_from_this(), so the cell must be owned by a
// shared_ptr, as create() arranges. Views added later lie on top of earlier ones, so the order of
// the calls matters.
void OstraJourneyCell::render() {
    auto content = contentView();
    // Everything here belongs to the last render: the cell keeps no fixed views.
    for (auto view : std::vector<std::shared_ptr<ui::View>>(content->subviews())) view->removeFromSuperview();

    addRendered(journey::filled({40, 0, 266, 41}, gfx::RGB(74, 189, 204)));
    addRendered(journey::filled({40, 41, 266, 3}, gfx::RGB(46, 157, 171)));
    auto icon = ui::ImageView::create({54, 11, 20, 21});
    icon->setImage(ui::imageNamed("place_icon_white.png"));
    addRendered(icon);
    // Ends at x 265, where the toggle begins, so the two buttons do not compete for a tap.
    auto header = ui::Button::create({40, 0, 225, 41});
    header->accessibilityLabel = place ? place->name : "";
    header->addTarget(std::static_pointer_cast<OstraJourneyCell>(shared_from_this()), &OstraJourneyCell::jumpToPlace, ui::ControlEventTouchUpInside);
    addRendered(header);

    const size_t n = poiList.size() + sleepList.size();
    // A place with entries gets the toggle, and a shadow under the header while collapsed; one
    // without entries gets a plain arrow, as there is nothing to unfold.
    if (n > 0) {
        auto toggle = ui::Button::create({265, 0, 41, 44.5});
        toggle->setImage(ui::imageNamed(expand ? "journey_expand_up.png" : "journey_expand_down.png"));
        toggle->setImage(ui::imageNamed(expand ? "journey_expand_up_hl.png" : "journey_expand_down_hl.png"),
                         ui::ControlStateHighlighted);
        toggle->accessibilityLabel = expand ? "collapse" : "expand";
        toggle->addTarget(std::static_pointer_cast<OstraJourneyCell>(shared_from_this()), &OstraJourneyCell::toggleExpand, ui::ControlEventTouchUpInside);
        addRendered(toggle);
        if (!expand) {
            auto shadowImage = ui::imageNamed("journey_cell_shadow.png");
            auto shadow = ui::ImageView::create(
                {43, 44, shadowImage ? shadowImage->width() : 0, shadowImage ? shadowImage->height() : 0});
            shadow->setImage(shadowImage);
            shadow->accessibilityLabel = "journey_cell_shadow";
            addRendered(shadow);
        }
    } else {
        auto arrow = ui::ImageView::create({280, 0, 10, 45});
        arrow->setImage(ui::imageNamed("accessory_white.png"));
        arrow->setContentMode(ui::ContentMode::Center);
        arrow->accessibilityLabel = "accessory_white";
        addRendered(arrow);
    }
    auto name = ui::Label::create({87, 10, 200, 24});
    name->setBackgroundColor(gfx::Color::clear());
    name->textColor = gfx::Color::white();
    name->setFont(Gotham::defaultWithSize(16));
    name->setText(place ? place->localizedName() : "");
    addRendered(name);

    if (!expand) return;
    // y runs on through both loops, so sleeps continue where the points of interest stop: two of
    // those at 44 and 89 put the first sleep at 134.
    double y = kJourneyHeaderBottom;
    for (size_t i = 0; i < poiList.size(); ++i, y += kJourneyRowStep) {
        renderPOI(i, y);
        // The thick rounded rule closes the whole list, so a point of interest gets it only when
        // no sleep follows.
        const bool last = i + 1 == poiList.size() && sleepList.empty();
        auto rule = last ? journey::filled({43, y + 43, 259, 2}, journey::kRuleGrey)
                         : journey::filled({55, y + 44, 230, 1}, journey::kRuleGrey);
        if (last) Shadow::addRoundedBottom(rule, 2);
        addRendered(rule);
    }
    for (size_t i = 0; i < sleepList.size(); ++i, y += kJourneyRowStep) {
        renderSleep(i, y);
        const bool last = i + 1 == sleepList.size();
        auto rule = last ? journey::filled({43, y + 43, 259, 2}, journey::kRuleGrey)
                         : journey::filled({55, y + 44, 230, 1}, journey::kRuleGrey);
        if (last) Shadow::addRoundedBottom(rule, 2);
        addRendered(rule);
    }
}

// Lays the white background first, so callers must add their button and labels afterwards. A null
// item still gets its background and an empty icon view, but no arrow.
void OstraJourneyCell::drawDropdownCell(const std::shared_ptr<OstraPOI>& item, double y) {
    addRendered(journey::filled({43, y, 259, 45}, gfx::Color::white()));
    auto icon = ui::ImageView::create({55, y + 11, 21, 21});
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    if (item) {
        if (auto name = item->iconImage()) icon->setImage(ui::imageNamed(*name));
    }
    addRendered(icon);
    bool related = false;
    // A verified item gets its arrow without asking the delegate. An unverified one needs a
    // related waypoint for the day, and without a delegate it counts as unrelated.
    if (item && !item->verified) {
        if (auto owner = delegate.lock()) related = owner->relatedWaypointWithPOI(item, day) != nullptr;
    }
    if (item && (item->verified || related)) {
        auto arrow = ui::ImageView::create({282, y + 18, 6, 9});
        arrow->setImage(ui::imageNamed("accessory_s.png"));
        arrow->setContentMode(ui::ContentMode::Center);
        arrow->accessibilityLabel = "accessory_s";
        addRendered(arrow);
    }
}

void OstraJourneyCell::renderPOI(size_t index, double y) {
    const auto& poi = poiList[index];
    drawDropdownCell(poi, y);
    auto button = ui::Button::create({43, y, 259, 45});
    button->tag = static_cast<int>(index);
    button->addTarget(std::static_pointer_cast<OstraJourneyCell>(shared_from_this()), &OstraJourneyCell::jumpToPOI, ui::ControlEventTouchUpInside);
    // Added directly, because addRendered() would replace the tag 0 of the first row with
    // kRenderedTag and jumpToPOI() would then look up the wrong index.
    contentView()->addSubview(button);
    addRendered(journey::nameLabel({87, y + 12, 200, 20}, poi ? poi->name : "", 14));
}

void OstraJourneyCell::renderSleep(size_t index, double y) {
    const auto& sleep = sleepList[index];
    std::shared_ptr<OstraPOI> hotel = sleep ? sleep->hotel : nullptr;
    drawDropdownCell(hotel, y);
    auto button = ui::Button::create({43, y, 259, 45});
    // These indexes start at 0 again, like those of the points of interest; the separate handler
    // tells the two lists apart. The button is added directly to keep a tag of 0.
    button->tag = static_cast<int>(index);
    button->addTarget(std::static_pointer_cast<OstraJourneyCell>(shared_from_this()), &OstraJourneyCell::jumpToSleep, ui::ControlEventTouchUpInside);
    contentView()->addSubview(button);
    const std::string name = hotel ? hotel->name : "";
    const auto currency = sleep ? journey::shownCurrency(*sleep) : std::nullopt;
    // With a currency to show, the name moves up from y + 12 to y + 5 to make room for the price
    // line at y + 22. A currency also implies that sleep is not null, so reading its price below
    // is valid.
    if (currency) {
        addRendered(journey::nameLabel({87, y + 5, 200, 20}, name, 14));
        addRendered(journey::priceLine(*currency, sleep->price.value_or(""), 87, y + 22, -2));
    } else {
        addRendered(journey::nameLabel({87, y + 12, 200, 20}, name, 14));
    }
}

void OstraJourneyCell::jumpToPlace() {
    if (auto owner = delegate.lock()) owner->jumpToForDay(place, day);
}

void OstraJourneyCell::jumpToPOI(const std::shared_ptr<ui::Control>& sender) {
    auto owner = delegate.lock();
    if (!owner || !sender) return;
    const int index = sender->tag;
    std::shared_ptr<OstraPlace> item;
    // An index outside the list leaves item null, and the owner is still called, so it has to
    // accept a null place.
    if (index >= 0 && static_cast<size_t>(index) < poiList.size()) item = poiList[static_cast<size_t>(index)];
    owner->jumpToForDay(item, day);
}

void OstraJourneyCell::jumpToSleep(const std::shared_ptr<ui::Control>& sender) {
    auto owner = delegate.lock();
    if (!owner || !sender) return;
    // A stale tag (the list changed under a shown row) names nothing.
    const int index = sender->tag;
    if (index < 0 || static_cast<size_t>(index) >= sleepList.size()) return;
    const auto& sleep = sleepList[static_cast<size_t>(index)];
    // A sleep without a hotel is still reported, with null as the place.
    owner->jumpToForDay(sleep ? sleep->hotel : nullptr, day);
}

void OstraJourneyCell::toggleExpand() {
    auto owner = delegate.lock();
    if (!owner) return;
    // Flipped before the call, so the owner already reads the new value. Nothing is redrawn here,
    // and the row's height changes too, so both are left to the owner. Without an owner the flag
    // stays as it was.
    expand = !expand;
    owner->journeyCellExpandToggled(*this);
}
