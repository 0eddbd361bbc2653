/*
 * Runs the viewer from opening to closing: it fades in over the window, grows the picture out of
 * the tapped view's frame, may swap in a larger download, and shrinks back. Opening and download
 * both place the picture with centredFrame and then call adjust, which turns that frame into
 * scroll geometry and records currentFrame, the base for returning to zoom 1 and for the closing
 * scale. Timers, animations and downloads hold the viewer weakly, so each step must cope with its
 * being gone. Both ways of closing first drop the background listener, which otherwise keeps the
 * viewer alive.
 */
#include "app/photo/OstraWindowPhoto.h"

#include <algorithm>
#include <cmath>

#include "app/model/OstraModel.h"
#include "app/photo/UIImage+Save.h"
#include "app/photo/XJImageCache.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "app/widgets/OstraStatusBarFlag.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/http/ImageDownloader.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"

namespace {

// Null when the application has no window yet, so callers test the result.
std::shared_ptr<ui::Window> firstWindow() {
    auto windows = ui::Application::sharedApplication()->windows();
    return windows.empty() ? nullptr : windows.front();
}

// The same picture, upright, at scale 1 (an animation keeps its frames).
std::shared_ptr<const gfx::Image> uprightAtScaleOne(const gfx::Image& image) {
    // Works on a copy, because the input is const and may be on display elsewhere.
    gfx::Image copy = image.orientation() == gfx::Orientation::Up ? image : image.rotatedToUp();
    copy.setScale(1);
    return std::make_shared<const gfx::Image>(std::move(copy));
}

// At most the viewer's width, keeping the proportions.
ui::Size fittedToWidth(ui::Size size) {
    // Only ever shrinks, and looks at the width alone. 640 by 480 gives f = 320 / 640 = 0.5 and
    // becomes 320 by 240; 200 by 900 stays as it is, and adjust makes the extra height scrollable.
    if (size.width > OstraWindowPhoto::kWidth) {
        const double f = OstraWindowPhoto::kWidth / size.width;
        size = {size.width * f, size.height * f};
    }
    return size;
}

}  // namespace

std::shared_ptr<OstraWindowPhoto> OstraWindowPhoto::create() {
    auto viewer = std::make_shared<OstraWindowPhoto>();
    // Kept out of the constructor because sharedAs needs an object that a shared_ptr already owns.
    viewer->init();
    return viewer;
}

OstraWindowPhoto::OstraWindowPhoto() = default;

void OstraWindowPhoto::init() {
    setFrame({0, 0, kWidth, ui::Screen::mainScreen().bounds().size.height});
    setBackgroundColor(ui::Color::black());
    minimumZoomScale = 1;
    maximumZoomScale = kMaximumZoomScale;
    showsHorizontalScrollIndicator = false;
    showsVerticalScrollIndicator = false;
    auto self = sharedAs<OstraWindowPhoto>();
    setDelegate(self);

    imageView = ui::ImageView::create();
    imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    addSubview(imageView);

    // The view owns its recognizers, so a strong capture in their handlers would form a cycle and
    // the viewer would never be freed.
    std::weak_ptr<OstraWindowPhoto> weak = self;
    auto twice = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto s = weak.lock()) s->doubleTap();
    });
    twice->numberOfTapsRequired = 2;
    addGestureRecognizer(twice);
    auto once = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto s = weak.lock()) s->oneTap();
    });
    // Without this the first tap of a double tap would count as a single tap and start the close.
    // The price is that a single tap is recognised only after the double tap has failed.
    once->requireGestureRecognizerToFail(twice);
    addGestureRecognizer(once);
    addGestureRecognizer(std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& r) {
        if (auto s = weak.lock()) s->longTap(r);
    }));

    activity_ = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::WhiteLarge);
    activity_->sizeToFit();
    // With all four margins flexible the spinner stays centred if the view that holds it changes
    // size.
    activity_->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                  ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin;
    activity_->setCenter(center());
    activity_->setHidesWhenStopped(true);
    activity_->stopAnimating();

    // The hub keeps the viewer while it listens; the raw pointer cannot outlive it.
    OstraWindowPhoto* raw = this;
    // The owning pointer also identifies the listener: stopListening passes the same address. Both
    // are converted to void from OstraWindowPhoto, which matters because the class has several
    // bases and a pointer to another base could hold a different address. Listening starts at
    // creation, so even a viewer that is never shown has to be ended with hide or hideNow.
    OstraNotificationCenter::sharedInstance()->addListener(std::static_pointer_cast<void>(self),
                                                           core::UIApplicationDidEnterBackgroundNotification,
                                                           [raw](const core::Notification&) { raw->hideNow(); });
}

