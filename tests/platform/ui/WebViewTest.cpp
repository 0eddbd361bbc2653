// Loading, failing, scripts, drawing, scrolling and the user agent of the
// web view, against pages served by the HTTP fixture.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Settings.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Renderer.h"
#include "tests/platform/ui/WebViewTestSupport.h"
#include "tests/support/ChildProcess.h"

using namespace ui;
using webtest::Call;

namespace {

using WebViewLoadTest = webtest::WebViewTest;

// Kills this program's page processes, as a crash would; how many there were.
int killPageProcesses() {
    int killed = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // Much of /proc is not a process and has no stat file, and a process may exit between the
        // listing and the read; both end up here and are skipped.
        if (!std::getline(stat, line)) continue;
        // "pid (comm) state ppid ..."; the name may hold spaces, so read after the last ")".
        size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::string comm = line.substr(open + 1, close - open - 1);
        int ppid = 0;
        char state = 0;
        // Reading resumes just past the last ")", so for "12 (a b) S 34 ..." the text scanned is "
        // S 34 ...", giving state S and parent 34.
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
        // The kernel cuts process names to 15 characters, hence the shortened name. The parent
        // check spares page processes of other programs running at the same time. It also drops
        // links such as /proc/self, whose parent is some other process, so the conversion below
        // sees numeric directory names.
        if (ppid != ::getpid() || comm.rfind("WebKitWebProces", 0) != 0) continue;
        if (::kill(std::stoi(entry.path().filename().string()), SIGKILL) == 0) ++killed;
    }
    return killed;
}

TEST_F(WebViewLoadTest, ScriptsAnswerTextAndNothingForWhatHasNone) {
    page("/title", webtest::html("Main Title", "<script>var answer = 42;</script>"));
    ASSERT_TRUE(loadPath("/title"));
    EXPECT_EQ(delegate->kinds(), "should start finish") << delegate->lastFailure();
    struct Case {
        const char* script;
        const char* expected;
    };
    // The cases run in order on one page. Strings, numbers and booleans come back as text, so 42 /
    // 8 gives "5.25"; objects, arrays, undefined, null and scripts that fail give an empty string.
    // An empty answer therefore cannot tell a failed script from a null one.
    const Case cases[] = {
        {"document.title", "Main Title"},
        {"answer", "42"},
        {"answer / 8", "5.25"},
        {"answer > 1", "true"},
        {"'\u4e2d\u6587'", "\u4e2d\u6587"},
        {"({a: 1})", ""},
        {"[1, 2]", ""},
        {"undefined", ""},
        {"null", ""},
        {"throw new Error('boom')", ""},
        {"(", ""},  // does not even parse
        {"document.title", "Main Title"},  // still fine after the failures
    };
    for (const Case& c : cases) EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString(c.script), c.expected) << c.script;
    ASSERT_FALSE(web->evaluatedScripts().empty());
    // The view records scripts as they were given, so after the loop the newest entry is the
    // script of the last case.
    EXPECT_EQ(web->evaluatedScripts().back(), "document.title");
}

TEST_F(WebViewLoadTest, AClosedPortFailsOnceAndTheViewLoadsAgainAfterwards) {
    std::string closed;
    {
        // The fixture is started just to be given a port, then stopped, which leaves an address
        // where nothing listens and a connection is refused at once.
        rltest::ApiFixture gone;
        closed = gone.url("/page");
        gone.stop();
    }
    page("/next", webtest::html("Next", ""));
    // A true result means that the load ended, not that it worked: load() counts finishes and
    // failures alike. What tells them apart is the list of kinds checked below.
    ASSERT_TRUE(load(closed));
    ASSERT_TRUE(loadPath("/next"));

    // The delegate keeps its calls over both loads, so this one string shows a single failure for
    // the first and a normal finish for the second. A repeated failure would appear as another
    // "fail".
    EXPECT_EQ(delegate->kinds(), "should start fail should start finish");
    ASSERT_NE(delegate->lastOf(Call::Failed), nullptr);
    EXPECT_EQ(delegate->lastOf(Call::Failed)->error.domain, kWebViewErrorDomain);
    EXPECT_EQ(delegate->lastOf(Call::Failed)->error.code, kWebViewCannotConnect);
    EXPECT_FALSE(web->isLoading());
}

