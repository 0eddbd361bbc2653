/*
 * Rewrites view frames by reading the whole rectangle, changing some fields and storing it back;
 * the plain setters and adjusters go through editFrame for this. The centring functions work out a
 * coordinate first and then call setFrameX or setFrameY. setFrameToFrame takes another path: it
 * changes constraint constants found by constraintWithItem and leaves the frame to the layout
 * pass. Nothing is kept between calls, so a result rests on the view's frame and superview at that
 * moment.
 */
#include "app/category/UIView+RLPosition.h"

#include <cmath>

#include "app/category/UIView+Constraint.h"
#include "app/category/UIView+Layout.h"

namespace RLPosition {

namespace {

// Applies `change` to the frame and stores it back.
template <typename F>
void editFrame(const std::shared_ptr<ui::View>& view, F change) {
    if (!view) return;
    gfx::Rect r = view->frame();
    change(r);
    // A single store carries the whole change, so the aligned overloads hand the view its new
    // width and x together, not in two steps.
    view->setFrame(r);
}

}  // namespace

void setFrameX(const std::shared_ptr<ui::View>& view, double x) {
    editFrame(view, [&](gfx::Rect& r) { r.origin.x = x; });
}
void setFrameY(const std::shared_ptr<ui::View>& view, double y) {
    editFrame(view, [&](gfx::Rect& r) { r.origin.y = y; });
}
void setFrameWidth(const std::shared_ptr<ui::View>& view, double width) {
    editFrame(view, [&](gfx::Rect& r) { r.size.width = width; });
}
void setFrameHeight(const std::shared_ptr<ui::View>& view, double height) {
    editFrame(view, [&](gfx::Rect& r) { r.size.height = height; });
}
void setFrameOrigin(const std::shared_ptr<ui::View>& view, gfx::Point origin) {
    editFrame(view, [&](gfx::Rect& r) { r.origin = origin; });
}
void setFrameSize(const std::shared_ptr<ui::View>& view, gfx::Size size) {
    editFrame(view, [&](gfx::Rect& r) { r.size = size; });
}

void adjustFrameX(const std::shared_ptr<ui::View>& view, double d) {
    editFrame(view, [&](gfx::Rect& r) { r.origin.x += d; });
}
void adjustFrameY(const std::shared_ptr<ui::View>& view, double d) {
    editFrame(view, [&](gfx::Rect& r) { r.origin.y += d; });
}
void adjustFrameWidth(const std::shared_ptr<ui::View>& view, double d) {
    editFrame(view, [&](gfx::Rect& r) { r.size.width += d; });
}
void adjustFrameHeight(const std::shared_ptr<ui::View>& view, double d) {
    editFrame(view, [&](gfx::Rect& r) { r.size.height += d; });
}
void adjustFrameByMovingDown(const std::shared_ptr<ui::View>& view, int n) { adjustFrameY(view, n); }
void adjustFrameByMovingUp(const std::shared_ptr<ui::View>& view, int n) { adjustFrameY(view, -n); }

// With Center, std::round sends halves away from zero: x 10, width 100 and d 5 give width 105 and
// x 10 + round(-2.5) = 7. With Right, x becomes 5, which keeps the right edge at 110.
void adjustFrameWidth(const std::shared_ptr<ui::View>& view, double d, RLFrameAlignment alignment) {
    editFrame(view, [&](gfx::Rect& r) {
        r.size.width += d;
        if (alignment == RLFrameAlignment::Center)
            r.origin.x += std::round(-d * 0.5);
        else if (alignment == RLFrameAlignment::Right)
            r.origin.x -= d;
    });
}

void setFrameWidth(const std::shared_ptr<ui::View>& view, double width, RLFrameAlignment alignment) {
    editFrame(view, [&](gfx::Rect& r) {
        // Taken before the width is overwritten, since both shifts need the difference: from 100
        // to 75, Center moves x by round(12.5) = 13 and Right by 25.
        const double old = r.size.width;
        r.size.width = width;
        if (alignment == RLFrameAlignment::Center)
            r.origin.x += std::round((old - width) * 0.5);
        else if (alignment == RLFrameAlignment::Right)
            r.origin.x += old - width;
    });
}

void setFrameCenterHorizontally(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    auto super = view->superview();
    const double w = super ? super->bounds().size.width : 0;
    // A superview 375 wide and a view 100 wide give round(137.5) = 138; without a superview the
    // same view lands at x -50.
    setFrameX(view, std::round((w - view->frame().size.width) * 0.5));
}

void setFrameCenterVertically(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    auto super = view->superview();
    const double h = super ? super->bounds().size.height : 0;
    setFrameY(view, std::round((h - view->frame().size.height) * 0.5));
}

void setFrameToFrame(const std::shared_ptr<ui::View>& view, const gfx::Rect& frame) {
    if (!view) return;
    auto set = [](const std::shared_ptr<ui::LayoutConstraint>& c, double value) {
        if (c) c->setConstant(value);
    };
    if (auto super = view->superview()) {
        set(Constraint::constraintWithItem(super, view, ui::LayoutAttribute::Leading), frame.origin.x);
        set(Constraint::constraintWithItem(super, view, ui::LayoutAttribute::Top), frame.origin.y);
    }
    set(Constraint::constraintWithItem(view, view, ui::LayoutAttribute::Width), frame.size.width);
    set(Constraint::constraintWithItem(view, view, ui::LayoutAttribute::Height), frame.size.height);
    // Comes after the constants are set, so that this layout pass already works with the new
    // values.
    view->layoutIfNeeded();
}

}  // namespace RLPosition

gfx::EdgeInsets RLEdgeInsetsAdd(const gfx::EdgeInsets& a, const gfx::EdgeInsets& b) {
    return {a.top + b.top, a.left + b.left, a.bottom + b.bottom, a.right + b.right};
}

namespace Layout {

void makeCenter(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    auto super = view->superview();
    const double w = super ? super->frame().size.width : 0;
    // Keeps the fraction that setFrameCenterHorizontally rounds away: 375 and 100 give 137.5. It
    // also reads the superview's frame, not its bounds.
    RLPosition::setFrameX(view, w * 0.5 - view->frame().size.width * 0.5);
}

}  // namespace Layout

namespace Constraint {

std::shared_ptr<ui::LayoutConstraint> constraintWithItem(const std::shared_ptr<ui::View>& view,
                                                         const std::shared_ptr<ui::View>& item,
                                                         ui::LayoutAttribute attribute) {
    if (!view) return nullptr;
    for (const auto& c : view->constraints()) {
        // The first match in the list wins, and the item may stand on either side of the
        // constraint; the attribute must belong to that same side.
        if (c->firstItem() == item && c->firstAttribute() == attribute) return c;
        if (c->secondItem() == item && c->secondAttribute() == attribute) return c;
    }
    return nullptr;
}

}  // namespace Constraint
