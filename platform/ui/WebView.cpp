/*
 * Shows web pages in a view by driving one engine page per web view, made when a load or a script
 * first needs it. Engine events come back through Page as tasks on the main loop, where they
 * update the loading flags and reach the delegate. Offsets set by the app become scripts in the
 * page, and the page's size and position are read back when they have been marked stale. Drawing
 * asks the engine for a picture and paints it over the bounds. Short questions to the engine block
 * without running app tasks, but evaluating a script for the app runs the main loop.
 */
#include "platform/ui/WebView.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Url.h"
#include "platform/core/UserDefaults.h"
#include "platform/http/Cookie.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/WebEngineHost.h"

namespace ui {

namespace {

// Longest the view waits for the engine's picture or page size while drawing.
constexpr double kEngineAnswerTimeout = 5;

// Holds lower-case names without the colon, as registerAppScheme stores them. Names added before
// the engine runs wait here until ensurePage passes them on.
std::set<std::string>& appSchemes() {
    static std::set<std::string> schemes;
    return schemes;
}

struct AppCookieState {
    WebView::CookieSource source;
};

// The state is allocated once and not freed, so the pointer held by the reset hook stays valid. A
// reset assigns a fresh value in place, which drops the source but keeps the address.
AppCookieState& appCookieState() {
    static AppCookieState* state = [] {
        auto* p = new AppCookieState();
        core::registerResetHook([p] { *p = AppCookieState(); });
        return p;
    }();
    return *state;
}

// What the source answers, as the engine takes it.
std::vector<webengine::AppCookie> currentAppCookies() {
    std::vector<webengine::AppCookie> cookies;
    const auto& source = appCookieState().source;
    if (!source) return cookies;
    for (const auto& cookie : source()) {
        // Cookies are filed by name, domain and path, so one lacking a name or domain is left out,
        // while an empty path below becomes "/" and covers the whole host.
        if (cookie.name.empty() || cookie.domain.empty()) continue;
        webengine::AppCookie c;
        c.name = cookie.name;
        c.value = cookie.value;
        c.domain = cookie.domain;
        c.path = cookie.path.empty() ? "/" : cookie.path;
        c.secure = cookie.secure;
        c.httpOnly = cookie.httpOnly;
        cookies.push_back(std::move(c));
    }
    return cookies;
}

// Schemes the phone itself answers (the dialler, messages, mail): a web view
// never loads them but hands them to the application.
constexpr const char* kSystemSchemes[] = {"tel", "telprompt", "sms", "mailto"};

// Takes what stands before the first colon, so "TEL:123" gives "tel". Text without a colon gives
// an empty scheme, which matches no system scheme.
std::string schemeOf(std::string_view url) {
    size_t colon = url.find(':');
    if (colon == std::string_view::npos) return {};
    return core::asciiLowercase(url.substr(0, colon));
}

bool isSystemScheme(std::string_view url) {
    std::string scheme = schemeOf(url);
    return std::any_of(std::begin(kSystemSchemes), std::end(kSystemSchemes),
                       [&](const char* s) { return scheme == s; });
}

core::Error webError(int code, std::string message) { return core::Error(kWebViewErrorDomain, code, std::move(message)); }

// The engine keeps no per-request cache setting; the request's
// Cache-Control says it to the engine's cache and to the server alike.
webengine::HeaderList cacheHeaders(URLRequestCachePolicy policy) {
    switch (policy) {
        case URLRequestCachePolicy::UseProtocolCachePolicy: return {};
        case URLRequestCachePolicy::ReloadIgnoringLocalCacheData:
        case URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData:
            return {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}};
        // Without a number, max-stale accepts a stored answer however old. The next case adds
        // only-if-cached, which forbids going to the network when nothing is stored, and max-age=0
        // has a stored copy checked with the server before use.
        case URLRequestCachePolicy::ReturnCacheDataElseLoad: return {{"Cache-Control", "max-stale"}};
        case URLRequestCachePolicy::ReturnCacheDataDontLoad: return {{"Cache-Control", "max-stale, only-if-cached"}};
        case URLRequestCachePolicy::ReloadRevalidatingCacheData: return {{"Cache-Control", "max-age=0"}};
    }
    return {};
}

core::Error errorOf(const webengine::Failure& failure) {
    switch (failure.kind) {
        // pageFailed compares against this code to tell a replaced load from a failed one, so no
        // other kind may share it.
        case webengine::FailureKind::Cancelled: return webError(kWebViewCancelled, "the load was cancelled");
        case webengine::FailureKind::TimedOut: return webError(kWebViewTimedOut, failure.message);
        case webengine::FailureKind::CannotConnect: return webError(kWebViewCannotConnect, failure.message);
        case webengine::FailureKind::NotLoadable: return webError(kWebViewNotLoadable, failure.message);
        // Leaves the switch for the general code below. There is no default label, so a compiler
        // can warn when a new kind is not handled.
        case webengine::FailureKind::Other: break;
    }
    return webError(kWebViewLoadFailed, failure.message);
}

WebViewNavigationType typeOf(webengine::NavigationType type) {
    switch (type) {
        case webengine::NavigationType::LinkClicked: return WebViewNavigationType::LinkClicked;
        case webengine::NavigationType::FormSubmitted: return WebViewNavigationType::FormSubmitted;
        case webengine::NavigationType::BackForward: return WebViewNavigationType::BackForward;
        case webengine::NavigationType::Reload: return WebViewNavigationType::Reload;
        case webengine::NavigationType::FormResubmitted: return WebViewNavigationType::FormResubmitted;
        case webengine::NavigationType::Other: break;
    }
    return WebViewNavigationType::Other;
}

WebFrame frameOf(webengine::Frame frame) {
    switch (frame) {
        case webengine::Frame::Main: return WebFrame::Main;
        case webengine::Frame::Inner: return WebFrame::Inner;
        case webengine::Frame::Unknown: break;
    }
    return WebFrame::Unknown;
}

// One point is one page pixel, rounded and kept within 1 to 8192: 0 gives 1, 320.5 gives 321 and
// 10000 gives 8192. NaN and infinity are caught first because lround has no defined result for
// them.
int pixelsOf(double points) {
    if (!std::isfinite(points)) return 1;
    return static_cast<int>(std::clamp(std::lround(points), 1L, 8192L));
}

// The parameter is unsigned because isalnum is undefined for negative values, which a plain char
// can hold for bytes above 127.
bool isTokenCharacter(unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isToken(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return isTokenCharacter(c); });
}

