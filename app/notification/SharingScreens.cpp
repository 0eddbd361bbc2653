/*
 * Fills the shared class registry so that share screens can be made from a class name and given
 * their values by key. The sheet and the tablet sign-in are registered directly with a parent
 * class and a factory, the other screens through shell::registerOlderScreen. A key is bound either
 * straight to a member or to a small function that calls a setter. The key texts and value types
 * are a contract with the callers, so a renamed key must change on both sides.
 */
#include "app/notification/SharingScreens.h"

#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/notification/OstraShareScreenViewController.h"
#include "app/notification/OstraShareTextViewController.h"
#include "app/notification/OstraShareTripViewController.h"
#include "app/notification/RLPadOAuthConnectViewController.h"
#include "app/notification/RLShareCustomUIActionSheetViewController.h"
#include "app/shell/ShellClasses.h"
#include "platform/graphics/Image.h"

namespace notification {

void registerSharingScreens() {
    auto& registry = ui::ClassRegistry::shared();
    using Sheet = RLShareCustomUIActionSheetViewController;
    // These keys name members of the sheet directly, so no setter runs when a value arrives.
    registry.registerClass<Sheet, ui::ViewController>(Sheet::kClassName, [] { return Sheet::create(); })
        .property("sharedTrip", &Sheet::sharedTrip)
        .property("sharedWaypoint", &Sheet::sharedWaypoint)
        .property("sharedWebPage", &Sheet::sharedWebPage)
        .property("sharedFriends", &Sheet::sharedFriends);

    OstraShareTripViewController::registerNib();
    // "trip" and "waypoint" use receive instead of property, so that the value passes through
    // setTrip or setWaypoint and whatever those do with it.
    shell::registerOlderScreen<OstraShareTripViewController>(OstraShareTripViewController::kClassName)
        .receive<std::shared_ptr<OstraTrip>>(
            "trip", [](OstraShareTripViewController& s, std::shared_ptr<OstraTrip> trip) { s.setTrip(trip); })
        .receive<std::shared_ptr<OstraWaypoint>>(
            "waypoint", [](OstraShareTripViewController& s, std::shared_ptr<OstraWaypoint> w) { s.setWaypoint(w); });
    // Takes no keys of its own here, unlike the screens around it.
    shell::registerOlderScreen<OstraSelectSharePhotoViewController>(OstraSelectSharePhotoViewController::kClassName);

    OstraShareTextViewController::registerNib();
    shell::registerOlderScreen<OstraShareTextViewController>(OstraShareTextViewController::kClassName)
        .property("defaultText", &OstraShareTextViewController::defaultText)
        .property("postUrl", &OstraShareTextViewController::postUrl)
        .property("shareType", &OstraShareTextViewController::shareType)
        .property("shareData", &OstraShareTextViewController::shareData);

    OstraShareScreenViewController::registerNib();
    shell::registerOlderScreen<OstraShareScreenViewController>(OstraShareScreenViewController::kClassName)
        .property("screenshot", &OstraShareScreenViewController::screenshot)
        .property("tripName", &OstraShareScreenViewController::tripName)
        .property("tripId", &OstraShareScreenViewController::tripId);

    // Declared as a child of OstraOAuthController and built by initWithDefaultView, where the
    // sheet above uses create.
    registry.registerClass<RLPadOAuthConnectViewController, OstraOAuthController>(
        RLPadOAuthConnectViewController::kClassName, [] { return RLPadOAuthConnectViewController::initWithDefaultView(); });
}

}  // namespace notification
