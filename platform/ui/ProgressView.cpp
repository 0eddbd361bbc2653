/*
 * Draws a bar in two passes, the track over the whole bounds and then the finished part from the
 * left edge.
 */
#include "platform/ui/ProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"

namespace ui {

ProgressView::ProgressView(ProgressViewStyle s) : style(s) {
    setFrame({0, 0, 150, 2});
    userInteractionEnabled = false;
}

void ProgressView::setProgress(double p, bool) {
    // Infinities are dropped along with NaN instead of being clamped, so the last finite progress
    // stays.
    if (!std::isfinite(p)) return;
    progress_ = std::clamp(p, 0.0, 1.0);
    setNeedsDisplay();
}

Size ProgressView::sizeThatFits(Size size) const { return {size.width > 0 ? size.width : bounds().size.width, 2}; }

void ProgressView::drawRect(gfx::Canvas& canvas, const Rect&) {
    Rect b = bounds();
    // At progress 0.5 a bar 150 wide gets a finished part of 75.
    Rect done{b.origin.x, b.origin.y, b.size.width * progress_, b.size.height};
    if (trackImage) canvas.drawImage(*trackImage, b);
    else canvas.fillRect(b, trackTintColor.value_or(style == ProgressViewStyle::Bar ? Color::clear() : Color::colorWithWhite(0.72)));
    if (progressImage) canvas.drawImage(*progressImage, done);
    else canvas.fillRect(done, progressTintColor.value_or(gfx::RGB(0, 122, 255)));
}

}  // namespace ui
