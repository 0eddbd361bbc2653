#pragma once
// Inside the web engine module over WebKitGTK (other folders reach it only
// through WebEngine.h): the toolkit helpers, the page and the engine. Every
// call runs on the thread that drives the engine (dispatch() and wait()).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/webengine/WebEngine.h"

namespace webengine::gtk {

inline constexpr size_t kMaxPendingAppNavigations = 32;
inline constexpr size_t kMaxAdoptedSchemes = 64;
// Registered as an app scheme: every scheme the engine does not load itself.
inline constexpr const char* kAnyOtherScheme = "*";
// The page a web view belongs to, kept on the view's object data.
inline constexpr const char* kPageKey = "rl-page";

// ---- Toolkit helpers (WebEngineGtkSupport.cpp) ----

// "" for a null text.
std::string text(const char* s);
// The scheme of an address, lower-cased; "" without one.
std::string lowerScheme(const std::string& url);
// RFC 3986: a letter, then letters, digits, "+", "-" and ".".
bool isSchemeName(const std::string& scheme);
// What the engine loads (or runs) itself.
bool isEngineScheme(const std::string& scheme);
// "scheme://host[:port]" of an http(s) address; "" for anything else.
std::string originOf(const std::string& url);
// The origin of a request's "Referer" header; "" without one.
std::string refererOf(SoupMessageHeaders* headers);
// `value` as a JavaScript string literal.
std::string scriptString(const std::string& value);
// A script answering "inner" when a frame element of the page (or of its
// readable inner frames) is being sent to the address, else "main".
std::string innerFrameQuery(const std::string& url);
NavigationType typeOf(WebKitNavigationType type);
Failure failureOf(const std::string& url, const GError* error);
// Cairo's premultiplied native-endian ARGB to straight RGBA.
Pixels pixelsOf(cairo_surface_t* source);

// ---- The page (WebEngineGtkPage.cpp) ----

class GtkEngine;

class GtkPage final : public Page {
public:
    GtkPage(GtkEngine& engine, WebKitWebContext* context, PageClient& client, int width, int height);
    ~GtkPage() override;

    void setSize(int width, int height) override;
    void load(const std::string& url, const HeaderList& headers) override;
    void decide(uint64_t id, bool allow) override;
    void stop() override { webkit_web_view_stop_loading(view_); }
    // From the server: a reload is asked for when what the page shows may have changed (the session).
    void reload() override { webkit_web_view_reload_bypass_cache(view_); }
    void goBack() override { webkit_web_view_go_back(view_); }
    void goForward() override { webkit_web_view_go_forward(view_); }
    void goToFirst() override;
    bool canGoBack() const override { return webkit_web_view_can_go_back(view_); }
    bool canGoForward() const override { return webkit_web_view_can_go_forward(view_); }
    bool isLoading() const override { return webkit_web_view_is_loading(view_); }
    std::string url() const override { return text(webkit_web_view_get_uri(view_)); }
    std::string userAgent() const override { return text(webkit_settings_get_user_agent(webkit_web_view_get_settings(view_))); }
    void setUserAgent(const std::string& agent) override;
    void setOpaque(bool opaque) override;
    void evaluate(const std::string& script, std::function<void(std::optional<std::string>)> done) override;
    void snapshot(std::function<void(Pixels)> done) override;

    // From the context's scheme handler: the document that asked for `url`.
    void appSchemeRequested(const std::string& url, const std::string& origin);

private:
    struct Undecided {
        WebKitPolicyDecision* decision;
        WebKitURIRequest* newWindowRequest;  // loaded in this page when allowed
    };
    struct AppNavigation {
        std::string url;
        NavigationType type;
        bool own;  // asked for by the view, not by a document
    };

    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self);
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
    static void onProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);

    gboolean decideNavigation(WebKitPolicyDecision* decision, bool newWindow);
    gboolean decideResponse(WebKitResponsePolicyDecision* decision);
    void loadChanged(WebKitLoadEvent event);
    void loadFailed(const std::string& uri, const GError* error);
    void processTerminated(WebKitWebProcessTerminationReason reason);
    void releaseStart();
    // Lets the deferred app-scheme navigations through (Use) or refuses them (Ignore).
    enum class DeferredEnd { Use, Ignore };
    void endDeferred(DeferredEnd end);
    // Asks the page whether a frame element is being sent to the deferred
    // navigation's address; if so it goes through at once.
    void releaseIfInnerFrame(WebKitPolicyDecision* decision, const std::string& url);

    GtkEngine& engine_;
    PageClient& client_;
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    GCancellable* cancellable_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::map<uint64_t, Undecided> undecided_;
    uint64_t nextId_ = 1;
    std::deque<AppNavigation> appNavigations_;  // allowed through, frame not yet known
    // App-scheme navigations waiting for the page's load to end. One that
    // loads an inner frame does not wait: the page's load waits for it.
    std::vector<WebKitPolicyDecision*> deferred_;
    std::map<std::string, std::string> appOrigins_;
    std::string committedUrl_;
    std::string startedUrl_;  // the address the load now under way asked for
    bool ownLoadPending_ = false;  // the next navigation is one we asked for
    std::string approvedUrl_;      // a new window's address, allowed already
    bool heldStart_ = false;       // a start that may belong to an app-scheme navigation
    bool swallowing_ = false;      // the main frame's app-scheme navigation: its fail and finish are ours
    bool failed_ = false;          // this load already reported its failure
    bool mainLoading_ = false;     // the main frame's load started and has not ended
    bool expectBlank_ = false;     // about:blank was asked for, so showing it is no failure
};

// ---- The engine (WebEngineGtk.cpp) ----

class GtkEngine final : public Engine {
public:
    std::string defaultUserAgent() override;
    bool start(std::string& error) override;
    void setPreferredLanguages(const std::vector<std::string>& languages) override;
    void setAppCookies(const std::vector<AppCookie>& cookies) override;
    bool cookiesSettled() const override;
    void registerAppScheme(const std::string& scheme) override;
    bool isAppScheme(const std::string& url) const { return schemes_.count(lowerScheme(url)) > 0; }

    // With "*" registered, a scheme the engine does not load itself becomes
    // one of the app's the first time a page asks for it (before its
    // navigation is decided, so this navigation already reaches the scheme
    // handler and its frame is known). Bounded, so a page cannot make the
    // context register schemes without end.
    void adoptSchemeOf(const std::string& url);
    std::unique_ptr<Page> createPage(PageClient& client, int width, int height) override;
    void dispatch() override;
    void wait(double seconds) override;
    void wake() override { g_main_context_wakeup(nullptr); }

private:
    // The toolkit on the display DISPLAY names; a refusal is tried again next time.
    static bool openDisplay();
    static void onSchemeRequest(WebKitURISchemeRequest* request, gpointer);
    void registerWithContext(const std::string& scheme);
    void applyLanguages();
    // Sends what the store lacks of wantedCookies_, once the changes sent
    // before have reached it (one batch at a time, so they land in order).
    void storeCookies();
    static void onCookieStored(GObject* manager, GAsyncResult* result, gpointer self);
    std::vector<std::string> languages_;
    std::vector<AppCookie> wantedCookies_;
    std::vector<AppCookie> sentCookies_;  // what the store holds of the app's once the batch lands
    int cookieChangesInFlight_ = 0;
    bool started_ = false;
    std::string failure_;
    WebKitWebContext* context_ = nullptr;
    std::set<std::string> schemes_;
    bool adoptOtherSchemes_ = false;
    size_t adopted_ = 0;
    std::vector<GPollFD> fds_ = std::vector<GPollFD>(16);
};

}  // namespace webengine::gtk
