#pragma once
// A web view over a real web engine, drawn offscreen. Loads run the page's
// scripts for real; what the page shows is the engine's picture of it,
// drawn into the view tree like any other content.
//
// The engine is started on first need (a load, a script, a history step),
// never before: creating web views and reading the user agent start nothing.
// It needs a display; ensureDisplay() (Display.h) provides one, a virtual
// one when the session has none. When it cannot start, loads fail with
// kWebViewEngineUnavailable and scripts answer "".
//
// Navigations to the app's own schemes (registerAppScheme) reach the delegate
// with their frame and the asking document's origin. One asked for while the
// page is still loading reaches it once that load has ended: letting it
// through earlier would stop the page's load. A frame element of the page
// whose address is the app's scheme is the exception (the page's load waits
// for its frames): it reaches the delegate at once, as an inner frame's. A
// server's redirect to the app's scheme is never followed: it reaches the
// delegate at once with an unknown frame.
//
// Addresses the phone answers itself ("tel:", "telprompt:", "sms:",
// "mailto:"), loaded or followed from a page, are never loaded either: once
// the delegate allows them they go to ui::Application::openURL (the
// dialler, messages, mail). Loading one starts no engine, so a hidden web
// view can dial.
//
// Pages carry the app's cookies as the cookie source gives them
// (setAppCookieSource): it is asked before every load, reload and history
// step, and the step waits (serving the engine only, a few seconds at most)
// until the engine's store holds the answer. appCookiesChanged() hands a
// new answer over at once, for the links of pages already shown.
//
// Every delegate call arrives on the main loop. Each did-start is followed
// by exactly one did-finish or did-fail (the time-out counts as a failure,
// stopping a load fails it as cancelled, and a page process that dies fails
// it with kWebViewLoadFailed); navigations that are refused,
// and navigations to the app's own schemes or the phone's, start nothing. Loads that fail
// before they start (a bad URL, no engine) report only did-fail.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ScrollView.h"

namespace http {
struct Cookie;
}

namespace ui {

class WebView;

// Numbered as the platform numbers them.
enum class URLRequestCachePolicy : int {
    UseProtocolCachePolicy = 0,
    ReloadIgnoringLocalCacheData = 1,
    ReturnCacheDataElseLoad = 2,
    ReturnCacheDataDontLoad = 3,
    ReloadIgnoringLocalAndRemoteCacheData = 4,
    ReloadRevalidatingCacheData = 5,
};

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// A request for the web view, percent-encoded URL text as the engine has it.
struct WebRequest {
    static constexpr double kDefaultTimeout = 30;

    std::string url;
    URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy;
    // Seconds on the main loop's clock, from the load's start, within which
    // it must finish, else it fails with kWebViewTimedOut (the engine keeps
    // no such limit of its own); 0, negative or NaN means kDefaultTimeout.
    double timeoutInterval = kDefaultTimeout;
    // The address of the page the request belongs to: the request's own for
    // the main frame, the page's for an inner frame.
    std::string mainDocumentUrl;

    static WebRequest requestWithURL(std::string url, URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy,
                                     double timeoutInterval = kDefaultTimeout);
    double effectiveTimeout() const;
};

// Which frame a navigation would replace. Navigations to the app's own
// schemes always know it; navigations to pages are decided before the
// engine knows it, so theirs is Unknown unless the web view itself started
// them (loads, reloads, back and forward), which are Main.
enum class WebFrame { Main, Inner, Unknown };

// Where a navigation comes from, for the app's checks of page commands.
struct WebNavigationSource {
    WebFrame frame = WebFrame::Unknown;
    // "scheme://host[:port]" of the document that asked for the navigation;
    // empty when the web view itself asked or the page withholds it.
    std::string documentOrigin;
};

inline constexpr const char* kWebViewErrorDomain = "ui.WebView";
enum WebViewErrorCode : int {
    kWebViewCancelled = 1,          // stopLoading, or a newer load replaced it
    kWebViewTimedOut = 2,           // not finished within the request's time-out
    kWebViewCannotConnect = 3,      // the host could not be reached or the connection broke
    kWebViewNotLoadable = 4,        // an address the engine will not show (a blocked port, a download)
    kWebViewBadUrl = 5,             // the request's text is not a URL
    kWebViewEngineUnavailable = 6,  // the engine could not be loaded or started
    kWebViewLoadFailed = 7,         // anything else the engine reports
};

// Optional methods with empty defaults; the web view keeps it weakly.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Asked before every navigation of the page and its frames (and for every
    // navigation to the app's own schemes, which never load whatever the
    // answer). Answering false refuses it.
    virtual bool webViewShouldStartLoadWithRequest(WebView& webView, const WebRequest& request, WebViewNavigationType navigationType,
                                                   const WebNavigationSource& source) {
        (void)webView, (void)request, (void)navigationType, (void)source;
        return true;
    }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoadWithError(WebView&, const core::Error& error) { (void)error; }
};

