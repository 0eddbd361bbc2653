/*
 * Keeps cookies in one in-memory vector guarded by a mutex and mirrors the persistent ones to a
 * JSON file. The constructor reads the file through load(), which feeds entries into the same
 * setLocked() that later stores use. Changes go through setLocked() or an erase, and the file is
 * rewritten only when a cookie with an expiry date was touched, so session cookies cause no disk
 * writes. Methods ending in Locked expect the caller to hold the mutex, except during
 * construction, when no other thread can reach the object. Lookups copy cookies out and filter
 * expired ones instead of removing them.
 */
#include "platform/http/CookieStorage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Reset.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/RunLoop.h"
#include "platform/http/UrlParts.h"

namespace http {

namespace {

double now() { return core::RunLoop::main().now(); }

}  // namespace

std::shared_ptr<CookieStorage> CookieStorage::shared() {
    static core::SharedInstance<CookieStorage> instance;
    return instance.get([] {
        return std::make_shared<CookieStorage>(core::AppHome::library() / "Cookies.json");
    });
}

CookieStorage::CookieStorage(std::optional<std::filesystem::path> file) : file_(std::move(file)) {
    if (file_) load();
}

void CookieStorage::load() {
    auto text = core::readText(*file_);
    if (!text) {
        if (!core::fileExists(*file_)) return;  // no file yet
        // Unreadable is not empty: the next save would replace the stored
        // cookies (the session among them). Kept aside; if even that fails,
        // nothing is written over it.
        const std::string why = std::strerror(errno ? errno : EIO);
        auto aside = core::keepAside(*file_);
        if (!aside) writeRefused_ = true;
        // The code tells the cases apart: 2 is a file that could not be read, 1 a file whose text
        // is not a cookie list, 3 a save that was refused.
        loadError_ = core::Error("http.cookies", 2,
                                 "Cookie file " + file_->string() + " cannot be read (" + why + ")" +
                                     (aside ? "; kept as " + aside->string() : "; nothing is written over it"));
        return;
    }
    auto parsed = core::parseJson(*text);
    const Json* list = nullptr;
    if (parsed.ok()) {
        // Two shapes are accepted: an object with a "cookies" array, which is what saveLocked()
        // writes, and a bare array. The pointer refers into parsed, so parsed has to stay alive
        // until the loop below ends.
        if (parsed->is_object() && parsed->contains("cookies") && (*parsed)["cookies"].is_array()) list = &(*parsed)["cookies"];
        else if (parsed->is_array()) list = &*parsed;
    }
    if (!list) {
        std::string why = parsed.ok() ? "not a cookie list" : parsed.error().message;
        auto aside = core::keepAside(*file_);
        loadError_ = core::Error("http.cookies", 1,
                                 "Cookie file " + file_->string() + " is unreadable (" + why + ")" +
                                     (aside ? "; kept as " + aside->string() : ""));
        return;
    }
    double t = now();
    for (const auto& entry : *list) {
        auto cookie = Cookie::fromProperties(entry, t);
        // A single bad entry is skipped; the rest of the file still counts.
        if (!cookie || cookie->isSessionOnly() || cookie->isExpired(t)) continue;
        // The flag is discarded, so loading never writes the file back. Entries skipped above stay
        // on disk until the next persistent change.
        bool changed = false;
        setLocked(*cookie, changed);
    }
}

void CookieStorage::saveLocked() {
    if (!file_) return;
    // Cookies still work in memory in this state; each attempted save only records error 3.
    if (writeRefused_) {
        saveError_ =
            core::Error("http.cookies", 3, "Cookie file " + file_->string() + " could not be read: not written");
        return;
    }
    Json list = Json::array();
    for (const auto& c : cookies_) {
        if (!c.isSessionOnly()) list.push_back(c.properties());
    }
    Json doc = {{"version", 1}, {"cookies", std::move(list)}};
    auto status = core::writeAtomically(*file_, core::toCompactJson(doc));
    // A later good save clears the earlier error, so saveError() describes the latest attempt. A
    // failure leaves cookies_ as it is, and the next persistent change writes the whole list
    // again.
    if (status.ok()) saveError_.reset();
    else saveError_ = status.error();
}

// Runs just before a save caused by a store. Elsewhere expired cookies may linger in cookies_,
// which is why readers check the time themselves.
void CookieStorage::pruneExpiredLocked(double t) {
    cookies_.erase(std::remove_if(cookies_.begin(), cookies_.end(), [&](const Cookie& c) { return c.isExpired(t); }),
                   cookies_.end());
}

// Sets persistentChanged when the file no longer matches memory and never resets it to false, so
// one flag can collect the result of a whole batch.
void CookieStorage::setLocked(const Cookie& cookie, bool& persistentChanged) {
    auto it = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& c) { return c.sameIdentity(cookie); });
    if (cookie.isExpired(now())) {
        if (it != cookies_.end()) {
            // Removing a session cookie leaves the file correct. The check must come before
            // erase(), which invalidates the iterator.
            persistentChanged = persistentChanged || !it->isSessionOnly();
            cookies_.erase(it);
        }
        return;
    }
    if (it != cookies_.end()) {
        bool same = it->value == cookie.value && it->expiresDate == cookie.expiresDate && it->secure == cookie.secure &&
                    it->httpOnly == cookie.httpOnly;
        // Either side being persistent calls for a save: a session cookie replacing a persistent
        // one must also vanish from the file. An identical cookie costs no write, but an expiry
        // moved from 4600 to 4610 does.
        if (!same) persistentChanged = persistentChanged || !it->isSessionOnly() || !cookie.isSessionOnly();
        double created = it->created;  // a replaced cookie keeps its place and age
        *it = cookie;
        it->created = created;
    } else {
        cookies_.push_back(cookie);
        persistentChanged = persistentChanged || !cookie.isSessionOnly();
    }
}

