/*
 * Swaps one controller's screen in and out of a container, and lays page views side by side in a
 * paging scroll view whose offset it turns into page numbers. setPageViews places the pages and
 * sets the content width; the scroll callbacks then divide the offset by this view's width and
 * report to a weakly held delegate. The paging view has to come from create or createFromNib,
 * since the other methods use the scroll view that build makes.
 */
#include "app/widgets/RLHorizontalScrollView.h"

#include <cmath>
#include <cstdint>

#include "app/category/UIView+RLPosition.h"

// ---- RLSlideContainerView ----

RLSlideContainerView::RLSlideContainerView(const ui::Rect& frame) : ui::View(frame) {
    autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
}

void RLSlideContainerView::setViewController(const std::shared_ptr<ui::ViewController>& controller) {
    // Remembered before the old controller is detached, so that the new one can join the same
    // parent.
    std::shared_ptr<ui::ViewController> parent;
    if (viewController_) {
        parent = viewController_->parentViewController();
        viewController_->willMoveToParentViewController(nullptr);
        // Asking for the view of a controller that never loaded it would load it only to take it
        // out.
        if (viewController_->isViewLoaded()) viewController_->view()->removeFromSuperview();
        viewController_->removeFromParentViewController();
    }
    viewController_ = controller;
    // A null controller just empties the container.
    if (!controller) return;
    if (parent) parent->addChildViewController(controller);
    auto page = controller->view();
    page->setFrame({0, 0, bounds().width(), bounds().height()});
    page->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    addSubview(page);
    controller->didMoveToParentViewController(parent);
}

// ---- RLHorizontalScrollView ----

namespace {

// Whole pages of `x` at page width `w`; 0 when there is no width.
int pagesIn(double x, double w) {
    // Written as a negation so that a NaN width is caught too.
    if (!(w > 0) || !std::isfinite(x)) return 0;
    const double pages = std::trunc(x / w);
    // Limited before the cast, as converting a double beyond the int range is undefined.
    // Truncation goes towards zero: at width 320 an offset of 500 is page 1, and -100 is page 0.
    return pages > 1e9 ? 1000000000 : pages < -1e9 ? -1000000000 : int(pages);
}

// Offsets no real list reaches; beyond them the integer arithmetic would overflow.
bool usable(double x, double w) { return w >= 1 && std::isfinite(x) && std::fabs(x) < 1e15 && w < 1e15; }

}  // namespace

std::shared_ptr<RLHorizontalScrollView> RLHorizontalScrollView::create(const ui::Rect& frame) {
    auto view = std::make_shared<RLHorizontalScrollView>(frame);
    view->build();
    return view;
}

std::shared_ptr<RLHorizontalScrollView> RLHorizontalScrollView::createFromNib(const ui::Rect& frame) {
    auto view = create(frame);
    view->sv_->showsHorizontalScrollIndicator = false;
    return view;
}

void RLHorizontalScrollView::build() {
    sv_ = ui::ScrollView::create({0, 0, frame().width(), frame().height()});
    sv_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(sharedAs<RLHorizontalScrollView>()));
    sv_->pagingEnabled = true;
    sv_->bounces = false;
    sv_->scrollsToTop = false;
    addSubview(sv_);
}

void RLHorizontalScrollView::setPageViews(const std::vector<std::shared_ptr<ui::View>>& views) {
    // A copy, so removing the views does not disturb the list being walked.
    const auto old = sv_->subviews();
    for (const auto& v : old) v->removeFromSuperview();
    const double w = frame().width(), h = frame().height();
    for (size_t i = 0; i < views.size(); ++i) {
        // A null entry keeps its slot: later pages stay at their own index, and the content width
        // still counts it.
        if (!views[i]) continue;
        views[i]->setFrame({double(i) * w, 0, w, h});
        sv_->addSubview(views[i]);
    }
    sv_->setContentSize({w * double(views.size()), bounds().height()});
    pageViews_ = views;
    layoutIfNeeded();
}

void RLHorizontalScrollView::scrollToPage(int page) { sv_->setContentOffset({page * frame().width(), 0}, true); }

int RLHorizontalScrollView::pageIndex() const { return pagesIn(sv_->contentOffset().x, frame().width()); }

void RLHorizontalScrollView::layoutSubviews() {
    ui::View::layoutSubviews();
    // The scroll view's frame serves as the record of the last layout; when it already matches,
    // the pass ends here.
    if (bounds() == sv_->frame()) return;
    sv_->setFrame(bounds());
    for (const auto& page : pageViews_)
        if (page) RLPosition::setFrameHeight(page, sv_->frame().height());
    sv_->setContentSize({bounds().width() * double(pageViews_.size()), bounds().height()});
}

void RLHorizontalScrollView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    auto d = horizontalSVDelegate.lock();
    if (!d) return;
    const double x = scrollView.contentOffset().x;
    const double w = frame().width();
    // A view without width shows no page.
    if (!usable(x, w)) return;
    // The check above admits widths from 1 up, so the divisor cannot truncate to 0. At width 320
    // an offset of 480 leaves 160 and reports pages 1 and 2; 640 leaves 0 and reports page 2
    // alone; -100 reports 0, then -1.
    const int64_t r = int64_t(x) % int64_t(w);
    const int p = pagesIn(x, w);
    d->didAppearPage(p);
    if (r > 0)
        d->didAppearPage(p + 1);
    else if (r < 0)
        d->didAppearPage(p - 1);
}

void RLHorizontalScrollView::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) {
    // A drag released without momentum brings no deceleration callback, so the settled page is
    // reported from here.
    if (!willDecelerate) scrollViewDidEndDecelerating(scrollView);
}

void RLHorizontalScrollView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    const double x = scrollView.contentOffset().x, w = frame().width();
    if (!usable(x, w)) return;
    if (auto d = horizontalSVDelegate.lock()) d->didScrollToPage(pagesIn(x, w));
}