// "name" or "name/version", both tokens.
bool isProduct(std::string_view s) {
    // Only the first slash splits. "a/b/c" is therefore no product, since the rest, "b/c", holds a
    // slash and a slash is not a token character; "App/" fails because its version is empty.
    size_t slash = s.find('/');
    if (slash == std::string_view::npos) return isToken(s);
    return isToken(s.substr(0, slash)) && isToken(s.substr(slash + 1));
}

// The engine takes only a User-Agent of products and comments, as HTTP
// defines it. A piece that is no product (the app's "@Roamlight/4.0/en")
// is kept as a comment, so pages and servers still find its text. Empty
// when nothing usable is left (the engine's own is used then). Characters
// outside ASCII are percent-encoded.
std::string engineSafeUserAgent(std::string_view original) {
    // One control character other than a tab rejects the whole text, so no line break can end up
    // inside the header.
    if (std::any_of(original.begin(), original.end(), [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; }))
        return {};
    // Header values are ASCII: other characters travel percent-encoded.
    std::string ascii;
    for (unsigned char c : original) {
        if (c < 0x80) {
            ascii += static_cast<char>(c);
            continue;
        }
        static const char* hex = "0123456789ABCDEF";
        ascii += '%';
        // Each byte is encoded by itself: "é" is the UTF-8 bytes C3 A9 and becomes "%C3%A9". For
        // C3 the high half is 12, the digit C, and the low half is 3.
        ascii += hex[c >> 4];
        ascii += hex[c & 15];
    }
    std::string_view text = ascii;
    std::string out;
    size_t i = 0;
    auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (i < text.size()) {
        if (isSpace(text[i])) {
            out += text[i++];
            continue;
        }
        size_t end = i;
        if (text[i] == '(') {
            // A comment as written: nested parentheses and escapes allowed.
            int depth = 0;
            for (; end < text.size(); ++end) {
                // A backslash skips the character after it, so an escaped parenthesis leaves the
                // depth alone. A backslash at the very end carries the index past the text, which
                // the check after the loop treats as unbalanced.
                if (text[end] == '\\') ++end;
                else if (text[end] == '(') ++depth;
                else if (text[end] == ')' && --depth == 0) break;
            }
            if (end < text.size()) {
                out.append(text.substr(i, end + 1 - i));
                i = end + 1;
                continue;
            }
            end = i;  // unbalanced: taken as a plain piece below
        }
        while (end < text.size() && !isSpace(text[end])) ++end;
        std::string_view piece = text.substr(i, end - i);
        if (isProduct(piece)) {
            out.append(piece);
        } else {
            // "@Roamlight/4.0/en" arrives here because of its "@" and its second slash, and leaves
            // as "(@Roamlight/4.0/en)".
            out += '(';
            for (char c : piece) {
                // Unescaped parentheses in the piece would close the new comment early or leave it
                // open: "a)b" must become "(a\)b)".
                if (c == '(' || c == ')' || c == '\\') out += '\\';
                out += c;
            }
            out += ')';
        }
        i = end;
    }
    // Without a blank the whole result is tested. Text that starts with a blank or a comment gives
    // an empty or bracketed first piece and is refused, so "@App" alone yields nothing although it
    // was wrapped as "(@App)".
    size_t first = out.find_first_of(" \t");
    if (!isProduct(std::string_view(out).substr(0, first))) return {};  // must begin with a product
    return out;
}

