/*
 * Routes the platform's autorotate question through a hook to the controller on top of the
 * navigation stack.
 */
#include "app/category/UINavigationController+iOS6OrientationFix.h"

namespace iOS6OrientationFix {

void install() {
    // The hook holds no state and asks for the top controller on each call, so pushes and pops
    // need no reinstall.
    ui::NavigationController::shouldAutorotateHook = [](const ui::NavigationController& nav) {
        return shouldAutorotate(nav);
    };
}

bool shouldAutorotate(const ui::NavigationController& navigationController) {
    auto top = navigationController.topViewController();
    return top ? top->shouldAutorotate() : true;
}

unsigned supportedInterfaceOrientations(const ui::NavigationController& navigationController) {
    // The platform's navigation controller already asks its top controller.
    return navigationController.supportedInterfaceOrientations();
}

}  // namespace iOS6OrientationFix
