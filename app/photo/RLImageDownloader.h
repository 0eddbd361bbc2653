#pragma once
// Downloads one image into a given folder of the shared image cache (the
// offline trips and route maps keep their pictures there). The shared image
// downloader answers from the cache when it can (its read-only folders
// included), else from the network; an image it gets is written whole in
// `folder` under the cache's file name for the URL, and `success` runs with
// it once the file is there. A failed download runs `failure` with the
// error, nothing written; a failed write runs `failure` too. The download
// runs inside a background task of the application, ended when the image is
// stored or given up, the download is cancelled or background time runs out.
//
// Main loop only; both blocks run on the main loop, and both must be given.
// Cancelling the returned operation while it downloads calls neither block
// (the caller stopped it and knows) and ends its background task at once;
// once the image is in, the operation is finished and the write ends with
// a block, so a caller that stopped meanwhile checks that it still waits.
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
