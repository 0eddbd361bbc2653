/*
 * Shows a data source's screens as pages of a horizontally paging scroll view, with a page
 * control. reloadData builds one container per page, and loadViewControllers fills only those
 * around currentPage. currentPage is the shared state: reloads, page control taps and scrolling
 * each change it and then have the containers refilled. The delegate hears at once of a reload or
 * a tap, but of a swipe only when it comes to rest.
 */
#include "app/shell/RLSliderViewController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ThreadCheck.h"
#include "platform/ui/Storyboard.h"

RLSliderViewController::~RLSliderViewController() {
    // Both views may be held elsewhere for longer than this object, and neither may call into it
    // afterwards.
    if (scrollView_) scrollView_->setDelegate(nullptr);
    if (pageControl_) pageControl_->removeTarget(this);
}

std::shared_ptr<RLSliderViewController> RLSliderViewController::create() {
    // The initializer of a local static runs once, so the nib is registered on the first create,
    // ahead of the initWithNibName that needs it.
    static const bool registered = [] {
        // The pager builds its views itself: the nib is a plain full-screen view.
        ui::Nib::registerNib(kNibName, [](const ui::Value&) -> std::vector<ui::Value> {
            auto view = ui::View::create({0, 0, 320, 480});
            view->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
            return {ui::Value(view)};
        });
        return true;
    }();
    (void)registered;
    auto slider = initWithNibName<RLSliderViewController>(kNibName);
    slider->commonInit();
    return slider;
}

void RLSliderViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    // Automatic insets for the bars would move the pages, which are laid out from y 0 at the
    // scroll view's full height.
    automaticallyAdjustsScrollViewInsets = false;
    auto root = view();
    const ui::Size size = root->frame().size;
    scrollView_ = ui::ScrollView::create({0, 0, size.width, size.height});
    scrollView_->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin;
    scrollView_->pagingEnabled = true;
    scrollView_->showsHorizontalScrollIndicator = false;
    scrollView_->showsVerticalScrollIndicator = false;
    scrollView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(sharedAs<RLSliderViewController>()));
    root->addSubview(scrollView_);

    pageControl_ = ui::PageControl::create({0, size.height - kPageControlHeight, size.width, kPageControlHeight});
    pageControl_->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleBottomMargin;
    pageControl_->addTarget(sharedAs<RLSliderViewController>(), &RLSliderViewController::pageControlPageDidChange,
                            ui::ControlEventValueChanged);
    root->addSubview(pageControl_);
    pageViews_.clear();
}

void RLSliderViewController::reloadData() {
    RL_ASSERT_MAIN_THREAD();
    // Before viewDidLoad there are no views to fill; such a call does nothing and has to be
    // repeated once the view is loaded.
    if (!scrollView_) return;
    auto source = dataSource.lock();
    // A missing data source and a negative count both mean no pages.
    numberOfPages_ = source ? std::max(0, source->numberOfSlidesInPageViewController(*this)) : 0;
    const ui::Rect frame = scrollView_->frame();
    scrollView_->setContentSize({frame.width() * numberOfPages_, frame.height()});
    pageControl_->setNumberOfPages(numberOfPages_);
    // Back in its own place first: on the first or last page the control
    // stands shifted, and that is not the place to keep.
    if (pageControlPlaced_) pageControl_->setCenter(originalPageControlCenter);
    // Must come before the offset is set below: that can call scrollViewDidScroll, which measures
    // its shift from the centre noted here.
    configPageControl(pageControl_);
    pageControlPlaced_ = true;

    // The pages of an earlier load go first, with their screens; left in
    // place they would pile up under the new ones and shift every index.
    for (const auto& old : pageViews_) {
        old->setViewController(nullptr);
        old->removeFromSuperview();
    }
    pageViews_.clear();
    const ui::Size page = scrollView_->bounds().size;
    for (int i = 0; i < numberOfPages_; ++i) {
        auto container = RLSlideContainerView::create(view()->bounds());
        container->setFrame({page.width * i, 0, page.width, page.height});
        scrollView_->addSubview(container);
        pageViews_.push_back(container);
    }
    // Keeps the page where it still exists: page 4 becomes 2 when only 3 pages remain. Zero pages
    // are handled apart, because clamp must not get an upper bound of -1 below its lower bound of
    // 0.
    const int shown = numberOfPages_ == 0 ? 0 : std::clamp(currentPage, 0, numberOfPages_ - 1);
    scrollView_->setContentOffset({frame.width() * shown, 0}, false);
    pageControl_->setCurrentPage(shown);
    // Set outright, since an unchanged offset brings no scroll callback that would correct
    // currentPage.
    currentPage = shown;
    // The containers are new and empty, so they need filling even when the page is the same as
    // before.
    loadViewControllers();
    if (auto d = delegate.lock()) d->sliderViewControllerDidScrollToPage(*this, currentPage);
}