// What a web view was asked and what its pages did, for tests and the runner.
struct WebNavigationRecord {
    WebRequest request;
    WebViewNavigationType navigationType = WebViewNavigationType::Other;
    WebNavigationSource source;
    bool allowed = true;
};

class WebView : public View {
public:
    // Time a script may run before stringByEvaluatingJavaScriptFromString gives up.
    static constexpr double kScriptTimeout = 10;

    WebView();
    explicit WebView(const Rect& frame);
    ~WebView() override;
    static std::shared_ptr<WebView> create(const Rect& frame = {}) { return std::make_shared<WebView>(frame); }
    std::string className() const override { return "WebView"; }

    void setDelegate(const std::shared_ptr<WebViewDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

    // ---- Loading ----
    void loadRequest(const WebRequest& request);
    void stopLoading();
    // The page again from its server (no cached copy), with the app's cookies as they are now.
    void reload();
    void goBack();
    void goForward();
    // Back to the first page of the history (nothing when it shows).
    void goToFirst();
    bool canGoBack() const;
    bool canGoForward() const;
    bool isLoading() const { return loading_; }
    // loadRequest asked for a page the engine has not started yet (nor failed,
    // refused or been stopped). The engine answers from its own processes, so
    // on a busy machine this can last seconds before isLoading turns true.
    bool isWaitingToStart() const { return waitingToStart_; }
    // Either: a page is on its way.
    bool isLoadUnderway() const { return loading_ || waitingToStart_; }
    // The last request given to loadRequest.
    const WebRequest& request() const { return request_; }
    // What to load to try the last failed load of the page again: the
    // request given to loadRequest when that load failed, else (a link or
    // a form of the page, a history step) a request for the address whose
    // load failed. With no failure since the last finished load, request().
    const WebRequest& failedRequest() const { return failedRequest_.url.empty() ? request_ : failedRequest_; }
    // The address the page shows now ("" before any).
    std::string currentUrl() const;

    // ---- Scripts ----
    // Runs `script` in the page and answers its value as text (strings,
    // numbers and booleans; "" for other values, for a script that throws and
    // when kScriptTimeout passes). The main loop keeps running meanwhile.
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);

    // ---- Touches ----
    // A tap on the page clicks what the page shows there (a link, a button,
    // a field, which also takes the focus), as a finger would; the page's
    // own handlers and the delegate decide what follows.
    // Whether the page shows a link or button whose shown text (or value)
    // is `text`, spaces at either end aside; false when no page is loaded.
    // Main loop only; the main loop runs meanwhile.
    bool showsElementWithText(const std::string& text);
    // Clicks the first such link or button: Link when it is a link to an
    // address (whose navigation the delegate is then asked about, once the
    // engine gets to it), Control for a button or a link to nothing, None
    // when there is none.
    enum class Clicked { None, Control, Link };
    Clicked clickElementWithText(const std::string& text);

    // ---- Scrolling ----
    // Its content size is the page's (refreshed from the page whenever it is
    // asked for after a load, a script or a scroll); setting its offset
    // scrolls the page.
    std::shared_ptr<ScrollView> scrollView();

