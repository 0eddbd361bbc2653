#include "platform/http/Request.h"

namespace http {

std::filesystem::path Request::effectiveTemporaryPath() const {
    if (temporaryFileDownloadPath) return *temporaryFileDownloadPath;
    if (!downloadDestinationPath) return {};
    std::filesystem::path p = *downloadDestinationPath;
    p += ".download";
    return p;
}

}  // namespace http
