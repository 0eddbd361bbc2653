/*
 * Draws a row of stars and turns touches into a rating. Two tables of unit directions are scaled
 * by the radii into point arrays, which drawRect shifts to each star's centre, so a changed radius
 * must recompute its array. Touches pass through ratingForTouchAt to setRating, which keeps the
 * range check, redraw and delegate call together.
 */
#include "app/widgets/RatingView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Format.h"

namespace {

// Unit star points at -90, -18, 54, 126, 198 degrees (outer) and -54, 18,
// 90, 162, 234 (inner), y pointing down.
constexpr std::array<gfx::Point, 5> kOuter = {
    gfx::Point{0, -1}, {0.9511, -0.3090}, {0.5878, 0.8090}, {-0.5878, 0.8090}, {-0.9511, -0.3090}};
// Each inner point lies 36 degrees after the outer point of the same index, so taking them in turn
// walks the outline once.
constexpr std::array<gfx::Point, 5> kInner = {
    gfx::Point{0.5878, -0.8090}, {0.9511, 0.3090}, {0, 1}, {-0.9511, 0.3090}, {-0.5878, -0.8090}};

}  // namespace

RatingView::RatingView(const ui::Rect& frame, int ratingKind) : ui::View(frame), kind_(ratingKind) {
    const ui::Size size = frame.size;
    // A 100 x 20 frame with 5 stars gives min(100 / 5 - 4, 20) = 16, hence radii 8 and 3.2. The
    // kind must be 3 to 5, which create checks and this constructor does not.
    double x = std::min(size.width / kind_ - 4, size.height);
    // Too narrow (or no size at all): stars of no size, rather than an
    // outer radius below the inner one.
    if (!(x > 0)) x = 0;
    outer_ = x / 2;
    inner_ = x / 5;
    computeOuterPoints();
    computeInnerPoints();
    // Starts at 3 of 5, or 2 of 3 or 4, without telling the delegate.
    rating_ = kind_ == 5 ? 3 : 2;
}

std::shared_ptr<RatingView> RatingView::create(const ui::Rect& frame, int ratingKind) {
    if (ratingKind < 3 || ratingKind > 5) return nullptr;
    return std::make_shared<RatingView>(frame, ratingKind);
}

core::Status RatingView::setRating(unsigned rating) {
    if (rating == 0 || rating > unsigned(kind_))
        return core::Error(kInvalidRating, 1, core::format("Rating must be between 1 and %d", kind_));
    if (rating == rating_) return {};
    rating_ = rating;
    setNeedsDisplay();
    // Told last, so the delegate reads the new rating; setting the same rating from inside the
    // callback ends at the equality check.
    if (auto d = delegate.lock()) d->ratingViewDidChangeRating(*this);
    return {};
}

core::Status RatingView::setStarRadius(double radius) {
    if (radius == outer_) return {};
    // The negated comparison also refuses NaN. The order of two changes matters: from 8 and 3.2 to
    // 20 and 10 the outer radius goes first, to 3 and 1 the inner one.
    if (!(radius > inner_))
        return core::Error(
            kInvalidRadius, 1,
            core::format("star outer radius (%f) is smaller than the inner radius (%f)", radius, inner_));
    outer_ = radius;
    computeOuterPoints();
    return {};
}

core::Status RatingView::setStarInnerRadius(double radius) {
    if (radius == inner_) return {};
    if (!(radius < outer_))
        return core::Error(kInvalidRadius, 1,
                           core::format("star inner radius (%f) is larger than the outer radius (%f)", radius, outer_));
    inner_ = radius;
    computeInnerPoints();
    return {};
}

void RatingView::computeOuterPoints() {
    for (size_t i = 0; i < 5; ++i) outerPoints_[i] = {kOuter[i].x * outer_, kOuter[i].y * outer_};
}

void RatingView::computeInnerPoints() {
    for (size_t i = 0; i < 5; ++i) innerPoints_[i] = {kInner[i].x * inner_, kInner[i].y * inner_};
}

unsigned RatingView::ratingForTouchAt(double x) const {
    const double f = x / bounds().size.width;
    const int steps = kind_;
    // The upper edge of a step belongs to it: with width 100 and 5 stars, x = 20 gives 1 and x =
    // 50 gives 3. Left of the control gives 1, beyond its right edge gives the kind.
    for (int r = 1; r < steps; ++r)
        if (f <= double(r) / steps) return unsigned(r);
    return unsigned(steps);
}

void RatingView::drawRect(gfx::Canvas& canvas, const ui::Rect& rect) {
    (void)rect;
    const ui::Size size = bounds().size;
    if (!(outer_ > 0) || !(size.width > 0)) return;
    const double t = size.width / kind_;
    for (int i = 0; i < kind_; ++i) {
        // Centres lie in the middle of equal slots: width 100 with 5 stars gives 10, 30, 50, 70
        // and 90.
        const gfx::Point c{t * (i + 0.5), size.height / 2};
        gfx::Path star;
        for (size_t k = 0; k < 5; ++k) {
            const gfx::Point o{c.x + outerPoints_[k].x, c.y + outerPoints_[k].y};
            const gfx::Point in{c.x + innerPoints_[k].x, c.y + innerPoints_[k].y};
            if (k == 0)
                star.moveTo(o);
            else
                star.lineTo(o);
            star.lineTo(in);
        }
        star.close();
        canvas.fillPath(star, unsigned(i) < rating_ ? starColor : dotColor);
    }
}

void RatingView::touched(const std::vector<ui::Touch>& touches) {
    // ratingForTouchAt divides by this width.
    if (!(bounds().size.width > 0)) return;
    auto self = sharedAs<ui::View>();
    // With several touches the last one decides, though the delegate may hear the ratings in
    // between.
    for (const auto& touch : touches)
        // A touch always gives a rating within the kind.
        setRating(ratingForTouchAt(touch.locationInView(self).x)).ignore();
}

void RatingView::touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event*) { touched(touches); }
void RatingView::touchesMoved(const std::vector<ui::Touch>& touches, const ui::Event*) { touched(touches); }
void RatingView::touchesEnded(const std::vector<ui::Touch>&, const ui::Event*) {}
