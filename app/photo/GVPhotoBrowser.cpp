// The photo browser's data, pages, paging, loading and life cycle.
#include "app/photo/GVPhotoBrowser.h"

#include <algorithm>
#include <cmath>

#include "app/photo/GVCaptionViews.h"
#include "app/photo/GVPhoto.h"
#include "app/photo/GVTitleView.h"
#include "app/photo/GVZoomingScrollView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Timer.h"
#include "platform/graphics/Image.h"
#include "platform/http/ImageDownloader.h"
#include "platform/ui/Application.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

// The index of a page from its tag (pages are found by tag).
unsigned indexOfPage(const GVZoomingScrollView& page) {
    // Reverses the tag set in configurePage: kPageTagOffset + 3 is page 3. A tag below the offset
    // gives 0 instead of wrapping round to a huge unsigned index.
    return static_cast<unsigned>(std::max(0, page.tag - GVPhotoBrowser::kPageTagOffset));
}

bool isLandscapeOrientation(ui::InterfaceOrientation o) {
    return o == ui::InterfaceOrientation::LandscapeLeft || o == ui::InterfaceOrientation::LandscapeRight;
}

// The browser's view is built in code: the nib gives a plain black view.
void registerBrowserNib() {
    // The registration is shared by all browsers, so only the first one makes it.
    if (ui::Nib::exists(GVPhotoBrowser::kNibName)) return;
    ui::Nib::registerNib(GVPhotoBrowser::kNibName, [](const ui::Value&) -> std::vector<ui::Value> {
        auto view = ui::View::create(ui::Screen::mainScreen().bounds());
        view->setBackgroundColor(ui::Color::black());
        return {ui::Value(view)};
    });
}

}  // namespace

// ---------------------------------------------------------------------------
// Making

std::shared_ptr<GVPhotoBrowser> GVPhotoBrowser::initWithDelegate(
    const std::shared_ptr<GVPhotoBrowserDelegate>& delegate) {
    RL_ASSERT_MAIN_THREAD();
    // Has to come before initWithNibName, which names this nib.
    registerBrowserNib();
    auto browser = initWithNibName<GVPhotoBrowser>(kNibName);
    browser->delegate_ = delegate;
    return browser;
}

// Lets the view reach under the bars, so that the photos fill the screen whether the controls are
// shown or hidden.
GVPhotoBrowser::GVPhotoBrowser() {
    wantsFullScreenLayout = true;
    hidesBottomBarWhenPushed = true;
    edgesForExtendedLayout = ui::RectEdgeAll;
}

// Ends whatever could still call into the browser. viewWillDisappear leaves the notification
// observer in place, so it is removed here.
GVPhotoBrowser::~GVPhotoBrowser() {
    if (autoplayTimer_) autoplayTimer_->invalidate();
    if (currentImageOperation_) currentImageOperation_->cancel();
    for (uint64_t id : delayedCalls_) core::RunLoop::main().cancel(id);
    core::NotificationCenter::defaultCenter()->removeObserver(this);
    // The photo objects can be held elsewhere too, so their pictures are released explicitly
    // instead of waiting for the objects to go.
    for (auto& photo : photos_)
        if (photo) photo->unloadUnderlyingImage();
}

void GVPhotoBrowser::setInitialPageIndex(unsigned index) {
    RL_ASSERT_MAIN_THREAD();
    const unsigned count = numberOfPhotos();
    // An index past the end becomes the last page: 9 with five pages gives 4. With no pages it
    // becomes 0.
    if (index >= count) index = count > 0 ? count - 1 : 0;
    currentPageIndex_ = index;
    // Before the view is loaded it is enough to store the index, since the first performLayout
    // scrolls to it.
    if (!isViewLoaded()) return;
    jumpToPageAtIndex(index);
    // scrollViewDidScroll ignores scrolling while the browser is not active, so the pages for the
    // new place are tiled here.
    if (!viewIsActive_) tilePages();
}

// ---------------------------------------------------------------------------
// Counting and photos

unsigned GVPhotoBrowser::numberOfPhotos() {
    // The count is kept until reloadData resets it, so a changed data source shows only after a
    // reload.
    if (photoCount_ == kNotCounted) {
        unsigned count = 0;
        if (auto d = delegate()) {
            // Leaves room for the loading page added below: even the largest count then ends at
            // kNotCounted - 1 and is not mistaken for the mark of an unknown count.
            count = std::min(d->numberOfPhotosInPhotoBrowser(*this), kNotCounted - 2);
            if (hasMorePhotos()) ++count;
        }
        photoCount_ = count;
    }
    return photoCount_;
}

