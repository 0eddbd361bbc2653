#pragma once
// The cookie store. The shared store is the one every request uses: cookies
// of answers go in, matching cookies go out with requests. Cookies with an
// expiry date are kept across launches in Library/Cookies.json (written
// whole on every change); session cookies live in memory only. A corrupt or
// unreadable file is moved aside and the store starts empty; one that cannot
// be moved aside is never written over. Thread-safe: the network
// thread reads and writes it while the main thread does.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Error.h"
#include "platform/http/Cookie.h"

namespace http {

class CookieStorage {
public:
    // The process-wide store over AppHome::library()/"Cookies.json", loaded on
    // first use (after a test reset, from the new app home).
    static std::shared_ptr<CookieStorage> shared();

    // A store over `file`, or in memory only when no file is given.
    explicit CookieStorage(std::optional<std::filesystem::path> file = std::nullopt);

    // Every live cookie, in the order they were first stored.
    std::vector<Cookie> cookies() const;
    // Live cookies a request to `url` carries: longest paths first.
    std::vector<Cookie> cookiesForURL(std::string_view url) const;
    // The "Cookie" header value for `url`; empty when no cookie matches.
    std::string cookieHeaderForURL(std::string_view url) const;

    // Adds or replaces the cookie of the same name, domain and path. An
    // expired cookie removes the stored one instead.
    void setCookie(const Cookie& cookie);
    // Stores the "Set-Cookie" cookies of an answer from `url`; returns them.
    std::vector<Cookie> setCookiesFromHeaders(const HeaderList& headers, std::string_view url);
    void deleteCookie(const Cookie& cookie);
    void deleteAllCookies();

    // What went wrong when the file was read (nullopt when it was fine or
    // absent). The broken file is kept as "Cookies.json.broken-<n>".
    std::optional<core::Error> loadError() const;
    // The last failed save, if any (the store in memory stays correct).
    std::optional<core::Error> saveError() const;

private:
    void load();
    void saveLocked();
    void pruneExpiredLocked(double now);
    void setLocked(const Cookie& cookie, bool& persistentChanged);

    std::optional<std::filesystem::path> file_;
    mutable std::mutex mutex_;
    std::vector<Cookie> cookies_;
    std::optional<core::Error> loadError_;
    std::optional<core::Error> saveError_;
    bool writeRefused_ = false;  // the file could be neither read nor moved aside
};

}  // namespace http
