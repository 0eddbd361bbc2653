/*
 * Maps a value in a range to a thumb position on a track and back. Touches pass through moveTo,
 * which converts the finger's x with valueForPoint and stores the result by setValue; the tracking
 * methods then decide whether to send ValueChanged. Drawing and touch mapping both start from
 * trackRectForBounds, so the thumb's centre ends up under the finger.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"

namespace ui {

namespace {
constexpr double kThumb = 28;
}

void Slider::setValue(double v, bool) {
    if (!std::isfinite(v)) return;
    value_ = std::clamp(v, min_, std::max(min_, max_));
    setNeedsDisplay();
}

void Slider::setMinimumValue(double v) {
    if (!std::isfinite(v)) return;
    min_ = v;
    // The newest limit wins and pushes the other along: in a range of 0 to 1, a minimum of 5 makes
    // it 5 to 5.
    if (max_ < min_) max_ = min_;
    // Clamps the current value into the new range and asks for a redraw.
    setValue(value_);
}

void Slider::setMaximumValue(double v) {
    if (!std::isfinite(v)) return;
    max_ = v;
    if (min_ > max_) min_ = max_;
    setValue(value_);
}

Rect Slider::trackRectForBounds(const Rect& b) const {
    // Half a thumb is left free at each end so that the thumb stays inside at both extremes: a
    // width of 118 gives a track of 90 points, from 14 to 104.
    return {b.origin.x + kThumb / 2, b.midY() - 1, std::max(0.0, b.size.width - kThumb), 2};
}

Rect Slider::thumbRectForBounds(const Rect& b) const {
    Rect t = trackRectForBounds(b);
    // An empty range puts the thumb at the left end and avoids dividing by zero.
    double f = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
    double cx = t.origin.x + f * t.size.width;
    return {cx - kThumb / 2, b.midY() - kThumb / 2, kThumb, kThumb};
}

double Slider::valueForPoint(Point p) const {
    Rect t = trackRectForBounds(bounds());
    // With no track length or no finite x there is nothing to map, so the value stays as it is.
    if (!(t.size.width > 0) || !std::isfinite(p.x)) return value_;
    double f = std::clamp((p.x - t.origin.x) / t.size.width, 0.0, 1.0);
    return min_ + f * (max_ - min_);
}

bool Slider::moveTo(const Touch& touch) {
    double v = valueForPoint(touch.locationInView(sharedAs<View>()));
    if (v == value_) return false;
    setValue(v);
    moved_ = true;
    return true;
}

bool Slider::beginTracking(const Touch& touch, const Event* event) {
    // Starts afresh for each touch; endTracking uses it to tell whether any move changed the
    // value.
    moved_ = false;
    if (moveTo(touch) && continuous) sendActionsForControlEvents(ControlEventValueChanged, event);
    return true;
}

bool Slider::continueTracking(const Touch& touch, const Event* event) {
    if (moveTo(touch) && continuous) sendActionsForControlEvents(ControlEventValueChanged, event);
    return true;
}

void Slider::endTracking(const Touch& touch, const Event* event) {
    bool changed = moveTo(touch);
    // When continuous, earlier moves have been announced, so just a change made by this last one
    // counts. Otherwise a single event covers the whole touch.
    if (continuous ? changed : moved_) sendActionsForControlEvents(ControlEventValueChanged, event);
}

void Slider::drawRect(gfx::Canvas& canvas, const Rect&) {
    Rect b = bounds();
    Rect t = trackRectForBounds(b);
    Rect thumb = thumbRectForBounds(b);
    // The two parts meet at the thumb's centre, and the thumb is drawn afterwards over the joint.
    Rect minPart{t.origin.x, t.origin.y, thumb.midX() - t.origin.x, t.size.height};
    Rect maxPart{thumb.midX(), t.origin.y, t.maxX() - thumb.midX(), t.size.height};
    if (minimumTrackImage) canvas.drawImage(*minimumTrackImage, minPart);
    else canvas.fillRoundedRect(minPart, 1, minimumTrackTintColor.value_or(gfx::RGB(0, 122, 255)));
    if (maximumTrackImage) canvas.drawImage(*maximumTrackImage, maxPart);
    else canvas.fillRoundedRect(maxPart, 1, maximumTrackTintColor.value_or(Color::colorWithWhite(0.72)));
    if (thumbImage) {
        canvas.drawImage(*thumbImage, thumb, ContentMode::Center);
    } else {
        canvas.drawShadow(gfx::Path::oval(thumb), {0, 2}, 3, Color::black().withAlpha(0.25));
        canvas.fillOval(thumb, thumbTintColor.value_or(Color::white()));
    }
}

}  // namespace ui
