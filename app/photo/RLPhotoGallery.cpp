/*
 * Implements a paged photo carousel and a full-window image popup. In the carousel, showImages
 * rebuilds the pages in the scroll view, and from then on scroll callbacks, the timer and the page
 * control all work from the scroll offset. Each offset change first wraps the loop and then
 * updates the title; a page's photo is loaded when the page becomes the target. Dragging stops the
 * timer and settling on a page restarts it. The popup is built first, given an image or URL, then
 * faded in over the window and removed after fading out.
 */
#include "app/photo/RLPhotoGallery.h"

#include <cmath>

#include "app/category/UIFont+Gotham.h"
#include "app/category/UIView+Hierarchy.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Timer.h"
#include "platform/http/ImageDownloader.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Window.h"

// ---- RLPhotoGallery ------------------------------------------------------------------

std::shared_ptr<RLPhotoGallery> RLPhotoGallery::create(const ui::Rect& frame) {
    auto gallery = std::make_shared<RLPhotoGallery>(frame);
    // Runs after construction because prepare hands out shared pointers to the gallery as delegate
    // and button target, which needs an owner to exist already.
    gallery->prepare();
    return gallery;
}

RLPhotoGallery::~RLPhotoGallery() {
    if (scrollTimer_) scrollTimer_->invalidate();
}

void RLPhotoGallery::prepare() {
    const double w = bounds().width(), h = bounds().height();
    setBackgroundColor(ui::Color::clear());
    sv_ = ui::ScrollView::create({0, 0, w, h});
    sv_->setBackgroundColor(ui::Color::clear());
    sv_->bounces = false;
    sv_->scrollsToTop = false;
    sv_->pagingEnabled = true;
    sv_->showsHorizontalScrollIndicator = false;
    sv_->showsVerticalScrollIndicator = false;
    sv_->setDelegate(sharedAs<RLPhotoGallery>());
    addSubview(sv_);
    if (!pageControl_) {
        pageControl_ = ui::PageControl::create({0, h - 20 - pageControlBottomGap, w, 20});
        pageControl_->hidesForSinglePage = true;
        pageControl_->addTarget(sharedAs<RLPhotoGallery>(), &RLPhotoGallery::pageControlDidChange,
                                ui::ControlEventValueChanged);
        addSubview(pageControl_);
    }
    titleLabel_ = ui::Label::create({30, 22, w - 60, 34});
    titleLabel_->setFont(Gotham::gothamBookWithSize(29, true));
    titleLabel_->setBackgroundColor(ui::Color::clear());
    titleLabel_->textColor = ui::Color::white();
    titleLabel_->minimumFontSize = 11;
    titleLabel_->adjustsFontSizeToFitWidth = true;
    titleLabel_->shadowColor = ui::Color::black();
    titleLabel_->shadowOffset = {0, 1};
    titleLabel_->setHidden(true);
    addSubview(titleLabel_);
    backgroundBtn_ = ui::Button::create();
    backgroundBtn_->setBackgroundColor(ui::Color::clear());
    backgroundBtn_->addTarget(sharedAs<RLPhotoGallery>(), &RLPhotoGallery::clickPhoto, ui::ControlEventTouchUpInside);
    // Stays hidden until setClickPhotoBlock supplies a block, so that it takes no touches before
    // then.
    backgroundBtn_->setHidden(true);
    imageCover_ = ui::ImageView::create();
    imageCover_->setImage(ui::imageNamed("photo_gallery_cover"));
}

void RLPhotoGallery::showImages(const std::vector<RLGalleryPhoto>& images, const std::vector<std::string>& titles) {
    RL_ASSERT_MAIN_THREAD();
    if (images == images_) return;
    // Stops the advance before the pages are replaced, so the timer cannot scroll a half-built
    // set.
    endAutoScroll();
    images_ = images;
    titles_ = titles;
    // This also takes out the tap button and the loop copies of the previous set; the button is
    // added again below.
    Hierarchy::removeSubviews(sv_);
    if (images_.empty()) return;
    const double w = sv_->bounds().width(), h = sv_->bounds().height();
    const int n = int(images_.size());
    for (int i = 0; i < n; ++i) sv_->addSubview(makePageView({w * i, 0, w, h}, kFirstPageTag + i));
    sv_->setContentSize({w * n, h});
    sv_->setContentInset({});
    sv_->setContentOffset({0, 0});
    if (photoCornerRadius != 0) {
        sv_->setCornerRadius(photoCornerRadius);
        sv_->setClipsToBounds(true);
    }
    renderPage(0);
    // One button spans all real pages and is added after them, so it lies on top. With 3 pages 320
    // wide it covers 0 to 960; clickPhoto works out the page from the offset.
    backgroundBtn_->setFrame({0, 0, w * n, h});
    sv_->addSubview(backgroundBtn_);
    pageControl_->setNumberOfPages(n);
    pageControl_->setCurrentPage(0);
    if (!titles_.empty()) {
        titleLabel_->setText(titles_[0]);
        titleLabel_->setHidden(false);
        titleLabel_->setAlpha(1);
    } else {
        titleLabel_->setHidden(true);
    }
    const double coverHeight = imageCover_->image() ? imageCover_->image()->height() : 0;
    // Aligns the cover's bottom edge with the scroll view's, at the cover image's own height;
    // without an image the height is 0 and nothing shows.
    imageCover_->setFrame({sv_->frame().x(), sv_->frame().maxY() - coverHeight, sv_->frame().width(), coverHeight});
    insertSubviewAbove(imageCover_, sv_);
    // Must come before beginAutoScroll, since with a single photo it switches autoScroll off, and
    // after the content size is set.
    setupLoopScroll();
    beginAutoScroll();
}

