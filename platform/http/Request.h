#pragma once
// What the transport is asked to do. A plain value: build it, hand it to
// Transport::start, and read the answer from the Response.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Files.h"
#include "platform/http/DownloadCache.h"
#include "platform/http/Headers.h"
#include "platform/http/UrlCache.h"

namespace http {

class CookieStorage;

// A file part of a multipart form.
struct FilePart {
    std::string name;         // form field name
    std::string fileName;     // e.g. "photo.jpg"
    std::string contentType;  // e.g. "image/jpeg"
    core::Data bytes;
};

// Limits of an answer's body, counted after a compressed answer is decoded:
// a JSON answer or page, a photo, and a file downloaded to disk.
inline constexpr uint64_t kDefaultMaxBodyBytes = 32ull << 20;
inline constexpr uint64_t kPhotoMaxBodyBytes = 64ull << 20;
inline constexpr uint64_t kFileDownloadMaxBodyBytes = 4ull << 30;

struct Request {
    std::string method = "GET";  // GET, POST, PUT, DELETE, HEAD, ...
    std::string url;             // absolute http or https URL, already escaped
    HeaderList headers;          // sent after the transport's own

    // The body, first match wins: file parts make a multipart form (with the
    // form fields as plain parts, and the multipart content type replacing
    // any "Content-Type" header); else form fields make a URL-encoded form;
    // else `body` is sent as it is.
    std::vector<std::pair<std::string, std::string>> formFields;
    std::vector<FilePart> fileParts;
    std::optional<core::Data> body;

    // Seconds without any data sent or received before the transfer times
    // out; 0 means 30. A timed-out GET or HEAD, or a request none of whose
    // bytes left the device, is tried once more; then, and for any other
    // request at once, it fails with kTimedOut.
    double timeoutSeconds = 0;
    bool followRedirects = true;  // up to maxRedirects, then kTooManyRedirects
    int maxRedirects = 10;
    bool acceptCompressed = true;  // gzip, deflate, brotli, zstd answers decoded
    // The most body bytes the transfer takes (after decoding, and for a
    // resumed download counting the part on disk); past it the transfer
    // stops and fails with kAnswerTooLarge, the body dropped. An announced
    // length over it fails at once. nullopt: kFileDownloadMaxBodyBytes for
    // a file download, kDefaultMaxBodyBytes otherwise.
    std::optional<uint64_t> maxBodyBytes;

    // Cookies: sent from and stored into `cookieStorage` (the shared store
    // when null) unless `handleCookies` is false.
    bool handleCookies = true;
    std::shared_ptr<CookieStorage> cookieStorage;

    // Download cache of the older stack (GET only): policy flags of
    // CachePolicy and where answers are stored. No cache when null.
    std::shared_ptr<DownloadCache> downloadCache;
    int cachePolicy = kUseDefaultCachePolicy;
    CacheStoragePolicy cacheStoragePolicy = CacheStoragePolicy::kCacheForSessionDuration;

    // Response cache of the newer client (GET only; unused when a download
    // cache is set). No cache when null.
    std::shared_ptr<UrlCache> urlCache;
    UrlCachePolicy urlCachePolicy = UrlCachePolicy::UseProtocolCachePolicy;

    // File download: the answer body goes to `temporaryFileDownloadPath`
    // (default: the destination plus ".download") and is moved to the
    // destination when the transfer succeeds. With resume allowed, bytes
    // already in the temporary file are kept and only the rest is asked for
    // (a server that ignores the range restarts the file). The validator of
    // the answer a part came from (its strong ETag, else its Last-Modified)
    // is kept beside the part (resumeValidatorPath) and sent with the rest's
    // request as "If-Range": a server whose file changed since answers the
    // whole new file, which replaces the part. A part without a validator
    // (its answer named neither) starts again: the rest of a file that may
    // have changed cannot be told from the rest of the same file. Answers
    // that are not 2xx stay in Response::body and leave the file alone.
    std::optional<std::filesystem::path> downloadDestinationPath;
    std::optional<std::filesystem::path> temporaryFileDownloadPath;
    bool allowResumeForFileDownloads = false;

    // Validation for JSON clients: a status outside the range fails with
    // kUnacceptableStatus, a content type (without parameters) not in the
    // list fails with kUnacceptableContentType; status and body are kept.
    std::optional<std::pair<int, int>> acceptableStatusCodes;
    std::vector<std::string> acceptableContentTypes;

    double effectiveTimeout() const { return timeoutSeconds > 0 ? timeoutSeconds : 30.0; }
    uint64_t effectiveMaxBodyBytes() const {
        return maxBodyBytes.value_or(downloadDestinationPath ? kFileDownloadMaxBodyBytes : kDefaultMaxBodyBytes);
    }
    std::filesystem::path effectiveTemporaryPath() const;
};

// Where a resumable download keeps the validator of the answer its part at
// `temporaryPath` came from: "<temporaryPath>.validator".
std::filesystem::path resumeValidatorPath(const std::filesystem::path& temporaryPath);
// Removes a resumable download's part and its validator; missing is fine.
core::Status removePartialDownload(const std::filesystem::path& temporaryPath);

}  // namespace http
