#pragma once
// The pieces of an http(s) URL that cookies, caches and reachability need,
// parsed strictly (spaces, control characters and other schemes refused).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace http {

struct UrlParts {
    std::string scheme;  // "http" or "https", lower case
    std::string host;    // lower case, IPv6 without brackets
    int port = 0;        // explicit or the scheme's default
    std::string path;    // as written (still escaped), "/" when empty
    std::string query;   // without "?", empty when none

    bool isSecure() const { return scheme == "https"; }
};

// nullopt for anything that is not an absolute http or https URL.
std::optional<UrlParts> parseHttpUrl(std::string_view url);

// Whether two http(s) URLs have one origin: the same scheme, host and port
// (a default port equals the scheme's). False when either is not one.
bool sameOrigin(std::string_view a, std::string_view b);

// Resolves `location` (absolute or relative) against `base`; nullopt when
// the result is not an http(s) URL.
std::optional<std::string> resolveHttpUrl(std::string_view base, std::string_view location);

// Percent-escapes everything except RFC 3986 unreserved characters, as
// URL-encoded form bodies and query values need.
std::string formEscape(std::string_view text);

// The name-value pairs of a URL-encoded form or query ("a=1&b=x%20y"), in
// order: "+" reads as a space, a bad escape stays as written, empty pieces
// are skipped and a piece without "=" has an empty value.
std::vector<std::pair<std::string, std::string>> formDecode(std::string_view text);

// The name-value pairs of a "Cookie" request header ("a=1; b=2"), in order;
// pieces without a name are skipped.
std::vector<std::pair<std::string, std::string>> cookieHeaderPairs(std::string_view text);

// True when `text` holds CR, LF or NUL (header injection, hostile input).
bool hasLineBreakOrNul(std::string_view text);

}  // namespace http