    // ---- Identity ----
    // The user agent pages see: the "UserAgent" of the standard user defaults
    // (registered or stored) when there is one, else the engine's own. The
    // engine takes only products and comments as HTTP defines them: a piece
    // that is neither ("@Roamlight/4.0/en") is sent as a comment
    // ("(@Roamlight/4.0/en)"), characters outside ASCII are percent-encoded,
    // and a text with control characters, or one not beginning with a
    // product, is not used.
    std::string userAgent() const;
    // The engine's own user agent, answered without starting the engine (it
    // needs a display though: ensureDisplay() runs first; "" without one).
    static std::string defaultUserAgent();
    // The same text composed by the engine's own rule without loading it
    // or needing a display (launch code reads this); a test holds it equal
    // to defaultUserAgent().
    static std::string standardUserAgent();
    // Navigations to `scheme` (the app's own, such as "app") are handed to
    // the delegate with their frame and never loaded. "*" stands for every
    // scheme the engine does not load itself (anything but http, https,
    // file, data, about, blob, javascript, ws and wss), for pages that call
    // the app with schemes of their choosing; the phone's own ("tel:", ...)
    // keep their hand-over.
    static void registerAppScheme(const std::string& scheme);
    static bool isEngineRunning();

    // ---- The app's cookies ----
    // The cookies pages are sent besides their own: each goes to the host
    // its domain names only (host-only without a leading "."), as the cookie
    // rules say, on every port of that host. The engine's store holds them
    // for the session only, in memory. Cookies of an earlier answer missing
    // from a later one are deleted from it (by name, domain and path). No
    // source, or none since the process state was reset: no app cookies.
    using CookieSource = std::function<std::vector<http::Cookie>()>;
    static void setAppCookieSource(CookieSource source);
    // The source's answer changed: a running engine takes it now, without
    // waiting for the next load.
    static void appCookiesChanged();

    // ---- Drawing ----
    // The engine's picture of the page at the view's size, one pixel per
    // point; empty before anything was loaded or when the engine fails.
    gfx::Image snapshot();
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

    // ---- Records ----
    const std::vector<WebRequest>& loadedRequests() const { return loadedRequests_; }
    const std::vector<std::string>& evaluatedScripts() const { return evaluatedScripts_; }
    const std::vector<WebNavigationRecord>& navigations() const { return navigations_; }

    void layoutSubviews() override;

protected:
    void boundsSizeChanged(Size oldSize) override;

private:
    class Page;
    friend class Page;

    // Starts the engine and this view's page when needed; false when the engine is unavailable.
    bool ensurePage();
    // The source's cookies in the engine's store before a navigation of ours.
    void settleAppCookies();
    void attachScrollView();
    void failBeforeStart(core::Error error);
    // Keeps what failed for failedRequest(): `url` is the failed load's
    // address ("" when unknown: the request's).
    void noteFailedLoad(const std::string& url);
    void armTimeout();
    void cancelTimeout();
    void pageNavigation(uint64_t id, WebNavigationRecord record);
    void pageStarted();
    void pageFinished();
    void pageFailed(core::Error error, const std::string& url);
    void syncScrollMetrics();
    void scrollPageTo(Point offset);
    void tapPageAt(Point point);
    std::string elementWithText(const std::string& text, bool click);

    std::weak_ptr<WebViewDelegate> delegate_;
    std::unique_ptr<Page> page_;
    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<GestureRecognizerBase> pageTap_;
    WebRequest request_;
    WebRequest failedRequest_;
    bool loading_ = false;
    bool waitingToStart_ = false;
    bool suppressUntilStart_ = false;  // the load was failed by us; the engine's ending is not reported again
    uint64_t timeoutTask_ = 0;
    bool metricsStale_ = true;
    bool applyingMetrics_ = false;
    std::vector<WebRequest> loadedRequests_;
    std::vector<std::string> evaluatedScripts_;
    std::vector<WebNavigationRecord> navigations_;
};

}  // namespace ui
