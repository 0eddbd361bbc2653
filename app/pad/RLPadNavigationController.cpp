/*
 * Sends trip pages and user pages from an embedded navigation stack to the stack around it,
 * reached through the parent controller, and keeps every other page here.
 */
#include "app/pad/RLPadNavigationController.h"

#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadUserPageViewController.h"
#include "app/shell/RLPlaceholderViewController.h"

std::shared_ptr<RLPadNavigationController> RLPadNavigationController::create(
    const std::shared_ptr<ui::ViewController>& root) {
    auto nav = std::make_shared<RLPadNavigationController>();
    nav->setNavigationBarHidden(true, false);
    if (root) nav->setViewControllers({root}, false);
    return nav;
}

bool RLPadNavigationController::isOuterStackPage(const ui::ViewController& controller) {
    if (dynamic_cast<const RLPadUserPageViewController*>(&controller)) return true;
    // Either the class name or the scene identifier is enough, so a trip page made under another
    // class name is still recognised by its scene.
    if (controller.className() == pad::kTripPageScene || controller.sceneIdentifier() == pad::kTripPageScene) return true;
    // The trip page's stand-in while it is not built.
    auto placeholder = dynamic_cast<const RLPlaceholderViewController*>(&controller);
    return placeholder && placeholder->standsInFor() == pad::kTripPageScene;
}

bool RLPadNavigationController::pushViewController(const std::shared_ptr<ui::ViewController>& controller,
                                                   bool animated) {
    // A null controller, a missing parent or a parent outside any navigation controller falls
    // through to the ordinary push below.
    if (controller && isOuterStackPage(*controller))
        if (auto parent = parentViewController())
            if (auto outer = parent->navigationController()) return outer->pushViewController(controller, animated);
    return RLNavigationController::pushViewController(controller, animated);
}
