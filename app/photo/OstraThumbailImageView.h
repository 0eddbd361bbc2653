#pragma once
// An image view that shows a large picture held in memory (the waypoint
// editor's photo) as a thumbnail 250 points wide, scaled on a queue of its
// own ("thunbailThread", one scaling at a time) while a grey indicator
// spins. Only the latest picture counts: a new picture cancels scalings not
// yet started, and the result of one that was running when a new picture
// (or none) came is dropped, so a cleared view stays clear. Giving the
// picture already shown does nothing; giving none forgets it.
//
// Main loop only, except sliceImage (any thread).
#include <cstdint>
#include <memory>

#include "platform/ui/ImageView.h"

namespace core {
class SerialQueue;
}
namespace ui {
class ActivityIndicator;
}

class OstraThumbailImageView : public ui::ImageView {
public:
    static constexpr double kThumbnailWidth = 250;
    static constexpr const char* kQueueName = "thunbailThread";

    // A prepared view (awakeFromNib prepares one made from a nib).
    static std::shared_ptr<OstraThumbailImageView> create(const ui::Rect& frame = {});
    explicit OstraThumbailImageView(const ui::Rect& frame);
    ~OstraThumbailImageView() override;  // drops scalings not yet started
    std::string className() const override { return "OstraThumbailImageView"; }

    // Aspect fill, clipping, the queue and the centred indicator.
    void prepare();
    void awakeFromNib() { prepare(); }

    void showThumbailOfImage(ui::ImagePtr image);
    // The thumbnail of `image`: 250 points wide, the height in proportion,
    // high interpolation quality; nullptr for an empty picture.
    static ui::ImagePtr sliceImage(const gfx::Image& image);
    // Shows a finished thumbnail and stops the indicator.
    void sliceImageFinished(ui::ImagePtr thumbnail);

    ui::ImagePtr originalImage;
    std::shared_ptr<ui::ActivityIndicator> indicator;
    const std::shared_ptr<core::SerialQueue>& queue() const { return queue_; }

private:
    std::shared_ptr<core::SerialQueue> queue_;
    uint64_t generation_ = 0;  // of the picture asked for last
};
