/*
 * Draws a rating as a row of star pairs, a full star over an empty one, and turns touches into
 * ratings. Setters store a value and then update the existing stars: in whole-star mode full stars
 * are shown or hidden, in half or float mode their masks cut them to a width. layoutSubviews gives
 * both stars of a pair the same frame and then refreshes, because the masks are measured from
 * those frames. A touch goes through setRating before the delegate hears of it.
 */
#include "app/widgets/HXFloatRatingView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/NamedImages.h"

HXFloatRatingView::HXFloatRatingView(const ui::Rect& frame) : ui::View(frame) {
    // The constructor only loads the default pictures. The stars are added by create, so an
    // instance built directly has none until initImageViews or setMaxRating runs.
    emptyImage_ = ui::imageNamed("dest_review_star");
    fullImage_ = ui::imageNamed("dest_review_star_hl");
}

std::shared_ptr<HXFloatRatingView> HXFloatRatingView::create(const ui::Rect& frame) {
    auto view = std::make_shared<HXFloatRatingView>(frame);
    view->initImageViews();
    return view;
}

void HXFloatRatingView::initImageViews() {
    // Does nothing when the stars already exist, so setMaxRating has to remove the old ones first.
    if (!emptyImageViews_.empty() || maxRating_ < 1) return;
    for (int i = 0; i < maxRating_; ++i) {
        auto empty = ui::ImageView::create();
        empty->setContentMode(starContentMode);
        empty->setImage(emptyImage_);
        emptyImageViews_.push_back(empty);
        addSubview(empty);

        auto full = ui::ImageView::create();
        full->setContentMode(starContentMode);
        full->setImage(fullImage_);
        auto mask = ui::Layer::layer();
        // An empty mask hides the full star until refresh sets its width.
        mask->setFrame({0, 0, 0, 0});
        mask->backgroundColor = gfx::Color::black();
        full->layer()->mask = mask;
        fullImageViews_.push_back(full);
        // Added after its empty twin so that it covers it; the masked-off part lets the empty star
        // show through.
        addSubview(full);
    }
}

void HXFloatRatingView::removeImageViews() {
    for (const auto& v : emptyImageViews_) v->removeFromSuperview();
    for (const auto& v : fullImageViews_) v->removeFromSuperview();
    emptyImageViews_.clear();
    fullImageViews_.clear();
}

void HXFloatRatingView::setMaxRating(int maxRating) {
    maxRating_ = maxRating;
    removeImageViews();
    initImageViews();
    // The new stars have no frames yet, so a layout pass is needed to place them.
    setNeedsLayout();
    refresh();
}

void HXFloatRatingView::setEmptySelectedImage(ui::ImagePtr image) {
    emptyImage_ = std::move(image);
    for (const auto& v : emptyImageViews_) v->setImage(emptyImage_);
    refresh();
}

void HXFloatRatingView::setFullSelectedImage(ui::ImagePtr image) {
    fullImage_ = std::move(image);
    for (const auto& v : fullImageViews_) v->setImage(fullImage_);
    refresh();
}

void HXFloatRatingView::setRating(float rating) {
    rating_ = rating;
    refresh();
}

void HXFloatRatingView::setHalfRatings(bool half) {
    halfRatings_ = half;
    applyPartialMasks();
}

void HXFloatRatingView::setFloatRatings(bool floatRatings) {
    floatRatings_ = floatRatings;
    applyPartialMasks();
}

// The masks of the partial rule, whatever the flags; visibility stays.
void HXFloatRatingView::applyPartialMasks() {
    // For 2.5 and stars 20 wide, the first two masks are full, the third is 0.5 * 20 = 10 wide and
    // later ones are empty. The fraction is used as it is; rounding to halves happens only for
    // touches.
    const double r = rating_;
    for (size_t i = 0; i < fullImageViews_.size(); ++i) {
        const auto& star = fullImageViews_[i];
        const auto& mask = star->layer()->mask;
        if (r >= double(i) + 1) {
            mask->setFrame(star->layer()->bounds());
        } else if (r > double(i) && r < double(i) + 1) {
            const ui::Size size = star->frame().size;
            mask->setFrame({0, 0, (r - double(i)) * size.width, size.height});
        } else {
            mask->setFrame({0, 0, 0, 0});
        }
    }
}

