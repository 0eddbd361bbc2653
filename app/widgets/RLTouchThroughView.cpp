/*
 * Runs the normal hit test, then discards a hit on itself.
 */
#include "app/widgets/RLTouchThroughView.h"

std::shared_ptr<ui::View> RLTouchThroughView::hitTest(ui::Point point, const ui::Event* event) {
    auto hit = ui::View::hitTest(point, event);
    if (hit.get() == this && !blockInteraction) return nullptr;
    return hit;
}
