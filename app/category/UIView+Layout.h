#pragma once
// Centring a view across its superview without rounding.
#include <memory>

#include "platform/ui/View.h"

namespace Layout {

// x = superview frame width / 2 - width / 2 (not rounded); y and size stay.
// Without a superview the superview width counts as 0.
void makeCenter(const std::shared_ptr<ui::View>& view);

}  // namespace Layout
