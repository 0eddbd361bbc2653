/*
 * Builds one photo page and moves it between its loading state and its shown state. setPhoto leads
 * to displayImage, which either sizes the image view to the picture and works out the zoom limits,
 * or starts the spinner and turns to the browser. The spinner's visibility doubles as state: while
 * it shows, viewForZoomingInScrollView returns null and pinches and double taps do not zoom.
 * Scrolling and zooming merely request layout, and layoutSubviews does the centring. The loading
 * page runs on the same views, but with no photo it asks the browser for more.
 */
#include "app/photo/GVZoomingScrollView.h"

#include <algorithm>
#include <cmath>

#include "app/photo/GVCaptionViews.h"
#include "app/photo/GVPhoto.h"
#include "app/photo/GVPhotoBrowser.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Window.h"

std::shared_ptr<GVZoomingScrollView> GVZoomingScrollView::initWithPhotoBrowser(
    const std::shared_ptr<GVPhotoBrowser>& browser) {
    // Made in two steps because build hands out shared pointers to the page, which exist only once
    // make_shared has returned.
    auto page = std::make_shared<GVZoomingScrollView>();
    page->build(browser);
    return page;
}

void GVZoomingScrollView::build(const std::shared_ptr<GVPhotoBrowser>& browser) {
    photoBrowser_ = browser;
    auto self = sharedAs<GVZoomingScrollView>();

    // Added before the image view, so it lies beneath it and catches the taps that fall beside the
    // picture.
    tapView_ = GVTapDetectingView::create(bounds());
    tapView_->tapDelegate = std::static_pointer_cast<GVTapDetectingViewDelegate>(self);
    tapView_->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    tapView_->setBackgroundColor(ui::Color::black());
    addSubview(tapView_);

    photoImageView_ = GVTapDetectingImageView::create(ui::Rect{});
    photoImageView_->tapDelegate = std::static_pointer_cast<GVTapDetectingImageViewDelegate>(self);
    photoImageView_->setContentMode(ui::ContentMode::Center);
    photoImageView_->setBackgroundColor(ui::Color::black());
    addSubview(photoImageView_);

    // The page's own views hold these handlers, so a strong pointer in them would keep the page
    // alive in a cycle.
    std::weak_ptr<GVZoomingScrollView> weak = self;
    auto longPress = [weak](ui::GestureRecognizer& r) {
        if (auto s = weak.lock()) s->handleLongPress(r);
    };
    tapView_->addGestureRecognizer(std::make_shared<ui::LongPressGestureRecognizer>(longPress));
    photoImageView_->addGestureRecognizer(std::make_shared<ui::LongPressGestureRecognizer>(longPress));
    // The page zooms by pinch like the platform's zooming scroll views.
    addGestureRecognizer(std::make_shared<ui::PinchGestureRecognizer>([weak](ui::GestureRecognizer& r) {
        if (auto s = weak.lock()) s->pinched(r);
    }));

    spinner_ = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::WhiteLarge);
    spinner_->setHidesWhenStopped(true);
    // Stopping hides the spinner as well, so a new page counts as not loading until displayImage
    // starts it.
    spinner_->stopAnimating();
    spinner_->sizeToFit();
    spinner_->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleTopMargin |
                                 ui::ViewAutoresizingFlexibleBottomMargin | ui::ViewAutoresizingFlexibleRightMargin;
    addSubview(spinner_);

    setBackgroundColor(ui::Color::black());
    // The page is its own scroll delegate; this is how scrollViewDidScroll and scrollViewDidZoom
    // come to request the layout that recentres the picture.
    setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
    showsHorizontalScrollIndicator = false;
    showsVerticalScrollIndicator = false;
    // Fast deceleration.
    decelerationRate = 0.99;
    autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
}

void GVZoomingScrollView::setPhoto(std::shared_ptr<GVPhotoProtocol> photo) {
    // Must come before displayImage, which returns at once while the image view holds a picture; a
    // reused page would otherwise go on showing the previous one.
    photoImageView_->setImage(nullptr);
    photo_ = std::move(photo);
    displayImage();
}

// Leaves the old picture in the image view, for the next setPhoto to clear. The captions are
// removed by hand because they lie outside the page and would stay behind.
void GVZoomingScrollView::prepareForReuse() {
    photo_ = nullptr;
    if (fullCaptionView) fullCaptionView->removeFromSuperview();
    if (leastCaptionView) leastCaptionView->removeFromSuperview();
    fullCaptionView = nullptr;
    leastCaptionView = nullptr;
}

