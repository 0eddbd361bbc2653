#pragma once
// Lookups in the view tree: the nearest ancestor of a class, the owning
// screen, the first subview of a class, the first responder inside a view.
// A nullptr view answers nullptr.
#include <functional>
#include <memory>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace Hierarchy {

// The view itself or its nearest superview that is a T (subclasses count).
template <class T>
std::shared_ptr<T> ancestorView(const std::shared_ptr<ui::View>& view) {
    for (auto v = view; v; v = v->superview())
        if (auto t = std::dynamic_pointer_cast<T>(v)) return t;
    return nullptr;
}

// The first view controller along the responder chain after the view (a
// controller's root view leads to it); nullptr when the chain ends.
std::shared_ptr<ui::ViewController> ancestorViewController(const std::shared_ptr<ui::View>& view);

// nullptr when depth <= 0; otherwise the first direct subview (in order)
// for which `matches` holds, else the first result of the same search with
// depth - 1 in each subview in order. Depth 1 searches direct subviews only.
std::shared_ptr<ui::View> firstSubviewMatching(const std::shared_ptr<ui::View>& view, int maxDeepnessLevel,
                                               const std::function<bool(const ui::View&)>& matches);

// The first subview that is a T, searched as above (three levels by default).
template <class T>
std::shared_ptr<T> firstSubviewOfClass(const std::shared_ptr<ui::View>& view, int maxDeepnessLevel = 3) {
    return std::dynamic_pointer_cast<T>(firstSubviewMatching(
        view, maxDeepnessLevel, [](const ui::View& v) { return dynamic_cast<const T*>(&v) != nullptr; }));
}

// The view when it is the first responder, else the first such view found
// depth first among its subviews; nullptr when none.
std::shared_ptr<ui::View> firstResponderSubView(const std::shared_ptr<ui::View>& view);

// Removes every subview of the view.
void removeSubviews(const std::shared_ptr<ui::View>& view);

}  // namespace Hierarchy