// Read anew on each call, so a changed setting counts from the next loadRequest. A missing setting
// is treated like an empty one and gives an empty result.
std::string customUserAgent() {
    return engineSafeUserAgent(core::UserDefaults::standardUserDefaults()->stringForKey("UserAgent").value_or(""));
}

// Serves only the engine until `done` holds or `seconds` pass. No task of the
// app runs meanwhile (the engine's events are posted, not run), so this is
// safe in the middle of drawing.
template <class Done>
bool waitForEngine(webengine::Engine& engine, Done&& done, double seconds) {
    using clock = std::chrono::steady_clock;
    // The steady clock keeps the deadline right when the system time is changed. The cast is
    // needed because the clock counts whole ticks while the limit is a fraction of seconds.
    auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds));
    // Serves events that are already queued, so an answer that has arrived costs no wait.
    engine.dispatch();
    while (!done()) {
        double left = std::chrono::duration<double>(deadline - clock::now()).count();
        if (left <= 0) return false;
        // Waits in slices of at most 50 ms, so the condition and the deadline are looked at again
        // even when the engine stays silent.
        engine.wait(std::min(left, 0.05));
    }
    return true;
}

// The page's scroll view: offsets set by the app scroll the page.
class WebScrollView final : public ScrollView {
public:
    explicit WebScrollView(const Rect& frame) : ScrollView(frame) {}
    std::function<void(Point)> onOffsetChange;
    // A finger arrives: the page's size is taken first, so the pan knows
    // whether there is anything to scroll.
    std::function<void()> beforeTouch;
    void contentOffsetDidChange() override {
        if (onOffsetChange) onOffsetChange(contentOffset());
    }
    // The hook must run before the base class prepares its recognizers, or the pan would judge by
    // an outdated content size.
    void prepareGestureRecognizers() override {
        if (beforeTouch) beforeTouch();
        ScrollView::prepareGestureRecognizers();
    }
};

}  // namespace

WebRequest WebRequest::requestWithURL(std::string url, URLRequestCachePolicy cachePolicy, double timeoutInterval) {
    WebRequest request;
    request.url = std::move(url);
    request.cachePolicy = cachePolicy;
    request.timeoutInterval = timeoutInterval;
    // Copied from the request because the parameter has been moved from by now.
    request.mainDocumentUrl = request.url;
    return request;
}

// Zero, negative, infinite and NaN values all fall back to the default, so armTimeout gets a
// finite, positive delay.
double WebRequest::effectiveTimeout() const {
    return std::isfinite(timeoutInterval) && timeoutInterval > 0 ? timeoutInterval : kDefaultTimeout;
}

// The engine's page of one web view. Engine events arrive in the middle of
// the engine's own dispatch; they are posted so the view and its delegate
// run on a clean turn of the main loop.
class WebView::Page final : public webengine::PageClient {
public:
    // Keeps only a weak reference to the view, as the view owns this object. The view must already
    // be owned by a shared_ptr here, otherwise that reference is empty and every event is dropped.
    Page(WebView& owner, webengine::Engine& engine) : engine(engine), owner_(owner.weakAs<WebView>()) {
        Size size = owner.bounds().size;
        // The result can be null; ensurePage tests it before it keeps this object.
        page = engine.createPage(*this, pixelsOf(size.width), pixelsOf(size.height));
    }

    // The fields are copied because the posted task runs after this call has returned. The engine
    // gets its answer later, when pageNavigation calls decide with the same id.
    void navigationRequested(const webengine::Navigation& navigation) override {
        WebNavigationRecord record;
        record.request.url = navigation.url;
        record.request.mainDocumentUrl = navigation.mainDocumentUrl;
        record.navigationType = typeOf(navigation.type);
        record.source.frame = frameOf(navigation.frame);
        record.source.documentOrigin = navigation.documentOrigin;
        post([id = navigation.id, record](WebView& view) { view.pageNavigation(id, record); });
    }
    void loadStarted() override {
        post([](WebView& view) { view.pageStarted(); });
    }
    void loadFinished() override {
        post([](WebView& view) { view.pageFinished(); });
    }
    void loadFailed(const webengine::Failure& failure) override {
        post([error = errorOf(failure), url = failure.url](WebView& view) { view.pageFailed(error, url); });
    }

