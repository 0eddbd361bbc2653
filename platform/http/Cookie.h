#pragma once
// One HTTP cookie. A domain that starts with "." matches that domain and its
// subdomains; any other domain matches its host only (a cookie set without
// a Domain attribute). Dates are seconds since 1970 on the main loop's clock.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/http/Headers.h"
#include "platform/http/UrlParts.h"

namespace http {

struct Cookie {
    std::string name;
    std::string value;
    std::string domain;
    std::string path = "/";
    std::optional<double> expiresDate;  // nullopt: kept for the session only
    bool secure = false;
    bool httpOnly = false;
    double created = 0;  // orders cookies of equal path length

    bool isSessionOnly() const { return !expiresDate.has_value(); }
    bool isExpired(double now) const { return expiresDate && *expiresDate <= now; }
    // Same identity: name, domain and path.
    bool sameIdentity(const Cookie& other) const;
    // Whether a request to `url` at `now` should carry this cookie.
    bool matchesURL(std::string_view url, double now) const;
    bool matchesURL(const UrlParts& url, double now) const;

    // The properties dictionary: "Name", "Value", "Domain", "Path", and when
    // they apply "Expires" (seconds since 1970), "Secure", "HttpOnly",
    // "Discard" (session only), plus "Version" "0" and "Created".
    nlohmann::json properties() const;
    // Back from a properties dictionary; nullopt when "Name", "Value" or
    // "Domain" is missing or not text, or a text holds control characters.
    // "Expires" may be a number or a numeric text; "Max-Age" (seconds from
    // `now`) is accepted instead.
    static std::optional<Cookie> fromProperties(const nlohmann::json& properties, double now);

    // One "Set-Cookie" value from an answer to `url`. nullopt when it is
    // malformed or names a domain the answering host may not set. A cookie
    // that comes back already expired is returned as such (storing it
    // deletes the stored one).
    static std::optional<Cookie> fromSetCookie(std::string_view header, std::string_view url, double now);
    // Every valid "Set-Cookie" of an answer, in order.
    static std::vector<Cookie> cookiesFromHeaders(const HeaderList& headers, std::string_view url, double now);
};

}  // namespace http