// What failed is kept for trying again: the page's link that failed by its
// own address (not the page it was on, nor the blank page a blocked port
// shows), the app's own request as it was given; once a load finishes there
// is nothing left to try again but the last request.
TEST_F(WebViewLoadTest, TheFailedLoadIsKeptForTryingAgain) {
    std::string closed;
    {
        rltest::ApiFixture gone;
        closed = gone.url("/gone");
        gone.stop();
    }
    page("/links", webtest::html("Links", "<a href=\"" + closed + "\">Go</a>"));
    ASSERT_TRUE(loadPath("/links"));
    // With no failure so far, failedRequest() answers with the last request, which is the page
    // just loaded.
    EXPECT_EQ(web->failedRequest().url, api.url("/links")) << "nothing failed yet";
    // The count is taken before the click so that the wait below is for the link's load; the load
    // of "/links" has already been counted.
    int ended = delegate->ended();
    ASSERT_EQ(web->clickElementWithText("Go"), WebView::Clicked::Link);
    ASSERT_TRUE(rltest::runUntil([&] { return delegate->ended() > ended; }, kLoadWait, "the link's load"));
    ASSERT_EQ(delegate->calls.back().kind, Call::Failed);
    EXPECT_EQ(web->failedRequest().url, closed);
    // A navigation begun by the page leaves request() at what the app last asked for, while
    // failedRequest() has moved on to the link's address.
    EXPECT_EQ(web->request().url, api.url("/links"));

    // Two ways to fail: a refused connection, and a port the engine blocks before connecting. In
    // both, the app's own address has to be kept.
    for (const std::string& own : {closed, std::string("http://127.0.0.1:1/")}) {
        SCOPED_TRACE(own);
        // Policy and time-out are given unusual values so that the checks can tell the kept
        // request from one rebuilt out of the address alone.
        web->loadRequest(WebRequest::requestWithURL(own, URLRequestCachePolicy::ReloadRevalidatingCacheData, 7));
        ended = delegate->ended();
        ASSERT_TRUE(rltest::runUntil([&] { return delegate->ended() > ended; }, kLoadWait, "the failed load"));
        EXPECT_EQ(web->failedRequest().url, own);
        EXPECT_EQ(web->failedRequest().cachePolicy, URLRequestCachePolicy::ReloadRevalidatingCacheData);
        EXPECT_EQ(web->failedRequest().timeoutInterval, 7);
    }
    ASSERT_TRUE(loadPath("/links"));
    // The finished load clears the failure left by the loop, so the answer falls back to the last
    // request again.
    EXPECT_EQ(web->failedRequest().url, api.url("/links"));
}

TEST_F(WebViewLoadTest, AddressesTheEngineWillNotLoadFailInsteadOfShowingABlankPage) {
    // The engine blocks port 1 and quietly shows about:blank.
    ASSERT_TRUE(load("http://127.0.0.1:1/"));
    EXPECT_EQ(delegate->kinds(), "should start fail");
    // The code differs from the one for a refused connection, so an app can tell an address the
    // engine rejects from a server that is down.
    EXPECT_EQ(delegate->lastOf(Call::Failed)->error.code, kWebViewNotLoadable);
}