    // Kept beside the page so that waits and cookie calls can serve the engine without asking the
    // host for it again.
    webengine::Engine& engine;
    std::unique_ptr<webengine::Page> page;

private:
    template <class F>
    void post(F f) {
        // Events keep the order in which they were posted to the loop. The view is locked for the
        // length of the call, and an event for a view that is gone does nothing.
        core::dispatchMain([weak = owner_, f = std::move(f)] {
            if (auto view = weak.lock()) f(*view);
        });
    }
    std::weak_ptr<WebView> owner_;
};

WebView::WebView() : WebView(Rect{}) {}

WebView::WebView(const Rect& frame) : View(frame) {
    opaque = true;
    auto scroll = std::make_shared<WebScrollView>(Rect{{0, 0}, frame.size});
    scroll->autoresizingMask = ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight;
    // The callbacks hold a bare this, which works only because the destructor clears them: the
    // scroll view is shared and may outlive the web view. The flag stops an offset just read from
    // the page from being sent back to it.
    scroll->onOffsetChange = [this](Point offset) {
        if (!applyingMetrics_) scrollPageTo(offset);
    };
    scroll->beforeTouch = [this] { syncScrollMetrics(); };
    scrollView_ = scroll;
}

// The scroll view joins the tree once the web view is owned by a shared_ptr,
// and so does the tap that clicks into the page.
void WebView::attachScrollView() {
    // Called from layout, loading and scrollView(), so a repeat call returns at once. Until a
    // shared_ptr owns the view the weak reference is expired and attaching is put off to a later
    // call.
    if (scrollView_->superview().get() == this || weak_from_this().expired()) return;
    scrollView_->setFrame({{0, 0}, bounds().size});
    addSubview(scrollView_);
    // Made once even if the scroll view is attached again, since a second recognizer would click
    // the page twice per tap.
    if (!pageTap_) {
        // The view holds the recognizer, so a strong reference in its handler would keep the view
        // alive for good.
        std::weak_ptr<WebView> weak = sharedAs<WebView>();
        auto tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& recognizer) {
            if (auto self = weak.lock()) self->tapPageAt(recognizer.locationInView(self));
        });
        // The scroll view's pan and the page's own handlers keep their touches.
        tap->cancelsTouchesInView = false;
        pageTap_ = tap;
        addGestureRecognizer(tap);
    }
}

void WebView::tapPageAt(Point point) {
    if (!page_ || !std::isfinite(point.x) || !std::isfinite(point.y)) return;
    // The page's viewport is the view: its points are the page's client
    // coordinates. What takes the click is the nearest clickable ancestor of
    // what is drawn there, as a finger's tap lands on a link's inner text.
    char script[512];
    // The finiteness test above matters here: NaN or infinity would be printed as words that the
    // script cannot read as numbers.
    std::snprintf(script, sizeof script,
                  "(function(x,y){var e=document.elementFromPoint(x,y);if(!e)return false;"
                  "var t=e.closest('a,button,input,select,textarea,label,[onclick]')||e;"
                  "if(t.focus)t.focus();t.click();return true;})(%.1f,%.1f)",
                  point.x, point.y);
    page_->page->evaluate(script, nullptr);
    // The click may change the page's size or position, so both are read again at the next sync.
    metricsStale_ = true;
}

bool WebView::showsElementWithText(const std::string& text) { return !elementWithText(text, false).empty(); }

// The kind describes the first matching element, which the script has clicked by the time the
// answer arrives.
WebView::Clicked WebView::clickElementWithText(const std::string& text) {
    const std::string kind = elementWithText(text, true);
    return kind == "link" ? Clicked::Link : kind.empty() ? Clicked::None : Clicked::Control;
}

// "link" (an anchor to an address), "control" or "" (none).
std::string WebView::elementWithText(const std::string& text, bool click) {
    RL_ASSERT_MAIN_THREAD();
    if (!page_) return "";
    // JSON text doubles as a JavaScript string literal, so quotes and backslashes stay part of the
    // searched text. Bytes that are not valid UTF-8 are replaced, where dump would otherwise
    // throw.
    const std::string literal =
        nlohmann::json(text).dump(-1, ' ', /*ensure_ascii=*/true, nlohmann::json::error_handler_t::replace);
    // The first element in document order whose trimmed text equals the wanted text wins; a
    // partial match does not count. An anchor whose address is missing, begins with "#" or begins
    // with "javascript:" counts as a control, as it leads to no other page.
    const std::string script =
        "(function(t,c){var q=document.querySelectorAll("
        "'a,button,input[type=submit],input[type=button],[onclick]');"
        "for(var i=0;i<q.length;i++){var e=q[i];var s=((e.innerText||e.value||'')+'').trim();"
        "if(s===t){if(c)e.click();var h=e.tagName==='A'?(e.getAttribute('href')||''):'';"
        "return h&&!/^\\s*(#|javascript:)/i.test(h)?'link':'control';}}return 'none';})(" +
        literal + (click ? ",true)" : ",false)");
    // This runs the main loop, so other tasks of the app may run before it returns. A time-out or
    // a script error gives an empty answer, which counts as not found.
    const std::string kind = stringByEvaluatingJavaScriptFromString(script);
    return kind == "link" || kind == "control" ? kind : "";
}

