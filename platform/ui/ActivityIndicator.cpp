/*
 * Sizes, shows and draws a spinner with twelve spokes. Starting and stopping flip a flag and, if
 * the view hides while stopped, its hidden state; the drawing depends on the style, the color and
 * the bounds alone.
 */
#include "platform/ui/ActivityIndicator.h"

#include <cmath>

#include "platform/graphics/Canvas.h"

namespace ui {

ActivityIndicator::ActivityIndicator(ActivityIndicatorStyle style) : style_(style) {
    Size s = sizeThatFits({});
    setFrame({0, 0, s.width, s.height});
    // Matches the initial flags: not animating, and hiding while stopped.
    setHidden(true);
    userInteractionEnabled = false;
}

void ActivityIndicator::setStyle(ActivityIndicatorStyle style) {
    // The frame keeps its old size, so a caller going from White to WhiteLarge has to resize it
    // from 20 to 37.
    style_ = style;
    setNeedsDisplay();
}

void ActivityIndicator::startAnimating() {
    animating_ = true;
    if (hidesWhenStopped_) setHidden(false);
}

void ActivityIndicator::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    if (hides && !animating_) setHidden(true);
}

Size ActivityIndicator::sizeThatFits(Size) const {
    double d = style_ == ActivityIndicatorStyle::WhiteLarge ? 37 : 20;
    return {d, d};
}

void ActivityIndicator::drawRect(gfx::Canvas& canvas, const Rect&) {
    Rect b = bounds();
    Color c = color.value_or(style_ == ActivityIndicatorStyle::Gray ? Color::gray() : Color::white());
    double r = std::min(b.size.width, b.size.height) / 2;
    // Written as a negation so that a NaN radius returns too.
    if (!(r > 0)) return;
    canvas.save();
    canvas.setLineWidth(r * 0.18);
    canvas.setLineCap(gfx::LineCap::Round);
    for (int i = 0; i < 12; ++i) {
        double a = i * 3.14159265358979323846 / 6;
        Point from{b.midX() + std::cos(a) * r * 0.5, b.midY() + std::sin(a) * r * 0.5};
        Point to{b.midX() + std::cos(a) * r * 0.9, b.midY() + std::sin(a) * r * 0.9};
        // Opacity climbs from 0.25 at spoke 0 to 1 at spoke 11, scaled by the color's own alpha.
        canvas.drawLine(from, to, c.withAlpha(c.a() * (0.25 + 0.75 * i / 11.0)));
    }
    canvas.restore();
}

}  // namespace ui
