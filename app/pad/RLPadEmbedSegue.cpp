/*
 * Makes the destination a child of the source and then tells it that the move is done; the title
 * is set earlier, when the definition's `make` builds the segue.
 */
#include "app/pad/RLPadEmbedSegue.h"

#include "platform/ui/ViewController.h"

core::Status RLPadEmbedSegue::perform() {
    auto source = sourceViewController();
    auto destination = destinationViewController();
    if (!source || !destination) return core::Error("pad", 1, "embed segue without its controllers");
    source->addChildViewController(destination);
    destination->didMoveToParentViewController(source);
    return {};
}

ui::SegueDefinition RLPadEmbedSegue::definition(const std::string& destination, const std::string& title) {
    ui::SegueDefinition segue(ui::SegueKind::Custom, destination);
    // The title is captured by copy, because `make` can run after the caller's string is gone.
    segue.make = [title](const std::string& identifier, const std::shared_ptr<ui::ViewController>& source,
                         const std::shared_ptr<ui::ViewController>& target) {
        if (!title.empty() && target) target->setTitle(title);
        return std::make_shared<RLPadEmbedSegue>(identifier, source, target);
    };
    return segue;
}
