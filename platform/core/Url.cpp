/*
 * Parses URL text into parts and builds new URLs out of them. splitReference() checks the
 * characters and cuts the text into Parts, each still escaped; fromString() then demands a scheme
 * and takes the authority apart into user, password, host and port. appendingPathComponent() and
 * resolve() go the other way: they fill a Parts, compose() joins it, and fromString() parses the
 * result again. The stored pieces stay as written, and decoding happens on reading, in path() and
 * queryItems().
 */
#include "platform/core/Url.h"

#include "platform/core/Strings.h"

namespace core {

namespace {

// A URL or relative reference split into its five parts, still escaped.
struct Parts {
    // Absent and empty differ: "a?" has an empty query and "a" has none, and compose() writes the
    // "?" back for the first alone.
    std::optional<std::string> scheme;
    std::optional<std::string> authority;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isHex(char c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Characters a URL may hold at all (RFC 3986); brackets are checked later.
bool isUrlChar(char c) {
    if (isAlpha(c) || isAsciiDigit(c)) return true;
    static constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=%";
    return allowed.find(c) != std::string_view::npos;
}

bool hasBracket(std::string_view s) { return s.find_first_of("[]") != std::string_view::npos; }

// Order matters: the fragment goes first because it may hold "?", "/" and ":", then the scheme,
// then the query, so that an authority without a path, as in "//h?x", ends before the "?". A
// missing scheme is accepted here, since relative references have none.
std::optional<Parts> splitReference(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (!isUrlChar(text[i])) return std::nullopt;
        if (text[i] == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))) return std::nullopt;
    }
    Parts p;
    std::string_view rest = text;
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        p.fragment = std::string(rest.substr(hash + 1));
        if (p.fragment->find('#') != std::string::npos) return std::nullopt;
        rest = rest.substr(0, hash);
    }
    // A scheme is letters first, then letters, digits, "+", "-", "."; it
    // ends at the first ":" that comes before any "/", "?".
    if (!rest.empty() && isAlpha(rest[0])) {
        size_t i = 1;
        while (i < rest.size() && (isAlpha(rest[i]) || isAsciiDigit(rest[i]) || rest[i] == '+' || rest[i] == '-' || rest[i] == '.')) ++i;
        if (i < rest.size() && rest[i] == ':') {
            p.scheme = std::string(rest.substr(0, i));
            rest = rest.substr(i + 1);
        }
    }
    if (auto q = rest.find('?'); q != std::string_view::npos) {
        p.query = std::string(rest.substr(q + 1));
        rest = rest.substr(0, q);
    }
    if (rest.substr(0, 2) == "//") {
        rest = rest.substr(2);
        size_t slash = rest.find('/');
        p.authority = std::string(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    }
    p.path = std::string(rest);
    // The authority is left out because an IPv6 host needs brackets; fromString() checks those.
    if (hasBracket(p.path) || (p.query && hasBracket(*p.query)) || (p.fragment && hasBracket(*p.fragment))) return std::nullopt;
    return p;
}

std::string compose(const Parts& p) {
    std::string out;
    if (p.scheme) out += *p.scheme + ":";
    if (p.authority) out += "//" + *p.authority;
    out += p.path;
    if (p.query) out += "?" + *p.query;
    if (p.fragment) out += "#" + *p.fragment;
    return out;
}

// Standard removal of "." and ".." segments.
std::string removeDotSegments(std::string_view in) {
    // The front of `input` is consumed step by step into `out`. For "/a/../c", "/a" moves over,
    // then "/../c" becomes "/c" and drops "/a" from `out`, leaving "/c".
    std::string input(in);
    std::string out;
    while (!input.empty()) {
        if (input.rfind("../", 0) == 0) {
            input.erase(0, 3);
        } else if (input.rfind("./", 0) == 0) {
            input.erase(0, 2);
        } else if (input.rfind("/./", 0) == 0) {
            input.erase(0, 2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.rfind("/../", 0) == 0 || input == "/..") {
            input = input == "/.." ? "/" : input.substr(3);
            auto last = out.rfind('/');
            out.erase(last == std::string::npos ? 0 : last);
        } else if (input == "." || input == "..") {
            input.clear();
        } else {
            size_t next = input.find('/', input[0] == '/' ? 1 : 0);
            out += input.substr(0, next);
            input.erase(0, next == std::string::npos ? input.size() : next);
        }
    }
    return out;
}

}  // namespace

std::optional<Url> Url::fromString(std::string_view text) {
    if (text.empty()) return std::nullopt;
    auto parts = splitReference(text);
    if (!parts || !parts->scheme) return std::nullopt;
    Url url;
    url.text_ = std::string(text);
    url.scheme_ = *parts->scheme;
    url.path_ = parts->path;
    url.query_ = parts->query;
    url.fragment_ = parts->fragment;
    if (parts->authority) {
        url.hasAuthority_ = true;
        url.authority_ = *parts->authority;
        std::string_view auth = url.authority_;
        // The last "@" ends the user info, and the first ":" inside it starts the password:
        // "u:p:q@h" gives user "u", password "p:q", host "h".
        if (auto at = auth.rfind('@'); at != std::string_view::npos) {
            std::string_view info = auth.substr(0, at);
            auto colon = info.find(':');
            url.user_ = std::string(info.substr(0, colon));
            if (colon != std::string_view::npos) url.password_ = std::string(info.substr(colon + 1));
            if (hasBracket(info)) return std::nullopt;
            auth = auth.substr(at + 1);
        }
        std::string_view portText;
        bool hasPort = false;
        // Inside brackets ":" belongs to the address, so a port is looked for only after "]":
        // "[::1]:80" gives host "::1" and port 80.
        if (!auth.empty() && auth[0] == '[') {
            auto close = auth.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            url.host_ = std::string(auth.substr(1, close - 1));
            if (url.host_.empty() || url.host_.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos) return std::nullopt;
            std::string_view after = auth.substr(close + 1);
            if (!after.empty()) {
                if (after[0] != ':') return std::nullopt;
                hasPort = true;
                portText = after.substr(1);
            }
        } else {
            auto colon = auth.find(':');
            url.host_ = std::string(auth.substr(0, colon));
            if (colon != std::string_view::npos) {
                hasPort = true;
                portText = auth.substr(colon + 1);
            }
            if (hasBracket(url.host_)) return std::nullopt;
        }
        if (hasPort && !portText.empty()) {
            // Five digits at most keep `port` at 99999 or below, so the sum cannot overflow; the
            // range check then turns away 65536 and up.
            if (portText.size() > 5) return std::nullopt;
            int port = 0;
            for (char c : portText) {
                if (!isAsciiDigit(c)) return std::nullopt;
                port = port * 10 + (c - '0');
            }
            if (port > 65535) return std::nullopt;
            url.port_ = port;
        }
    }
    return url;
}

Url Url::fileUrl(std::string_view path) {
    std::string escaped = percentEscape(path, "?#;");
    if (escaped.empty() || escaped[0] != '/') escaped.insert(0, "/");
    return *fromString("file://" + escaped);
}

bool Url::isScheme(std::string_view scheme) const {
    if (scheme.size() != scheme_.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(scheme[i]) != lower(scheme_[i])) return false;
    }
    return true;
}

