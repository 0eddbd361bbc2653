/*
 * Fills the screen registry so that a map screen can be made from its class name and given its
 * values by key. Nibs are registered first, then each class with a factory and its keys. A
 * property key stores the value straight into a member, while a receive key runs a small function
 * that converts it or sets several members at once.
 */
#include "app/mapscreen/MapScreens.h"

#include "app/mapscreen/OstraFullScreenMap.h"
#include "app/mapscreen/OstraLocationViewController.h"
#include "app/mapscreen/OstraMapShowViewController.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/shell/OstraFullScreenController.h"
#include "app/shell/ShellClasses.h"

namespace mapscreen {

void registerMapScreens() {
    // The nibs must be known before a screen is made: OstraFullScreenMap, for one, is created by
    // its nib name.
    OstraFullScreenMap::registerNib();
    OstraLocationViewController::registerNib();
    OstraMapShowViewController::registerNib();

    using Waypoints = std::shared_ptr<const OstraFullScreenMap::WaypointList>;
    // The address of the avatar comes as text and is turned into a Url here. "tripId" fills
    // tripIdToLoad; any value but 0 makes the screen report its model as not loaded until it has
    // fetched the trip itself.
    shell::registerOlderScreen<OstraFullScreenMap>("OstraFullScreenMap")
        .receive<std::string>("avatarURL",
                              [](OstraFullScreenMap& s, std::string url) { s.avatarURL = core::Url::fromString(url); })
        .receive<Waypoints>("waypoints", [](OstraFullScreenMap& s, Waypoints list) { s.waypoints = std::move(list); })
        .property("tripInfo", &OstraFullScreenMap::tripInfo)
        .property("showEndpoint", &OstraFullScreenMap::showEndpoint)
        .property("tripId", &OstraFullScreenMap::tripIdToLoad);
    // The container by name shows a trip's map as the trip page shows it.
    ui::ClassRegistry::Builder<OstraFullScreenController>(ui::ClassRegistry::shared(), "OstraFullScreenController")
        .receive<uint64_t>("tripId", [](OstraFullScreenController& container, uint64_t id) {
            auto map = OstraFullScreenMap::initWithDefaultView();
            // Set before the container takes the map, so the id is already there when the screen's
            // view loads.
            map->tripIdToLoad = id;
            container.setController(map);
        });

    ui::ClassRegistry::shared()
        .registerClass<OstraLocationViewController, OstraViewControllerBase>(
            "OstraLocationViewController", [] { return OstraLocationViewController::initAtDevicePosition(); })
        .property("coordinate", &OstraLocationViewController::coordinate)
        .property("locationAsTitle", &OstraLocationViewController::locationAsTitle);

    ui::ClassRegistry::shared()
        .registerClass<OstraMapShowViewController, OstraViewControllerBase>(
            "OstraMapShowViewController", [] { return OstraMapShowViewController::initForSignedInUser(); })
        .property("userInfo", &OstraMapShowViewController::userInfo)
        .property("annotations", &OstraMapShowViewController::annotations)
        .property("wholeWorldPins", &OstraMapShowViewController::wholeWorldPins)
        .property("fetchPointsWhenShown", &OstraMapShowViewController::fetchPointsWhenShown)
        // Another user's places (the runner's --set userId=...).
        .receive<uint64_t>("userId", [](OstraMapShowViewController& s, uint64_t id) {
            // The user object carries nothing but the id. Setting fetchPointsWhenShown with it
            // asks the screen to get that user's points itself, so this one key is enough to open
            // another user's places.
            auto user = std::make_shared<OstraUserInfo>();
            user->userId = id;
            s.userInfo = std::move(user);
            s.fetchPointsWhenShown = true;
        });
}

}  // namespace mapscreen