void WebView::layoutSubviews() {
    attachScrollView();
    View::layoutSubviews();
}

WebView::~WebView() {
    cancelTimeout();
    // The scroll view is stored as its base type, so the cast is needed to reach the callbacks.
    if (auto scroll = std::dynamic_pointer_cast<WebScrollView>(scrollView_)) {
        scroll->onOffsetChange = nullptr;
        scroll->beforeTouch = nullptr;
    }
}

bool WebView::ensurePage() {
    assert(core::RunLoop::main().isMainThread());
    if (page_) return true;
    std::string error;
    webengine::Engine* engine = webhost::runningEngine(error);
    if (!engine) return false;
    // Sent for each new page, which also delivers schemes registered while the engine was not yet
    // running.
    for (auto& scheme : appSchemes()) engine->registerAppScheme(scheme);
    for (const char* scheme : kSystemSchemes) engine->registerAppScheme(scheme);
    // The app's language may have changed since the engine started.
    engine->setPreferredLanguages(webhost::pageLanguages());
    engine->setAppCookies(currentAppCookies());
    auto page = std::make_unique<Page>(*this, *engine);
    // Only a complete page is stored, so the other methods test page_ alone and then use
    // page_->page without a check.
    if (!page->page) return false;
    page_ = std::move(page);
    return true;
}

// For loads that never reach the engine. The failed request is noted at once, but the delegate
// hears of it on a later loop turn, after loadRequest has returned, and gets no did-start call
// before it.
void WebView::failBeforeStart(core::Error error) {
    noteFailedLoad(request_.url);
    std::weak_ptr<WebView> weak = weakAs<WebView>();
    core::dispatchMain([weak, error = std::move(error)] {
        auto view = weak.lock();
        if (!view) return;
        if (auto d = view->delegate()) d->webViewDidFailLoadWithError(*view, error);
    });
}

void WebView::loadRequest(const WebRequest& request) {
    RL_ASSERT_MAIN_THREAD();
    assert(core::RunLoop::main().isMainThread());
    attachScrollView();
    // Remembered beyond this call: pageNavigation takes the cache policy and time-out from it,
    // armTimeout its limit, and noteFailedLoad the request to keep.
    request_ = request;
    if (request_.mainDocumentUrl.empty()) request_.mainDocumentUrl = request_.url;
    // Recorded before any check, so bad addresses and system schemes are listed too.
    loadedRequests_.push_back(request_);
    if (!core::Url::fromString(request.url)) {
        failBeforeStart(webError(kWebViewBadUrl, "not a URL: " + request.url));
        return;
    }
    if (isSystemScheme(request_.url)) {
        // A hidden view asked to dial needs no engine: the question and the
        // hand-over come on the next loop turn, as the engine's would.
        WebNavigationRecord record;
        record.request = request_;
        record.source.frame = WebFrame::Main;
        std::weak_ptr<WebView> weak = weakAs<WebView>();
        // The id 0 marks a question the engine did not ask: pageNavigation then sends no decision
        // and opens the address itself if the delegate agrees.
        core::dispatchMain([weak, record] {
            if (auto view = weak.lock()) view->pageNavigation(0, record);
        });
        return;
    }
    if (!ensurePage()) {
        // ensurePage reports only success or failure. The host remembers why starting failed, so
        // this second call just fetches the text.
        std::string error;
        (void)webhost::runningEngine(error);
        failBeforeStart(webError(kWebViewEngineUnavailable, error));
        return;
    }
    // User-Agent, opacity and cookies are all set before the load, so that its first request
    // already goes out with them.
    page_->page->setUserAgent(customUserAgent());
    page_->page->setOpaque(opaque);
    settleAppCookies();
    page_->page->load(request.url, cacheHeaders(request.cachePolicy));
    // Covers the gap between asking for a load and the engine's start event, while loading_ is not
    // yet true. A start, finish, failure, stop or refused main-frame navigation ends it.
    waitingToStart_ = true;
}