TEST_F(WebViewLoadTest, RequestsThatAreNoURLsFailWithoutStarting) {
    // An empty text, one without a scheme, a space inside the host, and a port above 65535, the
    // highest there is.
    const char* bad[] = {"", "not a url", "http://exa mple.com/", "http://host:99999/"};
    for (const char* url : bad) {
        // Cleared for each address, so that the wait for one ended load and the exact list of
        // kinds concern this request alone.
        delegate->calls.clear();
        web->loadRequest(WebRequest::requestWithURL(url));
        ASSERT_TRUE(rltest::runUntil([&] { return delegate->ended() > 0; }, 5, "the failure")) << url;
        // No "should" comes first: the delegate is not asked about an address that cannot be read,
        // it is just told of the failure.
        EXPECT_EQ(delegate->kinds(), "fail") << url;
        EXPECT_EQ(delegate->calls.back().error.code, kWebViewBadUrl) << url;
    }
    // Requests are recorded even when they are refused, one for each of the four addresses.
    EXPECT_EQ(web->loadedRequests().size(), std::size(bad));
}

TEST_F(WebViewLoadTest, APageThatNeverFinishesTimesOutOnceOnTheLoopClock) {
    page("/slow", webtest::html("Slow", "<img src=\"/never.png\">"));
    api.on("GET", "/never.png", rltest::ApiFixture::Reply::neverAnswers());
    page("/next", webtest::html("Next", ""));
    web->loadRequest(WebRequest::requestWithURL(api.url("/slow"), URLRequestCachePolicy::UseProtocolCachePolicy, 5));
    // Both conditions are needed, because the server's view of the picture request and the
    // delegate's start call reach the test by separate ways. Once both hold, the page is known to
    // be stuck on its picture.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/never.png") > 0 && delegate->count(Call::Started) > 0; },
                                 kLoadWait, "the page to wait for its picture"));
    EXPECT_TRUE(web->isLoading());

    // The two steps bracket the 5 second limit: at 4.9 nothing has ended yet, and at 5.1 the
    // failure has been reported.
    rltest::advance(4.9);
    EXPECT_EQ(delegate->kinds(), "should start");
    rltest::advance(0.2);
    EXPECT_EQ(delegate->kinds(), "should start fail");
    EXPECT_EQ(delegate->lastOf(Call::Failed)->error.code, kWebViewTimedOut);
    EXPECT_FALSE(web->isLoading());

    // The engine's own ending of the stopped load is not a second failure.
    ASSERT_TRUE(loadPath("/next"));
    EXPECT_EQ(delegate->kinds(), "should start fail should start finish");
}

TEST_F(WebViewLoadTest, StoppingALoadEndsItOnce) {
    page("/slow", webtest::html("Slow", "<img src=\"/never.png\">"));
    api.on("GET", "/never.png", rltest::ApiFixture::Reply::neverAnswers());
    // The reply for the picture is held back, which keeps the load open for as long as the test
    // needs to look at its states and stop it.
    web->loadRequest(WebRequest::requestWithURL(api.url("/slow")));
    // Asked, not started: the engine answers on a later turn of the loop.
    EXPECT_TRUE(web->isWaitingToStart());
    EXPECT_FALSE(web->isLoading());
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/never.png") > 0 && delegate->count(Call::Started) > 0; },
                                 kLoadWait, "the page to wait for its picture"));
    EXPECT_FALSE(web->isWaitingToStart());
    EXPECT_TRUE(web->isLoading());
    web->stopLoading();
    ASSERT_TRUE(rltest::runUntil([&] { return delegate->ended() > 0; }, kLoadWait, "the stopped load to end"));
    page("/next", webtest::html("Next", ""));
    ASSERT_TRUE(loadPath("/next"));
    // Two loads, two endings: one for the stopped load and one for "/next". The second load also
    // gives a late, repeated ending of the first the time to show up. Whether the stop counts as
    // finished or failed is left open here.
    EXPECT_EQ(delegate->ended(), 2);
    EXPECT_EQ(delegate->count(Call::Started), 2);
}

