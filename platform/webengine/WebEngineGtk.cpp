// The web engine module over WebKitGTK: offscreen pages in one ephemeral
// context, served from the app's loop through dispatch() and wait().
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <set>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/webengine/WebEngine.h"

namespace webengine {

namespace {

constexpr size_t kMaxPendingAppNavigations = 32;
constexpr size_t kMaxAdoptedSchemes = 64;
// Registered as an app scheme: every scheme the engine does not load itself.
constexpr const char* kAnyOtherScheme = "*";
constexpr const char* kPageKey = "rl-page";

std::string text(const char* s) { return s ? s : ""; }

std::string lowerScheme(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos) return {};
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme;
}

// RFC 3986: a letter, then letters, digits, "+", "-" and ".".
bool isSchemeName(const std::string& scheme) {
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;
    return std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

// What the engine loads (or runs) itself.
bool isEngineScheme(const std::string& scheme) {
    static const std::set<std::string> schemes = {"http", "https", "file", "data", "about", "blob", "javascript", "ws", "wss"};
    return schemes.count(scheme) > 0;
}

// "scheme://host[:port]" of an http(s) address; "" for anything else.
std::string originOf(const std::string& url) {
    if (url.empty()) return {};
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri) return {};
    std::string scheme = text(g_uri_get_scheme(uri));
    std::string host = text(g_uri_get_host(uri));
    int port = g_uri_get_port(uri);
    g_uri_unref(uri);
    if ((scheme != "http" && scheme != "https") || host.empty()) return {};
    std::string origin = scheme + "://" + host;
    if (port > 0) origin += ":" + std::to_string(port);
    return origin;
}

std::string refererOf(SoupMessageHeaders* headers) {
    return headers ? originOf(text(soup_message_headers_get_one(headers, "Referer"))) : std::string();
}

// `value` as a JavaScript string literal.
std::string scriptString(const std::string& value) {
    std::string out = "\"";
    for (unsigned char c : value) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Answers "inner" when a frame element of the page (or of its readable inner
// frames) is being sent to the address: run in a world of its own, so the
// page's scripts cannot change what it reads.
std::string innerFrameQuery(const std::string& url) {
    return "(function (u) {"
           " function walk(d) {"
           "  var f = d.querySelectorAll('iframe, frame');"
           "  for (var i = 0; i < f.length; i++) {"
           "   if (f[i].src === u) return true;"
           "   try { if (f[i].contentDocument && walk(f[i].contentDocument)) return true; } catch (e) {}"
           "  }"
           "  return false;"
           " }"
           " return walk(document) ? 'inner' : 'main';"
           "})(" +
           scriptString(url) + ")";
}

NavigationType typeOf(WebKitNavigationType type) {
    switch (type) {
        case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return NavigationType::LinkClicked;
        case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return NavigationType::FormSubmitted;
        case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return NavigationType::BackForward;
        case WEBKIT_NAVIGATION_TYPE_RELOAD: return NavigationType::Reload;
        case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return NavigationType::FormResubmitted;
        case WEBKIT_NAVIGATION_TYPE_OTHER: return NavigationType::Other;
    }
    return NavigationType::Other;
}

Failure failureOf(const std::string& url, const GError* error) {
    Failure failure;
    failure.url = url;
    failure.message = text(error ? error->message : nullptr);
    if (!error) return failure;
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        failure.kind = FailureKind::Cancelled;
    else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT))
        failure.kind = FailureKind::TimedOut;
    else if (error->domain == G_IO_ERROR || error->domain == G_RESOLVER_ERROR || error->domain == WEBKIT_NETWORK_ERROR)
        failure.kind = FailureKind::CannotConnect;
    else if (error->domain == WEBKIT_POLICY_ERROR)
        failure.kind = FailureKind::NotLoadable;
    return failure;
}

// Cairo's premultiplied native-endian ARGB to straight RGBA.
Pixels pixelsOf(cairo_surface_t* source) {
    Pixels out;
    if (!source) return out;
    int w = 0, h = 0;
    if (cairo_surface_get_type(source) == CAIRO_SURFACE_TYPE_IMAGE) {
        w = cairo_image_surface_get_width(source);
        h = cairo_image_surface_get_height(source);
    } else {
        double x1, y1, x2, y2;
        cairo_t* probe = cairo_create(source);
        cairo_clip_extents(probe, &x1, &y1, &x2, &y2);
        cairo_destroy(probe);
        w = static_cast<int>(std::ceil(x2 - x1));
        h = static_cast<int>(std::ceil(y2 - y1));
    }
    if (w <= 0 || h <= 0) return out;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    out.width = w;
    out.height = h;
    out.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        auto row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        uint8_t* dst = out.rgba.data() + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            auto unpremultiply = [a](uint32_t c) -> uint8_t { return a ? static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a)) : 0; };
            dst[x * 4 + 0] = unpremultiply((p >> 16) & 0xff);
            dst[x * 4 + 1] = unpremultiply((p >> 8) & 0xff);
            dst[x * 4 + 2] = unpremultiply(p & 0xff);
            dst[x * 4 + 3] = static_cast<uint8_t>(a);
        }
    }
    cairo_surface_destroy(image);
    return out;
}

