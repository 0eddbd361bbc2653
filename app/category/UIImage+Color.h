#pragma once
// Images filled with one colour (backgrounds of search bars and buttons).
#include <memory>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace Color {

// `size` in points at the main screen's scale (1 x 1 by default): a 1 x 1
// image is 2 x 2 pixels on a double-resolution screen. A size that is not
// positive gives an empty image.
std::shared_ptr<gfx::Image> imageWithColor(const gfx::Color& color, gfx::Size size = {1, 1});
std::shared_ptr<gfx::Image> impl_imageWithColor(const gfx::Color& color, gfx::Size size);
// The same picture at scale 1 (pixels equal points).
std::shared_ptr<gfx::Image> impl2_imageWithColor(const gfx::Color& color, gfx::Size size);
// One pixel of the colour (scale 1).
std::shared_ptr<gfx::Image> imageFromColor(const gfx::Color& color);

}  // namespace Color