// Gives 0 both for a single page and for none; callers that must tell them apart use
// numberOfPhotos.
unsigned GVPhotoBrowser::maxPhotoIndex() {
    const unsigned count = numberOfPhotos();
    return count > 0 ? count - 1 : 0;
}

bool GVPhotoBrowser::hasMorePhotos() {
    auto d = delegate();
    return d && d->hasMorePhotosInPhotoBrowser(*this);
}

// The loading page is the extra one behind the photos: ten photos with more to come make eleven
// pages, and index 10 is the loading page.
bool GVPhotoBrowser::isLoadingMorePageAtIndex(unsigned index) { return hasMorePhotos() && index == maxPhotoIndex(); }

// Fetches photos one by one when first needed and keeps them in photos_. Returns null for an index
// past the end, and also when the delegate gives no photo, in which case the next call asks again.
std::shared_ptr<GVPhotoProtocol> GVPhotoBrowser::photoAtIndex(unsigned index) {
    if (index >= photos_.size()) return nullptr;
    if (photos_[index]) return photos_[index];
    std::shared_ptr<GVPhotoProtocol> photo;
    if (isLoadingMorePageAtIndex(index)) {
        // An empty photo stands in for the loading page, so code that asks for a photo and its
        // picture needs no special case.
        photo = std::make_shared<RLPhoto>();
    } else if (auto d = delegate()) {
        photo = d->photoBrowserPhotoAtIndex(*this, index);
    }
    // The delegate may have reloaded meanwhile.
    if (photo && index < photos_.size()) photos_[index] = photo;
    return photo;
}

// Unlike photoAtIndex this does not ask the delegate, so null also means a photo not yet fetched
// or already released.
std::shared_ptr<GVPhotoProtocol> GVPhotoBrowser::storedPhotoAtIndex(unsigned index) const {
    return index < photos_.size() ? photos_[index] : nullptr;
}

void GVPhotoBrowser::releaseAllUnderlyingPhotos() {
    for (auto& photo : photos_)
        if (photo) photo->unloadUnderlyingImage();
}

void GVPhotoBrowser::reloadData() {
    RL_ASSERT_MAIN_THREAD();
    // The order matters: the old count is forgotten first, so that the resize below asks the
    // delegate for the new one. All slots start empty and are filled by photoAtIndex.
    photoCount_ = kNotCounted;
    releaseAllUnderlyingPhotos();
    photos_.clear();
    photos_.resize(numberOfPhotos());
    // Before the view exists only the data is reset; viewDidLoad calls this again once the scroll
    // view is there.
    if (!isViewLoaded() || !pagingScrollView_) return;
    performLayout();
    view()->setNeedsLayout();
}

void GVPhotoBrowser::morePhotosLoadFinishedWithSuccess(bool) {
    RL_ASSERT_MAIN_THREAD();
    // Reloading at once would clear visiblePages_ while tilePages or the layout is still working
    // with it.
    if (tiling_ || performingLayout_) {
        // Answered from inside the request (data at hand): the pages being
        // placed are reloaded once this pass is over.
        std::weak_ptr<GVPhotoBrowser> weak = sharedAs<GVPhotoBrowser>();
        core::dispatchMain([weak] {
            if (auto self = weak.lock()) self->morePhotosLoadFinishedWithSuccess(true);
        });
        return;
    }
    reloadData();
    // Cleared only after the reload, so a request made while the pages are being rebuilt is turned
    // away by loadMorePhotos.
    loadingMore_ = false;
}

void GVPhotoBrowser::loadMorePhotos() {
    RL_ASSERT_MAIN_THREAD();
    if (loadingMore_) return;
    // Set before the delegate is asked, because it may answer within the call and clear the flag;
    // setting it afterwards would block later requests.
    loadingMore_ = true;
    if (auto d = delegate()) d->loadMorePhotosInPhotoBrowser(*this);
}

// ---------------------------------------------------------------------------
// Geometry

ui::Rect GVPhotoBrowser::frameForPagingScrollView() const {
    // The scroll view is wider than the view by one padding on each side, which puts a gap between
    // pages while each still fills the screen. With a padding of 10, a 320 point view gives x -10
    // and width 340.
    ui::Rect frame = viewBounds();
    frame.origin.x -= kPagePadding;
    frame.size.width += 2 * kPagePadding;
    return frame;
}

// Leaves the padding free on both sides of the page. With a padding of 10 and a scroll view 340
// wide, page 2 starts at 690 and is 320 wide.
ui::Rect GVPhotoBrowser::frameForPageAtIndex(unsigned index) const {
    const ui::Size size = pagingScrollView_ ? pagingScrollView_->bounds().size : frameForPagingScrollView().size;
    return {size.width * index + kPagePadding, 0, size.width - 2 * kPagePadding, size.height};
}

