#pragma once
// The thumbnail a WeChat message carries: the picture aspect-filled into
// kThumbnailSide x kThumbnailSide pixels (the middle kept), as PNG.
// Any thread.
#include <optional>

#include "platform/core/Files.h"

namespace gfx {
class Image;
}

namespace WeiXin {

inline constexpr int kThumbnailSide = 80;

// nullopt for an empty picture or one that cannot be encoded.
std::optional<core::Data> thumbnailData(const gfx::Image& image);

}  // namespace WeiXin
