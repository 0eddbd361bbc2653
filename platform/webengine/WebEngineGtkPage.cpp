// A web engine page: an offscreen WebKitGTK view, its navigation and
// response decisions, and the load events it reports to its client.
#include <algorithm>

#include "platform/webengine/WebEngineGtkInternal.h"

namespace webengine::gtk {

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

void GtkPage::goToFirst() {
    WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(view_);
    GList* back = webkit_back_forward_list_get_back_list(history);
    const int steps = static_cast<int>(g_list_length(back));
    g_list_free(back);
    if (steps == 0) return;
    if (WebKitBackForwardListItem* first = webkit_back_forward_list_get_nth_item(history, -steps))
        webkit_web_view_go_to_back_forward_list_item(view_, first);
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
            startedUrl_ = url();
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
                client_.loadFailed({FailureKind::NotLoadable, startedUrl_.empty() ? committedUrl_ : startedUrl_,
                                    "the address cannot be loaded"});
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

}  // namespace webengine::gtk
