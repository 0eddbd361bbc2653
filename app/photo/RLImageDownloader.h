#pragma once
// Downloads one image into a given folder of the shared image cache (the
// offline trips and route maps keep their pictures there). The shared image
// downloader answers from the cache when it can (its read-only folders
// included), else from the network; an image it gets is stored in `folder`
// under the cache's file name for the URL, then `success` runs with it. Any
// other outcome runs `failure` with the error; nothing is written then. The
// download runs inside a background task of the application, ended when the
// download ends, is cancelled or background time runs out.
//
// Main loop only; both blocks run on the main loop, and both must be given.
// Cancelling the returned operation calls neither block (the caller stopped
// it and knows) and ends its background task at once.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Url.h"

namespace gfx {
class Image;
}
namespace http {
class ImageDownloadOperation;
}

class RLImageDownloader {
public:
    using Success = std::function<void(std::shared_ptr<const gfx::Image> image)>;
    using Failure = std::function<void(const core::Error& error)>;

    static std::shared_ptr<http::ImageDownloadOperation> downloadWithURL(const std::optional<core::Url>& url,
                                                                         const std::string& folder, Success success,
                                                                         Failure failure);
};