void HXFloatRatingView::refresh() {
    if (halfRatings_ || floatRatings_) {
        applyPartialMasks();
        for (const auto& star : fullImageViews_) star->setHidden(false);
        return;
    }
    // Whole stars: 2.5 shows three.
    for (size_t i = 0; i < fullImageViews_.size(); ++i) {
        const auto& star = fullImageViews_[i];
        // Restores the full width, since partial mode may have left a narrower mask.
        star->layer()->mask->setFrame(star->layer()->bounds());
        star->setHidden(rating_ <= float(i));
    }
}

gfx::Size HXFloatRatingView::sizeForImage(const ui::ImagePtr& image, gfx::Size size) {
    const gfx::Size image_ = ui::imageSize(image);
    // Written as negated comparisons so that NaN is refused along with zero, before the divisions
    // below.
    if (!(image_.width > 0) || !(image_.height > 0)) return {0, 0};
    // Fits the picture into the box and keeps its proportions. A 20 by 20 picture in a 17 by 15
    // box has ratio 1 against 1.13, so the height limits it and it becomes 15 by 15.
    if (image_.width / image_.height < size.width / size.height)
        return {image_.width * size.height / image_.height, size.height};
    return {size.width, image_.height * size.width / image_.width};
}

void HXFloatRatingView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (!emptyImage_) return;
    const size_t n = emptyImageViews_.size();
    if (n == 0) return;
    const ui::Size frameSize = frame().size;
    // With five stars, a square picture and a frame of 85 by 15, and no larger minimum size, the
    // box is 17 by 15 and a star 15 by 15. The gap is (85 - 75) / 4 = 2.5, so stars start at 0,
    // 17.5, 35, 52.5 and 70 and the last ends at 85.
    const double desired = frameSize.width / double(n);
    const gfx::Size box{std::max(minImageSize.width, desired), std::max(minImageSize.height, frameSize.height)};
    const gfx::Size star = sizeForImage(emptyImage_, box);
    // One star has no gap; a NaN or endless one would place nothing sanely.
    double gap = n > 1 ? (frameSize.width - star.width * double(n)) / double(n - 1) : 0;
    if (!std::isfinite(gap)) gap = 0;
    for (size_t i = 0; i < n; ++i) {
        const double x = i == 0 ? 0 : double(i) * (gap + star.width);
        const ui::Rect f{x, 0, star.width, star.height};
        emptyImageViews_[i]->setFrame(f);
        if (i < fullImageViews_.size()) fullImageViews_[i]->setFrame(f);
    }
    refresh();
}

void HXFloatRatingView::handleTouchAtLocation(ui::Point p) {
    if (!editable) return;
    float newRating = 0;
    // Goes from right to left and stops at the first star that begins left of the finger. If none
    // does, the rating stays 0 until the minimum is applied.
    for (size_t k = emptyImageViews_.size(); k-- > 0;) {
        const auto& star = emptyImageViews_[k];
        const ui::Rect f = star->frame();
        if (!(f.origin.x < p.x)) continue;
        const ui::Point q = star->convertPointFromView(p, sharedAs<ui::View>());
        const bool inside = star->pointInside(q, nullptr);
        if (inside && (floatRatings_ || halfRatings_) && f.size.width > 0) {
            // At 8 of 20 points into the third star (k = 2) the fraction is 0.4: half mode gives
            // 2.5 and float mode 2.4. Half mode wins when both flags are set.
            const double fraction = q.x / f.size.width;
            if (halfRatings_)
                newRating = fraction > 0.75 ? float(k + 1) : fraction > 0.25 ? float(k) + 0.5f : float(k);
            else
                newRating = float(k) + float(fraction);
        } else {
            // Whole-star mode ends here, and so does a finger in the gap after a star or above or
            // below it: the star counts in full.
            newRating = float(k + 1);
        }
        break;
    }
    if (newRating < float(minRating)) newRating = float(minRating);
    setRating(newRating);
    if (auto d = delegate.lock()) d->floatRatingViewContinuousRating(*this, newRating);
}

void HXFloatRatingView::touched(const std::vector<ui::Touch>& touches) {
    if (touches.empty()) return;
    handleTouchAtLocation(touches.front().locationInView(sharedAs<ui::View>()));
}

void HXFloatRatingView::touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event*) { touched(touches); }
void HXFloatRatingView::touchesMoved(const std::vector<ui::Touch>& touches, const ui::Event*) { touched(touches); }

void HXFloatRatingView::touchesEnded(const std::vector<ui::Touch>&, const ui::Event*) {
    // The position of the lifted finger is not read; the delegate gets the rating as it is stored.
    if (auto d = delegate.lock()) d->floatRatingViewRatingDidChange(*this, rating_);
}