void WebView::settleAppCookies() {
    if (!page_) return;
    auto self = sharedAs<WebView>();  // nothing of the app runs meanwhile, but the engine's callbacks do
    webengine::Engine& engine = page_->engine;
    engine.setAppCookies(currentAppCookies());
    // Blocks for up to five seconds. After that the load goes ahead with a warning, so a slow
    // cookie store delays a page but does not prevent it.
    if (!waitForEngine(engine, [&] { return engine.cookiesSettled(); }, kEngineAnswerTimeout))
        core::logWarning("WebView", "the app's cookies have not reached the web engine yet; loading all the same");
}

void WebView::stopLoading() {
    RL_ASSERT_MAIN_THREAD();
    // Only the waiting flag is cleared here; loading_ and the running time-out are left to the
    // engine's events or the time-out task.
    waitingToStart_ = false;
    if (page_) page_->page->stop();
}

void WebView::reload() {
    RL_ASSERT_MAIN_THREAD();
    // A page that has loaded nothing yet has an empty address and nothing to reload.
    if (!page_ || page_->page->url().empty()) return;
    settleAppCookies();
    page_->page->reload();
}

void WebView::goBack() {
    RL_ASSERT_MAIN_THREAD();
    if (!page_) return;
    settleAppCookies();
    page_->page->goBack();
}

void WebView::goForward() {
    RL_ASSERT_MAIN_THREAD();
    if (!page_) return;
    settleAppCookies();
    page_->page->goForward();
}

void WebView::goToFirst() {
    RL_ASSERT_MAIN_THREAD();
    if (!page_ || !page_->page->canGoBack()) return;
    settleAppCookies();
    page_->page->goToFirst();
}

bool WebView::canGoBack() const { return page_ && page_->page->canGoBack(); }

bool WebView::canGoForward() const { return page_ && page_->page->canGoForward(); }

std::string WebView::currentUrl() const { return page_ ? page_->page->url() : std::string(); }

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    RL_ASSERT_MAIN_THREAD();
    assert(core::RunLoop::main().isMainThread());
    // Recorded even when no page can be made and the script never runs.
    evaluatedScripts_.push_back(script);
    auto self = sharedAs<WebView>();  // a task run meanwhile may let go of us
    if (!ensurePage()) return "";
    // Outer: answered; inner: the value, none when the script threw.
    auto answer = std::make_shared<std::optional<std::optional<std::string>>>();
    page_->page->evaluate(script, [answer](std::optional<std::string> value) { *answer = std::move(value); });
    // Unlike waitForEngine, this runs the main loop, so posted page events and delegate calls can
    // happen inside this call. Callers must expect the view's state to have changed when it
    // returns.
    core::RunLoop::main().runUntil([&] { return answer->has_value(); }, kScriptTimeout);
    metricsStale_ = true;
    if (!answer->has_value()) return "";
    // A script that threw gives an empty string, the same as a time-out or a missing page.
    return answer->value().value_or("");
}

std::shared_ptr<ScrollView> WebView::scrollView() {
    // Attaching and syncing come first, so the caller gets a scroll view that is in the tree and
    // has its metrics refreshed if they were stale.
    attachScrollView();
    syncScrollMetrics();
    return scrollView_;
}

void WebView::syncScrollMetrics() {
    // Costs nothing while the metrics are current; loads, clicks, scripts, scrolling and size
    // changes mark them stale.
    if (!page_ || !metricsStale_) return;
    metricsStale_ = false;
    // Takes the larger of the root element's and the body's size, since either may report the
    // smaller one. The answer is one line of width, height and offsets.
    static const char* script =
        "(function(){var d=document.documentElement,b=document.body;"
        "var w=Math.max(d?d.scrollWidth:0,b?b.scrollWidth:0),h=Math.max(d?d.scrollHeight:0,b?b.scrollHeight:0);"
        "return w+','+h+','+window.scrollX+','+window.scrollY;})()";
    auto answer = std::make_shared<std::optional<std::string>>();
    page_->page->evaluate(script, [answer](std::optional<std::string> value) { *answer = value.value_or(""); });
    if (!waitForEngine(page_->engine, [&] { return answer->has_value(); }, kEngineAnswerTimeout)) return;
    double w = 0, h = 0, x = 0, y = 0;
    // All four numbers must be read or nothing changes. "980,2400,0,120" gives a content size of
    // 980 by 2400 and an offset of (0, 120); a script that threw leaves empty text and stops here.
    if (std::sscanf(answer->value().c_str(), "%lf,%lf,%lf,%lf", &w, &h, &x, &y) != 4) return;
    // Both setters can move the offset, and without the flag the scroll view's handler would send
    // that back as a scroll command.
    applyingMetrics_ = true;
    scrollView_->setContentSize({w, h});
    scrollView_->setContentOffset({x, y});
    applyingMetrics_ = false;
}