OstraWindowPhoto::~OstraWindowPhoto() {
    if (currentImageOperation) currentImageOperation->cancel();
    // An id of 0 means that no task is pending; the tasks reset their id when they run.
    if (closeTask_) core::RunLoop::main().cancel(closeTask_);
    if (loadTask_) core::RunLoop::main().cancel(loadTask_);
    // The spinner is a subview of the window, not of the viewer, so it would stay on screen after
    // the viewer is gone.
    if (activity_) activity_->removeFromSuperview();
}

std::shared_ptr<OstraWindowPhoto> OstraWindowPhoto::showImageView(const std::shared_ptr<ui::ImageView>& tapped) {
    auto window = firstWindow();
    if (!window || !tapped) return nullptr;
    auto viewer = create();
    viewer->imageView->setImage(tapped->image());
    ui::Rect from{};
    // A view's frame is in its superview's coordinates, hence the conversion through the
    // superview. Without one the rectangle stays zero and the picture grows from the top left
    // corner.
    if (auto superview = tapped->superview()) from = superview->convertRectToView(tapped->frame(), window);
    viewer->imageView->setFrame(from);
    viewer->originalFrame = from;
    window->addSubview(viewer);
    viewer->setAlpha(0);

    std::weak_ptr<OstraWindowPhoto> weak = viewer;
    // The opening is a chain: when the fade completes, grow runs, and when that completes,
    // showLandscape. The viewer is returned before any of it has finished.
    ui::View::animate(
        kFadeDuration,
        [weak] {
            auto s = weak.lock();
            if (!s) return;
            s->setAlpha(1);
            s->setStatusBarHidden(true);
        },
        [weak](bool) {
            if (auto s = weak.lock()) s->grow();
        });
    return viewer;
}

std::shared_ptr<OstraWindowPhoto> OstraWindowPhoto::showImageView(const std::shared_ptr<ui::ImageView>& tapped,
                                                                  const std::string& url) {
    auto viewer = showImageView(tapped);
    if (!viewer) return nullptr;
    std::weak_ptr<OstraWindowPhoto> weak = viewer;
    // The wait of 0.8 s is longer than fade and growth together (0.25 + 0.3 = 0.55 s), so the
    // larger picture does not normally cut into the opening animation.
    viewer->loadTask_ = core::dispatchAfter(kLargerImageDelay, [weak, url] {
        if (auto s = weak.lock()) {
            s->loadTask_ = 0;
            s->loadImageWithUrl(url);
        }
    });
    return viewer;
}

ui::Rect OstraWindowPhoto::centredFrame(ui::Size size) const {
    // The origin turns negative when the photo is larger than the viewer, and adjust relies on
    // that sign. In a viewer 568 high, a photo 800 high gets y = (568 - 800) * 0.5 = -116.
    return {(kWidth - size.width) * 0.5, (bounds().size.height - size.height) * 0.5, size.width, size.height};
}

void OstraWindowPhoto::grow() {
    auto image = imageView->image();
    // Without a picture the size is not a number: nothing grows.
    if (!image || !(image->scale() > 0)) return;
    ui::Size size = fittedToWidth({image->width() / image->scale(), image->height() / image->scale()});
    if (!std::isfinite(size.width) || !std::isfinite(size.height)) return;
    std::weak_ptr<OstraWindowPhoto> weak = sharedAs<OstraWindowPhoto>();
    // The frame and the scroll geometry change in the same animation block, so they move together.
    ui::View::animate(
        kGrowDuration,
        [weak, size] {
            auto s = weak.lock();
            if (!s) return;
            s->imageView->setFrame(s->centredFrame(size));
            s->adjust();
        },
        [weak](bool) {
            if (auto s = weak.lock()) s->showLandscape();
        });
}

// Replaces a landscape picture by its scale 1 copy and measures it again, which can enlarge it. A
// 400 by 300 bitmap at scale 2 grows to 200 by 150 and is then shown at 320 by 240.
void OstraWindowPhoto::showLandscape() {
    auto image = imageView->image();
    if (!image || !(image->width() > image->height())) return;
    imageView->setTransform({});
    auto upright = uprightAtScaleOne(*image);
    imageView->setImage(upright);
    ui::Size size{upright->width(), upright->height()};
    if (size.height < size.width) size = fittedToWidth(size);
    imageView->setFrame(centredFrame(size));
    adjust();
}

