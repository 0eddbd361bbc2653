/*
 * Takes http and https URLs apart with libcurl's URL parser, and reads or writes the text forms
 * that travel with them: form pairs and Cookie headers. parseHttpUrl is the gate for URLs:
 * sameOrigin compares its results, and resolveHttpUrl passes its own result through it. The pair
 * readers cut one piece after another off the front of a view and copy text only for the output.
 * No state is kept between calls.
 */
#include "platform/http/UrlParts.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include <curl/curl.h>

#include "platform/core/Strings.h"

namespace http {

namespace {

// Owns the handle, so every early return frees it. curl_url gives null when memory runs out, hence
// the check of h after each construction.
struct UrlHandle {
    CURLU* h = curl_url();
    ~UrlHandle() { curl_url_cleanup(h); }
};

// curl allocates the text, so it is copied and then released with curl_free. An absent part, such
// as the query of a URL without "?", comes back as nullopt.
std::optional<std::string> part(CURLU* h, CURLUPart which, unsigned flags = 0) {
    char* out = nullptr;
    if (curl_url_get(h, which, &out, flags) != CURLUE_OK || !out) return std::nullopt;
    std::string s(out);
    curl_free(out);
    return s;
}

bool isHttpScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

}  // namespace

bool hasLineBreakOrNul(std::string_view text) {
    // The explicit length 3 is needed: built from the bare literal, the view would end before the
    // NUL.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::optional<UrlParts> parseHttpUrl(std::string_view url) {
    // Must come before c_str() below: curl reads up to the first NUL and would judge only the
    // front of the text.
    if (url.empty() || hasLineBreakOrNul(url)) return std::nullopt;
    UrlHandle u;
    if (!u.h) return std::nullopt;
    std::string text(url);
    if (curl_url_set(u.h, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
    auto scheme = part(u.h, CURLUPART_SCHEME);
    auto host = part(u.h, CURLUPART_HOST);
    auto port = part(u.h, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || !port) return std::nullopt;
    UrlParts p;
    p.scheme = core::asciiLowercase(*scheme);
    if (!isHttpScheme(p.scheme)) return std::nullopt;
    p.host = core::asciiLowercase(*host);
    // "[::1]" becomes "::1".
    if (p.host.size() >= 2 && p.host.front() == '[' && p.host.back() == ']') p.host = p.host.substr(1, p.host.size() - 2);
    if (p.host.empty()) return std::nullopt;
    try {
        p.port = std::stoi(*port);
    } catch (...) {
        return std::nullopt;
    }
    p.path = part(u.h, CURLUPART_PATH).value_or("/");
    if (p.path.empty()) p.path = "/";
    p.query = part(u.h, CURLUPART_QUERY).value_or("");
    return p;
}

bool sameOrigin(std::string_view a, std::string_view b) {
    auto x = parseHttpUrl(a), y = parseHttpUrl(b);
    return x && y && x->scheme == y->scheme && x->host == y->host && x->port == y->port;
}

std::optional<std::string> resolveHttpUrl(std::string_view base, std::string_view location) {
    if (hasLineBreakOrNul(location)) return std::nullopt;
    UrlHandle u;
    if (!u.h) return std::nullopt;
    std::string b(base), l(location);
    if (curl_url_set(u.h, CURLUPART_URL, b.c_str(), 0) != CURLUE_OK) return std::nullopt;
    // Relative references are resolved against the URL already set.
    if (curl_url_set(u.h, CURLUPART_URL, l.c_str(), 0) != CURLUE_OK) return std::nullopt;
    auto full = part(u.h, CURLUPART_URL);
    // An absolute location replaces the base entirely, scheme included, so the result is checked
    // again.
    if (!full || !parseHttpUrl(*full)) return std::nullopt;
    return full;
}

std::string formEscape(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so bytes from 0x80 up give a table index of 0 to 15 instead of a negative one.
    // UTF-8 is escaped byte by byte: "é" becomes "%C3%A9".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

namespace {

std::string formUnescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            // "%41" gives "A". Decoded bytes are not read again, so "%2541" ends as "%41".
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> formDecode(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> out;
    while (!text.empty()) {
        auto amp = text.find('&');
        std::string_view piece = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (piece.empty()) continue;
        auto eq = piece.find('=');
        // Splitting comes before unescaping, so an escaped "&" or "=" stays inside its name or
        // value. Only the first "=" separates: "a=b=c" gives "a" and "b=c".
        out.emplace_back(formUnescape(piece.substr(0, eq)),
                         eq == std::string_view::npos ? std::string() : formUnescape(piece.substr(eq + 1)));
    }
    return out;
}

// Unlike formDecode this unescapes nothing: names and values are returned as written, less the
// spaces in front of each piece.
std::vector<std::pair<std::string, std::string>> cookieHeaderPairs(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> out;
    while (!text.empty()) {
        auto semi = text.find(';');
        std::string_view piece = text.substr(0, semi);
        text = semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1);
        while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
        auto eq = piece.find('=');
        if (eq == std::string_view::npos || eq == 0) continue;
        out.emplace_back(std::string(piece.substr(0, eq)), std::string(piece.substr(eq + 1)));
    }
    return out;
}

}  // namespace http
