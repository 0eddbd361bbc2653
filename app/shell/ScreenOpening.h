#pragma once
// How links, pushes and page commands open screens that other folders own:
// by class name through the class registry (a screen class not registered
// yet is logged and opens nothing), with its values handed over by key in
// the order given, then pushed on the stack the user sees.
//
// Main loop only.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "platform/ui/ClassRegistry.h"

namespace ui {
class NavigationController;
class ViewController;
}  // namespace ui

namespace shell {

// makeScreen(className), then each value by key (a refused key is logged
// and the screen still opens).
std::shared_ptr<ui::ViewController> makeScreen(const std::string& className,
                                               std::initializer_list<std::pair<const char*, ui::Value>> values);

// makeScreen(className, values) when the class is registered; else a
// placeholder titled `title` standing in for it, so an action still leads
// somewhere. nullptr only when a registered
// class makes no screen.
std::shared_ptr<ui::ViewController> screenOrPlaceholder(const std::string& className,
                                                        std::initializer_list<std::pair<const char*, ui::Value>> values,
                                                        const std::string& title);

// The navigation controller of the app state's visible screen (the visible
// controller itself when it is a presented navigation stack); nullptr for a
// screen presented alone (the sign-in), else the app state's root stack;
// nullptr when there is none.
std::shared_ptr<ui::NavigationController> visibleNavigationController();

// Whether the screen the user sees is a page of the service (a
// WebPageScreen), phone or tablet: on top of visibleNavigationController(),
// or the phone root's tab on view (the deals tab) when the root is on top.
[[nodiscard]] bool webPageOnTop();

// Whether a sign-in or sign-up screen (a SignInScreen) is up, seen or under
// a page presented over it.
[[nodiscard]] bool signInOnScreen();

// Shows `screen` (animated) in front of what the user sees: pushed on
// the visible stack; over a screen presented alone (the sign-in, the
// first-run tutorial), presented in a stack of its own whose first back
// closes it; else pushed on the root stack. False (and a log line) for
// nullptr or when there is nowhere to show it.
bool showOnVisibleStack(const std::shared_ptr<ui::ViewController>& screen);

// Back from `screen`: pops it, or closes its stack when it is the first
// screen of a stack presented over another.
void leaveScreen(const std::shared_ptr<ui::ViewController>& screen);

// The trip page of `tripId` ("OstraTripViewController", keys
// "waypointScrollTo" then "tripId"), scrolled to waypoint `waypointId` when
// it is not 0, on the stack the user sees.
bool showTripPage(uint64_t tripId, uint64_t waypointId);
// The profile of `userId` ("RLUserViewController", "userInfo": a user with
// only that id), on the stack the user sees.
bool showUserPage(uint64_t userId);

}  // namespace shell