void WebView::scrollPageTo(Point offset) {
    if (!page_ || !std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
    char script[96];
    std::snprintf(script, sizeof script, "window.scrollTo(%.1f,%.1f)", offset.x, offset.y);
    page_->page->evaluate(script, nullptr);
    // The page stops at its own edges, so the position it really took is read back at the next
    // sync.
    metricsStale_ = true;
}

std::string WebView::userAgent() const {
    std::string custom = customUserAgent();
    return custom.empty() ? defaultUserAgent() : custom;
}

// Only loads the engine and does not start it. The text is cached once obtained; a failure returns
// an empty string and is not cached.
std::string WebView::defaultUserAgent() {
    static std::optional<std::string> agent;
    if (!agent) {
        // The engine's settings need a display even when nothing is shown.
        if (!ensureDisplay().ok()) return "";
        std::string error;
        webengine::Engine* engine = webhost::loadedEngine(error);
        if (!engine) return "";
        agent = engine->defaultUserAgent();
    }
    return *agent;
}

std::string WebView::standardUserAgent() {
    struct utsname name {};
    // The processor name comes from the running kernel, such as "aarch64", and falls back to
    // "x86_64" when uname fails.
    std::string machine = ::uname(&name) == 0 ? std::string(name.machine) : std::string("x86_64");
    return "Mozilla/5.0 (X11; Linux " + machine +
           ") AppleWebKit/605.1.15 (KHTML, like Gecko) Version/60.5 Safari/605.1.15";
}

void WebView::registerAppScheme(const std::string& scheme) {
    std::string name = scheme;
    if (!name.empty() && name.back() == ':') name.pop_back();
    name = core::asciiLowercase(name);
    // "Foo:" is stored as "foo". An empty name or one already in the set ends here, so the engine
    // is not told twice by this call.
    if (name.empty() || !appSchemes().insert(name).second) return;
    std::string error;
    if (webhost::isRunning())
        if (auto engine = webhost::runningEngine(error)) engine->registerAppScheme(name);
}

bool WebView::isEngineRunning() { return webhost::isRunning(); }

void WebView::setAppCookieSource(CookieSource source) {
    RL_ASSERT_MAIN_THREAD();
    appCookieState().source = std::move(source);
    // The engine gets the new source's cookies at once if it is running. An empty source sends an
    // empty list.
    appCookiesChanged();
}

void WebView::appCookiesChanged() {
    RL_ASSERT_MAIN_THREAD();
    // An engine that is not running must not be started just for cookies; ensurePage and
    // settleAppCookies read the source afresh later.
    if (!webhost::isRunning()) return;
    std::string error;
    if (auto engine = webhost::runningEngine(error)) engine->setAppCookies(currentAppCookies());
}

gfx::Image WebView::snapshot() {
    if (!page_) return {};
    auto pixels = std::make_shared<std::optional<webengine::Pixels>>();
    page_->page->snapshot([pixels](webengine::Pixels p) { *pixels = std::move(p); });
    // The wait runs no app task, so it can be used while drawing. A late picture lands in the
    // shared holder and is dropped with it.
    if (!waitForEngine(page_->engine, [&] { return pixels->has_value(); }, kEngineAnswerTimeout)) return {};
    webengine::Pixels& p = **pixels;
    // Four bytes per pixel: 320 by 480 needs exactly 614400 bytes. Any other length gives an empty
    // image, as later code would read the buffer by width and height.
    if (p.width <= 0 || p.height <= 0 || p.rgba.size() != static_cast<size_t>(p.width) * p.height * 4) return {};
    gfx::Image image(p.width, p.height);
    image.rgba() = std::move(p.rgba);
    return image;
}

void WebView::drawRect(gfx::Canvas& canvas, const Rect&) {
    if (!page_) return;
    gfx::Image image = snapshot();
    // The picture is stretched to the bounds, which evens out the rounding in pixelsOf and a
    // picture taken at a slightly different size.
    if (!image.empty()) canvas.drawImage(image, bounds(), ContentMode::ScaleToFill);
}

void WebView::boundsSizeChanged(Size oldSize) {
    View::boundsSizeChanged(oldSize);
    // A new width can reflow the page, so the scroll metrics are marked stale along with it.
    if (page_) page_->page->setSize(pixelsOf(bounds().size.width), pixelsOf(bounds().size.height));
    metricsStale_ = true;
}

void WebView::armTimeout() {
    // At most one time-out is pending per view, so each start event begins the full period again.
    cancelTimeout();
    double seconds = request_.effectiveTimeout();
    std::weak_ptr<WebView> weak = weakAs<WebView>();
    timeoutTask_ = core::RunLoop::main().postAfter(seconds, [weak, seconds] {
        auto view = weak.lock();
        if (!view) return;
        // The task is already running, so its id is cleared to keep cancelTimeout from cancelling
        // a finished task.
        view->timeoutTask_ = 0;
        if (!view->loading_) return;
        view->loading_ = false;
        // Set before the stop, so the finish or failure event that follows is ignored and the
        // delegate hears one ending only. The next start event lifts it.
        view->suppressUntilStart_ = true;
        view->noteFailedLoad(view->page_ ? view->page_->page->url() : std::string());
        if (view->page_) view->page_->page->stop();
        char message[96];
        // The %g form drops trailing zeros: 60 reads "60 s" and 2.5 reads "2.5 s".
        std::snprintf(message, sizeof message, "the page did not finish loading within %g s", seconds);
        if (auto d = view->delegate()) d->webViewDidFailLoadWithError(*view, webError(kWebViewTimedOut, message));
    });
}

void WebView::cancelTimeout() {
    // Zero means no task is pending, so calling this twice does no harm.
    if (timeoutTask_) core::RunLoop::main().cancel(timeoutTask_);
    timeoutTask_ = 0;
}

void WebView::pageNavigation(uint64_t id, WebNavigationRecord record) {
    // Keeps the view alive through the delegate call, in which the app may release it.
    auto self = sharedAs<WebView>();
    // The engine reports just the address, so the app's cache policy and time-out are put back
    // when the main frame asks for the address last requested. Links and inner frames keep the
    // defaults.
    if (record.source.frame == WebFrame::Main && record.request.url == request_.url) {
        record.request.cachePolicy = request_.cachePolicy;
        record.request.timeoutInterval = request_.timeoutInterval;
    }
    bool allow = true;
    // Without a delegate every navigation is allowed.
    if (auto d = delegate()) allow = d->webViewShouldStartLoadWithRequest(*this, record.request, record.navigationType, record.source);
    record.allowed = allow;
    // A refused main-frame load will not start, so nothing is waited for any more; refusing an
    // inner frame leaves the page's own load alone.
    if (!allow && record.source.frame == WebFrame::Main) waitingToStart_ = false;
    navigations_.push_back(record);
    // The page is tested again because the delegate has run in between.
    if (id && page_) page_->page->decide(id, allow);
    // Applies only to the question loadRequest posted itself, after the delegate has agreed.
    if (allow && id == 0 && isSystemScheme(record.request.url))
        (void)Application::sharedApplication()->openURL(record.request.url);
}

void WebView::pageStarted() {
    auto self = sharedAs<WebView>();
    suppressUntilStart_ = false;
    waitingToStart_ = false;
    loading_ = true;
    metricsStale_ = true;
    // The time-out counts from the start event, not from loadRequest, so waiting for cookies does
    // not use it up.
    armTimeout();
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
}

void WebView::pageFinished() {
    waitingToStart_ = false;
    // Drops a finish that follows a time-out or has no start before it, so each start leads to at
    // most one ending.
    if (suppressUntilStart_ || !loading_) return;
    auto self = sharedAs<WebView>();
    // All state is settled before the delegate is called, as it may begin another load from inside
    // the callback.
    loading_ = false;
    failedRequest_ = WebRequest();
    cancelTimeout();
    metricsStale_ = true;
    if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

// The noted request stays until a page finishes or another failure replaces it.
void WebView::noteFailedLoad(const std::string& url) {
    // The app's own request keeps its cache policy and time-out; a page's
    // link that failed is asked for as a fresh load of its address.
    if (url.empty() || url == request_.url)
        failedRequest_ = request_;
    else
        failedRequest_ = WebRequest::requestWithURL(url, URLRequestCachePolicy::UseProtocolCachePolicy,
                                                    request_.timeoutInterval);
}

void WebView::pageFailed(core::Error error, const std::string& url) {
    waitingToStart_ = false;
    // The same test as in pageFinished: a load that has already ended, by time-out or otherwise,
    // is not reported again.
    if (suppressUntilStart_ || !loading_) return;
    auto self = sharedAs<WebView>();
    loading_ = false;
    // A load a newer one replaced did not fail: the newer one is under way.
    if (!(error.domain == kWebViewErrorDomain && error.code == kWebViewCancelled)) noteFailedLoad(url);
    cancelTimeout();
    // A cancelled load is reported as well; its code lets the delegate tell it from a real
    // failure.
    if (auto d = delegate()) d->webViewDidFailLoadWithError(*this, error);
}

}  // namespace ui