ui::Size GVPhotoBrowser::contentSizeForPagingScrollView() {
    const ui::Size size = pagingScrollView_->bounds().size;
    return {size.width * numberOfPhotos(), size.height};
}

// One page is one scroll view width, paddings included: at 340 points page 2 lies at offset 680,
// which puts its frame exactly over the view.
ui::Point GVPhotoBrowser::contentOffsetForPageAtIndex(unsigned index) const {
    return {pagingScrollView_->bounds().width() * index, 0};
}

ui::Rect GVPhotoBrowser::viewBounds() const {
    // Asking for the bounds never loads the view.
    if (!isViewLoaded()) return ui::Screen::mainScreen().bounds();
    return const_cast<GVPhotoBrowser*>(this)->view()->bounds();
}

bool GVPhotoBrowser::isLandscape() const {
    return isLandscapeOrientation(ui::Application::sharedApplication()->statusBarOrientation());
}

ui::Rect GVPhotoBrowser::frameForToolbarAtOrientation() const {
    // The same heights as kPortraitBarHeight and kLandscapeBarHeight.
    const double height = isLandscape() ? 32 : 44;
    const ui::Rect bounds = viewBounds();
    // This is the place of the visible bar. Callers that need the hidden place add the height
    // themselves.
    return {0, bounds.height() - height, bounds.width(), height};
}

ui::Rect GVPhotoBrowser::frameForFullCaptionView(GVFullCaptionView& caption, unsigned index) const {
    const ui::Rect page = frameForPageAtIndex(index);
    // The caption gets the page's width before it is measured. This changes its frame, so the
    // caller has to set the returned one.
    caption.setFrame({0, 0, page.width(), 44});
    const double h = caption.sizeThatFits({page.width(), 0}).height;
    const double toolbar = frameForToolbarAtOrientation().height();
    // Sits right above the toolbar: on a page 480 high, a caption of 60 over a toolbar of 44
    // starts at 376.
    return {page.x(), page.height() - h - toolbar, page.width(), h};
}

ui::Rect GVPhotoBrowser::frameForLeastCaptionView(GVLeastCaptionView& caption, unsigned index) const {
    const ui::Rect page = frameForPageAtIndex(index);
    caption.setFrame({0, 0, page.width(), 44});
    const double h = caption.sizeThatFits({page.width(), 0}).height;
    // Reaches down to the page's lower edge, since this caption is seen only while the toolbar is
    // hidden: on a page 480 high, a caption of 60 starts at 420.
    return {page.x(), page.height() - h, page.width(), h};
}

// ---------------------------------------------------------------------------
// Building and laying out

void GVPhotoBrowser::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    view()->setBackgroundColor(ui::Color::black());
    // Made first, because the content size and all page frames are computed from its bounds.
    pagingScrollView_ = ui::ScrollView::create(frameForPagingScrollView());
    pagingScrollView_->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    pagingScrollView_->pagingEnabled = true;
    pagingScrollView_->showsHorizontalScrollIndicator = false;
    pagingScrollView_->showsVerticalScrollIndicator = false;
    pagingScrollView_->setBackgroundColor(ui::Color::black());
    pagingScrollView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(sharedAs<GVPhotoBrowser>()));
    pagingScrollView_->setContentSize(contentSizeForPagingScrollView());
    view()->addSubview(pagingScrollView_);
    setupNavigationBar();
    setupToolbar();
    // Comes last: its layout writes to the title, the counters and the scroll view made above.
    reloadData();
}

// Takes all pages out of the scroll view. The captions are its direct subviews, not the pages', so
// removing a page alone would leave them on the screen.
void GVPhotoBrowser::forgetPages() {
    auto takeOut = [](const std::shared_ptr<GVZoomingScrollView>& page) {
        if (page->fullCaptionView) page->fullCaptionView->removeFromSuperview();
        if (page->leastCaptionView) page->leastCaptionView->removeFromSuperview();
        page->removeFromSuperview();
    };
    for (const auto& page : visiblePages_) takeOut(page);
    for (const auto& page : recycledPages_) takeOut(page);
    visiblePages_.clear();
    recycledPages_.clear();
}

