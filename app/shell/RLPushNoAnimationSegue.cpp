/*
 * Performs a storyboard segue as an unanimated push and supplies the definition that makes such
 * segues; a push that cannot happen comes back from perform as a core::Error with code 1 or 2.
 */
#include "app/shell/RLPushNoAnimationSegue.h"

#include "platform/ui/NavigationController.h"

core::Status RLPushNoAnimationSegue::perform() {
    auto source = sourceViewController();
    // A missing source is treated like a source outside a navigation stack: both end in error 1.
    auto nav = source ? source->navigationController() : nullptr;
    if (!nav) return core::Error("RLPushNoAnimationSegue", 1, "the source has no navigation controller");
    if (!nav->pushViewController(destinationViewController(), false))
        return core::Error("RLPushNoAnimationSegue", 2, "the push was refused");
    return {};
}

ui::SegueDefinition RLPushNoAnimationSegue::definition(const std::string& destination) {
    ui::SegueDefinition definition(ui::SegueKind::Custom, destination);
    definition.make = [](const std::string& identifier, const std::shared_ptr<ui::ViewController>& source,
                         const std::shared_ptr<ui::ViewController>& target) -> std::shared_ptr<ui::StoryboardSegue> {
        return std::make_shared<RLPushNoAnimationSegue>(identifier, source, target);
    };
    return definition;
}