// A scroll view cannot reach content at negative coordinates, so the overhang becomes a scroll
// offset. A frame of 320 by 800 at y = -116 moves to y = 0 with offset 116; one of 320 by 240 at y
// = 164 keeps its margin and offset 0. Calling this again without a new centred frame finds origin
// 0 and scrolls back to the top.
void OstraWindowPhoto::adjust() {
    ui::Rect f = imageView->frame();
    ui::Point offset{0, 0};
    // A photo larger than the viewer starts scrolled to its middle.
    if (f.origin.x < 0) {
        offset.x = -f.origin.x;
        f.origin.x = 0;
    }
    if (f.origin.y < 0) {
        offset.y = -f.origin.y;
        f.origin.y = 0;
    }
    imageView->setFrame(f);
    setContentSize(f.size);
    setContentOffset(offset);
    // Recorded at zoom 1, after the shift; zooming and closing both measure from it.
    currentFrame = imageView->frame();
}

std::shared_ptr<ui::View> OstraWindowPhoto::viewForZoomingInScrollView(ui::ScrollView&) { return imageView; }

void OstraWindowPhoto::scrollViewDidZoom(ui::ScrollView&) {
    // currentFrame already includes the centring margins, so back at scale 1 it is restored whole.
    if (zoomScale() == 1) {
        imageView->setFrame(currentFrame);
        return;
    }
    // Zoomed: the photo keeps its size and stays centred while smaller than the viewer.
    const ui::Size size = imageView->frame().size;
    // Each axis is handled alone. In a viewer of 320 by 568, a photo zoomed to 640 by 480 gets x =
    // 0, since it is wider, and y = (568 - 480) * 0.5 = 44, so its centre is (320, 284).
    const double x = std::max(0.0, (bounds().size.width - size.width) * 0.5);
    const double y = std::max(0.0, (bounds().size.height - size.height) * 0.5);
    imageView->setCenter({x + size.width / 2, y + size.height / 2});
}

void OstraWindowPhoto::oneTap() {
    std::weak_ptr<OstraWindowPhoto> weak = sharedAs<OstraWindowPhoto>();
    // A further tap within the delay restarts it, so only one close is pending at a time.
    if (closeTask_) core::RunLoop::main().cancel(closeTask_);
    closeTask_ = core::dispatchAfter(kCloseDelay, [weak] {
        if (auto s = weak.lock()) {
            s->closeTask_ = 0;
            s->hide();
        }
    });
}

void OstraWindowPhoto::doubleTap() {
    // Zooming is off while the larger photo loads.
    if (activity_->isAnimating()) return;
    // Starting from 1 the steps are 2 and then 3, because 4 is cut to the maximum; at 3 a double
    // tap changes nothing.
    setZoomScale(std::min(maximumZoomScale, zoomScale() * 2), true);
}

void OstraWindowPhoto::longTap(ui::GestureRecognizer& recognizer) {
    // A long press reports again as the finger moves and lifts; acting on Began alone opens one
    // sheet per press.
    if (recognizer.state() != ui::GestureRecognizerState::Began) return;
    actionSheet = ui::ActionSheet::create(std::nullopt, sharedAs<OstraWindowPhoto>(), core::localized("CANCEL"),
                                          std::nullopt, {core::localized("SAVE")});
    actionSheet->showInView(sharedAs<OstraWindowPhoto>());
}

void OstraWindowPhoto::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) {
    // Saves the picture on display, which is the small one until the larger has arrived.
    if (index == sheet.firstOtherButtonIndex())
        if (auto image = imageView->image()) Save::saveToAlbum(*image);
    // hideNow takes a non-null actionSheet to mean that a sheet is still open.
    actionSheet = nullptr;
}

void OstraWindowPhoto::setStatusBarHidden(bool hidden) {
    ui::Application::sharedApplication()->setStatusBarHidden(hidden);
    OstraStatusBarFlag::setStatusBarNeedsHidden(hidden);
    // The flag is set before this point because the top controller may consult it once it is told
    // to update its status bar.
    if (core::Device::compareSystemVersion("7.0") < 0) return;
    auto model = OstraModel::sharedInstance();
    if (model && model->rootNavigationController)
        if (auto top = model->rootNavigationController->topViewController()) top->setNeedsStatusBarAppearanceUpdate();
}

