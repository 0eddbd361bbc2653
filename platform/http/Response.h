#pragma once
// What came back: exactly one Response per request that was not cancelled.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Files.h"
#include "platform/http/Cookie.h"
#include "platform/http/Headers.h"

namespace http {

struct Response {
    int statusCode = 0;  // 0 when no answer arrived
    HeaderList headers;
    core::Data body;     // empty for a successful file download
    std::string url;     // the URL that answered, after redirects
    std::vector<Cookie> cookies;  // the "Set-Cookie" cookies of this answer
    // Set when the transfer failed (see HttpError.h); status, headers and
    // body are still those received, if any.
    std::optional<core::Error> error;
    bool fromCache = false;  // answered (or confirmed by a 304) from a cache
    // File downloads: the whole file's size when the server told it (a
    // download whose file has another size fails with kBadAnswer).
    std::optional<uint64_t> expectedFileSize;

    bool failed() const { return error.has_value(); }
    std::string bodyText() const { return std::string(body.begin(), body.end()); }
    std::optional<std::string> header(std::string_view name) const { return headerValue(headers, name); }
};

// Progress of one direction of a transfer. For a resumed download, bytes
// and total count the part already on disk too.
struct Progress {
    uint64_t bytes = 0;
    std::optional<uint64_t> totalBytes;  // unknown until the server says
    double fraction() const { return totalBytes && *totalBytes > 0 ? double(bytes) / double(*totalBytes) : 0.0; }
};

}  // namespace http
