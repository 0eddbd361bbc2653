#include "app/shell/ScreenOpening.h"

#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/ShellClasses.h"
#include "app/shell/ShellSupport.h"
#include "app/shell/WebPageScreen.h"
#include "platform/core/Log.h"
#include "platform/ui/NavigationController.h"

namespace shell {

std::shared_ptr<ui::ViewController> makeScreen(const std::string& className,
                                               std::initializer_list<std::pair<const char*, ui::Value>> values) {
    auto screen = makeScreen(className);
    if (!screen) return nullptr;
    auto& registry = ui::ClassRegistry::shared();
    for (const auto& [key, value] : values)
        core::logIfFailed(registry.setValueForKey(screen, key, value), "shell", className + " takes no " + key);
    return screen;
}

std::shared_ptr<ui::ViewController> screenOrPlaceholder(const std::string& className,
                                                        std::initializer_list<std::pair<const char*, ui::Value>> values,
                                                        const std::string& title) {
    if (!ui::ClassRegistry::shared().isRegistered(className))
        return RLPlaceholderViewController::forClass(className, title);
    return makeScreen(className, values);
}

std::shared_ptr<ui::NavigationController> visibleNavigationController() {
    auto model = OstraModel::sharedInstance();
    auto visible = model->visibleViewController();
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(visible);
    if (!nav && visible) nav = visible->navigationController();
    // A full-screen page presented alone (the first-run tutorial): the root
    // stack, seen once it goes.
    if (!nav) nav = model->rootNavigationController;
    return nav;
}

bool webPageOnTop() {
    auto stack = visibleNavigationController();
    return stack && std::dynamic_pointer_cast<WebPageScreen>(stack->topViewController());
}

bool showOnVisibleStack(const std::shared_ptr<ui::ViewController>& screen) {
    if (!screen) return false;
    auto nav = visibleNavigationController();
    if (!nav) {
        core::logWarning("shell", "no visible navigation stack to show " + classNameOf(screen) + " in");
        return false;
    }
    return nav->pushViewController(screen, true);
}

bool showTripPage(uint64_t tripId, uint64_t waypointId) {
    if (!waypointId) return showOnVisibleStack(makeScreen("OstraTripViewController", {{"tripId", tripId}}));
    auto waypoint = std::make_shared<OstraWaypoint>();
    waypoint->travelId = tripId;
    waypoint->remoteId = waypointId;
    return showOnVisibleStack(
        makeScreen("OstraTripViewController", {{"waypointScrollTo", waypoint}, {"tripId", tripId}}));
}

bool showUserPage(uint64_t userId) {
    auto user = std::make_shared<OstraUserInfo>();
    user->userId = userId;
    return showOnVisibleStack(makeScreen("RLUserViewController", {{"userInfo", user}}));
}

}  // namespace shell