class GtkEngine;

class GtkPage final : public Page {
public:
    GtkPage(GtkEngine& engine, WebKitWebContext* context, PageClient& client, int width, int height);
    ~GtkPage() override;

    void setSize(int width, int height) override;
    void load(const std::string& url, const HeaderList& headers) override;
    void decide(uint64_t id, bool allow) override;
    void stop() override { webkit_web_view_stop_loading(view_); }
    void reload() override { webkit_web_view_reload(view_); }
    void goBack() override { webkit_web_view_go_back(view_); }
    void goForward() override { webkit_web_view_go_forward(view_); }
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
    bool ownLoadPending_ = false;  // the next navigation is one we asked for
    std::string approvedUrl_;      // a new window's address, allowed already
    bool heldStart_ = false;       // a start that may belong to an app-scheme navigation
    bool swallowing_ = false;      // the main frame's app-scheme navigation: its fail and finish are ours
    bool failed_ = false;          // this load already reported its failure
    bool mainLoading_ = false;     // the main frame's load started and has not ended
    bool expectBlank_ = false;     // about:blank was asked for, so showing it is no failure
};

class GtkEngine final : public Engine {
public:
    std::string defaultUserAgent() override {
        // The settings reach for the toolkit's display: with none open they
        // abort the whole program (as when a busy display server refuses us).
        if (!openDisplay()) return {};
        WebKitSettings* settings = webkit_settings_new();
        std::string agent = text(webkit_settings_get_user_agent(settings));
        g_object_unref(settings);
        return agent;
    }

    bool start(std::string& error) override {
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
        return true;
    }

    void setPreferredLanguages(const std::vector<std::string>& languages) override {
        languages_ = languages;
        if (started_) applyLanguages();
    }

    void registerAppScheme(const std::string& scheme) override {
        if (scheme == kAnyOtherScheme) {
            adoptOtherSchemes_ = true;
            return;
        }
        if (scheme.empty() || !schemes_.insert(scheme).second) return;
        if (started_) registerWithContext(scheme);
    }

    bool isAppScheme(const std::string& url) const { return schemes_.count(lowerScheme(url)) > 0; }

    // With "*" registered, a scheme the engine does not load itself becomes
    // one of the app's the first time a page asks for it (before its
    // navigation is decided, so this navigation already reaches the scheme
    // handler and its frame is known). Bounded, so a page cannot make the
    // context register schemes without end.
    void adoptSchemeOf(const std::string& url) {
        if (!adoptOtherSchemes_ || !started_ || adopted_ >= kMaxAdoptedSchemes) return;
        std::string scheme = lowerScheme(url);
        if (!isSchemeName(scheme) || isEngineScheme(scheme) || schemes_.count(scheme)) return;
        ++adopted_;
        registerAppScheme(scheme);
    }

    std::unique_ptr<Page> createPage(PageClient& client, int width, int height) override {
        if (!started_) return nullptr;
        return std::make_unique<GtkPage>(*this, context_, client, width, height);
    }

