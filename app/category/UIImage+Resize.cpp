/*
 * Turns a size in points into whole pixels, scales the picture to them and restores the scale.
 */
#include "app/category/UIImage+Resize.h"

#include <algorithm>
#include <cmath>

namespace Resize {

gfx::Image resizedImage(const gfx::Image& image, gfx::Size size, gfx::Interpolation quality) {
    if (image.empty() || !(size.width > 0) || !(size.height > 0) || !std::isfinite(size.width) ||
        !std::isfinite(size.height))
        return {};
    const double scale = image.scale() > 0 ? image.scale() : 1;
    // Far beyond any screen: refused rather than allocated.
    constexpr double kMaxSide = 16384;
    // Checked before the conversion to int, so the rounded sides are sure to fit.
    if (size.width * scale > kMaxSide || size.height * scale > kMaxSide) return {};
    // 100 points at scale 2 give 200 pixels; 0.2 points at scale 1 round to 0 and are raised to 1.
    const int w = std::max(1, int(std::lround(size.width * scale)));
    const int h = std::max(1, int(std::lround(size.height * scale)));
    gfx::Image out = image.scaledTo(w, h, quality);
    out.setScale(scale);
    return out;
}

}  // namespace Resize
