/*
 * Builds cookies from Set-Cookie headers or from JSON properties, and decides whether a cookie
 * belongs with a request URL. Both sides rely on one convention for the domain: a leading dot
 * admits subdomains, a bare host matches only itself. fromSetCookie writes that form and
 * matchesURL reads it. Relative lifetimes become absolute times using the caller's `now`, and a
 * cookie without an expiry date is written out as Discard.
 */
#include "platform/http/Cookie.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <curl/curl.h>

#include "platform/core/Json.h"
#include "platform/core/Strings.h"
#include "platform/http/UrlParts.h"

namespace http {

namespace {

// The unsigned parameter matters: as negative chars, UTF-8 bytes from 0x80 up would pass for
// control characters.
bool hasControl(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// Goes by the characters alone: a colon means IPv6, only digits and dots mean IPv4.
bool isIpAddress(std::string_view host) {
    if (host.find(':') != std::string_view::npos) return true;  // IPv6
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; });
}

// host domain-matches d: equal, or a subdomain of d (never for IP addresses).
bool domainMatches(std::string_view host, std::string_view d) {
    if (host == d) return true;
    // The length test also keeps both index calculations below from wrapping.
    if (isIpAddress(host) || host.size() <= d.size()) return false;
    return host.substr(host.size() - d.size()) == d && host[host.size() - d.size() - 1] == '.';
}

bool pathMatches(std::string_view requestPath, std::string_view cookiePath) {
    if (requestPath == cookiePath) return true;
    if (requestPath.size() > cookiePath.size() && requestPath.substr(0, cookiePath.size()) == cookiePath) {
        // The prefix must end at a segment boundary: "/docs" covers "/docs/a" but not
        // "/docsearch". A cookie path ending in a slash is already at one.
        return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
    }
    return false;
}

// The directory of the request path, without its final slash: "/a/b/c" gives "/a/b", and "/a"
// gives "/".
std::string defaultPath(std::string_view urlPath) {
    if (urlPath.empty() || urlPath.front() != '/') return "/";
    auto slash = urlPath.rfind('/');
    if (slash == 0) return "/";
    return std::string(urlPath.substr(0, slash));
}

}  // namespace

// Value, dates and flags play no part, so a cookie with a new value keeps its identity. A leading
// dot in the domain does count.
bool Cookie::sameIdentity(const Cookie& other) const {
    return name == other.name && path == other.path &&
           core::asciiLowercase(domain) == core::asciiLowercase(other.domain);
}

bool Cookie::matchesURL(std::string_view url, double now) const {
    auto parts = parseHttpUrl(url);
    return parts && matchesURL(*parts, now);
}

bool Cookie::matchesURL(const UrlParts& url, double now) const {
    if (isExpired(now)) return false;
    if (secure && !url.isSecure()) return false;
    std::string d = core::asciiLowercase(domain);
    if (!d.empty() && d.front() == '.') {
        if (!domainMatches(url.host, std::string_view(d).substr(1))) return false;
    } else if (url.host != d) {
        return false;
    }
    return pathMatches(url.path, path);
}

Json Cookie::properties() const {
    Json p = Json::object();
    p["Name"] = name;
    p["Value"] = value;
    p["Domain"] = domain;
    p["Path"] = path;
    p["Version"] = "0";
    p["Created"] = created;
    // Exactly one of Expires and Discard is written, so fromProperties gets back the same kind of
    // lifetime.
    if (expiresDate) p["Expires"] = *expiresDate;
    else p["Discard"] = true;
    if (secure) p["Secure"] = true;
    if (httpOnly) p["HttpOnly"] = true;
    return p;
}

std::optional<Cookie> Cookie::fromProperties(const Json& p, double now) {
    if (!p.is_object()) return std::nullopt;
    const Json* name = core::field(p, "Name");
    const Json* domain = core::field(p, "Domain");
    // operator[] on a const Json requires the key to exist, hence the contains test first.
    const Json* value = p.contains("Value") ? &p["Value"] : nullptr;
    if (!name || !name->is_string() || !domain || !domain->is_string() || !value || !value->is_string()) return std::nullopt;
    Cookie c;
    c.name = name->get<std::string>();
    c.value = value->get<std::string>();
    c.domain = core::asciiLowercase(domain->get<std::string>());
    if (c.name.empty() || c.domain.empty() || c.domain == ".") return std::nullopt;
    // These characters would change how a "name=value; ..." string splits. '=' is allowed in the
    // value, because fromSetCookie splits at the first one only.
    if (hasControl(c.name) || hasControl(c.value) || hasControl(c.domain) || c.name.find_first_of(";=") != std::string::npos ||
        c.value.find(';') != std::string::npos) {
        return std::nullopt;
    }
    std::string path = core::stringValue(p, "Path", "/");
    // An unusable path widens to "/" instead of rejecting the cookie.
    c.path = (path.empty() || path.front() != '/' || hasControl(path)) ? "/" : path;
    // Max-Age takes precedence over Expires and counts from `now`: 60 at now = 1000 gives 1060.
    if (const Json* age = core::field(p, "Max-Age")) {
        c.expiresDate = now + core::toDouble(age);
    } else if (const Json* expires = core::field(p, "Expires")) {
        // NAN as the fallback tells an unreadable date from a real 0; the cookie then has no
        // expiry date.
        double e = core::toDouble(expires, NAN);
        if (!std::isnan(e)) c.expiresDate = e;
    }
    // Applied last, so Discard overrides whichever lifetime was set above.
    if (core::boolValue(p, "Discard")) c.expiresDate.reset();
    c.secure = core::boolValue(p, "Secure");
    c.httpOnly = core::boolValue(p, "HttpOnly");
    c.created = core::doubleValue(p, "Created", now);
    return c;
}