    void dispatch() override {
        // Bounded, so a source that is always ready cannot hold the app's loop.
        for (int i = 0; i < 64 && g_main_context_iteration(nullptr, FALSE); ++i) {
        }
    }

    void wait(double seconds) override {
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

    void wake() override { g_main_context_wakeup(nullptr); }

private:
    // The toolkit on the display DISPLAY names; a refusal is tried again next time.
    static bool openDisplay() {
        static bool opened = false;
        if (opened) return true;
        // No accessibility bus: nothing reads these pages aloud, and looking for it stalls.
        g_setenv("NO_AT_BRIDGE", "1", FALSE);
        opened = gtk_init_check(nullptr, nullptr);
        return opened;
    }

    static void onSchemeRequest(WebKitURISchemeRequest* request, gpointer) {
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

    void registerWithContext(const std::string& scheme) {
        webkit_web_context_register_uri_scheme(context_, scheme.c_str(), &GtkEngine::onSchemeRequest, this, nullptr);
        // Secure, so https pages still say who they are (no referrer is sent on a downgrade).
        webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context_), scheme.c_str());
    }

    void applyLanguages() {
        if (languages_.empty()) return;
        std::vector<const gchar*> names;
        for (const auto& language : languages_) names.push_back(language.c_str());
        names.push_back(nullptr);
        webkit_web_context_set_preferred_languages(context_, names.data());
    }

    std::vector<std::string> languages_;
    bool started_ = false;
    std::string failure_;
    WebKitWebContext* context_ = nullptr;
    std::set<std::string> schemes_;
    bool adoptOtherSchemes_ = false;
    size_t adopted_ = 0;
    std::vector<GPollFD> fds_ = std::vector<GPollFD>(16);
};

GtkPage::GtkPage(GtkEngine& engine, WebKitWebContext* context, PageClient& client, int width, int height)
    : engine_(engine), client_(client) {
    cancellable_ = g_cancellable_new();
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    // No GPU here; the software path is also the one snapshots are reliable on.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_object_set_data(G_OBJECT(view_), kPageKey, this);
    window_ = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    setSize(width, height);
    gtk_widget_show_all(window_);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkPage::onDecidePolicy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(&GtkPage::onLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(&GtkPage::onLoadFailed), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&GtkPage::onProcessTerminated), this);
}

GtkPage::~GtkPage() {
    *alive_ = false;
    g_cancellable_cancel(cancellable_);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_set_data(G_OBJECT(view_), kPageKey, nullptr);
    endDeferred(DeferredEnd::Ignore);
    for (auto& [id, pending] : undecided_) {
        webkit_policy_decision_ignore(pending.decision);
        g_object_unref(pending.decision);
        if (pending.newWindowRequest) g_object_unref(pending.newWindowRequest);
    }
    webkit_web_view_stop_loading(view_);
    gtk_widget_destroy(window_);
    g_object_unref(cancellable_);
}

void GtkPage::setSize(int width, int height) {
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    gtk_widget_set_size_request(GTK_WIDGET(view_), width, height);
    gtk_window_resize(GTK_WINDOW(window_), width, height);
    // Now rather than on the toolkit's next layout pass, so a snapshot asked
    // for next already has the new size.
    GtkAllocation allocation{0, 0, width, height};
    gtk_widget_size_allocate(window_, &allocation);
}

void GtkPage::load(const std::string& url, const HeaderList& headers) {
    WebKitURIRequest* request = webkit_uri_request_new(url.c_str());
    if (SoupMessageHeaders* fields = webkit_uri_request_get_http_headers(request))
        for (auto& [name, value] : headers) soup_message_headers_replace(fields, name.c_str(), value.c_str());
    ownLoadPending_ = true;
    webkit_web_view_load_request(view_, request);
    g_object_unref(request);
}