// The slash is dropped before decoding, so an escaped one at the end ("/a%2F") survives as "/a/".
// Only one goes: "/a//" gives "/a/".
std::string Url::path() const {
    std::string p = path_;
    if (p.size() > 1 && p.back() == '/') p.pop_back();
    if (auto decoded = percentDecode(p)) return *decoded;
    return p;
}

std::vector<QueryItem> Url::queryItems() const {
    std::vector<QueryItem> items;
    if (!query_) return items;
    // Splitting comes before decoding, so an escaped "%26" or "%3D" stays inside its name or
    // value. Only the first "=" divides: "k=a=b" gives "a=b", "k=" an empty value, "k" none.
    for (const auto& piece : split(*query_, "&")) {
        if (piece.empty()) continue;
        auto eq = piece.find('=');
        std::string name = piece.substr(0, eq);
        QueryItem item;
        item.name = percentDecode(name).value_or(name);
        if (eq != std::string::npos) {
            std::string value = piece.substr(eq + 1);
            item.value = percentDecode(value).value_or(value);
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Stops at the first match even if it has no value: for "a&a=1" the answer is nullopt, not "1".
std::optional<std::string> Url::queryValue(std::string_view name) const {
    for (auto& item : queryItems()) {
        if (item.name == name) return item.value;
    }
    return std::nullopt;
}

Url Url::appendingPathComponent(std::string_view component) const {
    Parts p;
    p.scheme = scheme_;
    if (hasAuthority_) p.authority = authority_;
    p.query = query_;
    p.fragment = fragment_;
    std::string escaped = percentEscape(component, "?#");
    p.path = path_;
    if (!escaped.empty()) {
        const bool endsWithSlash = !p.path.empty() && p.path.back() == '/';
        const bool startsWithSlash = escaped.front() == '/';
        if (endsWithSlash && startsWithSlash) {
            escaped.erase(0, 1);
        } else if (!endsWithSlash && !startsWithSlash && (hasAuthority_ || !p.path.empty())) {
            p.path += '/';
        }
        p.path += escaped;
    }
    // Every piece was valid before and the component is escaped, so this parses.
    auto url = fromString(compose(p));
    return url ? *url : *this;
}

std::optional<Url> Url::resolve(std::string_view reference) const {
    auto r = splitReference(reference);
    if (!r) return std::nullopt;
    Parts t;
    if (r->scheme) {
        t = *r;
        t.path = removeDotSegments(r->path);
    } else {
        t.scheme = scheme_;
        if (r->authority) {
            t.authority = r->authority;
            t.path = removeDotSegments(r->path);
            t.query = r->query;
        } else {
            if (hasAuthority_) t.authority = authority_;
            if (r->path.empty()) {
                t.path = path_;
                // With no path, "?x" swaps the query and "#f" keeps the old one.
                t.query = r->query ? r->query : query_;
            } else {
                if (r->path[0] == '/') {
                    t.path = removeDotSegments(r->path);
                } else {
                    std::string merged;
                    if (hasAuthority_ && path_.empty()) {
                        merged = "/" + r->path;
                    } else {
                        // The last segment of the base gives way: "/a/b" with "../c" merges to
                        // "/a/../c" and comes out as "/c".
                        auto slash = path_.rfind('/');
                        merged = (slash == std::string::npos ? std::string() : path_.substr(0, slash + 1)) + r->path;
                    }
                    t.path = removeDotSegments(merged);
                }
                t.query = r->query;
            }
        }
        t.fragment = r->fragment;
    }
    // Parsing again also checks the host and port of a reference such as "//h:99999", which
    // splitReference() lets through.
    return fromString(compose(t));
}

}  // namespace core
