#pragma once
// An answer kept by one of the caches, and its file format: one line of JSON
// (URL, status, headers, dates, body length and MD5), a newline, then the
// body. A file that is cut short or altered fails to read back.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Error.h"
#include "platform/core/Files.h"
#include "platform/http/Headers.h"

namespace http {

struct CachedAnswer {
    std::string url;
    int statusCode = 200;
    HeaderList headers;
    core::Data body;
    double storedAt = 0;                // seconds since 1970
    std::optional<double> expiresAt;    // fresh until then; nullopt: ask the server

    bool isFresh(double now) const { return expiresAt && now < *expiresAt; }
    std::optional<std::string> etag() const { return headerValue(headers, "ETag"); }
    std::optional<std::string> lastModified() const { return headerValue(headers, "Last-Modified"); }

    // An answer received at `now`; its lifetime comes from "Cache-Control"
    // (no-cache, max-age) or else "Expires".
    static CachedAnswer fromAnswer(std::string url, int status, HeaderList headers, core::Data body, double now);
    // False when the answer forbids storing ("Cache-Control: no-store").
    static bool mayStore(const HeaderList& headers);

    core::Data serialize() const;
    static core::Result<CachedAnswer> deserialize(const core::Data& bytes);
};

}  // namespace http
