#pragma once
// Resizing a picture to a size in points, as the photo views and viewers
// ask for it: the result is upright, keeps the source's scale (its pixels
// are the points times that scale, rounded, at least one) and is drawn
// with the given interpolation quality. Any thread.
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace Resize {

// An empty image when the size is not positive (or beyond 16384 pixels a
// side) or the source is empty.
gfx::Image resizedImage(const gfx::Image& image, gfx::Size size, gfx::Interpolation quality);

}  // namespace Resize
