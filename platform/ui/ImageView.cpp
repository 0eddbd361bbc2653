/*
 * Draws one picture chosen from the view's images and measures the view by the same choice. The
 * setters and the animation timer change state and ask for a redraw; drawing and sizing then both
 * go through displayedImage(), where a running animation wins over the highlighted image, and that
 * over the plain one. A non-null timer_ is what marks an animation as running, so starting creates
 * it and stopping clears it.
 */
#include "platform/ui/ImageView.h"

#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Canvas.h"

namespace ui {

namespace {
// The app installs its hook at launch; each test starts without it.
[[maybe_unused]] const bool kImageViewResetRegistered = (core::registerResetHook([] { ImageView::intrinsicContentSizeHook = nullptr; }), true);
}  // namespace

Size imageSize(const ImagePtr& image) {
    if (!image || image->empty()) return {0, 0};
    return {image->width(), image->height()};
}

ImageView::ImageView() { userInteractionEnabled = false; }

ImageView::ImageView(const Rect& frame) : View(frame) { userInteractionEnabled = false; }

// The base class is initialised before image_, so the size is read before the pointer is moved
// away.
ImageView::ImageView(ImagePtr image) : View(Rect({0, 0}, imageSize(image))), image_(std::move(image)) {
    userInteractionEnabled = false;
}

ImageView::~ImageView() {
    if (timer_) timer_->invalidate();
}

void ImageView::setImage(ImagePtr image) {
    image_ = std::move(image);
    imageSetAt_ = core::RunLoop::main().now();
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(ImagePtr image) {
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void ImageView::startAnimating() {
    if (animationImages.empty() || timer_) return;
    frame_ = 0;
    passes_ = 0;
    // With no duration set, 15 images give a pass of 0.5 s and so an interval of 1/30 s.
    double pass = animationDuration > 0 ? animationDuration : static_cast<double>(animationImages.size()) / 30.0;
    double interval = pass / static_cast<double>(animationImages.size());
    // The timer holds the view weakly, so a running animation does not keep it alive.
    std::weak_ptr<ImageView> weak = weakAs<ImageView>();
    timer_ = core::Timer::scheduled(interval, true, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->step();
    });
    setNeedsDisplay();
}

void ImageView::stopAnimating() {
    if (!timer_) return;
    timer_->invalidate();
    timer_.reset();
    setNeedsDisplay();
}

void ImageView::step() {
    if (animationImages.empty()) return stopAnimating();
    ++frame_;
    if (frame_ >= static_cast<int>(animationImages.size())) {
        frame_ = 0;
        ++passes_;
        // With 3 images and a repeat count of 2, the sixth step completes the second pass and
        // stops.
        if (animationRepeatCount > 0 && passes_ >= animationRepeatCount) return stopAnimating();
    }
    setNeedsDisplay();
}

ImagePtr ImageView::displayedImage() const {
    // The list is public and may shrink between two steps; the modulo keeps the index in range
    // until step() catches up.
    if (timer_ && !animationImages.empty())
        return animationImages[static_cast<size_t>(frame_) % animationImages.size()];
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    return image_;
}

Size ImageView::sizeThatFits(Size) const { return imageSize(displayedImage()); }

Size ImageView::intrinsicContentSize() const {
    if (intrinsicContentSizeHook) return intrinsicContentSizeHook(*this);
    auto img = displayedImage();
    // No image gives -1 in both directions, unlike an empty image, which gives 0 x 0.
    if (!img) return {-1, -1};
    return imageSize(img);
}

void ImageView::drawRect(gfx::Canvas& canvas, const Rect&) {
    auto img = displayedImage();
    if (!img) return;
    if (img == image_ && img->isAnimated()) {
        canvas.drawImage(img->frameAt(core::RunLoop::main().now() - imageSetAt_), bounds(), contentMode());
        return;
    }
    canvas.drawImage(*img, bounds(), contentMode());
}

}  // namespace ui
