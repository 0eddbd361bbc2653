/*
 * Builds screens by class name, fills them by key, and finds the navigation stack in front of the
 * user to put them on. The page functions at the end chain these steps: makeScreen gives a screen
 * or nullptr, and showOnVisibleStack turns nullptr into false, so a class that is not registered
 * needs no check in between. The lookups ask OstraModel afresh on each call, so a stack they
 * return is the visible one only until the next push, present or dismiss.
 */
#include "app/shell/ScreenOpening.h"

#include <algorithm>

#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/RootViewController.h"
#include "app/shell/ShellClasses.h"
#include "app/shell/ShellSupport.h"
#include "app/shell/SignInScreen.h"
#include "app/shell/WebPageScreen.h"
#include "platform/core/Log.h"
#include "platform/ui/NavigationController.h"

namespace shell {

std::shared_ptr<ui::ViewController> makeScreen(const std::string& className,
                                               std::initializer_list<std::pair<const char*, ui::Value>> values) {
    // The one-argument overload has already logged a class that is not registered, so nullptr is
    // passed on without a second line.
    auto screen = makeScreen(className);
    if (!screen) return nullptr;
    auto& registry = ui::ClassRegistry::shared();
    // Setters run front to back, so a key whose setter relies on another value must come after it
    // in the list.
    for (const auto& [key, value] : values)
        core::logIfFailed(registry.setValueForKey(screen, key, value), "shell", className + " takes no " + key);
    return screen;
}

std::shared_ptr<ui::ViewController> screenOrPlaceholder(const std::string& className,
                                                        std::initializer_list<std::pair<const char*, ui::Value>> values,
                                                        const std::string& title) {
    // Tested here first because makeScreen would log a warning and give nullptr. The placeholder
    // gets none of `values`.
    if (!ui::ClassRegistry::shared().isRegistered(className))
        return RLPlaceholderViewController::forClass(className, title);
    return makeScreen(className, values);
}

namespace {

// The stack of `screen`: itself when it is one, else the one it is in.
std::shared_ptr<ui::NavigationController> stackOf(const std::shared_ptr<ui::ViewController>& screen) {
    if (!screen) return nullptr;
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(screen)) return nav;
    return screen->navigationController();
}

}  // namespace

std::shared_ptr<ui::NavigationController> visibleNavigationController() {
    auto model = OstraModel::sharedInstance();
    auto visible = model->visibleViewController();
    if (auto nav = stackOf(visible)) return nav;
    // A screen presented alone covers the root stack, so returning that stack would let a caller
    // push out of the user's sight.
    if (visible && visible->presentingViewController()) return nullptr;
    return model->rootNavigationController;
}

bool webPageOnTop() {
    auto stack = visibleNavigationController();
    auto top = stack ? stack->topViewController() : nullptr;
    if (std::dynamic_pointer_cast<WebPageScreen>(top)) return true;
    auto root = std::dynamic_pointer_cast<RootViewController>(top);
    // A tab screen is held by the root and is not on the stack itself, so a page shown in a tab
    // has to be looked for in currentController.
    return root && std::dynamic_pointer_cast<WebPageScreen>(root->currentController);
}

bool signInOnScreen() {
    auto model = OstraModel::existingInstance();
    std::shared_ptr<ui::ViewController> screen = model ? model->rootNavigationController : nullptr;
    auto isSignIn = [](const std::shared_ptr<ui::ViewController>& each) {
        return dynamic_cast<const SignInScreen*>(each.get()) != nullptr;
    };
    // Follows the chain of presented screens upwards from the root stack. With a sign-in presented
    // over the root and a page stack presented over the sign-in, depth 0 checks the root stack and
    // depth 1 finds the sign-in. The bound of 16 and the self check below end the walk should the
    // chain loop.
    for (int depth = 0; screen && depth < 16; ++depth) {
        if (isSignIn(screen)) return true;
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(screen)) {
            const auto& stack = nav->viewControllers();
            // The whole stack is searched, not just its top, so a sign-in with another screen
            // pushed over it still counts.
            if (std::any_of(stack.begin(), stack.end(), isSignIn)) return true;
        }
        auto presented = screen->presentedViewController();
        if (presented == screen) break;
        screen = presented;
    }
    return false;
}

bool showOnVisibleStack(const std::shared_ptr<ui::ViewController>& screen) {
    if (!screen) return false;
    auto model = OstraModel::sharedInstance();
    auto visible = model->visibleViewController();
    // visibleNavigationController() is not used here: it gives nullptr both for a screen presented
    // alone and for no stack at all, and these two need different handling below.
    if (auto nav = stackOf(visible)) return nav->pushViewController(screen, true);
    // A screen presented alone (the sign-in, the first-run tutorial): the page
    // comes over it in a stack of its own, whose back closes it, and the user
    // is back where they were, as the tablet's sign-in panel stays under a
    // page pushed over it.
    if (visible && visible->presentingViewController()) {
        // `screen` becomes the first of a presented stack, which is the very case where
        // leaveScreen dismisses instead of popping.
        auto stack = RLNavigationController::create(screen);
        stack->navigationBar()->translucent = false;
        return visible->presentViewController(stack, true);
    }
    auto nav = model->rootNavigationController;
    if (!nav) {
        core::logWarning("shell", "no visible navigation stack to show " + classNameOf(screen) + " in");
        return false;
    }
    return nav->pushViewController(screen, true);
}

void leaveScreen(const std::shared_ptr<ui::ViewController>& screen) {
    auto nav = screen ? screen->navigationController() : nullptr;
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    // For a presented stack of A then B, leaving B pops back to A, while leaving A closes the
    // whole stack. The pop takes whatever is on top, so `screen` should be the top one.
    if (!stack.empty() && stack.front() == screen && nav->presentingViewController()) {
        nav->dismissViewControllerAnimated(true);
        return;
    }
    nav->popViewControllerAnimated(true);
}

bool showTripPage(uint64_t tripId, uint64_t waypointId) {
    // Waypoint id 0 means no waypoint, and the key is then left out altogether.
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