TEST_F(WebViewLoadTest, CachePoliciesReachTheServerAsCacheControl) {
    page("/cached", webtest::html("Cached", ""));
    struct Case {
        URLRequestCachePolicy policy;
        std::optional<std::string> cacheControl;
    };
    const Case cases[] = {
        {URLRequestCachePolicy::ReloadIgnoringLocalCacheData, "no-cache"},
        {URLRequestCachePolicy::ReturnCacheDataElseLoad, "max-stale"},
        {URLRequestCachePolicy::ReloadRevalidatingCacheData, "max-age=0"},
    };
    for (const Case& c : cases) {
        // Earlier requests are forgotten so that the count of one and front() below refer to this
        // policy's request.
        api.clearRequests();
        int before = delegate->ended();
        // Each policy gets its own query, so no answer cached for an earlier one can serve it.
        // Without that, the policy that prefers cached data could be satisfied with no request
        // reaching the server.
        web->loadRequest(WebRequest::requestWithURL(api.url("/cached?p=" + std::to_string(int(c.policy))), c.policy));
        ASSERT_TRUE(rltest::runUntil([&] { return delegate->ended() > before; }, kLoadWait, "the load"));
        ASSERT_EQ(api.requestCount("/cached"), 1u);
        EXPECT_EQ(api.requestsTo("/cached").front().header("Cache-Control"), c.cacheControl) << int(c.policy);
    }
}

TEST_F(WebViewLoadTest, ALoadWhosePageProcessDiesFailsAndTheViewLoadsAgain) {
    page("/slow", webtest::html("Slow", "<img src=\"/never.png\">"));
    api.on("GET", "/never.png", rltest::ApiFixture::Reply::neverAnswers());
    web->loadRequest(WebRequest::requestWithURL(api.url("/slow")));
    ASSERT_TRUE(
        rltest::runUntil([&] { return api.requestCount("/never.png") > 0 && delegate->count(Call::Started) > 0; },
                         kLoadWait, "the page to wait for its picture"));
    // At least one process must have been hit, otherwise the load would simply go on waiting for
    // its picture and the test would prove nothing about a crash.
    ASSERT_GT(killPageProcesses(), 0);
    ASSERT_TRUE(rltest::runUntil([&] { return delegate->ended() > 0; }, kLoadWait, "the load to end"));
    EXPECT_EQ(delegate->kinds(), "should start fail");
    EXPECT_EQ(delegate->lastOf(Call::Failed)->error.code, kWebViewLoadFailed);
    EXPECT_FALSE(web->isLoading());

    page("/next", webtest::html("Next", ""));
    ASSERT_TRUE(loadPath("/next"));
    EXPECT_EQ(delegate->kinds(), "should start fail should start finish");
    // A script needs a living page process, so this answer shows that the view has one again after
    // the kill, and that it holds the new page.
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "Next");
}

TEST_F(WebViewLoadTest, SnapshotHasTheViewsSizeAndIsDrawnIntoTheTree) {
    page("/red", webtest::html("Red", "<style>body { background: #c33; color: white; font: 16px sans-serif; }</style><h1>Roamlight</h1>"));
    EXPECT_TRUE(web->snapshot().empty());  // nothing loaded, nothing started for it
    ASSERT_TRUE(loadPath("/red"));

    gfx::Image shot = web->snapshot();
    EXPECT_EQ(shot.pixelWidth(), 320);
    EXPECT_EQ(shot.pixelHeight(), 480);

    // The frame changes with no new load, so the second snapshot must follow the view's current
    // size and not reuse the first picture.
    web->setFrame({0, 0, 200, 300});
    shot = web->snapshot();
    EXPECT_EQ(shot.pixelWidth(), 200);
    EXPECT_EQ(shot.pixelHeight(), 300);

    auto png = home.root() / "web.png";
    // The scale of 2 doubles the view's 200 by 300 points, hence the 400 by 600 pixels expected of
    // the file.
    ASSERT_TRUE(renderToPng(web, png, 2).ok());
    auto drawn = gfx::Image::load(png);
    ASSERT_TRUE(drawn.ok());
    EXPECT_EQ(drawn->pixelWidth(), 400);
    EXPECT_EQ(drawn->pixelHeight(), 600);
}