void GtkPage::decide(uint64_t id, bool allow) {
    auto it = undecided_.find(id);
    if (it == undecided_.end()) return;
    Undecided pending = it->second;
    undecided_.erase(it);
    if (pending.newWindowRequest) {
        // There are no other windows: an allowed one opens here.
        webkit_policy_decision_ignore(pending.decision);
        if (allow) {
            // Already answered: the navigation this load makes is not asked again.
            approvedUrl_ = text(webkit_uri_request_get_uri(pending.newWindowRequest));
            webkit_web_view_load_request(view_, pending.newWindowRequest);
        }
        g_object_unref(pending.newWindowRequest);
    } else if (allow) {
        webkit_policy_decision_use(pending.decision);
    } else {
        webkit_policy_decision_ignore(pending.decision);
    }
    g_object_unref(pending.decision);
}

void GtkPage::setUserAgent(const std::string& agent) {
    webkit_settings_set_user_agent(webkit_web_view_get_settings(view_), agent.empty() ? nullptr : agent.c_str());
}

void GtkPage::setOpaque(bool opaque) {
    GdkRGBA color{1, 1, 1, opaque ? 1.0 : 0.0};
    webkit_web_view_set_background_color(view_, &color);
}

void GtkPage::evaluate(const std::string& script, std::function<void(std::optional<std::string>)> done) {
    struct Call {
        std::shared_ptr<bool> alive;
        std::function<void(std::optional<std::string>)> done;
    };
    auto finished = [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        std::optional<std::string> answer;
        if (value) {
            // Only strings, numbers and booleans have a text; other values give "".
            answer.emplace();
            if (jsc_value_is_string(value) || jsc_value_is_number(value) || jsc_value_is_boolean(value)) {
                char* s = jsc_value_to_string(value);
                answer = text(s);
                g_free(s);
            }
            g_object_unref(value);
        }
        if (error) g_error_free(error);
        if (*call->alive && call->done) call->done(std::move(answer));
    };
    webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr, cancellable_,
                                        finished, new Call{alive_, std::move(done)});
}

void GtkPage::snapshot(std::function<void(Pixels)> done) {
    struct Call {
        std::shared_ptr<bool> alive;
        std::function<void(Pixels)> done;
    };
    auto finished = [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        GError* error = nullptr;
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
        Pixels pixels = pixelsOf(surface);
        if (surface) cairo_surface_destroy(surface);
        if (error) g_error_free(error);
        if (*call->alive && call->done) call->done(std::move(pixels));
    };
    webkit_web_view_get_snapshot(view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, cancellable_, finished,
                                 new Call{alive_, std::move(done)});
}

void GtkPage::appSchemeRequested(const std::string& url, const std::string& origin) {
    appOrigins_[url] = origin;
    if (appOrigins_.size() > kMaxPendingAppNavigations) appOrigins_.erase(appOrigins_.begin());
}

gboolean GtkPage::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self) {
    auto page = static_cast<GtkPage*>(self);
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: return page->decideNavigation(decision, false);
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: return page->decideNavigation(decision, true);
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: return page->decideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    }
    return FALSE;
}

