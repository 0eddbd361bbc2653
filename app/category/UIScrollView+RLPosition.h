#pragma once
// Growing or shrinking a scroll view's content inset by a delta (a screen
// that adds a bar above its list moves the content down by the bar).
#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/ScrollView.h"

namespace RLPosition {

// Each side of the content inset plus the same side of `delta`; the scroll
// indicator insets stay as they are.
inline void adjustContentInsets(const std::shared_ptr<ui::ScrollView>& scrollView, const gfx::EdgeInsets& delta) {
    if (!scrollView) return;
    gfx::EdgeInsets inset = scrollView->contentInset();
    scrollView->setContentInset(
        {inset.top + delta.top, inset.left + delta.left, inset.bottom + delta.bottom, inset.right + delta.right});
}

}  // namespace RLPosition
