/*
 * Fills a square with the picture and encodes it; a 320 x 160 source keeps its middle 160 x 160.
 */
#include "app/category/UIImage+WeiXin.h"

#include "platform/graphics/Image.h"

namespace WeiXin {

std::optional<core::Data> thumbnailData(const gfx::Image& image) {
    if (image.empty()) return std::nullopt;
    auto png = image.aspectFilled(kThumbnailSide, kThumbnailSide, gfx::Interpolation::Low).pngData();
    if (!png.ok()) return std::nullopt;
    return std::move(png).value();
}

}  // namespace WeiXin
