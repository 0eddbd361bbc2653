/*
 * Scales a picture away from the main loop and shows the result only if it is still wanted.
 * showThumbailOfImage gives each request a generation number and queues sliceImage; the result
 * returns to the main loop, where the number is compared before sliceImageFinished shows it.
 * prepare must come first, as it makes the queue and indicator.
 */
#include "app/photo/OstraThumbailImageView.h"

#include "app/category/UIImage+Resize.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ActivityIndicator.h"

std::shared_ptr<OstraThumbailImageView> OstraThumbailImageView::create(const ui::Rect& frame) {
    auto view = std::make_shared<OstraThumbailImageView>(frame);
    view->prepare();
    return view;
}

OstraThumbailImageView::OstraThumbailImageView(const ui::Rect& frame) : ui::ImageView(frame) {}

OstraThumbailImageView::~OstraThumbailImageView() {
    if (queue_) queue_->cancelAll();
}

void OstraThumbailImageView::prepare() {
    setContentMode(ui::ContentMode::ScaleAspectFill);
    setClipsToBounds(true);
    // A repeated prepare keeps the queue but replaces the indicator, so two never lie on top of
    // each other.
    if (!queue_) queue_ = std::make_shared<core::SerialQueue>(kQueueName);
    if (indicator) indicator->removeFromSuperview();
    indicator = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::Gray);
    indicator->sizeToFit();
    indicator->setCenter({bounds().size.width / 2, bounds().size.height / 2});
    indicator->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                  ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin;
    indicator->setHidesWhenStopped(true);
    indicator->stopAnimating();
    addSubview(indicator);
}

void OstraThumbailImageView::showThumbailOfImage(ui::ImagePtr image) {
    // Compares pointers, not pixels. Null passes through, so clearing always does its full work.
    if (image && image == originalImage) return;
    ++generation_;
    queue_->cancelAll();
    setImage(nullptr);
    originalImage = image;
    if (!image) {
        // Nothing is being scaled for this view any more.
        indicator->stopAnimating();
        return;
    }
    indicator->startAnimating();
    // Held weakly, and locked only on the main loop, so a running scaling neither keeps the view
    // alive nor destroys it on the queue's thread.
    std::weak_ptr<OstraThumbailImageView> weak = sharedAs<OstraThumbailImageView>();
    const uint64_t generation = generation_;
    queue_->async([weak, image, generation] {
        auto thumbnail = sliceImage(*image);
        core::dispatchMain([weak, thumbnail, generation] {
            auto self = weak.lock();
            // If picture 1 is still being scaled when picture 2 arrives, generation_ is 2 and the
            // result carrying 1 is dropped.
            if (self && self->generation_ == generation) self->sliceImageFinished(thumbnail);
        });
    });
}

ui::ImagePtr OstraThumbailImageView::sliceImage(const gfx::Image& image) {
    const double w = image.width(), h = image.height();
    if (!(w > 0) || !(h > 0)) return nullptr;
    // A 1000 x 750 picture becomes 250 x 187.5. Narrower ones are enlarged: 100 x 50 becomes 250 x
    // 125.
    auto small = Resize::resizedImage(image, {kThumbnailWidth, kThumbnailWidth * h / w}, gfx::Interpolation::High);
    if (small.empty()) return nullptr;
    return std::make_shared<const gfx::Image>(std::move(small));
}

void OstraThumbailImageView::sliceImageFinished(ui::ImagePtr thumbnail) {
    // A null thumbnail, from an empty picture, leaves the view blank, yet the indicator still
    // stops.
    setImage(std::move(thumbnail));
    indicator->stopAnimating();
}