void GVZoomingScrollView::resetZoom() {
    // The limits are set before the scale, so that 1 lies within them when it is applied.
    maximumZoomScale = 1;
    minimumZoomScale = 1;
    setZoomScale(1);
    setContentSize({0, 0});
}

void GVZoomingScrollView::displayImage() {
    // Repeated calls do nothing once a picture is shown, so they do not undo the user's zoom.
    if (!photo_ || photoImageView_->image()) return;
    resetZoom();
    auto browser = photoBrowser();
    if (photo_->underlyingImage()) {
        spinner_->stopAnimating();
        auto image = browser ? browser->imageForPhoto(photo_) : photo_->underlyingImage();
        photoImageView_->setImage(image);
        photoImageView_->setHidden(false);
        // The browser may return null here; the size is then zero and
        // setMaxMinZoomScalesForCurrentBounds stops at scale 1.
        const ui::Size size = image ? ui::Size{image->width(), image->height()} : ui::Size{0, 0};
        // A transform left by an earlier zoom is cleared before the frame is set, because the
        // frame's size is read next as the picture's unscaled size.
        photoImageView_->setTransform({});
        photoImageView_->setFrame({0, 0, size.width, size.height});
        setContentSize(size);
        setMaxMinZoomScalesForCurrentBounds();
    } else {
        photoImageView_->setHidden(true);
        spinner_->startAnimating();
        // The returned image is not used: the page stays on its spinner until displayImage is
        // called again with an underlying image present.
        if (browser) (void)browser->imageForPhoto(photo_);
    }
    setNeedsLayout();
}

void GVZoomingScrollView::displayImageFailure() { spinner_->stopAnimating(); }

void GVZoomingScrollView::setMaxMinZoomScalesForCurrentBounds() {
    // Back to scale 1 first: the frame read below includes the zoom, so measuring it while zoomed
    // would give wrong limits.
    maximumZoomScale = 1;
    minimumZoomScale = 1;
    setZoomScale(1);
    if (!photoImageView_->image()) return;
    const ui::Size bounds = this->bounds().size;
    const ui::Size image = photoImageView_->frame().size;
    // Written as negated comparisons so that NaN is turned away along with zero, before the
    // divisions.
    if (!(image.width > 0) || !(image.height > 0)) return;
    // A 1000 x 500 picture on a 320 x 480 page gives 0.32 and 0.96, so the minimum is 0.32 and it
    // shows as 320 x 160. A 200 x 100 picture gives 1.6 and 4.8, and stays at 1.
    const double xScale = bounds.width / image.width;
    const double yScale = bounds.height / image.height;
    // A picture smaller than the page is not enlarged; a larger one fits whole.
    const double minScale = xScale > 1 && yScale > 1 ? 1 : std::min(xScale, yScale);
    const double screenScale = ui::Screen::mainScreen().scale();
    const double maxScale = screenScale > 0 ? 2 / screenScale : 2;
    maximumZoomScale = maxScale;
    minimumZoomScale = minScale;
    setZoomScale(minScale);
    // A plain starting position; the layout requested next moves the picture to the centre.
    moveImageViewTo({0, 0});
    setNeedsLayout();
}

void GVZoomingScrollView::layoutSubviews() {
    // The origin of a scroll view's bounds is its content offset, so this keeps the tap view under
    // the visible part.
    tapView_->setFrame(bounds());
    if (!spinner_->isHidden())
        spinner_->setCenter({std::floor(bounds().width() / 2), std::floor(bounds().height() / 2)});
    ui::ScrollView::layoutSubviews();
    const ui::Size size = bounds().size;
    ui::Rect f = photoImageView_->frame();
    // Half the free space on each side, in whole points: a 320 x 160 picture on a 320 x 480 page
    // lands at (0, 160). A side longer than the page starts at 0, so that scrolling reaches all of
    // it.
    const double x = size.width > f.width() ? std::floor((size.width - f.width()) / 2) : 0;
    const double y = size.height > f.height() ? std::floor((size.height - f.height()) / 2) : 0;
    if (f.x() != x || f.y() != y) moveImageViewTo({x, y});
}

void GVZoomingScrollView::moveImageViewTo(ui::Point origin) {
    // Through the centre: the picture may be scaled by the zoom.
    const ui::Size size = photoImageView_->frame().size;
    photoImageView_->setCenter({origin.x + size.width / 2, origin.y + size.height / 2});
}

