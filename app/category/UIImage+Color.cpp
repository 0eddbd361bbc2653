/*
 * Makes single-colour images. The public functions differ only in the scale and size they pass to
 * filled, which checks the size and builds the image; a refused size gives an empty image, not
 * nullptr.
 */
#include "app/category/UIImage+Color.h"

#include <cmath>

#include "platform/core/Device.h"

namespace Color {

namespace {
std::shared_ptr<gfx::Image> filled(const gfx::Color& color, gfx::Size size, double scale) {
    // Written as !(x > 0) so that NaN is refused too. The limit applies to pixels, after scaling.
    if (!(size.width > 0 && size.height > 0) || !std::isfinite(size.width) || !std::isfinite(size.height) ||
        size.width * scale > 16384 || size.height * scale > 16384)
        return std::make_shared<gfx::Image>();
    // Rounds up so that a sliver still gets a pixel: 0.3 points at scale 2 is 0.6, hence 1 pixel.
    auto image = std::make_shared<gfx::Image>(gfx::Image::fromColor(
        color.rgba(), static_cast<int>(std::ceil(size.width * scale)), static_cast<int>(std::ceil(size.height * scale))));
    image->setScale(scale);
    return image;
}
}  // namespace

std::shared_ptr<gfx::Image> imageWithColor(const gfx::Color& color, gfx::Size size) { return impl_imageWithColor(color, size); }

std::shared_ptr<gfx::Image> impl_imageWithColor(const gfx::Color& color, gfx::Size size) {
    return filled(color, size, core::Device::screenScale());
}

std::shared_ptr<gfx::Image> impl2_imageWithColor(const gfx::Color& color, gfx::Size size) { return filled(color, size, 1.0); }

std::shared_ptr<gfx::Image> imageFromColor(const gfx::Color& color) { return impl2_imageWithColor(color, {1, 1}); }

}  // namespace Color