void GVPhotoBrowser::performLayout() {
    // While this is set, scrollViewDidScroll ignores the offset changes made below, so they are
    // not taken for paging, and the end of a load-more request is put off.
    performingLayout_ = true;
    // A data source that shrank under the current page: the last page is shown.
    if (currentPageIndex_ > maxPhotoIndex()) currentPageIndex_ = maxPhotoIndex();
    updateNavigationTitle();
    // After a reload the old pages show photos that are no longer in photos_, so none is kept.
    forgetPages();
    const ui::Size size = contentSizeForPagingScrollView();
    if (!(pagingScrollView_->contentSize() == size)) pagingScrollView_->setContentSize(size);
    const ui::Point offset = contentOffsetForPageAtIndex(currentPageIndex_);
    if (!(pagingScrollView_->contentOffset() == offset)) pagingScrollView_->setContentOffset(offset);
    // Has to follow the offset, since the pages to show are worked out from the scroll view's
    // bounds.
    tilePages();
    updateToolbarItemsInfo();
    performingLayout_ = false;
}

void GVPhotoBrowser::viewDidLayoutSubviews() {
    OstraViewControllerBase::viewDidLayoutSubviews();
    if (!pagingScrollView_) return;
    performingLayout_ = true;
    // Remembered so that nothing done during the layout changes the current page; it is put back
    // at the end.
    const unsigned indexPriorToLayout = currentPageIndex_;
    if (toolbar_) {
        ui::Rect bar = frameForToolbarAtOrientation();
        // Without this a layout pass would bring the hidden toolbar back into sight.
        if (!textVisible_) bar.origin.y += bar.height();
        toolbar_->setFrame(bar);
    }
    // Comes before the content size, page frames and offset, which all depend on the new width.
    pagingScrollView_->setFrame(frameForPagingScrollView());
    const ui::Size size = contentSizeForPagingScrollView();
    if (!(pagingScrollView_->contentSize() == size)) pagingScrollView_->setContentSize(size);
    for (const auto& page : visiblePages_) {
        const unsigned index = indexOfPage(*page);
        page->setFrame(frameForPageAtIndex(index));
        if (page->fullCaptionView) {
            page->fullCaptionView->setFrame(frameForFullCaptionView(*page->fullCaptionView, index));
            page->fullCaptionView->setNeedsLayout();
        }
        if (page->leastCaptionView) {
            page->leastCaptionView->setFrame(frameForLeastCaptionView(*page->leastCaptionView, index));
            page->leastCaptionView->setNeedsLayout();
        }
        page->setMaxMinZoomScalesForCurrentBounds();
    }
    // The same page lies elsewhere once the width has changed: page 2 moves from offset 680 at a
    // width of 340 to 1000 at a width of 500.
    const ui::Point offset = contentOffsetForPageAtIndex(currentPageIndex_);
    if (!(pagingScrollView_->contentOffset() == offset)) pagingScrollView_->setContentOffset(offset);
    didStartViewingPageAtIndex(currentPageIndex_);
    currentPageIndex_ = indexPriorToLayout;
    performingLayout_ = false;
    flashCurrentCaption();
}

// ---------------------------------------------------------------------------
// Tiling

bool GVPhotoBrowser::isDisplayingPageForIndex(unsigned index) const {
    return std::any_of(visiblePages_.begin(), visiblePages_.end(),
                       [index](const auto& page) { return indexOfPage(*page) == index; });
}

// Hands out a page that tilePages has already cleared and taken off the scroll view, or null if a
// new one has to be made.
std::shared_ptr<GVZoomingScrollView> GVPhotoBrowser::dequeueRecycledPage() {
    if (recycledPages_.empty()) return nullptr;
    auto page = recycledPages_.back();
    recycledPages_.pop_back();
    return page;
}

std::shared_ptr<GVLoadingMoreView> GVPhotoBrowser::loadingMorePage() {
    if (!loadingMorePage_) loadingMorePage_ = GVLoadingMoreView::initWithPhotoBrowser(sharedAs<GVPhotoBrowser>());
    return loadingMorePage_;
}