std::shared_ptr<ui::View> GVZoomingScrollView::viewForZoomingInScrollView(ui::ScrollView&) {
    return spinner_->isHidden() ? std::static_pointer_cast<ui::View>(photoImageView_) : nullptr;
}

void GVZoomingScrollView::pinched(ui::GestureRecognizer& recognizer) {
    auto& pinch = static_cast<ui::PinchGestureRecognizer&>(recognizer);
    // The pinch's scale counts from the start of the gesture, so it multiplies the zoom held then:
    // 0.5 at the start and a pinch of 1.5 give 0.75. Multiplying the current zoom would compound
    // at every change.
    if (recognizer.state() == ui::GestureRecognizerState::Began) pinchStartScale_ = zoomScale();
    if (recognizer.state() != ui::GestureRecognizerState::Began &&
        recognizer.state() != ui::GestureRecognizerState::Changed)
        return;
    if (!viewForZoomingInScrollView(*this)) return;
    setZoomScale(pinchStartScale_ * pinch.scale());
}

// ---- Taps ----

void GVZoomingScrollView::handleSingleTap(ui::Point) {
    // Delayed through the browser, so that handleDoubleTap can cancel it there before the controls
    // toggle.
    if (auto browser = photoBrowser())
        browser->performAfterDelay(kSingleTapDelay, [](GVPhotoBrowser& b) { b.handleSingleTap(); });
}

void GVZoomingScrollView::handleDoubleTap(ui::Point point) {
    auto browser = photoBrowser();
    // Comes before the zoom check, so a double tap on a page still loading does not count as a
    // single tap either.
    if (browser) browser->cancelPreviousPerformRequests();
    if (!viewForZoomingInScrollView(*this)) return;
    if (zoomScale() == maximumZoomScale) {
        setZoomScale(minimumZoomScale, true);
        // The smaller content may not reach the old offset any more.
        setContentOffset(clampedOffset(contentOffset()), true);
    } else {
        // One point square asks for far more zoom than allowed, which leaves maximumZoomScale as
        // the limit, around the tapped point.
        zoomToRect({point.x, point.y, 1, 1}, true);
    }
}

void GVZoomingScrollView::handleLongPress(ui::GestureRecognizer& recognizer) {
    // The recognizer reports further states as the finger moves and lifts; acting on the first
    // alone tells the browser once per press.
    if (recognizer.state() != ui::GestureRecognizerState::Began) return;
    if (auto browser = photoBrowser()) browser->handleLongPress();
}

void GVZoomingScrollView::imageViewSingleTapDetected(GVTapDetectingImageView& view, const ui::Touch& touch) {
    handleSingleTap(touch.locationInView(view.sharedAs<ui::View>()));
}
void GVZoomingScrollView::imageViewDoubleTapDetected(GVTapDetectingImageView& view, const ui::Touch& touch) {
    handleDoubleTap(touch.locationInView(view.sharedAs<ui::View>()));
}
void GVZoomingScrollView::viewSingleTapDetected(GVTapDetectingView& view, const ui::Touch& touch) {
    handleSingleTap(touch.locationInView(view.sharedAs<ui::View>()));
}
void GVZoomingScrollView::viewDoubleTapDetected(GVTapDetectingView& view, const ui::Touch& touch) {
    handleDoubleTap(touch.locationInView(view.sharedAs<ui::View>()));
}

// ---- Loading page ----

std::shared_ptr<GVLoadingMoreView> GVLoadingMoreView::initWithPhotoBrowser(
    const std::shared_ptr<GVPhotoBrowser>& browser) {
    auto page = std::make_shared<GVLoadingMoreView>();
    page->build(browser);
    return page;
}

void GVLoadingMoreView::startLoadingMore() { displayImage(); }

void GVLoadingMoreView::displayImage() {
    // setPhoto reaches this override too: with a photo the page acts as an ordinary one, and with
    // null it asks for more.
    if (photo()) {
        GVZoomingScrollView::displayImage();
        return;
    }
    resetZoom();
    photoImageView()->setHidden(true);
    spinner()->startAnimating();
    setNeedsLayout();
    // Asked last, when the page is already in its loading state, in case the browser answers
    // within the call.
    if (auto browser = photoBrowser()) browser->loadMorePhotos();
}

void GVLoadingMoreView::displayImageFailure() {
    if (photo()) {
        GVZoomingScrollView::displayImageFailure();
        return;
    }
    // The page stays usable: the next displayImage starts the spinner and asks again.
    spinner()->stopAnimating();
}
