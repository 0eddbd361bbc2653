#include "app/widgets/OCProgress.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void OCProgress::setMinValue(double value) {
    minValue_ = value;
    setNeedsDisplay();
}
void OCProgress::setMaxValue(double value) {
    maxValue_ = value;
    setNeedsDisplay();
}
void OCProgress::setCurrentValue(double value) {
    currentValue_ = value;
    setNeedsDisplay();
}
void OCProgress::setLineColor(const gfx::Color& color) {
    lineColor_ = color;
    setNeedsDisplay();
}
void OCProgress::setProgressColor(const gfx::Color& color) {
    progressColor_ = color;
    setNeedsDisplay();
}
void OCProgress::setProgressRemainingColor(const gfx::Color& color) {
    progressRemainingColor_ = color;
    setNeedsDisplay();
}
void OCProgress::setNewRect(const ui::Rect& rect) {
    setFrame(rect);
    setNeedsDisplay();
}

std::optional<double> OCProgress::fillLength() const {
    const double w = bounds().width(), h = bounds().height();
    // The share of the range from min, not of the range's size from 0, and
    // no share at all of an empty or reversed range.
    if (!(maxValue_ > minValue_)) return std::nullopt;
    const double u = std::min(w * (currentValue_ - minValue_) / (maxValue_ - minValue_), w - h);
    if (!(u > 0)) return std::nullopt;
    return u;
}

gfx::Path OCProgress::trackPath() const {
    const double w = bounds().width(), h = bounds().height();
    return gfx::Path::roundedRect({2, 2, w - 4, h - 4}, h / 2 - 2);
}

std::optional<gfx::Path> OCProgress::fillPath() const {
    const auto u = fillLength();
    const double h = bounds().height();
    const double r = h / 2 - 4;
    if (!u || !(r > 0)) return std::nullopt;
    const double mid = h / 2;
    gfx::Path p;
    // The left end: a half disc from x 4 to x h / 2.
    p.moveTo({mid, 4});
    p.addArc({mid, mid}, r, -std::numbers::pi / 2, std::numbers::pi / 2, false);
    if (*u < mid) {
        p.close();
        return p;
    }
    // The body to x u, and the right end reaching x u + h / 2 at mid-height.
    p.lineTo({*u, h - 4});
    p.curveTo({*u + mid * 0.75, h - 4}, {*u + mid, mid + r * 0.55}, {*u + mid, mid});
    p.curveTo({*u + mid, mid - r * 0.55}, {*u + mid * 0.75, 4}, {*u, 4});
    p.close();
    return p;
}

void OCProgress::drawRect(gfx::Canvas& canvas, const ui::Rect&) {
    const double h = bounds().height();
    if (!(h / 2 - 2 > 0) || !(bounds().width() > 4)) return;
    const gfx::Path track = trackPath();
    canvas.fillPath(track, progressRemainingColor_);
    canvas.save();
    canvas.setLineWidth(1);
    canvas.strokePath(track, lineColor_);
    canvas.restore();
    if (auto fill = fillPath()) canvas.fillPath(*fill, progressColor_);
}
