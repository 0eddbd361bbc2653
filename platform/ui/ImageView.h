#pragma once
// An image view: draws its image (or highlighted image, or the current
// frame of its animation) in its bounds by its content mode. Made with an
// image, it takes the image's size. User interaction is off by default.
//
// The animation steps through `animationImages` on the main loop's clock,
// `animationDuration` for one pass (default: frames x 1/30 s), as many
// passes as `animationRepeatCount` says (0: until stopped). An animated
// image (a GIF) plays by itself, looping, from the moment it is set: each
// drawing shows the frame due on the loop's clock.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Timer.h"
#include "platform/ui/View.h"

namespace ui {

class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    explicit ImageView(ImagePtr image);
    ~ImageView() override;
    static std::shared_ptr<ImageView> create(const Rect& frame = {}) { return std::make_shared<ImageView>(frame); }
    static std::shared_ptr<ImageView> withImage(ImagePtr image) { return std::make_shared<ImageView>(std::move(image)); }
    std::string className() const override { return "ImageView"; }

    ImagePtr image() const { return image_; }
    // Subclasses may add to it (the app's photo views track whether a real image is set).
    virtual void setImage(ImagePtr image);
    ImagePtr highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(ImagePtr image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    std::vector<ImagePtr> animationImages;
    double animationDuration = 0;
    int animationRepeatCount = 0;
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != nullptr; }
    // The frame shown now (index into animationImages), -1 when not animating.
    int currentFrame() const { return isAnimating() ? frame_ : -1; }

    // What is drawn now.
    ImagePtr displayedImage() const;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    // Replaces intrinsicContentSize for every image view (an app-wide hook).
    static inline std::function<Size(const ImageView&)> intrinsicContentSizeHook;

    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

private:
    void step();
    ImagePtr image_;
    ImagePtr highlightedImage_;
    bool highlighted_ = false;
    std::shared_ptr<core::Timer> timer_;
    int frame_ = 0;
    int passes_ = 0;
    double imageSetAt_ = 0;
};

// An image's size in points (0 x 0 for nullptr).
Size imageSize(const ImagePtr& image);

}  // namespace ui