std::shared_ptr<ui::ImageView> RLPhotoGallery::makePageView(const ui::Rect& frame, int tag) {
    auto page = ui::ImageView::create(frame);
    page->tag = tag;
    page->setClipsToBounds(true);
    page->setContentMode(ui::ContentMode::ScaleAspectFill);
    ImageCache::setupProgressBar(page);
    page->setBackgroundColor(ui::Color::fromBytes(231, 221, 198));
    if (photoCornerRadius != 0) page->setCornerRadius(photoCornerRadius);
    return page;
}

// Maps a page position to an index into images_. With 3 photos and looping, page -1 gives 2 and
// page 3 gives 0. Without looping, a page out of range gives 3, the photo count, which callers
// must treat as no photo, as renderPage does.
int RLPhotoGallery::loopScrollDataIndex(int page) const {
    const int n = int(images_.size());
    if (loopScroll) {
        if (page == -1) return n - 1;
        if (page == n) return 0;
        return page;
    }
    return page >= 0 && page < n ? page : n;
}

void RLPhotoGallery::renderPage(int page) {
    const int index = loopScrollDataIndex(page);
    // The tags are laid out so that this sum also finds the loop copies: page -1 gives 999, and
    // page n gives 1000 + n. A page without a view is skipped.
    auto view = std::dynamic_pointer_cast<ui::ImageView>(sv_->viewWithTag(kFirstPageTag + page));
    if (!view || index < 0 || index >= int(images_.size())) return;
    const RLGalleryPhoto& item = images_[size_t(index)];
    if (auto image = std::get_if<ui::ImagePtr>(&item)) {
        view->setImage(*image);
    } else if (auto text = std::get_if<std::string>(&item)) {
        ImageCache::setImageWithUrlFromImageCache(view, *text, nullptr);
    } else if (auto url = std::get_if<core::Url>(&item)) {
        ImageCache::setImageWithUrlFromImageCache(view, url->absoluteString(), nullptr);
    }
}

// Adds the two copies outside the content area. Content size stays n pages wide, so the page
// arithmetic elsewhere keeps counting real photos only.
void RLPhotoGallery::setupLoopScroll() {
    if (!loopScroll) return;
    const int n = int(images_.size());
    if (n <= 1) {
        loopScroll = false;
        autoScroll = false;
        return;
    }
    const double w = sv_->bounds().width(), h = sv_->bounds().height();
    sv_->addSubview(makePageView({-w, 0, w, h}, kLastCopyTag));
    // The left copy is filled at once because a backward drag from page 0 shows it before any
    // settling could load it. The right copy is loaded by renderPage when the advance heads for
    // it.
    renderPage(-1);
    sv_->addSubview(makePageView({w * n, 0, w, h}, kFirstPageTag + n));
    // The insets extend the scroll range by one page each way. With 3 pages of 320 the offset can
    // run from -320 to 960, which reaches both copies.
    sv_->setContentInset({0, w, 0, w});
    sv_->setContentOffset({0, 0});
}

// Jumps from a copy to the real page with the same photo, without animation so that the swap does
// not show. With 3 pages of 320, offset -320 becomes 640 and offset 960 becomes 0. Neither result
// meets either condition again, so the jump cannot repeat itself.
void RLPhotoGallery::resetLoopScroll() {
    if (!loopScroll) return;
    const double w = sv_->bounds().width();
    const double x = sv_->contentOffset().x;
    const double contentWidth = sv_->contentSize().width;
    if (x <= -w)
        sv_->setContentOffset({contentWidth - sv_->bounds().width(), 0});
    else if (x >= contentWidth)
        sv_->setContentOffset({0, 0});
}

void RLPhotoGallery::scrollViewDidScroll(ui::ScrollView&) {
    // Wrapping goes first so that the title is worked out from the offset the view ends up at.
    resetLoopScroll();
    updateTitle();
}

