#pragma once
// Frame arithmetic for screens laid out by hand: each operation changes
// only the named parts of a view's frame (its rectangle in the superview)
// and keeps the rest. A nullptr view is left alone, as a message to nil.
#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

// Which edge stays put when a width changes. Interface files and older
// callers pass the codes 0 (centre), 1 (left) and 2 (right); any other code
// keeps the left edge.
enum class RLFrameAlignment { Center = 0, Left = 1, Right = 2 };

namespace RLPosition {

void setFrameX(const std::shared_ptr<ui::View>& view, double x);
void setFrameY(const std::shared_ptr<ui::View>& view, double y);
void setFrameWidth(const std::shared_ptr<ui::View>& view, double width);
void setFrameHeight(const std::shared_ptr<ui::View>& view, double height);
void setFrameOrigin(const std::shared_ptr<ui::View>& view, gfx::Point origin);
void setFrameSize(const std::shared_ptr<ui::View>& view, gfx::Size size);

void adjustFrameX(const std::shared_ptr<ui::View>& view, double d);
void adjustFrameY(const std::shared_ptr<ui::View>& view, double d);
void adjustFrameWidth(const std::shared_ptr<ui::View>& view, double d);
void adjustFrameHeight(const std::shared_ptr<ui::View>& view, double d);
// y grows (down) or shrinks (up) by n points.
void adjustFrameByMovingDown(const std::shared_ptr<ui::View>& view, int n);
void adjustFrameByMovingUp(const std::shared_ptr<ui::View>& view, int n);

// Width grows by d; Center moves x by round(-d / 2), Right by -d, Left not at all.
void adjustFrameWidth(const std::shared_ptr<ui::View>& view, double d, RLFrameAlignment alignment);
// Width becomes w; Center moves x by round((old - w) / 2), Right by (old - w).
void setFrameWidth(const std::shared_ptr<ui::View>& view, double width, RLFrameAlignment alignment);
// Centred in the superview's bounds, rounded to whole points (no superview: width 0).
void setFrameCenterHorizontally(const std::shared_ptr<ui::View>& view);
void setFrameCenterVertically(const std::shared_ptr<ui::View>& view);

// For views placed by constraints: the superview's leading and top
// constraints on the view get x and y, the view's own width and height
// constraints the size (each found by Constraint::constraintWithItem; a
// missing one is skipped), then the view is laid out at once.
void setFrameToFrame(const std::shared_ptr<ui::View>& view, const gfx::Rect& frame);

}  // namespace RLPosition

// Field-by-field sum of two edge insets.
gfx::EdgeInsets RLEdgeInsetsAdd(const gfx::EdgeInsets& a, const gfx::EdgeInsets& b);
