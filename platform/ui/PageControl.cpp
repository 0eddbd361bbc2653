/*
 * Keeps a current page within the page count, draws a centred row of dots and turns a tap into a
 * one-page step. Setters and taps both update current_, while displayed_ follows only when display
 * is not deferred; otherwise the old dot stays lit until updateCurrentPageDisplay().
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"

namespace ui {

namespace {
constexpr double kDot = 7, kSpacing = 9;
}

void PageControl::setNumberOfPages(int pages) {
    pages_ = std::max(0, pages);
    // Clamps the current page again: going from 5 pages to 3 while on page 4 moves it to 2.
    setCurrentPage(current_);
}

void PageControl::setCurrentPage(int page) {
    // The inner max keeps the upper bound at 0 when there are no pages, as std::clamp needs low <=
    // high.
    current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
    if (!defersCurrentPageDisplay) displayed_ = current_;
    setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(int pages) {
    int n = std::max(0, pages);
    // Gaps lie only between dots: 3 pages give 3 * 7 + 2 * 9 = 39.
    return {n > 0 ? n * kDot + (n - 1) * kSpacing : 0, 37};
}

void PageControl::endTracking(const Touch& touch, const Event* event) {
    if (!isTouchInside() || pages_ < 2) return;
    Point p = touch.locationInView(sharedAs<View>());
    int next = p.x < bounds().midX() ? current_ - 1 : current_ + 1;
    if (next < 0 || next >= pages_) return;
    current_ = next;
    if (!defersCurrentPageDisplay) displayed_ = current_;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventValueChanged, event);
}

void PageControl::drawRect(gfx::Canvas& canvas, const Rect&) {
    if (pages_ == 0 || (pages_ == 1 && hidesForSinglePage)) return;
    Rect b = bounds();
    Size s = sizeForNumberOfPages(pages_);
    double x = b.midX() - s.width / 2, y = b.midY() - kDot / 2;
    for (int i = 0; i < pages_; ++i) {
        bool cur = i == displayedPage();
        Color c = cur ? currentPageIndicatorTintColor.value_or(Color::white())
                      : pageIndicatorTintColor.value_or(Color::white().withAlpha(0.3));
        canvas.fillOval({x + i * (kDot + kSpacing), y, kDot, kDot}, c);
    }
}

}  // namespace ui