void OstraWindowPhoto::stopListening() {
    // From here on the hub no longer keeps the viewer, so callers take their own reference first.
    OstraNotificationCenter::sharedInstance()->removeListener(static_cast<const void*>(this),
                                                              core::UIApplicationDidEnterBackgroundNotification);
}

void OstraWindowPhoto::hide() {
    // Keeps the viewer alive through the close: the hub may hold the last reference.
    auto self = sharedAs<OstraWindowPhoto>();
    stopListening();
    activity_->stopAnimating();
    std::weak_ptr<OstraWindowPhoto> weak = self;
    ui::View::animate(
        kShrinkDuration, 0, ui::AnimationOptionAllowUserInteraction,
        [weak] {
            auto s = weak.lock();
            if (!s) return;
            // The target is the tapped view's frame in window coordinates, saved at opening.
            const ui::Rect to = s->originalFrame, from = s->currentFrame;
            s->imageView->setCenter({to.origin.x + to.size.width / 2, to.origin.y + to.size.height / 2});
            // The shrink uses a transform, which replaces any zoom, so the ratio is taken from the
            // unzoomed currentFrame. From 320 by 240 back to 80 by 60 both factors are 0.25.
            // Scaling works about the centre, which is why the centre is moved and not the origin.
            s->imageView->setTransform(
                ui::AffineTransform::scale(to.size.width / from.size.width, to.size.height / from.size.height));
            // The saved frame matches the viewer's content coordinates only while nothing is
            // scrolled.
            s->setContentOffset({0, 0});
            s->setBackgroundColor(ui::Color::clear());
            s->setStatusBarHidden(false);
        },
        [weak](bool) {
            if (auto s = weak.lock()) s->removeFromSuperview();
        });
}

void OstraWindowPhoto::hideNow() {
    // Held to the end of the function, since both dropping the listener and leaving the superview
    // can release the last other reference.
    auto self = sharedAs<OstraWindowPhoto>();
    stopListening();
    activity_->stopAnimating();
    if (actionSheet) {
        // Moving the pointer out leaves the member null, so a callback during the dismissal can
        // clear it without destroying the sheet in use. The cancel index makes sure that nothing
        // is saved.
        auto sheet = std::move(actionSheet);
        sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex, false);
    }
    // The status bar comes back as it does after an animated close.
    setStatusBarHidden(false);
    removeFromSuperview();
}

void OstraWindowPhoto::loadImageWithUrl(const std::string& url) {
    // Placed in the window so that it neither scrolls nor zooms with the photo.
    if (auto window = firstWindow()) window->addSubview(activity_);
    activity_->startAnimating();
    // Equal to the minimum, which leaves a pinch no room; doubleTap checks the spinner instead.
    maximumZoomScale = 1;
    if (currentImageOperation) currentImageOperation->cancel();
    std::weak_ptr<OstraWindowPhoto> weak = sharedAs<OstraWindowPhoto>();
    currentImageOperation = XJImageCache::downloader()->download(
        url, http::ImageDownloadNoOptions, nullptr,
        [weak](http::ImagePtr image, const std::optional<core::Error>& error, http::ImageCacheType) {
            // Views may be touched only on the main loop, so the result is handed over there and
            // the viewer is locked only there. The detour also lets the assignment to
            // currentImageOperation finish before didFinishWithImage clears it.
            core::dispatchMain([weak, image, error] {
                auto s = weak.lock();
                if (!s) return;
                if (image)
                    s->didFinishWithImage(image);
                else
                    s->didFailWithError(error.value_or(core::Error("OstraWindowPhoto", 0, "no image")));
            });
        });
}

void OstraWindowPhoto::didFinishWithImage(const std::shared_ptr<const gfx::Image>& image) {
    // Zoom and spinner are reset before the null test, so an empty result also ends the loading
    // state.
    maximumZoomScale = kMaximumZoomScale;
    activity_->stopAnimating();
    currentImageOperation = nullptr;
    if (!image) return;
    imageView->setImage(image);
    // Takes the bitmap's size without dividing by its scale, unlike grow: 1280 by 960 becomes 320
    // by 240.
    ui::Size size = fittedToWidth({image->width(), image->height()});
    if (size.width > size.height) {
        imageView->setTransform({});
        imageView->setImage(uprightAtScaleOne(*image));
    }
    imageView->setFrame(centredFrame(size));
    adjust();
}

void OstraWindowPhoto::didFailWithError(const core::Error&) {
    // The small photo stays; zooming comes back.
    maximumZoomScale = kMaximumZoomScale;
    activity_->stopAnimating();
    currentImageOperation = nullptr;
}
