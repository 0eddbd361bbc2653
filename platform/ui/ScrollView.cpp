/*
 * Moves content by changing the bounds origin. Offset changes go through applyOffset, which
 * ignores an unchanged offset and otherwise lets didScroll tell the subclass hook, the observers
 * and the delegate, in that order. A drag runs beginDragging, dragTo and endDragging, with
 * dragStart_ as the base for the last two. endDragging picks the resting offset and posts a task
 * on the main loop that jumps there, unless stopDecelerating cancels it first. Much of this calls
 * shared_from_this, so the view must be owned by a shared_ptr.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"

namespace ui {

namespace {
double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

ScrollView::ScrollView() { setClipsToBounds(true); }

ScrollView::ScrollView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

ScrollView::~ScrollView() {
    // A task id of 0 means that nothing is pending.
    if (decelerationTask_) core::RunLoop::main().cancel(decelerationTask_);
}

// NaN or infinite sides become 0. The current offset is not moved to suit the new size.
void ScrollView::setContentSize(Size size) {
    contentSize_ = {finiteOr(size.width, 0), finiteOr(size.height, 0)};
}

void ScrollView::setContentInset(const EdgeInsets& inset) {
    contentInset_ = {finiteOr(inset.top, 0), finiteOr(inset.left, 0), finiteOr(inset.bottom, 0), finiteOr(inset.right, 0)};
}

void ScrollView::setContentOffset(Point offset) {
    // The app moving the content stops a running deceleration where it is.
    stopDecelerating();
    applyOffset(offset);
}

void ScrollView::applyOffset(Point offset) {
    Point p{finiteOr(offset.x, 0), finiteOr(offset.y, 0)};
    Rect b = bounds();
    // An unchanged offset reports nothing, which also ends the recursion when a delegate sets the
    // same offset again from its scroll callback.
    if (b.origin == p) return;
    setBounds({p, b.size});
    didScroll();
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    setContentOffset(offset);
    if (!animated) return;
    // Held weakly so that the pending report does not keep the view alive. It is posted even when
    // the offset did not change.
    std::weak_ptr<ScrollView> weak = weakAs<ScrollView>();
    core::RunLoop::main().postAfter(kAnimationTime, [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate()) d->scrollViewDidEndScrollingAnimation(*self);
    });
}

void ScrollView::didScroll() {
    auto self = sharedAs<ScrollView>();  // the delegate may let go of us
    contentOffsetDidChange();
    if (!offsetObservers_.empty()) {
        const auto observers = offsetObservers_;  // they may change the list
        // Read once, so every observer in this round gets the same value even if one of them
        // scrolls.
        const Point offset = contentOffset();
        for (const auto& [token, observer] : observers) observer(*this, offset);
    }
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

int ScrollView::addContentOffsetObserver(ContentOffsetObserver observer) {
    const int token = nextObserverToken_++;
    // An empty observer still uses up a token but is not stored, since calling an empty
    // std::function throws.
    if (observer) offsetObservers_.emplace_back(token, std::move(observer));
    return token;
}

void ScrollView::removeContentOffsetObserver(int token) {
    std::erase_if(offsetObservers_, [token](const auto& entry) { return entry.first == token; });
}

// Insets widen the range below zero: a top inset of 20 gives a minimum y of -20.
Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// Content 1000 high with a bottom inset of 50 in a view 600 high gives a maximum y of 450. Content
// that fits falls back to the minimum, which keeps the upper limit from dropping below the lower
// one, as std::clamp requires.
Point ScrollView::maximumContentOffset() const {
    Point lo = minimumContentOffset();
    Size s = bounds().size;
    return {std::max(lo.x, contentSize_.width + contentInset_.right - s.width),
            std::max(lo.y, contentSize_.height + contentInset_.bottom - s.height)};
}

Point ScrollView::clampedOffset(Point p) const {
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(finiteOr(p.x, lo.x), lo.x, hi.x), std::clamp(finiteOr(p.y, lo.y), lo.y, hi.y)};
}

// Content that exactly fills the bounds does not scroll unless alwaysBounceHorizontal is set.
bool ScrollView::canScrollHorizontally() const {
    return contentSize_.width + contentInset_.left + contentInset_.right > bounds().size.width ||
           alwaysBounceHorizontal;
}

bool ScrollView::canScrollVertically() const {
    return contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().size.height ||
           alwaysBounceVertical;
}

void ScrollView::drag(Point translation, Point velocity) {
    if (!scrollEnabled) return;
    auto self = sharedAs<ScrollView>();
    translation = {finiteOr(translation.x, 0), finiteOr(translation.y, 0)};
    beginDragging();
    // The offset moves against the finger: a translation of -100 in y raises the offset by 100.
    dragTo({dragStart_.x - translation.x, dragStart_.y - translation.y});
    endDragging(velocity);
}

// Ends the deceleration without telling the delegate; scrollViewDidEndDecelerating comes only from
// endDecelerating.
void ScrollView::stopDecelerating() {
    if (!decelerating_) return;
    if (decelerationTask_) core::RunLoop::main().cancel(decelerationTask_);
    decelerationTask_ = 0;
    decelerating_ = false;
}

void ScrollView::beginDragging() {
    // A finger stops the running deceleration where it is.
    stopDecelerating();
    // Taken after the deceleration is stopped and before the delegate is called, as dragTo
    // measures from it.
    dragStart_ = contentOffset();
    dragging_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
    if (keyboardDismissMode != KeyboardDismissMode::None) {
        // Climbs to the topmost view so that editing ends anywhere in the tree, not only inside
        // this scroll view.
        auto root = sharedAs<View>();
        while (auto up = root->superview()) root = up;
        root->endEditing(true);
    }
}

// An axis that cannot scroll stays at its starting offset. With bounces the content may be dragged
// past its limits; endDragging brings it back.
void ScrollView::dragTo(Point offset) {
    Point p{canScrollHorizontally() ? finiteOr(offset.x, dragStart_.x) : dragStart_.x,
            canScrollVertically() ? finiteOr(offset.y, dragStart_.y) : dragStart_.y};
    applyOffset(bounces ? p : clampedOffset(p));
}

void ScrollView::endDragging(Point velocity) {
    velocity = {canScrollHorizontally() ? finiteOr(velocity.x, 0) : 0,
                canScrollVertically() ? finiteOr(velocity.y, 0) : 0};
    Point start = dragStart_, moved = contentOffset();
    Size s = bounds().size;

    // Where the content comes to rest.
    double projection = decelerationRate > 0 && decelerationRate < 1 ? decelerationRate / (1 - decelerationRate) / 1000 : 0;
    // At the default rate of 0.998 the projection is 0.998 / 0.002 / 1000 = 0.499, so a finger
    // velocity of -1000 carries the content 499 points further before clamping. A rate outside 0
    // to 1 adds no travel.
    Point target = clampedOffset({moved.x - velocity.x * projection, moved.y - velocity.y * projection});
    if (pagingEnabled && s.width > 0 && s.height > 0) {
        // A flick goes one page from the page where the drag started, however far the finger
        // moved. With a width of 320 and a start of 0, a velocity of -500 gives page 1, offset
        // 320. Without velocity the nearest page wins: 200 rounds to page 1, 150 to page 0.
        auto page = [](double startOff, double now, double v, double size, double lo, double hi) {
            double p = std::round(startOff / size);
            if (v < 0) p += 1;  // velocity is of the finger: moving left pages right
            else if (v > 0) p -= 1;
            else p = std::round(now / size);
            return std::clamp(p * size, lo, hi);
        };
        Point lo = minimumContentOffset(), hi = maximumContentOffset();
        target = {canScrollHorizontally() ? page(start.x, moved.x, velocity.x, s.width, lo.x, hi.x) : moved.x,
                  canScrollVertically() ? page(start.y, moved.y, velocity.y, s.height, lo.y, hi.y) : moved.y};
    }
    Point scrollVelocity{-velocity.x / 1000, -velocity.y / 1000};
    if (!pagingEnabled) target = clampedOffset(adjustedTargetContentOffset(target, scrollVelocity));
    // The delegate has the last word: its target is not clamped, and only a non-finite coordinate
    // is replaced by the current offset.
    if (auto d = delegate()) d->scrollViewWillEndDragging(*this, scrollVelocity, &target);
    target = {finiteOr(target.x, moved.x), finiteOr(target.y, moved.y)};
    // Cleared before scrollViewDidEndDragging, so isDragging is already false there.
    dragging_ = false;
    bool decelerate = !(target == contentOffset());
    // The limits and insets are captured before the delegate runs, to tell afterwards whether it
    // changed them.
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    const EdgeInsets insetAtRelease = contentInset_;
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
    // The delegate may change the insets as it hears of the release (a
    // pull-to-refresh header keeps room for itself): the content comes to
    // rest within the insets as they are now. Content released beyond an
    // edge springs back to the nearest offset now allowed.
    if (!(contentInset_ == insetAtRelease)) {
        // Released at y -80 with an old minimum of 0, the drag aims at 0. If the delegate then
        // sets a top inset of 60, starting from -80 gives -60 and keeps the header visible, where
        // starting from the aim would give 0. A release within the old limits keeps its aim,
        // clamped to the new ones.
        auto rest = [](double released, double aimed, double oldLo, double oldHi, double newLo, double newHi) {
            const double from = released < oldLo || released > oldHi ? released : aimed;
            return std::clamp(from, newLo, std::max(newLo, newHi));
        };
        const Point newLo = minimumContentOffset(), newHi = maximumContentOffset();
        target = {rest(moved.x, target.x, lo.x, hi.x, newLo.x, newHi.x),
                  rest(moved.y, target.y, lo.y, hi.y, newLo.y, newHi.y)};
        // The delegate was just told that no deceleration follows, so the content moves at once
        // and without deceleration callbacks.
        if (!decelerate) {
            applyOffset(target);
            return;
        }
    }
    if (!decelerate) return;
    decelerating_ = true;
    decelerationTarget_ = target;
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    std::weak_ptr<ScrollView> weak = weakAs<ScrollView>();
    decelerationTask_ = core::RunLoop::main().postAfter(kDecelerationTime, [weak] {
        if (auto s2 = weak.lock()) {
            s2->decelerationTask_ = 0;
            s2->endDecelerating();
        }
    });
}

// The scroll view's own pan: it begins only where the view can scroll and
// the content under the finger lets go of its touches.
class ScrollViewPan final : public PanGestureRecognizer {
public:
    using PanGestureRecognizer::PanGestureRecognizer;
    std::string className() const override { return "ScrollViewPanGestureRecognizer"; }

    void touchesBegan(const std::vector<Touch>& touches) override {
        // Only the first finger sets the time; one added while others are tracked leaves it alone.
        if (touches_.empty() && !touches.empty()) downAt_ = touches.front().timestamp;
        PanGestureRecognizer::touchesBegan(touches);
    }

protected:
    bool acceptsMovement(Point translation) const override {
        auto scroll = std::dynamic_pointer_cast<ScrollView>(view());
        if (!scroll || !scroll->scrollEnabled) return false;
        // The larger movement decides the axis, and a tie counts as vertical.
        bool across = std::fabs(translation.x) > std::fabs(translation.y);
        if (across ? !scroll->canScrollHorizontally() : !scroll->canScrollVertically()) return false;
        // Content that already has the touch (it was not delayed, or the
        // finger rested first) keeps it unless it gives it up.
        auto content = touches_.empty() ? nullptr : touches_.front().view.lock();
        if (!content || content == scroll) return true;
        double now = touches_.front().timestamp;
        // With delaysContentTouches, a finger down at 10.0 that moves at 10.1 has not reached the
        // content yet, so the scroll may begin. At 10.2 it has, and the content must agree to give
        // it up.
        bool delivered = !scroll->delaysContentTouches || now - downAt_ > kContentTouchDelay;
        return !delivered || (scroll->canCancelContentTouches && scroll->touchesShouldCancelInContentView(content));
    }

private:
    // How long a touch is held back from the content while a scroll may begin.
    static constexpr double kContentTouchDelay = 0.15;
    double downAt_ = 0;
};

// Created on demand because weakAs does not work inside a constructor. The callback holds the view
// weakly, since the view owns the recogniser and a strong pointer would form a cycle.
std::shared_ptr<PanGestureRecognizer> ScrollView::panGestureRecognizer() {
    if (!pan_) {
        std::weak_ptr<ScrollView> weak = weakAs<ScrollView>();
        pan_ = std::make_shared<ScrollViewPan>([weak](GestureRecognizer& g) {
            if (auto self = weak.lock()) self->panned(static_cast<PanGestureRecognizer&>(g));
        });
        addGestureRecognizer(pan_);
    }
    return pan_;
}

void ScrollView::prepareGestureRecognizers() { (void)panGestureRecognizer(); }

void ScrollView::panned(PanGestureRecognizer& pan) {
    auto self = sharedAs<ScrollView>();
    switch (pan.state()) {
    case GestureRecognizerState::Began:
        beginDragging();
        // The movement that made the pan begin is applied too, so the content does not lag behind
        // the finger.
        [[fallthrough]];
    case GestureRecognizerState::Changed: {
        Point t = pan.translationInView(self);
        dragTo({dragStart_.x - t.x, dragStart_.y - t.y});
        break;
    }
    case GestureRecognizerState::Ended:
        endDragging(pan.velocityInView(self));
        break;
    case GestureRecognizerState::Cancelled:
        // A cancelled drag still ends as a release without speed, so content beyond an edge
        // returns and paging settles. If no drag is running, nothing happens.
        if (dragging_) endDragging({0, 0});
        break;
    case GestureRecognizerState::Possible:
    case GestureRecognizerState::Failed:
        break;
    }
}

void ScrollView::endDecelerating() {
    // Does nothing once the deceleration was stopped, even if its task still fires.
    if (!decelerating_) return;
    auto self = sharedAs<ScrollView>();
    // Applied while decelerating_ is still true, so scroll callbacks see isDecelerating as true.
    applyOffset(decelerationTarget_);
    decelerating_ = false;
    if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
}

void ScrollView::finishDecelerating() {
    if (decelerationTask_) core::RunLoop::main().cancel(decelerationTask_);
    decelerationTask_ = 0;
    endDecelerating();
}

void ScrollView::scrollRectToVisible(const Rect& r, bool animated) {
    if (!r.isFinite()) return;
    Rect rect = r.standardized();
    Rect visible = bounds();
    Point off = visible.origin;
    // With offset 0 and a size of 600, a span from 700 to 800 needs offset 200. A span longer than
    // the view aligns its start instead: from 700 with length 900, min(700, 1000) gives 700.
    auto axis = [](double off, double size, double lo, double len) {
        if (lo < off) return lo;
        if (lo + len > off + size) return std::min(lo, lo + len - size);
        return off;
    };
    Point target = clampedOffset({axis(off.x, visible.size.width, rect.minX(), rect.size.width),
                                  axis(off.y, visible.size.height, rect.minY(), rect.size.height)});
    // Nothing to move, so no end-of-animation report follows either.
    if (target == off) return;
    setContentOffset(target, animated);
}

bool ScrollView::scrollToTop() {
    if (!scrollsToTop) return false;
    auto self = sharedAs<ScrollView>();
    if (auto d = delegate(); d && !d->scrollViewShouldScrollToTop(*this)) return false;
    // Keeps the horizontal offset. The delegate hears scrollViewDidScrollToTop right away, before
    // the animation's end is reported.
    setContentOffset({contentOffset().x, minimumContentOffset().y}, true);
    if (auto d = delegate()) d->scrollViewDidScrollToTop(*this);
    return true;
}

void ScrollView::setZoomScale(double scale, bool) {
    if (!std::isfinite(scale)) return;
    // Ordering the two limits keeps std::clamp valid if they are swapped. The defaults of 1 and 1
    // pin the scale at 1.
    double lo = std::min(minimumZoomScale, maximumZoomScale), hi = std::max(minimumZoomScale, maximumZoomScale);
    double s = std::clamp(scale, lo, hi);
    auto self = sharedAs<ScrollView>();
    auto d = delegate();
    auto view = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    // The scale is stored even when the delegate offers no view to zoom.
    zoomScale_ = s;
    if (!view) return;
    view->setTransform(AffineTransform::scale(s, s));
    // Read after the transform, so the size is the scaled one: a 200 by 100 view at scale 2 gives
    // 400 by 200 and a centre of (200, 100), which puts its corner at the content origin.
    Rect f = view->frame();
    view->setCenter({f.size.width / 2, f.size.height / 2});
    setContentSize(f.size);
    if (auto d2 = delegate()) d2->scrollViewDidZoom(*this);
    if (auto d2 = delegate()) d2->scrollViewDidEndZooming(*this, view, s);
}

void ScrollView::zoomToRect(const Rect& r, bool animated) {
    Rect rect = r.standardized();
    // Written as a negated test so that NaN is rejected along with zero.
    if (!(rect.size.width > 0) || !(rect.size.height > 0)) return;
    Size b = bounds().size;
    // The smaller ratio makes the whole rectangle fit: 160 by 120 in a 320 by 480 view gives
    // min(2, 4) = 2.
    setZoomScale(std::min(b.width / rect.size.width, b.height / rect.size.height), animated);
    // The scale may have been clamped, so the offset uses the stored value rather than the
    // requested one.
    double s = zoomScale_;
    setContentOffset(clampedOffset({rect.origin.x * s, rect.origin.y * s}), animated);
}

bool ScrollView::touchesShouldCancelInContentView(const std::shared_ptr<View>& view) const {
    // Controls keep their touches; other content gives them up to scrolling.
    return !std::dynamic_pointer_cast<Control>(view);
}

}  // namespace ui
