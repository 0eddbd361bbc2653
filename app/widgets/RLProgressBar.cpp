/*
 * Turns a clamped progress value into one thick horizontal stroke.
 */
#include "app/widgets/RLProgressBar.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"

RLProgressBar::RLProgressBar(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(gfx::Color::black().withAlpha(0.4));
    opaque = false;
}

void RLProgressBar::setProgress(double progress) {
    // NaN is caught first because clamp would let it through.
    progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

void RLProgressBar::drawRect(gfx::Canvas& canvas, const ui::Rect&) {
    const ui::Rect b = bounds();
    const double length = b.width() * progress_;
    if (!(length > 0) || !(b.height() > 0)) return;
    canvas.save();
    // The stroke is centred on the mid line, so this width fills the height; progress 0.25 of 200
    // points ends at 50.
    canvas.setLineWidth(b.height());
    canvas.drawLine({b.minX(), b.midY()}, {b.minX() + length, b.midY()}, barColor_);
    canvas.restore();
}
