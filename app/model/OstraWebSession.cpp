/*
 * Hands the web views the session cookie, rebuilt for the service's own hosts. install() registers
 * a callback that reads the sign-in state and the cookie store each time it runs, so nothing is
 * cached here; changed() tells the web views that the answer may differ.
 */
#include "app/model/OstraWebSession.h"

#include <algorithm>
#include <string>

#include "app/model/OstraModel.h"
#include "app/net/OstraAPIBase.h"
#include "platform/core/Url.h"
#include "platform/http/CookieStorage.h"
#include "platform/ui/WebView.h"

namespace webSession {

namespace {

constexpr const char* kSessionCookieName = "sessionid";

std::string hostOf(const std::string& base) {
    auto url = core::Url::fromString(base);
    return url ? url->host() : std::string();
}

}  // namespace

std::vector<http::Cookie> cookiesForPages(bool signedIn) {
    std::vector<http::Cookie> pages;
    if (!signedIn) return pages;
    const auto stored = http::CookieStorage::shared()->cookiesForURL(ostraAPIBase() + "/");
    auto session = std::find_if(stored.begin(), stored.end(),
                                [](const http::Cookie& c) { return c.name == kSessionCookieName && !c.value.empty(); });
    if (session == stored.end()) return pages;
    // A base that does not parse gives an empty host, and both bases may name the same one; either
    // case is skipped, so no domain comes twice.
    for (const std::string& host : {hostOf(ostraWebBase()), hostOf(ostraAPIBase())}) {
        if (host.empty() ||
            std::any_of(pages.begin(), pages.end(), [&](const http::Cookie& c) { return c.domain == host; }))
            continue;
        // Built afresh, so the stored cookie's own domain and path do not come along.
        http::Cookie cookie;
        cookie.name = session->name;
        cookie.value = session->value;
        cookie.domain = host;
        cookie.path = "/";
        cookie.secure = session->secure;
        cookie.httpOnly = session->httpOnly;
        pages.push_back(std::move(cookie));
    }
    return pages;
}

void install() {
    ui::WebView::setAppCookieSource([] { return cookiesForPages(OstraModel::hasSignedInUser()); });
}

void changed() { ui::WebView::appCookiesChanged(); }

}  // namespace webSession
