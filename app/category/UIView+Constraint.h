#pragma once
// Finding a view's constraint on an item by attribute (screens change a
// constraint's constant to move a view placed by constraints).
#include <memory>

#include "platform/ui/LayoutConstraint.h"

namespace Constraint {

// The first constraint of `view` (in the order they were added) whose first
// item is `item` with `attribute` as first attribute, or whose second item
// is `item` with `attribute` as second attribute; nullptr when none.
std::shared_ptr<ui::LayoutConstraint> constraintWithItem(const std::shared_ptr<ui::View>& view,
                                                         const std::shared_ptr<ui::View>& item,
                                                         ui::LayoutAttribute attribute);

}  // namespace Constraint