void RLSliderViewController::loadViewControllers() {
    auto source = dataSource.lock();
    for (int i = 0; i < int(pageViews_.size()); ++i) {
        const auto& container = pageViews_[size_t(i)];
        // On page 2 of 6, screens 1, 2 and 3 are held and those of 0, 4 and 5 are let go. The
        // neighbours are ready before a swipe uncovers them.
        if (i >= currentPage - 1 && i <= currentPage + 1) {
            // A screen already in place is kept, with its state; the source is asked only for a
            // missing one.
            if (!container->viewController() && source)
                container->setViewController(source->sliderViewControllerViewControllerForPage(*this, i));
        } else {
            container->setViewController(nullptr);
        }
    }
}

void RLSliderViewController::pageControlPageDidChange(const std::shared_ptr<ui::PageControl>& pageControl) {
    if (!pageControl || !scrollView_) return;
    const double w = scrollView_->frame().width();
    const int page = pageControl->currentPage();
    // The rectangle is exactly one page, so the scroll ends on a page boundary: page 2 at width
    // 320 spans x 640 to 960.
    scrollView_->scrollRectToVisible({w * page, 0, w, scrollView_->frame().height()}, true);
    currentPage = page;
    loadViewControllers();
    // A scroll started from code ends no drag or deceleration, so those callbacks would not tell
    // the delegate of this change.
    if (auto d = delegate.lock()) d->sliderViewControllerDidScrollToPage(*this, currentPage);
}

void RLSliderViewController::configPageControl(const std::shared_ptr<ui::PageControl>& pageControl) {
    // This centre is the control's resting place; scrollViewDidScroll shifts the control from it,
    // so it must be read while the control is unshifted.
    if (pageControl) originalPageControlCenter = pageControl->center();
}

void RLSliderViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    const double w = scrollView.frame().width();
    const double x = scrollView.contentOffset().x;
    // The width is a divisor below and must be positive; an offset that is not finite or is
    // absurdly large yields no usable position.
    if (!(w > 0) || !std::isfinite(x) || std::fabs(x) > 1e12 || !pageControl_) return;
    ui::Point centre = originalPageControlCenter;
    // Slides the control away with the end pages. At width 320 with 5 pages, x 0 puts it 320 to
    // the right and x 160 puts it 160; pages 1 to 3 leave it in place, and the last page, at x
    // 1280, moves it 320 to the left.
    if (x < w)
        centre.x = originalPageControlCenter.x + (w - x);
    else if (x > w * (numberOfPages_ - 2))
        centre.x = originalPageControlCenter.x - (x - w * (numberOfPages_ - 2));
    pageControl_->setCenter(centre);

    // Nearest page; an offset far beyond the pages counts as one step past them.
    const double nearest = std::floor((x - w / 2) / w) + 1;
    // The page turns halfway: at width 320, x 159 gives 0 and x 160 gives 1. Clamping comes before
    // the conversion to int. A pull past an end can give -1 (x -161) or numberOfPages_, so
    // currentPage may for a while name no page.
    const int page = int(std::clamp(nearest, -1.0, double(numberOfPages_)));
    // This runs on each scroll step, so the containers are touched only when the page changes.
    if (page != currentPage) {
        pageControl_->setCurrentPage(page);
        currentPage = page;
        loadViewControllers();
    }
}

void RLSliderViewController::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) {
    // When the scroll goes on after the release, scrollViewDidEndDecelerating reports it instead,
    // so one swipe is not told twice.
    if (!willDecelerate) tellDelegate();
}

void RLSliderViewController::scrollViewDidEndDecelerating(ui::ScrollView&) { tellDelegate(); }

void RLSliderViewController::tellDelegate() {
    if (auto d = delegate.lock()) d->sliderViewControllerDidScrollToPage(*this, currentPage);
}
