/*
 * Blurs in two one-dimensional passes, the second reading the first one's output. That takes 9 + 9
 * drawings where a single 9 x 9 pass would take 81.
 */
#include "app/category/UIImage+ImageBlur.h"

#include "platform/graphics/Canvas.h"

namespace ImageBlur {

namespace {

constexpr double kCentreWeight = 0.22;
// Index k - 1 holds the weight at distance k. Both passes apply the weights, so 0.96 x 0.96, about
// 0.92, of the brightness remains.
constexpr double kSideWeights[] = {0.19, 0.12, 0.05, 0.01};

// One pass: the picture at (0, 0) and shifted by k along (dx, dy) both ways.
gfx::Image pass(const gfx::Image& source, gfx::Size size, double dx, double dy) {
    gfx::Canvas canvas(size, 1.0);
    const gfx::Rect at{0, 0, size.width, size.height};
    // PlusLighter adds the weighted copies up; ordinary blending would make each copy cover part
    // of those before it.
    canvas.drawImage(source, at, kCentreWeight, gfx::CanvasBlendMode::PlusLighter);
    for (int k = 1; k <= 4; ++k) {
        const double w = kSideWeights[k - 1];
        canvas.drawImage(source, at.offsetBy(k * dx, k * dy), w, gfx::CanvasBlendMode::PlusLighter);
        canvas.drawImage(source, at.offsetBy(-k * dx, -k * dy), w, gfx::CanvasBlendMode::PlusLighter);
    }
    return canvas.image();
}

}  // namespace

ui::ImagePtr imageWithGaussianBlur(const ui::ImagePtr& image) {
    if (!image) return nullptr;
    if (image->empty()) return std::make_shared<gfx::Image>();
    const gfx::Size size{image->width(), image->height()};
    gfx::Image across = pass(*image, size, 1, 0);
    return std::make_shared<gfx::Image>(pass(across, size, 0, 1));
}

}  // namespace ImageBlur