gboolean GtkPage::decideNavigation(WebKitPolicyDecision* decision, bool newWindow) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    Navigation navigation;
    navigation.url = text(webkit_uri_request_get_uri(request));
    navigation.type = typeOf(webkit_navigation_action_get_navigation_type(action));
    navigation.documentOrigin = refererOf(webkit_uri_request_get_http_headers(request));
    bool own = ownLoadPending_ && !newWindow;
    if (!newWindow) ownLoadPending_ = false;
    engine_.adoptSchemeOf(navigation.url);
    if (!newWindow && !approvedUrl_.empty()) {
        bool approved = navigation.url == approvedUrl_;
        approvedUrl_.clear();
        if (approved) {
            webkit_policy_decision_use(decision);
            return TRUE;
        }
    }

    if (engine_.isAppScheme(navigation.url) && !newWindow && webkit_navigation_action_is_redirect(action)) {
        // A server's redirect to the app's scheme: the engine follows none
        // (only http and https), and waiting for the page's load would wait
        // for this very load. Refused now; whose frame it was is not known.
        webkit_policy_decision_ignore(decision);
        navigation.frame = Frame::Unknown;
        navigation.mainDocumentUrl = committedUrl_;
        client_.navigationRequested(navigation);
        return TRUE;
    }
    if (engine_.isAppScheme(navigation.url) && !newWindow) {
        // Let it reach the scheme handler: only the response decision tells
        // the main frame from an inner one.
        appNavigations_.push_back({navigation.url, navigation.type, own});
        if (appNavigations_.size() > kMaxPendingAppNavigations) appNavigations_.pop_front();
        if (mainLoading_) {
            // Letting it through while the page loads would stop that load (a
            // navigation cancels the document's loads), so it waits for the
            // end; unless it is an inner frame's, which that end waits for.
            auto held = WEBKIT_POLICY_DECISION(g_object_ref(decision));
            deferred_.push_back(held);
            releaseIfInnerFrame(held, navigation.url);
        } else {
            webkit_policy_decision_use(decision);
        }
        return TRUE;
    }
    if (newWindow) {
        // Opens in this page if at all, so it replaces the main document.
        navigation.frame = Frame::Main;
        if (navigation.type == NavigationType::Other) navigation.type = NavigationType::LinkClicked;
    } else if (own || navigation.type == NavigationType::BackForward || navigation.type == NavigationType::Reload) {
        navigation.frame = Frame::Main;
    }
    if (own) navigation.documentOrigin.clear();
    navigation.mainDocumentUrl = navigation.url;
    if (navigation.url == "about:blank") expectBlank_ = true;

    if (engine_.isAppScheme(navigation.url)) {
        // A new window for the app's scheme: nothing to load, nothing to decide.
        webkit_policy_decision_ignore(decision);
        navigation.frame = Frame::Unknown;
        client_.navigationRequested(navigation);
        return TRUE;
    }
    navigation.id = nextId_++;
    undecided_[navigation.id] = {WEBKIT_POLICY_DECISION(g_object_ref(decision)),
                                 newWindow ? WEBKIT_URI_REQUEST(g_object_ref(request)) : nullptr};
    client_.navigationRequested(navigation);
    return TRUE;
}

gboolean GtkPage::decideResponse(WebKitResponsePolicyDecision* decision) {
    std::string url = text(webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision)));
    bool main = webkit_response_policy_decision_is_main_frame_main_resource(decision);
    if (!engine_.isAppScheme(url)) {
        // Nothing is downloaded: what the engine cannot show is refused.
        if (!webkit_response_policy_decision_is_mime_type_supported(decision)) {
            webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
            return TRUE;
        }
        return FALSE;
    }
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    Navigation navigation;
    navigation.url = url;
    navigation.frame = main ? Frame::Main : Frame::Inner;
    navigation.mainDocumentUrl = main ? url : committedUrl_;
    bool own = false;
    auto pending = std::find_if(appNavigations_.begin(), appNavigations_.end(), [&](auto& n) { return n.url == url; });
    if (pending != appNavigations_.end()) {
        navigation.type = pending->type;
        own = pending->own;
        appNavigations_.erase(pending);
    }
    auto origin = appOrigins_.find(url);
    if (origin != appOrigins_.end()) {
        navigation.documentOrigin = origin->second;
        appOrigins_.erase(origin);
    }
    // A page that withholds its referrer is still the main frame's document.
    if (main && !own && navigation.documentOrigin.empty()) navigation.documentOrigin = originOf(committedUrl_);
    if (main) {
        // The refused navigation still starts, fails and finishes the main
        // frame; none of that is a load of the page.
        swallowing_ = true;
        heldStart_ = false;
    } else if (appNavigations_.empty()) {
        releaseStart();
    }
    client_.navigationRequested(navigation);
    return TRUE;
}

void GtkPage::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) { static_cast<GtkPage*>(self)->loadChanged(event); }

gboolean GtkPage::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
    static_cast<GtkPage*>(self)->loadFailed(text(uri), error);
    return TRUE;  // no error page: the failure is the client's to show
}

void GtkPage::onProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
    static_cast<GtkPage*>(self)->processTerminated(reason);
}

// The engine says nothing more of a load whose page process died (crashed,
// or was ended for its memory): without this its start would never end.
void GtkPage::processTerminated(WebKitWebProcessTerminationReason reason) {
    // What the gone document asked for goes with it.
    appNavigations_.clear();
    endDeferred(DeferredEnd::Ignore);
    bool loading = mainLoading_ || heldStart_;
    swallowing_ = false;
    if (!loading) return;
    releaseStart();
    mainLoading_ = false;
    failed_ = true;  // any late ending of this load is not reported again
    const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "the page's process ran out of memory"
                                                                         : "the page's process ended";
    client_.loadFailed({FailureKind::Other, url(), why});
}

