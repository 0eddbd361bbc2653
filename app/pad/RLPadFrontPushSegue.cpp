/*
 * Pushes the destination, animated, onto the stack the user is looking at. perform takes that
 * stack from frontStack, which starts at the source's own stack, follows the chain of presented
 * screens from its root and falls back to the own stack. Failure comes back as a status: code 1
 * without a stack or destination, code 2 when the stack refuses the push.
 */
#include "app/pad/RLPadFrontPushSegue.h"

#include "platform/core/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

std::shared_ptr<ui::NavigationController> RLPadFrontPushSegue::frontStack(
    const std::shared_ptr<ui::ViewController>& source) {
    if (!source) return nullptr;
    auto own = std::dynamic_pointer_cast<ui::NavigationController>(source);
    if (!own) own = source->navigationController();
    if (!own) return nullptr;
    // The front-most screen presented over the root's stack, one going away aside.
    std::shared_ptr<ui::ViewController> front;
    // The walk ends at the first screen being dismissed, so whatever that one presents is ignored
    // too. If the root presents A, A presents B and B is going away, the front is A.
    for (auto shown = own->rootAncestor()->presentedViewController(); shown && !shown->isBeingDismissed();
         shown = shown->presentedViewController())
        front = shown;
    if (!front) return own;
    if (auto stack = std::dynamic_pointer_cast<ui::NavigationController>(front)) return stack;
    if (auto stack = front->navigationController()) return stack;
    core::logWarning("pad", "a linked page goes behind " + front->className() + ", which is in no stack");
    return own;
}

core::Status RLPadFrontPushSegue::perform() {
    auto destination = destinationViewController();
    auto stack = frontStack(sourceViewController());
    if (!stack || !destination) return core::Error("pad", 1, "push segue '" + identifier() + "' has no stack to go on");
    if (!stack->pushViewController(destination, true))
        return core::Error("pad", 2, "push segue '" + identifier() + "' was refused");
    return {};
}

ui::SegueDefinition RLPadFrontPushSegue::definition(const std::string& destination) {
    ui::SegueDefinition segue(ui::SegueKind::Custom, destination);
    segue.make = [](const std::string& identifier, const std::shared_ptr<ui::ViewController>& source,
                    const std::shared_ptr<ui::ViewController>& target) {
        return std::make_shared<RLPadFrontPushSegue>(identifier, source, target);
    };
    return segue;
}
