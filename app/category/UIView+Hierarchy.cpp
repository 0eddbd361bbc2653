/*
 * Walks the responder chain upwards and the view tree downwards to find a controller or a view,
 * and empties a view of its subviews.
 */
#include "app/category/UIView+Hierarchy.h"

namespace Hierarchy {

std::shared_ptr<ui::ViewController> ancestorViewController(const std::shared_ptr<ui::View>& view) {
    if (!view) return nullptr;
    // The walk starts after the view, so the view itself is not tested.
    for (auto r = view->nextResponder(); r; r = r->nextResponder())
        if (auto controller = std::dynamic_pointer_cast<ui::ViewController>(r)) return controller;
    return nullptr;
}

std::shared_ptr<ui::View> firstSubviewMatching(const std::shared_ptr<ui::View>& view, int maxDeepnessLevel,
                                               const std::function<bool(const ui::View&)>& matches) {
    if (!view || maxDeepnessLevel <= 0) return nullptr;
    const auto subviews = view->subviews();  // a copy: `matches` may change the tree
    for (const auto& sub : subviews)
        if (matches(*sub)) return sub;
    // Direct subviews were all tested first, but from here each branch is searched to its full
    // depth in turn: a match in the first subview's grandchildren comes before one among the
    // second's children.
    for (const auto& sub : subviews)
        if (auto found = firstSubviewMatching(sub, maxDeepnessLevel - 1, matches)) return found;
    return nullptr;
}

std::shared_ptr<ui::View> firstResponderSubView(const std::shared_ptr<ui::View>& view) {
    if (!view) return nullptr;
    if (view->isFirstResponder()) return view;
    for (const auto& sub : view->subviews())
        if (auto found = firstResponderSubView(sub)) return found;
    return nullptr;
}

void removeSubviews(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    // Iterates over a copy, because each removal changes the view's own list.
    const auto subviews = view->subviews();
    for (const auto& sub : subviews) sub->removeFromSuperview();
}

}  // namespace Hierarchy
