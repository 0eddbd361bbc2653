#pragma once
// A scroll view: its bounds origin is the content offset, so subviews are
// placed in content coordinates. Offsets set in code are taken as given
// (as the platform does); drags and paging keep them within the content
// (plus the insets). Animated changes apply at once and report their end
// on the main loop's clock.
//
// A finger drags the content through the view's pan recogniser
// (panGestureRecognizer: touches simulated with ui::sim::pan), or drag()
// does the same in one call. When the finger leaves with speed or paging
// needs it, the view decelerates to its resting offset over
// kDecelerationTime seconds of the loop's clock; an offset set in code
// meanwhile stops the deceleration where it is.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class PanGestureRecognizer;
class ScrollView;

// Optional methods with empty defaults; the scroll view keeps it weakly.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    // `velocity` is the scrolling speed in points per millisecond (positive
    // when the offset grows); `targetOffset` may be changed to rest elsewhere.
    virtual void scrollViewWillEndDragging(ScrollView&, Point velocity, Point* targetOffset) { (void)velocity, (void)targetOffset; }
    virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) { (void)willDecelerate; }
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual void scrollViewDidZoom(ScrollView&) {}
    virtual void scrollViewDidEndZooming(ScrollView&, const std::shared_ptr<View>& view, double scale) { (void)view, (void)scale; }
    virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView&) {}
};

enum class KeyboardDismissMode { None, OnDrag, Interactive };

class ScrollView : public View {
public:
    static constexpr double kDecelerationTime = 0.3;
    static constexpr double kAnimationTime = 0.3;

    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;
    static std::shared_ptr<ScrollView> create(const Rect& frame = {}) { return std::make_shared<ScrollView>(frame); }
    std::string className() const override { return "ScrollView"; }

    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset);
    // Animated: the offset changes at once; did-end-scrolling-animation
    // follows after kAnimationTime on the loop's clock.
    void setContentOffset(Point offset, bool animated);
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset);
    EdgeInsets scrollIndicatorInsets;

    // The offsets a drag can reach.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    Point clampedOffset(Point offset) const;

    bool pagingEnabled = false;
    bool scrollEnabled = true;
    bool bounces = true;
    bool alwaysBounceVertical = false;
    bool alwaysBounceHorizontal = false;
    bool scrollsToTop = true;
    bool showsHorizontalScrollIndicator = true;
    bool showsVerticalScrollIndicator = true;
    bool delaysContentTouches = true;
    bool canCancelContentTouches = true;
    bool directionalLockEnabled = false;
    double decelerationRate = 0.998;
    KeyboardDismissMode keyboardDismissMode = KeyboardDismissMode::None;

    void setDelegate(const std::shared_ptr<ScrollViewDelegate>& d) { delegate_ = d; }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }

    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    bool isTracking() const { return dragging_; }
    bool isZooming() const { return false; }

    // Scrolls the least amount so that `rect` (content coordinates) shows.
    void scrollRectToVisible(const Rect& rect, bool animated);
    // What a status-bar tap does: to the top, when allowed.
    bool scrollToTop();

    // Simulated finger: moves the content with the finger (`translation`;
    // a finger moving up scrolls down), then lifts it at `velocity` (the
    // finger's, in points per second, as a pan recogniser reports it).
    void drag(Point translation, Point velocity = {0, 0});
    // The finger's pan on this view, attached on first use or first touch.
    // It begins only for a movement along an axis the view can scroll (so
    // an outer scroll view of the other direction gets it) and while
    // scrollEnabled, and only when canCancelContentTouches and
    // touchesShouldCancelInContentView let the content under the finger
    // give up its touches. The app may disable it or make it wait for
    // another recogniser (the navigation controller's back swipe).
    std::shared_ptr<PanGestureRecognizer> panGestureRecognizer();
    void prepareGestureRecognizers() override;
    // Finishes a running deceleration at once.
    void finishDecelerating();

    // Zooming: the delegate's view for zooming gets a scale transform and
    // the content size follows.
    double minimumZoomScale = 1;
    double maximumZoomScale = 1;
    double zoomScale() const { return zoomScale_; }
    void setZoomScale(double scale, bool animated = false);
    void zoomToRect(const Rect& rect, bool animated);

    int flashCount() const { return flashes_; }
    void flashScrollIndicators() { ++flashes_; }

    // Lets a subclass (lists) react to offset changes before the delegate.
    virtual void contentOffsetDidChange() {}
    // Observers of the content offset (the app's key-value observation of
    // "contentOffset"): called with the new offset after each change, after
    // contentOffsetDidChange and before the delegate. An observer may add or
    // remove observers; those take effect from the next change. Returns the
    // token that removes it; removing an unknown token does nothing.
    using ContentOffsetObserver = std::function<void(ScrollView& scrollView, Point newOffset)>;
    int addContentOffsetObserver(ContentOffsetObserver observer);
    void removeContentOffsetObserver(int token);
    size_t contentOffsetObserverCount() const { return offsetObservers_.size(); }

    virtual bool touchesShouldCancelInContentView(const std::shared_ptr<View>& view) const;

protected:
    // Where a drag that would rest at `target` rests instead (lists whose
    // layout snaps); asked before the delegate, not while paging.
    virtual Point adjustedTargetContentOffset(Point target, Point velocity) {
        (void)velocity;
        return target;
    }

private:
    friend class ScrollViewPan;
    void didScroll();
    void applyOffset(Point offset);
    void endDecelerating();
    void stopDecelerating();
    // A finger's drag in three steps: down, moving (the offset it drags
    // to), lifted at the finger's velocity (points per second).
    void beginDragging();
    void dragTo(Point offset);
    void endDragging(Point velocity);
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    void panned(PanGestureRecognizer& pan);

    Size contentSize_;
    EdgeInsets contentInset_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    bool dragging_ = false;
    bool decelerating_ = false;
    Point decelerationTarget_;
    uint64_t decelerationTask_ = 0;
    double zoomScale_ = 1;
    int flashes_ = 0;
    std::shared_ptr<PanGestureRecognizer> pan_;
    Point dragStart_;  // the offset when the finger came down
    std::vector<std::pair<int, ContentOffsetObserver>> offsetObservers_;
    int nextObserverToken_ = 1;
};

}  // namespace ui