void GtkPage::releaseStart() {
    if (!heldStart_) return;
    heldStart_ = false;
    mainLoading_ = true;
    client_.loadStarted();
}

void GtkPage::releaseIfInnerFrame(WebKitPolicyDecision* decision, const std::string& url) {
    // Holds its own reference, so the decision's address cannot be another's meanwhile.
    struct Call {
        std::shared_ptr<bool> alive;
        GtkPage* page;
        WebKitPolicyDecision* decision;
        ~Call() { g_object_unref(decision); }
    };
    auto answered = [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        bool inner = false;
        if (value) {
            if (jsc_value_is_string(value)) {
                char* answer = jsc_value_to_string(value);
                inner = text(answer) == "inner";
                g_free(answer);
            }
            g_object_unref(value);
        }
        if (error) g_error_free(error);
        if (!*call->alive || !inner) return;
        // Still waiting: the load's end, a stop or a new document may have answered it meanwhile.
        auto& deferred = call->page->deferred_;
        auto found = std::find(deferred.begin(), deferred.end(), call->decision);
        if (found == deferred.end()) return;
        deferred.erase(found);
        webkit_policy_decision_use(call->decision);
        g_object_unref(call->decision);
    };
    std::string script = innerFrameQuery(url);
    webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), "rl-frames", nullptr,
                                        cancellable_, answered,
                                        new Call{alive_, this, WEBKIT_POLICY_DECISION(g_object_ref(decision))});
}

void GtkPage::endDeferred(DeferredEnd end) {
    auto deferred = std::move(deferred_);
    deferred_.clear();
    for (WebKitPolicyDecision* decision : deferred) {
        if (end == DeferredEnd::Use) webkit_policy_decision_use(decision);
        else webkit_policy_decision_ignore(decision);
        g_object_unref(decision);
    }
}

void GtkPage::loadChanged(WebKitLoadEvent event) {
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            failed_ = false;
            // A refused app-scheme navigation ends before anything new starts;
            // a start now is a new load.
            swallowing_ = false;
            // The start of an app-scheme navigation looks like any other;
            // wait until its frame is known.
            if (!appNavigations_.empty()) {
                heldStart_ = true;
            } else {
                mainLoading_ = true;
                client_.loadStarted();
            }
            return;
        case WEBKIT_LOAD_REDIRECTED: return;
        case WEBKIT_LOAD_COMMITTED:
            releaseStart();
            committedUrl_ = url();
            // A new document: what the old one asked for is gone.
            appNavigations_.clear();
            return;
        case WEBKIT_LOAD_FINISHED:
            if (swallowing_) {
                swallowing_ = false;
                return;
            }
            releaseStart();
            mainLoading_ = false;
            if (failed_) {
                failed_ = false;
            } else if (committedUrl_ == "about:blank" && !expectBlank_) {
                // A blocked port (among others) shows about:blank without
                // any failure; that is no page the caller asked for.
                client_.loadFailed({FailureKind::NotLoadable, committedUrl_, "the address cannot be loaded"});
            } else {
                expectBlank_ = false;
                client_.loadFinished();
            }
            endDeferred(DeferredEnd::Use);
            return;
    }
}

void GtkPage::loadFailed(const std::string& uri, const GError* error) {
    if (swallowing_) return;
    releaseStart();
    failed_ = true;
    mainLoading_ = false;
    client_.loadFailed(failureOf(uri, error));
    endDeferred(DeferredEnd::Use);
}

}  // namespace

}  // namespace webengine

extern "C" __attribute__((visibility("default"))) webengine::Engine* rl_webengine_entry(int interfaceVersion) {
    if (interfaceVersion != webengine::kInterfaceVersion) return nullptr;
    // Never destroyed: the toolkit may still call into it while the process ends.
    static auto* engine = new webengine::GtkEngine;
    return engine;
}