TEST_F(WebViewLoadTest, ScrollViewFollowsThePageAndScrollsIt) {
    // Without the zero margin the browser's default space around the body would be added, and the
    // content height would not be exactly 2000.
    page("/tall", webtest::html("Tall", "<style>body { margin: 0; }</style><div id=\"tall\" style=\"height: 2000px\">tall</div>"));
    ASSERT_TRUE(loadPath("/tall"));
    auto scroll = web->scrollView();
    EXPECT_EQ(scroll->contentSize().height, 2000);
    EXPECT_EQ(scroll->contentSize().width, 320);
    EXPECT_EQ(scroll->contentOffset().y, 0);

    // This direction goes from the scroll view to the page: an offset of 500 points has to arrive
    // as 500 in window.scrollY.
    scroll->setContentOffset({0, 500});
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("window.scrollY"), "500");

    // Now the page changes by itself, growing and scrolling from its own script, and the scroll
    // view has to take over both values.
    web->stringByEvaluatingJavaScriptFromString("document.getElementById('tall').style.height = '3000px'; window.scrollTo(0, 100)");
    scroll = web->scrollView();
    EXPECT_EQ(scroll->contentSize().height, 3000);
    EXPECT_EQ(scroll->contentOffset().y, 100);

    // A finger scrolls the page: 200 points up, slowly.
    ASSERT_TRUE(sim::pan(web, {160, 400}, {160, 200}, 1.2, 12));
    // Ends the glide that may follow the finger, so that the page's position and the scroll view's
    // offset are compared at rest and not while still moving.
    scroll->finishDecelerating();
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("window.scrollY"),
              std::to_string(int(scroll->contentOffset().y)));
    // The page stood at 100 and the finger moved 200, so 300 is the least expected; a glide may
    // have added more.
    EXPECT_GE(scroll->contentOffset().y, 300);
    // Not while scrolling is off.
    scroll->scrollEnabled = false;
    std::string before = web->stringByEvaluatingJavaScriptFromString("window.scrollY");
    ASSERT_TRUE(sim::pan(web, {160, 400}, {160, 200}, 1.2, 12));
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("window.scrollY"), before);
}

TEST_F(WebViewLoadTest, PagesSeeTheRegisteredUserAgent) {
    // Other tests in the same program may have started the engine already, so the check is that
    // its state stays the same, not that it is off.
    bool running = WebView::isEngineRunning();
    std::string engines = WebView::defaultUserAgent();
    auto unused = WebView::create({0, 0, 10, 10});
    EXPECT_EQ(WebView::isEngineRunning(), running);  // neither the agent nor a new view starts the engine
    EXPECT_FALSE(engines.empty());
    // The launch composes it without the engine: the two must not drift apart.
    EXPECT_EQ(WebView::standardUserAgent(), engines);
    EXPECT_EQ(web->userAgent(), engines);

    page("/agent", webtest::html("Agent", ""));
    ASSERT_TRUE(loadPath("/agent"));
    EXPECT_EQ(api.requestsTo("/agent").back().header("User-Agent"), engines);

    // The app's own text has a piece the engine would refuse; it travels as a comment.
    core::UserDefaults::standardUserDefaults()->registerDefaults(Json{{"UserAgent", engines + " @Roamlight/4.0/en"}});
    // The piece beginning with "@" is no valid product name, so it is wrapped in parentheses while
    // the engine's own text before it stays as it was.
    std::string seen = engines + " (@Roamlight/4.0/en)";
    // The view existed before the text was registered, so a change must reach views already made,
    // and then the server and the page's scripts too.
    EXPECT_EQ(web->userAgent(), seen);
    ASSERT_TRUE(loadPath("/agent"));
    EXPECT_EQ(api.requestsTo("/agent").back().header("User-Agent"), seen);
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("navigator.userAgent"), seen);
}