// Brings visiblePages_ in line with the scroll position: pages out of sight go to the recycled
// ones, and missing pages are made or reused, set up and given their captions. Pages still in
// sight are left alone, so it can run on every scroll step.
void GVPhotoBrowser::tilePages() {
    if (!pagingScrollView_) return;
    const ui::Rect visible = pagingScrollView_->bounds();
    const double width = visible.width();
    if (!(width > 0)) return;
    // Setting up the loading page may make the delegate answer at once; this flag makes
    // morePhotosLoadFinishedWithSuccess wait until the pass is over.
    tiling_ = true;
    const unsigned last = maxPhotoIndex();
    // Pulling past either end gives values outside the pages; they are held between 0 and the last
    // index. The comparison is done in double, before the cast to unsigned.
    auto clampIndex = [last](double value) {
        if (!(value > 0)) return 0u;
        return static_cast<unsigned>(std::min<double>(std::floor(value), last));
    };
    // The paddings are left out, so a page counts only once it is really in sight. With a padding
    // of 10 and a width of 340, resting at offset 340 gives 360 / 340 and 659 / 340, both page 1.
    // At offset 400 they give 420 / 340 and 719 / 340, pages 1 and 2.
    const unsigned firstIndex = clampIndex((visible.minX() + 2 * kPagePadding) / width);
    const unsigned lastIndex = clampIndex((visible.maxX() - 2 * kPagePadding - 1) / width);

    // Pages that left the sight are kept for reuse (the loading page stays
    // while there is more to load).
    const bool more = hasMorePhotos();
    std::vector<std::shared_ptr<GVZoomingScrollView>> stay;
    for (const auto& page : visiblePages_) {
        const unsigned index = indexOfPage(*page);
        const bool isLoadingPage = page == loadingMorePage_;
        if ((index < firstIndex || index > lastIndex) && !(isLoadingPage && more)) {
            recycledPages_.push_back(page);
            page->prepareForReuse();
            page->removeFromSuperview();
        } else {
            stay.push_back(page);
        }
    }
    // The remaining pages are gathered apart and moved in here, so the list is not changed while
    // the loop runs over it.
    visiblePages_ = std::move(stay);
    while (recycledPages_.size() > kMaxRecycledPages) recycledPages_.pop_back();

    auto self = sharedAs<GVPhotoBrowser>();
    auto d = delegate();
    for (unsigned index = firstIndex; index <= lastIndex; ++index) {
        if (isDisplayingPageForIndex(index)) continue;
        if (isLoadingMorePageAtIndex(index)) {
            // The one loading page, wherever it was (kept, or reused as a photo page).
            auto page = loadingMorePage();
            // The page is taken out of both lists first, so that it cannot be listed twice or be
            // handed out as a photo page while it is in use.
            page->removeFromSuperview();
            std::erase(recycledPages_, page);
            std::erase(visiblePages_, page);
            page->prepareForReuse();
            configurePage(*page, index);
            visiblePages_.push_back(page);
            pagingScrollView_->addSubview(page);
            continue;
        }
        auto page = dequeueRecycledPage();
        if (!page) page = GVZoomingScrollView::initWithPhotoBrowser(self);
        configurePage(*page, index);
        visiblePages_.push_back(page);
        pagingScrollView_->addSubview(page);
        if (!d) continue;
        if (auto full = d->photoBrowserFullCaptionViewForPhotoAtIndex(*this, index)) {
            // Captions are siblings of the page in the scroll view, so their frames are in its
            // coordinates and they do not move when the page is zoomed.
            full->setFrame(frameForFullCaptionView(*full, index));
            full->setNeedsLayout();
            // A new page takes the present state of the controls, so its captions match those
            // already on the screen.
            full->setAlpha(textVisible_ ? 1 : 0);
            pagingScrollView_->addSubview(full);
            page->fullCaptionView = full;
        }
        if (auto least = d->photoBrowserLeastCaptionViewForPhotoAtIndex(*this, index)) {
            least->setFrame(frameForLeastCaptionView(*least, index));
            least->setNeedsLayout();
            least->setAlpha(textVisible_ ? 0 : 1);
            pagingScrollView_->addSubview(least);
            page->leastCaptionView = least;
        }
    }
    tiling_ = false;
}

void GVPhotoBrowser::configurePage(GVZoomingScrollView& page, unsigned index) {
    page.setFrame(frameForPageAtIndex(index));
    // The tag is how the page's index is found later, by indexOfPage and by flashCurrentCaption.
    page.tag = static_cast<int>(index) + kPageTagOffset;
    if (isLoadingMorePageAtIndex(index)) {
        if (auto loading = dynamic_cast<GVLoadingMoreView*>(&page)) {
            // Showing the loading page is what sets off loading more. A page of another kind at
            // this index goes on to be given the empty photo.
            loading->startLoadingMore();
            return;
        }
    }
    page.setPhoto(photoAtIndex(index));
}

// Compares the photo objects themselves, so after a reload an old photo no longer finds a page.
std::shared_ptr<GVZoomingScrollView> GVPhotoBrowser::pageDisplayingPhoto(
    const std::shared_ptr<GVPhotoProtocol>& photo) const {
    if (!photo) return nullptr;
    for (const auto& page : visiblePages_)
        if (page->photo() == photo) return page;
    return nullptr;
}

