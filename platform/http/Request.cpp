/*
 * Derives the paths a file download uses beside its destination, and deletes a part together with
 * its validator.
 */
#include "platform/http/Request.h"

namespace http {

std::filesystem::path Request::effectiveTemporaryPath() const {
    if (temporaryFileDownloadPath) return *temporaryFileDownloadPath;
    if (!downloadDestinationPath) return {};
    std::filesystem::path p = *downloadDestinationPath;
    p += ".download";
    return p;
}

std::filesystem::path resumeValidatorPath(const std::filesystem::path& temporaryPath) {
    std::filesystem::path p = temporaryPath;
    p += ".validator";
    return p;
}

core::Status removePartialDownload(const std::filesystem::path& temporaryPath) {
    // The validator goes first, since a part without one is not continued; the part's own error
    // wins over the validator's.
    auto validator = core::removeItem(resumeValidatorPath(temporaryPath));
    auto part = core::removeItem(temporaryPath);
    return part ? validator : part;
}

}  // namespace http