TEST_F(WebViewLoadTest, PagesAreAskedForInTheAppsLanguage) {
    // The app's language, not the system's locale: a page opened after a
    // change of language is asked for in the new one.
    const auto before = core::preferredLanguages();
    page("/lang", webtest::html("Lang", ""));
    struct Case {
        std::vector<std::string> app;
        const char* header;    // Accept-Language begins so (any case)
        const char* language;  // navigator.language
    };
    for (const Case& c : {Case{{"zh-Hans", "en"}, "zh-cn", "zh-CN"}, Case{{"en"}, "en", "en"}}) {
        SCOPED_TRACE(c.header);
        core::setPreferredLanguages(c.app);
        // A new view for each language, while the fixture's delegate is shared; this is why the
        // endings are counted from before the request.
        auto view = WebView::create({0, 0, 320, 480});
        view->setDelegate(delegate);
        int ended = delegate->ended();
        view->loadRequest(WebRequest::requestWithURL(api.url("/lang")));
        ASSERT_TRUE(rltest::runUntil([&] { return delegate->ended() > ended; }, kLoadWait, "the page"));
        // A missing header becomes an empty text, which fails the check on its beginning instead
        // of breaking the test.
        std::string header = core::asciiLowercase(api.requestsTo("/lang").back().header("Accept-Language").value_or(""));
        EXPECT_EQ(header.rfind(c.header, 0), 0u) << header;
        EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("navigator.language"), c.language);
    }
    core::setPreferredLanguages(before);
}