// Null when the current page has not been tiled yet.
std::shared_ptr<GVZoomingScrollView> GVPhotoBrowser::currentPage() const {
    for (const auto& page : visiblePages_)
        if (indexOfPage(*page) == currentPageIndex_) return page;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Loading and memory

std::shared_ptr<const gfx::Image> GVPhotoBrowser::imageForPhoto(const std::shared_ptr<GVPhotoProtocol>& photo) {
    if (!photo) return nullptr;
    // A picture at hand is returned at once. Otherwise loading starts, null is returned and the
    // result comes through photoLoadingDidEnd.
    if (auto image = photo->underlyingImage()) return image;
    // The current page waits for its picture before the slideshow counts.
    auto page = pageDisplayingPhoto(photo);
    if (page && indexOfPage(*page) == currentPageIndex_) stopAutoplayTimer();
    photo->loadUnderlyingImageAndNotify();
    return nullptr;
}

void GVPhotoBrowser::loadAdjacentPhotosIfNecessary(const std::shared_ptr<GVPhotoProtocol>& photo) {
    auto page = pageDisplayingPhoto(photo);
    // Only the current photo may load its neighbours; otherwise each neighbour that arrived would
    // load the next one and the whole set would follow.
    if (!page || indexOfPage(*page) != currentPageIndex_) return;
    const unsigned index = currentPageIndex_;
    auto preload = [](const std::shared_ptr<GVPhotoProtocol>& p) {
        if (p && !p->underlyingImage()) p->loadUnderlyingImageAndNotify();
    };
    if (index > 0) preload(photoAtIndex(index - 1));
    if (index < maxPhotoIndex()) preload(photoAtIndex(index + 1));
}

// Keeps only the photos around the current one. With ten photos and index 5, slots 0 to 3 and 7 to
// 9 are released and 4 to 6 stay.
void GVPhotoBrowser::didStartViewingPageAtIndex(unsigned index) {
    if (photos_.size() < 2) return;
    auto release = [this](size_t i) {
        if (!photos_[i]) return;
        photos_[i]->unloadUnderlyingImage();
        // The slot is emptied too, so coming back to this photo asks the delegate for it again.
        photos_[i] = nullptr;
    };
    // Written as i + 1 < index because index - 1 would wrap round at index 0.
    for (size_t i = 0; i + 1 < index && i < photos_.size(); ++i) release(i);
    if (index < maxPhotoIndex())
        for (size_t i = static_cast<size_t>(index) + 2; i < photos_.size(); ++i) release(i);
    auto current = photoAtIndex(index);
    // If the current picture is still loading, the neighbours wait, and photoLoadingDidEnd asks
    // for them afterwards.
    if (current && current->underlyingImage()) loadAdjacentPhotosIfNecessary(current);
}

void GVPhotoBrowser::photoLoadingDidEnd(const core::Notification& notification) {
    auto photo = notification.object.as<GVPhotoProtocol>();
    auto page = pageDisplayingPhoto(photo);
    // A photo loaded ahead has no page yet. Its picture stays in the photo and is used when the
    // page is made.
    if (!page) return;
    if (photo->underlyingImage()) {
        // During a rotation the picture is not shown yet; didRotateFromInterfaceOrientation does
        // it when the sizes are final.
        if (!rotating_) page->displayImage();
        loadAdjacentPhotosIfNecessary(photo);
    } else {
        // A failed photo still reaches the timer below, so the slideshow moves on instead of
        // stopping at it.
        page->displayImageFailure();
    }
    // Only the shown photo's arrival starts its 3 seconds.
    if (autoplaying_ && !rotating_ && indexOfPage(*page) == currentPageIndex_) startAutoplayTimer();
}

void GVPhotoBrowser::didReceiveMemoryWarning() {
    // Only the pictures go; the photo objects keep their slots, and imageForPhoto loads a picture
    // again when it is next asked for.
    releaseAllUnderlyingPhotos();
    recycledPages_.clear();
    OstraViewControllerBase::didReceiveMemoryWarning();
}

// ---------------------------------------------------------------------------
// Paging

void GVPhotoBrowser::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (&scrollView != pagingScrollView_.get()) return;
    // Offsets also change through layout and rotation, and before the browser has appeared. Those
    // changes must not count as paging.
    if (!viewIsActive_ || performingLayout_ || rotating_) return;
    tilePages();
    const double width = pagingScrollView_->bounds().width();
    if (!(width > 0)) return;
    // The page under the middle of the view is the current one. At a width of 340, offset 500
    // gives 670 / 340, page 1, and offset 520 gives 690 / 340, page 2.
    const double middle = std::floor(pagingScrollView_->bounds().midX() / width);
    const unsigned index = middle > 0 ? static_cast<unsigned>(std::min<double>(middle, maxPhotoIndex())) : 0u;
    if (index == currentPageIndex_) return;
    const unsigned previous = currentPageIndex_;
    // Set before the slideshow rules, since pausing or starting the timer works with the current
    // page.
    currentPageIndex_ = index;
    autoplayRulesForPageChange(previous, index);
    if (currentPageIndex_ != index || index == previous) return;
    updateNavigationTitle();
    updateToolbarItemsInfo();
    didStartViewingPageAtIndex(index);
    // Leaving the last page starts the count anew, so the next pull past the end shows the message
    // again before anything closes.
    if (index != maxPhotoIndex()) scrollOverflowCount_ = 0;
}

