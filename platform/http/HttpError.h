#pragma once
// Failure codes of the transport. The app reads 1 and 2 to decide whether a
// failure is a network problem; every other kind of failure keeps its own
// code so that callers and logs can tell them apart.
#include <string>

#include "platform/core/Error.h"

namespace http {

inline constexpr const char* kErrorDomain = "http";

enum ErrorCode : int {
    kConnectionFailure = 1,        // could not resolve or connect to the host
    kTimedOut = 2,                 // no data moved for the time-out, after the one retry
    kAuthenticationNeeded = 3,     // the server answered 401 (status and body are kept)
    kConnectionLost = 4,           // the connection closed or broke before the answer was whole
    kBadAnswer = 5,                // malformed status line, headers, encoding or ranges
    kTooManyRedirects = 6,         // a redirect loop or chain longer than the limit
    kInvalidRequest = 7,           // URL or headers unusable (bad scheme, control characters)
    kFileError = 8,                // the download file could not be written or moved
    kNotCached = 9,                // cache-only request without a stored answer
    kUnacceptableStatus = 10,      // status outside the request's acceptable range
    kUnacceptableContentType = 11, // content type outside the request's acceptable list
    kOtherFailure = 12,            // anything else the HTTP library reports
    kAnswerTooLarge = 13,          // the (decoded) body grew past the request's maxBodyBytes
};

inline core::Error makeError(int code, std::string message) {
    return core::Error(kErrorDomain, code, std::move(message));
}

}  // namespace http