std::optional<Cookie> Cookie::fromSetCookie(std::string_view header, std::string_view url, double now) {
    auto parts = parseHttpUrl(url);
    if (!parts || hasControl(header)) return std::nullopt;
    std::string_view rest = header;
    auto semi = rest.find(';');
    // Without a semicolon, `semi` is npos and substr takes the whole header.
    std::string_view pair = core::trimAsciiSpacesAndTabs(rest.substr(0, semi));
    rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    // Splits at the first '=', so "a=b=c" yields the name "a" and the value "b=c".
    auto eq = pair.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    Cookie c;
    c.name = std::string(core::trimAsciiSpacesAndTabs(pair.substr(0, eq)));
    c.value = std::string(core::trimAsciiSpacesAndTabs(pair.substr(eq + 1)));
    if (c.name.empty()) return std::nullopt;
    // Defaults that hold unless an attribute below replaces them; the bare host makes the cookie
    // match this host only.
    c.domain = parts->host;
    c.path = defaultPath(parts->path);
    c.created = now;

    // Collected separately and settled after the loop, so that Max-Age beats Expires in whichever
    // order they appear.
    std::optional<double> maxAge;
    std::optional<double> expires;
    while (!rest.empty()) {
        semi = rest.find(';');
        std::string_view attr = core::trimAsciiSpacesAndTabs(rest.substr(0, semi));
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        auto aeq = attr.find('=');
        std::string key = core::asciiLowercase(core::trimAsciiSpacesAndTabs(attr.substr(0, aeq)));
        std::string_view val =
            aeq == std::string_view::npos ? std::string_view() : core::trimAsciiSpacesAndTabs(attr.substr(aeq + 1));
        if (key == "expires") {
            std::string text(val);
            time_t t = curl_getdate(text.c_str(), nullptr);
            // An unreadable date is ignored and leaves any earlier one in place.
            if (t != -1) expires = static_cast<double>(t);
        } else if (key == "max-age") {
            if (val.empty()) continue;
            // A negative age such as "-5" counts as 0; a value that is not all digits after the
            // sign is ignored.
            bool negative = val.front() == '-';
            std::string_view digits = negative ? val.substr(1) : val;
            if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); })) continue;
            double seconds = negative ? 0 : std::min(std::stod(std::string(digits)), 1e11);
            maxAge = seconds;
        } else if (key == "domain") {
            // Leading dots are optional in the header: "Example.com" and ".example.com" both end
            // up as ".example.com".
            std::string d = core::asciiLowercase(val);
            while (!d.empty() && d.front() == '.') d.erase(d.begin());
            if (d.empty()) continue;
            // A host may only set cookies for itself or a domain it belongs to.
            if (!domainMatches(parts->host, d)) return std::nullopt;
            // An IP address has no subdomains, so it keeps the bare form.
            c.domain = (d == parts->host && isIpAddress(d)) ? d : "." + d;
        } else if (key == "path") {
            if (!val.empty() && val.front() == '/') c.path = std::string(val);
        } else if (key == "secure") {
            c.secure = true;
        } else if (key == "httponly") {
            c.httpOnly = true;
        }
    }
    // With now = 1000, Max-Age=60 gives 1060 and Max-Age=0 gives 999. That is strictly in the
    // past, so the result does not hang on how isExpired treats the exact moment.
    if (maxAge) c.expiresDate = *maxAge <= 0 ? now - 1 : now + *maxAge;
    else if (expires) c.expiresDate = *expires;
    return c;
}

std::vector<Cookie> Cookie::cookiesFromHeaders(const HeaderList& headers, std::string_view url, double now) {
    std::vector<Cookie> out;
    // Each header stands alone: one that is refused is skipped and the rest are still read, in
    // order.
    for (const auto& value : headerValues(headers, "Set-Cookie")) {
        if (auto c = fromSetCookie(value, url, now)) out.push_back(std::move(*c));
    }
    return out;
}

}  // namespace http
