// Where a waypoint's place leads: its point of interest's page or a map of
// its position, both opened by class name over the visible screen.
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraWaypoint.h"
#include "app/widgets/RLActionSheet.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace {

// Looks for a navigation controller around the visible screen, then takes the visible screen
// itself if it is one. With no screen made, nothing visible or no navigation controller, nothing
// is pushed.
void push(const std::shared_ptr<ui::ViewController>& screen) {
    if (!screen) return;
    auto visible = OstraModel::sharedInstance()->visibleViewController();
    auto nav = visible ? visible->navigationController() : nullptr;
    if (!nav) nav = std::dynamic_pointer_cast<ui::NavigationController>(visible);
    if (nav) nav->pushViewController(screen, true);
}

void openPOI(const std::shared_ptr<OstraPOI>& poi) {
    push(ScreenByName::make("RLDestinationPOIViewController", {{"poi", ui::Value(poi)}}, "OstraWaypoint"));
}

void openPosition(OstraWaypoint& waypoint) {
    push(ScreenByName::make("OstraLocationViewController",
                            {{"coordinate", ui::Value(waypoint.coordinate())},
                             {"locationAsTitle", ui::Value(waypoint.formattedAddress().value_or(""))}},
                            "OstraWaypoint"));
}

}  // namespace

// A verified point of interest wins over the position. An unverified one is passed over for the
// map, and without a valid coordinate either nothing opens.
void OstraWaypoint::toDestination() {
    auto place = poi();
    if (place && place->verified) {
        openPOI(place);
    } else if (geo::CoordinateIsValid(coordinate())) {
        openPosition(*this);
    }
}

void OstraWaypoint::showLocation() {
    auto place = poi();
    // The sheet is worth showing only when both targets exist. Otherwise toDestination() opens the
    // one there is, such as the page of a verified place whose waypoint has no valid coordinate.
    if (!place || !place->verified || !geo::CoordinateIsValid(coordinate())) {
        toDestination();
        return;
    }
    outside::Analytics::event("旅程预览页点击", "足迹下POI", Json::object());
    auto visible = OstraModel::sharedInstance()->visibleViewController();
    if (!visible) return;
    // The handler runs after this method has returned, so it keeps both the waypoint and the place
    // alive. shared_from_this() throws unless a shared_ptr owns the waypoint.
    auto self = std::static_pointer_cast<OstraWaypoint>(shared_from_this());
    RLActionSheet::showWithTitle(
        std::nullopt, visible->view(), core::localized("CANCEL"), std::nullopt,
        {core::localized("GO_VENUE_PAGE"), core::localized("GO_POSITION")},
        [self, place](int index, RLActionSheet&) {
            // Indexes follow the order of the two titles above; any other index does nothing.
            if (index == 0) openPOI(place);
            if (index == 1) openPosition(*self);
        },
        nullptr);
}
