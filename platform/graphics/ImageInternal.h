#pragma once
// Helpers shared by the image source files; not part of the contract.
#include "platform/graphics/Image.h"

namespace gfx::detail {

// Resamples the stored pixel grid (orientation ignored) to w x h. Filtering
// is done on premultiplied values so transparent pixels do not bleed colour.
Image resample(const Image& source, int w, int h, Interpolation quality);

}  // namespace gfx::detail