std::vector<Cookie> CookieStorage::cookies() const {
    std::lock_guard lock(mutex_);
    double t = now();
    std::vector<Cookie> out;
    for (const auto& c : cookies_) {
        if (!c.isExpired(t)) out.push_back(c);
    }
    return out;
}

std::vector<Cookie> CookieStorage::cookiesForURL(std::string_view url) const {
    std::vector<Cookie> out;
    auto parts = parseHttpUrl(url);
    if (!parts) return out;
    {
        std::lock_guard lock(mutex_);
        if (cookies_.empty()) return out;
        double t = now();
        for (const auto& c : cookies_) {
            if (c.matchesURL(*parts, t)) out.push_back(c);
        }
    }
    // Paths of 5 and 1 characters, "/docs" and "/", come out in that order; equal lengths go by
    // age. The stable sort keeps storage order when created is equal too. It works on copies, so
    // the mutex is already released.
    std::stable_sort(out.begin(), out.end(), [](const Cookie& a, const Cookie& b) {
        if (a.path.size() != b.path.size()) return a.path.size() > b.path.size();
        return a.created < b.created;
    });
    return out;
}

std::string CookieStorage::cookieHeaderForURL(std::string_view url) const {
    std::string header;
    for (const auto& c : cookiesForURL(url)) {
        if (!header.empty()) header += "; ";
        header += c.name + "=" + c.value;
    }
    return header;
}

void CookieStorage::setCookie(const Cookie& cookie) {
    std::lock_guard lock(mutex_);
    bool changed = false;
    setLocked(cookie, changed);
    if (changed) {
        pruneExpiredLocked(now());
        saveLocked();
    }
}

std::vector<Cookie> CookieStorage::setCookiesFromHeaders(const HeaderList& headers, std::string_view url) {
    // Parsing needs no shared state and is done before locking. The returned list also holds
    // already expired cookies, which delete stored ones instead of being added.
    auto parsed = Cookie::cookiesFromHeaders(headers, url, now());
    if (parsed.empty()) return parsed;
    std::lock_guard lock(mutex_);
    bool changed = false;
    // The whole batch is applied before one save, so an answer with five cookies writes the file
    // at most once.
    for (const auto& c : parsed) setLocked(c, changed);
    if (changed) {
        pruneExpiredLocked(now());
        saveLocked();
    }
    return parsed;
}

void CookieStorage::deleteCookie(const Cookie& cookie) {
    std::lock_guard lock(mutex_);
    // Only name, domain and path are compared, so the caller's copy may have an outdated value or
    // expiry.
    auto it = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& c) { return c.sameIdentity(cookie); });
    if (it == cookies_.end()) return;
    bool persistent = !it->isSessionOnly();
    cookies_.erase(it);
    if (persistent) saveLocked();
}

void CookieStorage::deleteAllCookies() {
    std::lock_guard lock(mutex_);
    // Must be asked before clear(). The file is then rewritten with an empty list, not removed.
    bool persistent = std::any_of(cookies_.begin(), cookies_.end(), [](const Cookie& c) { return !c.isSessionOnly(); });
    cookies_.clear();
    if (persistent) saveLocked();
}

std::optional<core::Error> CookieStorage::loadError() const {
    std::lock_guard lock(mutex_);
    return loadError_;
}

std::optional<core::Error> CookieStorage::saveError() const {
    std::lock_guard lock(mutex_);
    return saveError_;
}

}  // namespace http