TEST_F(WebViewLoadTest, UserAgentTextsAreMadeAcceptableToTheEngine) {
    struct Case {
        const char* registered;
        std::string seen;  // empty: the engine's own
    };
    // Pieces that are a product or a complete comment stay as they are, nested and escaped
    // parentheses included. Others are wrapped as comments with their parentheses escaped:
    // "odd(piece" becomes "(odd\(piece)", and "/2" or "B/", lacking a name or a version, become
    // "(/2)" and "(B/)". Characters outside ASCII are percent-encoded by UTF-8 byte, so U+4E2D
    // gives %E4%B8%AD. A text that starts with an unusable piece, holds a line break or is empty
    // gives way to the engine's own.
    const Case cases[] = {
        {"Roamlight/4.0", "Roamlight/4.0"},
        {"Mozilla/5.0 (X11; Linux) Safari/605.1.15 @Roamlight/4.0/zh-Hans", "Mozilla/5.0 (X11; Linux) Safari/605.1.15 (@Roamlight/4.0/zh-Hans)"},
        {"A/1 (nested (comment) \\) kept) B", "A/1 (nested (comment) \\) kept) B"},
        {"A/1 odd(piece (unclosed", "A/1 (odd\\(piece) (\\(unclosed)"},
        {"A/1 \u4e2d/2", "A/1 %E4%B8%AD/2"},
        {"A/1 /2 B/", "A/1 (/2) (B/)"},
        {"@Roamlight/4.0 first", ""},
        {"A/1\nInjected: header", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        core::UserDefaults::standardUserDefaults()->registerDefaults(Json{{"UserAgent", c.registered}});
        EXPECT_EQ(web->userAgent(), c.seen.empty() ? WebView::defaultUserAgent() : c.seen) << c.registered;
    }
    // What the engine was given is what pages see.
    core::UserDefaults::standardUserDefaults()->registerDefaults(Json{{"UserAgent", "A/1 odd(piece (unclosed"}});
    page("/agent", webtest::html("Agent", ""));
    ASSERT_TRUE(loadPath("/agent"));
    EXPECT_EQ(api.requestsTo("/agent").back().header("User-Agent"), "A/1 (odd\\(piece) (\\(unclosed)");
}

TEST_F(WebViewLoadTest, AViewLetGoOfWhileLoadingEndsQuietly) {
    page("/slow", webtest::html("Slow", "<img src=\"/never.png\">"));
    api.on("GET", "/never.png", rltest::ApiFixture::Reply::neverAnswers());
    web->loadRequest(WebRequest::requestWithURL(api.url("/slow")));
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/never.png") > 0; }, kLoadWait, "the page to load"));
    // The delegate is held by the fixture and outlives the view, so it can still record a call
    // that arrives too late.
    web.reset();

    // A second view keeps the loop and the engine busy after the first is gone, which gives
    // leftovers of the abandoned load the chance to surface, and shows that the engine still
    // serves others.
    auto other = WebView::create({0, 0, 100, 100});
    auto otherDelegate = std::make_shared<webtest::RecordingDelegate>();
    other->setDelegate(otherDelegate);
    page("/next", webtest::html("Next", ""));
    other->loadRequest(WebRequest::requestWithURL(api.url("/next")));
    ASSERT_TRUE(rltest::runUntil([&] { return otherDelegate->ended() > 0; }, kLoadWait, "the other view's load"));
    rltest::advance(60);  // past any time-out the gone view had
    EXPECT_EQ(otherDelegate->kinds(), "should start finish");
    EXPECT_EQ(delegate->ended(), 0);
}

constexpr const char* kNoDisplaySay = "web-no-display:";
constexpr const char* kNoDisplayVariable = "RL_TEST_WEB_NO_DISPLAY";

// A display named but not answering (a busy virtual server refuses now and
// then): the engine says so instead of ending the program.
TEST(DISABLED_WebViewDisplayChildEntry, ReportsTheEngineUnavailable) {
    // The variable is set by the parent test below. Without it, this entry was started by hand or
    // along with other disabled tests, and it skips itself.
    const char* display = std::getenv(kNoDisplayVariable);
    if (!display) GTEST_SKIP() << "run by WebViewDisplayTest only";
    ::setenv("DISPLAY", display, 1);
    rltest::TempHome home;
    // The lines said here are read by the parent in this same order. With no display the agent is
    // empty, so the line is just "agent=".
    rltest::childSay(kNoDisplaySay, "agent=" + WebView::defaultUserAgent());
    auto web = WebView::create({0, 0, 100, 100});
    auto delegate = std::make_shared<webtest::RecordingDelegate>();
    web->setDelegate(delegate);
    // Nothing needs to listen at this address: the load has to fail with the engine's error,
    // before any connection matters.
    web->loadRequest(WebRequest::requestWithURL("http://127.0.0.1:9/"));
    if (rltest::runUntil([&] { return delegate->ended() > 0; }, 30, "the failure"))
        rltest::childSay(kNoDisplaySay, delegate->kinds() + " " + std::to_string(delegate->calls.back().error.code));
    // Where the engine runs, this would say "script=2"; here the script gives an empty text and
    // the program carries on to a normal end.
    rltest::childSay(kNoDisplaySay, "script=" + web->stringByEvaluatingJavaScriptFromString("1 + 1"));
}

TEST(WebViewDisplayTest, AnUnreachableDisplayFailsLoadsAndLeavesTheProgramRunning) {
    // The search starts at a high number and passes over those with a socket file, so the child is
    // given a display that no local server offers under that path.
    int number = 900;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
    rltest::ChildProcess child("DISABLED_WebViewDisplayChildEntry.*", kNoDisplaySay,
                               {{kNoDisplayVariable, ":" + std::to_string(number)}});
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.next(), "agent=");
    // A lone "fail" means the delegate was neither asked about the load nor told of a start. Had
    // the child's wait run out, it would have skipped this line and "script=" would arrive here
    // instead.
    EXPECT_EQ(child.next(), "fail " + std::to_string(kWebViewEngineUnavailable));
    EXPECT_EQ(child.next(), "script=");
    // An exit code of 0 shows that the child reached its end by itself and was not brought down by
    // the failed connection to the display.
    EXPECT_EQ(child.wait(), 0) << "the program did not end cleanly";
}

}  // namespace
