// The web engine module over WebKitGTK: offscreen pages in one ephemeral
// context, served from the app's loop through dispatch() and wait().
#include <algorithm>
#include <cmath>

#include "platform/webengine/WebEngineGtkInternal.h"

namespace webengine::gtk {

std::string GtkEngine::defaultUserAgent() {
    // The settings reach for the toolkit's display: with none open they
    // abort the whole program (as when a busy display server refuses us).
    if (!openDisplay()) return {};
    WebKitSettings* settings = webkit_settings_new();
    std::string agent = text(webkit_settings_get_user_agent(settings));
    g_object_unref(settings);
    return agent;
}

bool GtkEngine::start(std::string& error) {
    if (started_) return true;
    if (!failure_.empty()) {
        error = failure_;
        return false;
    }
    if (!openDisplay()) {
        failure_ = "the web engine cannot open the display";
        error = failure_;
        return false;
    }
    // Ephemeral: nothing is written into the user's cache or data folders,
    // and separate runs never share cookies or storage.
    context_ = webkit_web_context_new_ephemeral();
    for (auto& scheme : schemes_) registerWithContext(scheme);
    applyLanguages();
    started_ = true;
    storeCookies();
    return true;
}

void GtkEngine::setAppCookies(const std::vector<AppCookie>& cookies) {
    wantedCookies_ = cookies;
    storeCookies();
}

bool GtkEngine::cookiesSettled() const {
    return !started_ || (cookieChangesInFlight_ == 0 && sentCookies_ == wantedCookies_);
}

namespace {

bool sameIdentity(const AppCookie& a, const AppCookie& b) {
    return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

// maxAge -1 keeps it for the session; 0 deletes the stored one of its
// identity, whatever its value.
SoupCookie* soupCookieOf(const AppCookie& cookie, int maxAge) {
    SoupCookie* made = soup_cookie_new(cookie.name.c_str(), cookie.value.c_str(), cookie.domain.c_str(),
                                       cookie.path.empty() ? "/" : cookie.path.c_str(), maxAge);
    soup_cookie_set_secure(made, cookie.secure);
    soup_cookie_set_http_only(made, cookie.httpOnly);
    return made;
}

}  // namespace

void GtkEngine::storeCookies() {
    if (!started_ || cookieChangesInFlight_ > 0 || sentCookies_ == wantedCookies_) return;
    WebKitCookieManager* manager =
        webkit_website_data_manager_get_cookie_manager(webkit_web_context_get_website_data_manager(context_));
    std::vector<SoupCookie*> changes;
    for (const auto& old : sentCookies_)
        if (std::none_of(wantedCookies_.begin(), wantedCookies_.end(), [&](const AppCookie& c) { return sameIdentity(c, old); }))
            changes.push_back(soupCookieOf(old, 0));
    for (const auto& wanted : wantedCookies_)
        if (std::find(sentCookies_.begin(), sentCookies_.end(), wanted) == sentCookies_.end())
            changes.push_back(soupCookieOf(wanted, -1));
    sentCookies_ = wantedCookies_;
    cookieChangesInFlight_ = static_cast<int>(changes.size());
    for (SoupCookie* change : changes) {
        webkit_cookie_manager_add_cookie(manager, change, nullptr, &GtkEngine::onCookieStored, this);
        soup_cookie_free(change);
    }
}

void GtkEngine::onCookieStored(GObject* manager, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    if (!webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(manager), result, &error)) {
        g_message("a cookie of the app did not reach the web engine's store: %s", error ? error->message : "");
        if (error) g_error_free(error);
    }
    auto* engine = static_cast<GtkEngine*>(self);
    if (--engine->cookieChangesInFlight_ == 0) engine->storeCookies();
}

void GtkEngine::setPreferredLanguages(const std::vector<std::string>& languages) {
    languages_ = languages;
    if (started_) applyLanguages();
}

void GtkEngine::registerAppScheme(const std::string& scheme) {
    if (scheme == kAnyOtherScheme) {
        adoptOtherSchemes_ = true;
        return;
    }
    if (scheme.empty() || !schemes_.insert(scheme).second) return;
    if (started_) registerWithContext(scheme);
}

void GtkEngine::adoptSchemeOf(const std::string& url) {
    if (!adoptOtherSchemes_ || !started_ || adopted_ >= kMaxAdoptedSchemes) return;
    std::string scheme = lowerScheme(url);
    if (!isSchemeName(scheme) || isEngineScheme(scheme) || schemes_.count(scheme)) return;
    ++adopted_;
    registerAppScheme(scheme);
}

std::unique_ptr<Page> GtkEngine::createPage(PageClient& client, int width, int height) {
    if (!started_) return nullptr;
    return std::make_unique<GtkPage>(*this, context_, client, width, height);
}

void GtkEngine::dispatch() {
    // Bounded, so a source that is always ready cannot hold the app's loop.
    for (int i = 0; i < 64 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

void GtkEngine::wait(double seconds) {
    GMainContext* context = g_main_context_default();
    if (!g_main_context_acquire(context)) return;
    gint priority = 0;
    g_main_context_prepare(context, &priority);
    gint timeout = 0;
    gint count;
    while ((count = g_main_context_query(context, priority, &timeout, fds_.data(), static_cast<gint>(fds_.size()))) >
           static_cast<gint>(fds_.size()))
        fds_.resize(count);
    int limit = std::isfinite(seconds) && seconds > 0 ? static_cast<int>(std::ceil(std::min(seconds, 60.0) * 1000)) : 0;
    if (timeout < 0 || timeout > limit) timeout = limit;
    GPollFunc poll = g_main_context_get_poll_func(context);
    poll(fds_.data(), count, timeout);
    g_main_context_check(context, priority, fds_.data(), count);
    g_main_context_dispatch(context);
    g_main_context_release(context);
}

bool GtkEngine::openDisplay() {
    static bool opened = false;
    if (opened) return true;
    // No accessibility bus: nothing reads these pages aloud, and looking for it stalls.
    g_setenv("NO_AT_BRIDGE", "1", FALSE);
    opened = gtk_init_check(nullptr, nullptr);
    return opened;
}

void GtkEngine::onSchemeRequest(WebKitURISchemeRequest* request, gpointer) {
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    auto page = view ? static_cast<GtkPage*>(g_object_get_data(G_OBJECT(view), kPageKey)) : nullptr;
    if (page)
        page->appSchemeRequested(text(webkit_uri_scheme_request_get_uri(request)),
                                 refererOf(webkit_uri_scheme_request_get_http_headers(request)));
    // An empty answer: the response decision (which knows the frame)
    // refuses it before anything is shown.
    GInputStream* empty = g_memory_input_stream_new();
    webkit_uri_scheme_request_finish(request, empty, 0, "text/html");
    g_object_unref(empty);
}

void GtkEngine::registerWithContext(const std::string& scheme) {
    webkit_web_context_register_uri_scheme(context_, scheme.c_str(), &GtkEngine::onSchemeRequest, this, nullptr);
    // Secure, so https pages still say who they are (no referrer is sent on a downgrade).
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context_), scheme.c_str());
}

void GtkEngine::applyLanguages() {
    if (languages_.empty()) return;
    std::vector<const gchar*> names;
    for (const auto& language : languages_) names.push_back(language.c_str());
    names.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context_, names.data());
}

}  // namespace webengine::gtk

extern "C" __attribute__((visibility("default"))) webengine::Engine* rl_webengine_entry(int interfaceVersion) {
    if (interfaceVersion != webengine::kInterfaceVersion) return nullptr;
    // Never destroyed: the toolkit may still call into it while the process ends.
    static auto* engine = new webengine::gtk::GtkEngine;
    return engine;
}