void GVPhotoBrowser::scrollViewWillBeginDragging(ui::ScrollView&) {}

void GVPhotoBrowser::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (&scrollView != pagingScrollView_.get()) return;
    const double right = pagingScrollView_->bounds().maxX();
    // Only a pull past the last page goes on: five pages of 340 end at 1700, so a right edge of
    // 1740 counts. The first pull shows a message and the next one closes the browser.
    if (!(right > pagingScrollView_->contentSize().width) || hasMorePhotos()) return;
    if (scrollOverflowCount_ == 0) {
        ui::Toast::show(core::localized("ALREADY_AT_LAST_PHOTO"));
        scrollOverflowCount_ = 1;
    } else {
        closeBrowser();
    }
}

void GVPhotoBrowser::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    if (&scrollView == pagingScrollView_.get()) flashCurrentCaption();
}

void GVPhotoBrowser::jumpToPageAtIndex(unsigned index) {
    if (!pagingScrollView_) return;
    if (index < numberOfPhotos()) {
        const ui::Rect page = frameForPageAtIndex(index);
        // The same offset as contentOffsetForPageAtIndex, reached with an animation.
        // currentPageIndex_ is not set here; it follows from scrollViewDidScroll as the pages
        // move.
        pagingScrollView_->setContentOffset({page.x() - kPagePadding, 0}, true);
        updateNavigationTitle();
        updateToolbarItemsInfo();
    } else if (autoplaying_) {
        // Past the end during a slideshow: either more photos are asked for, or the slideshow
        // stops.
        if (hasMorePhotos())
            loadMorePhotos();
        else
            pauseButtonPressed();
    }
}

void GVPhotoBrowser::gotoNextPage() { jumpToPageAtIndex(currentPageIndex_ + 1); }

void GVPhotoBrowser::flashCurrentCaption() {
    if (!pagingScrollView_) return;
    // The cast passes over any other view that happens to carry the same tag.
    auto page = std::dynamic_pointer_cast<GVZoomingScrollView>(
        pagingScrollView_->viewWithTag(static_cast<int>(currentPageIndex_) + kPageTagOffset));
    if (page && page->fullCaptionView) page->fullCaptionView->flashScrollBarIfHave();
}

void GVPhotoBrowser::closeBrowser(Closing closing) {
    RL_ASSERT_MAIN_THREAD();
    // The delegate is told before the screen goes. The loading page is not a photo, so the one
    // before it is reported: page 10 behind ten photos gives 9.
    if (auto d = delegate()) {
        unsigned index = currentPageIndex_;
        if (isLoadingMorePageAtIndex(index)) index = index > 0 ? index - 1 : 0;
        d->photoBrowserWillDismissWithPhotoAtIndex(*this, index);
    }
    const bool animated = closing == Closing::Animated;
    // A presented browser is dismissed. A pushed one is popped, but only with a screen beneath it,
    // since the root of a stack cannot be popped.
    if (presentingViewController()) {
        dismissViewControllerAnimated(animated);
    } else if (auto nav = navigationController(); nav && nav->viewControllers().size() > 1) {
        // Pushed onto a stack (the runner opens screens so).
        nav->popViewControllerAnimated(animated);
    }
}

// ---------------------------------------------------------------------------
// Delayed calls

void GVPhotoBrowser::performAfterDelay(double seconds, std::function<void(GVPhotoBrowser&)> call) {
    std::weak_ptr<GVPhotoBrowser> weak = sharedAs<GVPhotoBrowser>();
    // The call has to know its own number, which dispatchAfter returns only after taking the
    // closure. Both therefore share this cell, which is filled before the call runs.
    auto id = std::make_shared<uint64_t>(0);
    *id = core::dispatchAfter(seconds, [weak, id, call = std::move(call)] {
        auto self = weak.lock();
        if (!self) return;
        // Taken off the list before the call runs, so that delayedCalls_ holds only calls still
        // waiting.
        std::erase(self->delayedCalls_, *id);
        call(*self);
    });
    delayedCalls_.push_back(*id);
}