void RLPhotoGallery::updateTitle() {
    const double x = sv_->contentOffset().x;
    // Between a real end page and its loop copy the title stays as it was.
    if (x < 0 || x > sv_->contentSize().width - sv_->bounds().width()) return;
    const long d = std::lround(x), P = std::lround(sv_->bounds().width());
    if (P <= 0) return;
    // The title fades out towards the middle between two pages and the next one fades in after it.
    // At width 320, offset 400 gives page 1, remainder 80 and alpha (160 - 80) / 160 = 0.5 with
    // title 1. Offset 560 gives remainder 240, alpha 0.5 again, but title 2.
    const long page = d / P, r = d % P, half = P / 2;
    // A width of 1 would make half zero, and the fade divides by it.
    if (half <= 0) return;
    const double alpha = r > half ? double(r - half) / half : double(half - r) / half;
    titleLabel_->setAlpha(alpha);
    const int index = loopScrollDataIndex(int(page)) + (r > half ? 1 : 0);
    // There may be fewer titles than photos; a page without one hides the label.
    if (index < 0 || index >= int(titles_.size())) {
        titleLabel_->setHidden(true);
    } else {
        titleLabel_->setHidden(false);
        titleLabel_->setText(titles_[size_t(index)]);
    }
}

void RLPhotoGallery::scrollViewWillBeginDragging(ui::ScrollView&) { endAutoScroll(); }

void RLPhotoGallery::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) {
    // A drag that ends without momentum brings no deceleration callback, so the page is settled
    // here; otherwise scrollViewDidEndDecelerating does it.
    if (!willDecelerate) settleOnPage();
}

void RLPhotoGallery::scrollViewDidEndDecelerating(ui::ScrollView&) { settleOnPage(); }

void RLPhotoGallery::settleOnPage() {
    const double w = sv_->bounds().width();
    if (w <= 0) return;
    // Rounds to the nearest page, so a small deviation in the offset does not pick the neighbour:
    // 639.6 at width 320 is page 2, where truncation would give 1.
    const int page = int(std::lround(sv_->contentOffset().x / w));
    pageControl_->setCurrentPage(page);
    renderPage(page);
    beginAutoScroll();
}

void RLPhotoGallery::beginAutoScroll() {
    if (!autoScroll) return;
    // An earlier timer is dropped first, so repeated calls never leave two running, and each call
    // starts a full new interval.
    if (scrollTimer_) scrollTimer_->invalidate();
    scrollTimer_ = nullptr;
    // Off screen nothing advances; back in a window it starts again.
    if (!window()) return;
    std::weak_ptr<RLPhotoGallery> weak = sharedAs<RLPhotoGallery>();
    scrollTimer_ = core::Timer::scheduled(kAdvanceSeconds, true, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->scrollToNextPhoto();
    });
}

void RLPhotoGallery::endAutoScroll() {
    if (!autoScroll) return;
    if (scrollTimer_) scrollTimer_->invalidate();
    scrollTimer_ = nullptr;
}

void RLPhotoGallery::didMoveToWindow() {
    ui::View::didMoveToWindow();
    if (!window()) {
        // Stops the timer directly, whatever autoScroll says. Clearing the pointer is also what
        // lets the branch below start a new one on return to a window.
        if (scrollTimer_) scrollTimer_->invalidate();
        scrollTimer_ = nullptr;
    } else if (!images_.empty() && !scrollTimer_) {
        beginAutoScroll();
    }
}

void RLPhotoGallery::scrollToNextPhoto() {
    if (!pageControl_) return;
    const double w = sv_->bounds().width();
    if (w <= 0) return;
    // With 3 looping photos of width 320 on the last page, offset 640 gives next = 3. The view
    // animates to 960, the right copy, while the page control already shows 0; resetLoopScroll
    // then moves the offset to 0 on arrival.
    const int next = int(std::lround(sv_->contentOffset().x / w)) + 1;
    sv_->setContentOffset({w * next, 0}, true);
    pageControl_->setCurrentPage(loopScrollDataIndex(next));
    // Starts loading the target page while the scroll animation is under way.
    renderPage(next);
}

void RLPhotoGallery::pageControlDidChange() {
    const int page = pageControl_->currentPage();
    sv_->setContentOffset({sv_->bounds().width() * page, 0}, true);
    // Loads the page directly, since a programmatic scroll does not pass through the drag
    // callbacks that settle a page.
    renderPage(page);
}

void RLPhotoGallery::setClickPhotoBlock(std::function<void(int)> block) {
    clickPhotoBlock_ = std::move(block);
    backgroundBtn_->setHidden(!clickPhotoBlock_);
}

void RLPhotoGallery::hideImageCoverDecoration() { imageCover_->setHidden(true); }

