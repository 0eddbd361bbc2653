#pragma once
// Helpers shared by the image source files; not part of the contract.
#include "platform/graphics/Image.h"

namespace gfx::detail {

// Resamples the stored pixel grid (orientation ignored) to w x h. Filtering
// is done on premultiplied values so transparent pixels do not bleed colour.
Image resample(const Image& source, int w, int h, Interpolation quality);

// GIF data: one still image, or an animated one. The logical screen must
// hold at most `maxPixels`; frames beyond that many pixels in all are left
// out.
core::Result<Image> decodeGif(const std::uint8_t* bytes, size_t size, std::uint64_t maxPixels);

}  // namespace gfx::detail