void GVPhotoBrowser::cancelPreviousPerformRequests() {
    for (uint64_t id : delayedCalls_) core::RunLoop::main().cancel(id);
    delayedCalls_.clear();
}

// ---------------------------------------------------------------------------
// Appearing and leaving

void GVPhotoBrowser::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    // viewWillDisappear gave a borrowed bar its old look back, so it is styled again on each
    // return.
    styleNavigationBar();
    auto app = ui::Application::sharedApplication();
    // Saved before the changes below, so that viewWillDisappear can put the status bar back as it
    // was.
    previousStatusBarHidden_ = app->isStatusBarHidden();
    previousStatusBarStyle_ = app->statusBarStyle();
    // From 7.0 on the status bar is hidden for as long as the browser is shown; on older systems
    // setControlsVisible shows and hides it with the controls.
    if (core::Device::compareSystemVersion("7.0") >= 0)
        app->setStatusBarHidden(true, animated ? ui::StatusBarAnimation::Fade : ui::StatusBarAnimation::None);
    app->setStatusBarStyle(ui::StatusBarStyle::LightContent, animated);
    updateToolbarItemsInfo();
    if (textVisible_)
        if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    core::NotificationCenter::defaultCenter()->addObserver(
        sharedAs<GVPhotoBrowser>(), &GVPhotoBrowser::photoLoadingDidEnd, GVPHOTO_LOADING_DID_END_NOTIFICATION);
}

void GVPhotoBrowser::viewDidAppear(bool animated) {
    OstraViewControllerBase::viewDidAppear(animated);
    // From here on scrolling changes the current page.
    viewIsActive_ = true;
    scrollOverflowCount_ = 0;
    flashCurrentCaption();
    // A picture that arrived while another screen covered the browser shows now.
    if (auto page = currentPage()) page->displayImage();
}

void GVPhotoBrowser::viewWillDisappear(bool animated) {
    OstraViewControllerBase::viewWillDisappear(animated);
    scrollOverflowCount_ = 0;
    viewIsActive_ = false;
    cancelPreviousPerformRequests();
    // Comes before the status bar is put back: pausing may show the controls and, on systems
    // before 7.0, the status bar with them, which would override the restored state.
    if (autoplaying_) pauseButtonPressed();
    auto app = ui::Application::sharedApplication();
    app->setStatusBarStyle(previousStatusBarStyle_, animated);
    app->setStatusBarHidden(previousStatusBarHidden_,
                            animated ? ui::StatusBarAnimation::Fade : ui::StatusBarAnimation::None);
    restoreBorrowedNavigationBar();
}

// ---------------------------------------------------------------------------
// Rotation

unsigned GVPhotoBrowser::supportedInterfaceOrientations() const { return ui::InterfaceOrientationMaskAllButUpsideDown; }

bool GVPhotoBrowser::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    return orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

ui::InterfaceOrientation GVPhotoBrowser::preferredInterfaceOrientationForPresentation() const {
    const auto o = ui::Application::sharedApplication()->statusBarOrientation();
    // Landscape is kept as it is; any other orientation, upside down included, gives portrait.
    return isLandscapeOrientation(o) ? o : ui::InterfaceOrientation::Portrait;
}

void GVPhotoBrowser::willRotateToInterfaceOrientation(ui::InterfaceOrientation, double) {
    // The width changes during the rotation, and with it the page under a given offset, so the
    // index is remembered and put back before the new layout.
    pageIndexBeforeRotation_ = currentPageIndex_;
    rotating_ = true;
    // Only the timer stops. autoplaying_ stays set, so the slideshow goes on after the rotation.
    if (autoplaying_) stopAutoplayTimer();
}

void GVPhotoBrowser::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation, double) {
    currentPageIndex_ = pageIndexBeforeRotation_;
    if (!textVisible_)
        if (auto nav = navigationController()) placeNavigationBar(-nav->navigationBar()->frame().maxY());
    if (isViewLoaded()) {
        // The layout is forced now, inside the rotation's animation, so that pages, captions and
        // toolbar move along with it.
        view()->setNeedsLayout();
        view()->layoutIfNeeded();
    }
}

void GVPhotoBrowser::didRotateFromInterfaceOrientation(ui::InterfaceOrientation) {
    // Shows the pictures held back by photoLoadingDidEnd during the rotation and gives the current
    // photo a full new interval if the slideshow is on.
    rotating_ = false;
    for (const auto& page : visiblePages_)
        if (page->photo() && page->photo()->underlyingImage()) page->displayImage();
    if (autoplaying_) {
        auto photo = photoAtIndex(currentPageIndex_);
        if (photo && photo->underlyingImage()) startAutoplayTimer();
    }
}