void RLPhotoGallery::clickPhoto() {
    if (!clickPhotoBlock_) return;
    const double w = sv_->bounds().width();
    // Truncates to the page at the left edge: offset 650 at width 320 reports page 2. A width of
    // zero reports page 0 instead of dividing by it.
    clickPhotoBlock_(w > 0 ? int(sv_->contentOffset().x / w) : 0);
}

// ---- KKImagePopup --------------------------------------------------------------------

std::shared_ptr<KKImagePopup> KKImagePopup::create() {
    // Only a starting size: popup() stretches the view to the window, and the flexible margins of
    // the spinner and the image keep them centred as it changes.
    auto popup = std::make_shared<KKImagePopup>(ui::Rect{0, 0, 320, 480});
    popup->prepare();
    return popup;
}

void KKImagePopup::prepare() {
    setBackgroundColor(ui::Color::colorWithWhite(0, 0.5));
    const unsigned centred = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                             ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin;
    activityIndicator_ = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::WhiteLarge);
    activityIndicator_->setCenter({bounds().width() / 2, bounds().height() / 2});
    activityIndicator_->autoresizingMask = centred;
    addSubview(activityIndicator_);
    button_ = ui::Button::create(bounds());
    button_->setBackgroundColor(ui::Color::clear());
    button_->addTarget(sharedAs<KKImagePopup>(), &KKImagePopup::dismiss, ui::ControlEventTouchDown);
    addSubview(button_);
    imageView_ = ui::ImageView::create({bounds().width() / 2, bounds().height() / 2, 0, 0});
    imageView_->autoresizingMask = centred;
    // The image lies above the button, so it must let touches through for a tap on the picture to
    // close the popup too.
    imageView_->userInteractionEnabled = false;
    addSubview(imageView_);
}

std::shared_ptr<KKImagePopup> KKImagePopup::popupImage(ui::ImagePtr image) {
    auto popup = create();
    popup->setImage(std::move(image));
    popup->popup();
    return popup;
}

std::shared_ptr<KKImagePopup> KKImagePopup::popupImageWithUrl(const std::string& url) {
    auto popup = create();
    popup->setImageUrl(url);
    popup->popup();
    return popup;
}

void KKImagePopup::setImageUrl(const std::string& url) {
    RL_ASSERT_MAIN_THREAD();
    activityIndicator_->startAnimating();
    // Held weakly, so a download still running does not keep a dismissed popup alive; its result
    // is then dropped.
    std::weak_ptr<KKImagePopup> weak = sharedAs<KKImagePopup>();
    http::ImageDownloader::shared()->download(
        url, 0, nullptr, [weak](http::ImagePtr image, const std::optional<core::Error>&, http::ImageCacheType) {
            core::dispatchMain([weak, image] {
                // A failed download passes a null image on, which stops the spinner and leaves the
                // image view empty.
                if (auto self = weak.lock()) self->setImage(image);
            });
        });
}

void KKImagePopup::setImage(ui::ImagePtr image) {
    activityIndicator_->stopAnimating();
    imageView_->setImage(image);
    const double cx = bounds().width() / 2, cy = bounds().height() / 2;
    // Starts as a point in the centre, from which the animation grows. A 200 by 100 image in a 320
    // by 480 popup ends at x 60, y 190.
    imageView_->setFrame({cx, cy, 0, 0});
    if (!image) return;
    const double w = image->width(), h = image->height();
    auto view = imageView_;
    ui::View::animate(
        kFade,
        [view, cx, cy, w, h] {
            view->setFrame({cx - w / 2, cy - h / 2, w, h});
        },
        [view](bool) {
            // The shadow is set only once the image has reached its full size.
            auto layer = view->layer();
            layer->shadowColor = ui::Color::black();
            layer->shadowOffset = {0, 0};
            layer->shadowOpacity = 1;
            layer->shadowRadius = 10;
        });
}

void KKImagePopup::popup() {
    RL_ASSERT_MAIN_THREAD();
    auto windows = ui::Application::sharedApplication()->windows();
    if (windows.empty() || !windows.front()) return;
    auto window = windows.front();
    const ui::Rect frame = window->frame();
    // The origin is zero because the popup is placed in the window's own coordinates, not the
    // screen's.
    setFrame({0, 0, frame.width(), frame.height()});
    // Resized by hand, because prepare gives the button no autoresizing mask and it must cover the
    // whole window to catch every tap.
    button_->setFrame(bounds());
    setAlpha(0);
    window->addSubview(sharedAs<KKImagePopup>());
    auto self = sharedAs<KKImagePopup>();
    ui::View::animate(kFade, [self] { self->setAlpha(1); });
}

void KKImagePopup::dismiss() {
    auto self = sharedAs<KKImagePopup>();
    ui::View::animate(
        kFade, [self] { self->setAlpha(0); }, [self](bool) { self->removeFromSuperview(); });
}
