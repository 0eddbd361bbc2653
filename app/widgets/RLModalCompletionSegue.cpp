/*
 * Presents the destination from the source controller, returning error 1 when either is missing
 * and error 2 when the presentation is refused.
 */
#include "app/widgets/RLModalCompletionSegue.h"

core::Status RLModalCompletionSegue::perform() {
    auto source = sourceViewController();
    auto destination = destinationViewController();
    if (!source || !destination) return core::Error("RLModalCompletionSegue", 1, "segue without both controllers");
    if (!source->presentViewController(destination, true, completion))
        return core::Error("RLModalCompletionSegue", 2, "the presentation of '" + identifier() + "' was refused");
    // Success means only that the presentation was accepted; completion tells when it has ended.
    return {};
}
