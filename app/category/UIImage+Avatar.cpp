/*
 * Draws a picture through a rounded clip onto a new canvas and returns the result as a new image.
 * Both overloads use only the size of the bounds, never their origin, and share drawRounded for
 * the clipped drawing.
 */
#include "app/category/UIImage+Avatar.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Device.h"
#include "platform/graphics/Canvas.h"

namespace Avatar {

namespace {

bool usable(const gfx::Rect& r) { return r.isFinite() && r.width() > 0 && r.height() > 0; }

// save and restore keep the clip from outliving this call on the caller's canvas.
void drawRounded(gfx::Canvas& canvas, const gfx::Image& image, const gfx::Rect& r) {
    canvas.save();
    canvas.clipToPath(gfx::Path::roundedRect(r, r.width() * 0.5));
    canvas.drawImage(image, r);
    canvas.restore();
}

}  // namespace

ui::ImagePtr roundedImageWithBounds(const ui::ImagePtr& image, const gfx::Rect& bounds) {
    if (!image) return nullptr;
    if (!usable(bounds)) return std::make_shared<gfx::Image>();
    gfx::Canvas canvas(bounds.size, core::Device::screenScale());
    drawRounded(canvas, *image, {0, 0, bounds.width(), bounds.height()});
    return std::make_shared<gfx::Image>(canvas.image());
}

ui::ImagePtr roundedImageWithBounds(const ui::ImagePtr& image, const gfx::Rect& bounds, double borderWidth,
                                    const gfx::Color& borderColor) {
    if (!image) return nullptr;
    if (!usable(bounds)) return std::make_shared<gfx::Image>();
    const double w = bounds.width(), h = bounds.height();
    // Keeps the inner rectangle from going negative: for 100 x 60 a width of 40 becomes 30,
    // leaving 40 x 0, so only the colour is drawn. A width that is not finite counts as 0.
    const double b = std::isfinite(borderWidth) ? std::clamp(borderWidth, 0.0, std::min(w, h) / 2) : 0;
    gfx::Canvas canvas(bounds.size, core::Device::screenScale());
    canvas.fillPath(gfx::Path::roundedRect({0, 0, w, h}, w * 0.5), borderColor);
    // For 80 x 80 and a ring of 4 this is {4, 4, 72, 72}: corner radius 36 inside the outer 40.
    const gfx::Rect inner{b, b, w - 2 * b, h - 2 * b};
    if (inner.width() > 0 && inner.height() > 0) drawRounded(canvas, *image, inner);
    return std::make_shared<gfx::Image>(canvas.image());
}

}  // namespace Avatar
