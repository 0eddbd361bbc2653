#pragma once
// The thumbnail of a WeChat message, made off the main loop: the picture at
// a URL (through the shared image downloader) fitted into 80 x 80 points
// (aspect fill, low interpolation quality) and encoded on the global queue;
// the data comes back on the main loop. A missing URL or a picture that will
// not load falls back as the caller says. Main loop only.
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Files.h"

enum class RLThumbnailFallback { None, Icon };
enum class RLThumbnailFormat { PNG, JPEG };

struct RLShareThumbnail {
    // Seconds a download may take before the fallback is used.
    static constexpr double kTimeout = 3.0;
    // `done` runs once, on the main loop, with the encoded thumbnail, or
    // nullopt for no thumbnail.
    static void load(const std::optional<std::string>& url, RLThumbnailFallback withoutUrl,
                     RLThumbnailFallback unloadable, RLThumbnailFormat format,
                     std::function<void(std::optional<core::Data>)> done);
};
