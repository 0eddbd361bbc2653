// What the delegate hears of navigations: the app's own scheme from the main
// frame and from inner frames, refusals, history.
#include "platform/ui/Application.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/WebViewTestSupport.h"

using namespace ui;
using webtest::Call;

namespace {

class WebViewNavigationTest : public webtest::WebViewTest {
protected:
    void SetUp() override {
        WebViewTest::SetUp();
        std::string crossOrigin = "http://localhost:" + std::to_string(api.port());
        page("/bridge", webtest::html("Bridge",
                                      "<a id=\"link\" href=\"rlbridge://link?k=1\">bridge</a>"
                                      "<iframe id=\"same\" src=\"/inner\"></iframe>"
                                      "<iframe id=\"cross\" src=\"" + crossOrigin + "/inner\"></iframe>"
                                      "<script>function go(u) { location.href = u; }</script>"));
        // An inner frame that goes wherever it is told.
        page("/inner", webtest::html("Inner", "<script>addEventListener('message', function (e) { location.href = e.data; });</script>"));
        page("/after", webtest::html("After", "<p>after</p>"));
    }
};

TEST_F(WebViewNavigationTest, AppSchemeNavigationsReportTheirFrameAndNeverLoad) {
    std::string base = api.baseUrl();
    std::string page = api.url("/bridge");
    struct Case {
        const char* name;
        std::string trigger;  // evaluated in the main frame
        std::string url;      // as the delegate must see it
        WebFrame frame;
        WebViewNavigationType type;
        std::string origin;
        std::string mainDocument;
    };
    const std::string encoded = "rlbridge://x?y=%E4%B8%AD";
    const Case cases[] = {
        {"main frame script", "go('rlbridge://x?y=%E4%B8%AD')", encoded, WebFrame::Main, WebViewNavigationType::Other, base, encoded},
        {"main frame script, unescaped text", "go('rlbridge://x?y=\u4e2d')", encoded, WebFrame::Main, WebViewNavigationType::Other, base,
         encoded},
        {"main frame link", "document.getElementById('link').click()", "rlbridge://link?k=1", WebFrame::Main,
         WebViewNavigationType::LinkClicked, base, "rlbridge://link?k=1"},
        {"same-origin inner frame", "document.getElementById('same').contentWindow.postMessage('rlbridge://x?y=%E4%B8%AD', '*')", encoded,
         WebFrame::Inner, WebViewNavigationType::Other, base, page},
        {"cross-origin inner frame", "document.getElementById('cross').contentWindow.postMessage('rlbridge://cross', '*')",
         "rlbridge://cross", WebFrame::Inner, WebViewNavigationType::Other, "http://localhost:" + std::to_string(api.port()), page},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadPath("/bridge"));
        ASSERT_EQ(delegate->lastOf(Call::Finished), &delegate->calls.back()) << delegate->kinds();
        delegate->calls.clear();

        web->stringByEvaluatingJavaScriptFromString(c.trigger);
        ASSERT_TRUE(waitForNavigation(c.url));
        const Call& bridge = delegate->calls.front();
        EXPECT_EQ(bridge.request.url, c.url);
        EXPECT_EQ(bridge.source.frame, c.frame);
        EXPECT_EQ(bridge.type, c.type);
        EXPECT_EQ(bridge.source.documentOrigin, c.origin);
        EXPECT_EQ(bridge.request.mainDocumentUrl, c.mainDocument);

        // Whatever the engine did with it ends before the next load starts:
        // the page neither started, failed nor finished a load of its own.
        ASSERT_TRUE(loadPath("/after"));
        EXPECT_EQ(delegate->kinds(), "should should start finish");
        EXPECT_EQ(web->currentUrl(), api.url("/after"));
    }
}

TEST_F(WebViewNavigationTest, SchemesAPageChoosesAreHandedOverWithTheirFrameOnceAnyIsAccepted) {
    // Pages may call the app with a scheme of their own choosing ("x:load:finish");
    // with "*" registered each is taken on first use, so the delegate learns
    // the frame and nothing loads (the loads of /bridge and /after around
    // them are the engine's own scheme, which still loads).
    WebView::registerAppScheme("*");
    std::string base = api.baseUrl();
    struct Case {
        const char* name;
        std::string trigger;
        std::string url;
        WebFrame frame;
    };
    const Case cases[] = {
        {"main frame", "go('pagechosen:load:finish')", "pagechosen:load:finish", WebFrame::Main},
        {"the same scheme again", "go('pagechosen:again')", "pagechosen:again", WebFrame::Main},
        {"inner frame", "document.getElementById('same').contentWindow.postMessage('innerchosen:x:y', '*')", "innerchosen:x:y",
         WebFrame::Inner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadPath("/bridge"));
        delegate->calls.clear();
        web->stringByEvaluatingJavaScriptFromString(c.trigger);
        ASSERT_TRUE(waitForNavigation(c.url));
        const Call& call = delegate->calls.front();
        EXPECT_EQ(call.source.frame, c.frame);
        EXPECT_EQ(call.source.documentOrigin, base);
        ASSERT_TRUE(loadPath("/after"));
        EXPECT_EQ(delegate->kinds(), "should should start finish");
        EXPECT_EQ(web->currentUrl(), api.url("/after"));
    }
}

TEST_F(WebViewNavigationTest, AppSchemeLoadedByTheAppIsHandedOverNotLoaded) {
    ASSERT_TRUE(loadPath("/after"));
    delegate->calls.clear();
    web->loadRequest(WebRequest::requestWithURL("rlbridge://direct"));
    ASSERT_TRUE(waitForNavigation("rlbridge://direct"));
    EXPECT_EQ(delegate->calls.front().source.frame, WebFrame::Main);
    EXPECT_EQ(delegate->calls.front().source.documentOrigin, "");  // no page asked for it

    ASSERT_TRUE(loadPath("/after"));
    EXPECT_EQ(delegate->kinds(), "should should start finish");
}

TEST_F(WebViewNavigationTest, PhoneAddressesGoToTheApplicationAndAreNeverLoaded) {
    auto app = Application::sharedApplication();
    // A hidden view that only dials: asked once, handed over, nothing loads.
    bool running = WebView::isEngineRunning();
    auto dialler = WebView::create();
    auto dialled = std::make_shared<webtest::RecordingDelegate>();
    dialler->setDelegate(dialled);
    dialler->loadRequest(WebRequest::requestWithURL("tel://10086"));
    EXPECT_TRUE(dialled->calls.empty()) << "asked on the next turn, as the engine would";
    ASSERT_TRUE(rltest::runUntil([&] { return !app->openedURLs().empty(); }, 5, "the hand-over"));
    EXPECT_EQ(app->openedURLs(), std::vector<std::string>{"tel://10086"});
    EXPECT_EQ(dialled->kinds(), "should");
    EXPECT_EQ(dialled->calls[0].source.frame, WebFrame::Main);
    EXPECT_EQ(WebView::isEngineRunning(), running) << "dialling needs no engine";
    EXPECT_FALSE(dialler->isLoading());

    // From a page: links to the phone's schemes are asked about and handed
    // over; a refused one is not; the page stays.
    page("/contact", webtest::html("Contact",
                                   "<a id=\"call\" href=\"tel:+41311234567\">call</a>"
                                   "<a id=\"mail\" href=\"mailto:hello@example.com\">mail</a>"
                                   "<a id=\"text\" href=\"sms:+41311234567\">text</a>"));
    delegate->answer = [](const WebRequest& request) { return request.url.rfind("sms:", 0) != 0; };
    ASSERT_TRUE(loadPath("/contact"));
    delegate->calls.clear();
    const std::pair<const char*, const char*> links[] = {
        {"call", "tel:+41311234567"}, {"text", "sms:+41311234567"}, {"mail", "mailto:hello@example.com"}};
    for (const auto& [id, url] : links) {
        web->stringByEvaluatingJavaScriptFromString(std::string("document.getElementById('") + id + "').click()");
        ASSERT_TRUE(waitForNavigation(url));
    }
    rltest::drain();
    EXPECT_EQ(app->openedURLs(),
              (std::vector<std::string>{"tel://10086", "tel:+41311234567", "mailto:hello@example.com"}));
    ASSERT_EQ(delegate->kinds(), "should should should");
    for (const auto& call : delegate->calls) {
        EXPECT_EQ(call.source.frame, WebFrame::Main) << call.request.url;
        EXPECT_EQ(call.type, WebViewNavigationType::LinkClicked) << call.request.url;
    }
    EXPECT_EQ(web->currentUrl(), api.url("/contact"));
    ASSERT_TRUE(loadPath("/after"));
    EXPECT_EQ(delegate->kinds(), "should should should should start finish");
}

TEST_F(WebViewNavigationTest, APageStillLoadingThatCallsTheAppFinishesItsLoad) {
    // The page calls the app as soon as its document is parsed, while its
    // picture is still on the way.
    page("/early", webtest::html("Early", "<img src=\"/slow.png\"><script>document.addEventListener('DOMContentLoaded', "
                                          "function () { location.href = 'rlbridge://ready'; });</script>"));
    api.on("GET", "/slow.png", rltest::ApiFixture::Reply::text("not really a picture", "image/png").after(0.5));
    ASSERT_TRUE(loadPath("/early"));
    ASSERT_TRUE(waitForNavigation("rlbridge://ready"));
    // The call waits for the load to end rather than cutting it short.
    EXPECT_EQ(delegate->kinds(), "should start finish should");
    EXPECT_EQ(delegate->calls[3].source.frame, WebFrame::Main);
    EXPECT_EQ(api.requestCount("/slow.png"), 1u);
    EXPECT_EQ(web->currentUrl(), api.url("/early"));

    page("/after", webtest::html("After", ""));
    ASSERT_TRUE(loadPath("/after"));
    EXPECT_EQ(delegate->kinds(), "should start finish should should start finish");
}

TEST_F(WebViewNavigationTest, AnInnerFrameSentToTheAppsSchemeLetsThePageFinish) {
    // The page's load waits for its frames; a frame's navigation to the app's
    // scheme must not wait for the page's load in turn.
    rltest::ApiFixture::Reply hop = rltest::ApiFixture::Reply::withStatus(302);
    hop.headers = {{"Location", "rlbridge://hop"}};
    api.on("GET", "/hop", hop);
    struct Case {
        const char* name;
        std::string frameSource;
        std::string url;  // as the delegate hears it
        WebFrame frame;
    };
    const Case cases[] = {
        {"its address", "rlbridge://frame?k=%E4%B8%AD", "rlbridge://frame?k=%E4%B8%AD", WebFrame::Inner},
        {"its address, written unescaped", "rlbridge://frame?k=\u4e2d", "rlbridge://frame?k=%E4%B8%AD", WebFrame::Inner},
        // A server's redirect: refused at once, without the frame it was for.
        {"a redirect", "/hop", "rlbridge://hop", WebFrame::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page("/framed", webtest::html("Framed", "<iframe src=\"" + c.frameSource + "\"></iframe><p>around</p>"));
        delegate->calls.clear();
        ASSERT_TRUE(loadPath("/framed"));
        ASSERT_TRUE(waitForNavigation(c.url));
        EXPECT_NE(delegate->lastOf(Call::Finished), nullptr) << delegate->kinds();
        EXPECT_EQ(delegate->count(Call::Failed), 0) << delegate->lastFailure();
        EXPECT_FALSE(web->isLoading());
        for (const auto& call : delegate->calls) {
            if (call.kind == Call::ShouldStart && call.request.url == c.url) {
                EXPECT_EQ(call.source.frame, c.frame);
            }
        }
        EXPECT_EQ(web->currentUrl(), api.url("/framed")) << "the page stays";
    }
}

TEST_F(WebViewNavigationTest, LinksForANewWindowOpenHereAfterOneQuestion) {
    page("/links", webtest::html("Links", "<a id=\"new\" target=\"_blank\" href=\"/after\">new</a>"));
    ASSERT_TRUE(loadPath("/links"));
    delegate->calls.clear();
    int before = delegate->ended();
    web->stringByEvaluatingJavaScriptFromString("document.getElementById('new').click()");
    ASSERT_TRUE(rltest::runUntil([&] { return delegate->ended() > before; }, kLoadWait, "the link to load"));
    EXPECT_EQ(delegate->kinds(), "should start finish");
    EXPECT_EQ(delegate->calls[0].type, WebViewNavigationType::LinkClicked);
    EXPECT_EQ(delegate->calls[0].source.frame, WebFrame::Main);
    EXPECT_EQ(web->currentUrl(), api.url("/after"));
}

TEST_F(WebViewNavigationTest, RefusedNavigationsNeverReachTheServer) {
    page("/links", webtest::html("Links", "<a id=\"no\" href=\"/refused\">no</a><a id=\"yes\" href=\"/after\">yes</a>"));
    page("/refused", webtest::html("Refused", ""));
    delegate->answer = [](const WebRequest& request) { return request.url.find("/refused") == std::string::npos; };
    ASSERT_TRUE(loadPath("/links"));
    delegate->calls.clear();

    web->stringByEvaluatingJavaScriptFromString("document.getElementById('no').click()");
    ASSERT_TRUE(waitForNavigation(api.url("/refused")));
    web->stringByEvaluatingJavaScriptFromString("document.getElementById('yes').click()");
    ASSERT_TRUE(rltest::runUntil([&] { return delegate->ended() > 0; }, kLoadWait, "the allowed link to load"));

    EXPECT_EQ(delegate->kinds(), "should should start finish");
    EXPECT_EQ(delegate->calls[1].type, WebViewNavigationType::LinkClicked);
    EXPECT_EQ(delegate->calls[1].request.mainDocumentUrl, api.url("/after"));
    EXPECT_EQ(delegate->calls[1].source.documentOrigin, api.baseUrl());
    EXPECT_EQ(api.requestCount("/refused"), 0u);
    EXPECT_EQ(web->currentUrl(), api.url("/after"));
    ASSERT_EQ(web->navigations().size(), 3u);  // the page itself, then its two links
    EXPECT_FALSE(web->navigations()[1].allowed);
    EXPECT_TRUE(web->navigations()[2].allowed);

    // The app's own load, refused: nothing is left waiting for the engine.
    delegate->calls.clear();
    web->loadRequest(WebRequest::requestWithURL(api.url("/refused")));
    EXPECT_TRUE(web->isWaitingToStart());
    ASSERT_TRUE(waitForNavigation(api.url("/refused")));
    EXPECT_FALSE(web->isWaitingToStart());
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(api.requestCount("/refused"), 0u);
}

TEST_F(WebViewNavigationTest, HistoryStepsAndReloadsAreMainFrameNavigations) {
    page("/first", webtest::html("First", "<p>first</p>"));
    ASSERT_TRUE(loadPath("/first"));
    ASSERT_TRUE(loadPath("/after"));
    EXPECT_TRUE(web->canGoBack());
    EXPECT_FALSE(web->canGoForward());
    delegate->calls.clear();

    int before = delegate->ended();
    web->goBack();
    ASSERT_TRUE(rltest::runUntil([&] { return delegate->ended() > before; }, kLoadWait, "going back"));
    EXPECT_EQ(web->currentUrl(), api.url("/first"));
    EXPECT_TRUE(web->canGoForward());
    ASSERT_NE(delegate->lastOf(Call::ShouldStart), nullptr);
    EXPECT_EQ(delegate->lastOf(Call::ShouldStart)->type, WebViewNavigationType::BackForward);
    EXPECT_EQ(delegate->lastOf(Call::ShouldStart)->source.frame, WebFrame::Main);

    before = delegate->ended();
    web->reload();
    ASSERT_TRUE(rltest::runUntil([&] { return delegate->ended() > before; }, kLoadWait, "reloading"));
    EXPECT_EQ(delegate->lastOf(Call::ShouldStart)->type, WebViewNavigationType::Reload);
    EXPECT_EQ(delegate->lastOf(Call::ShouldStart)->request.url, api.url("/first"));
    EXPECT_NE(delegate->lastOf(Call::Finished), nullptr);
}

TEST_F(WebViewNavigationTest, TapsAndShownTextsClickWhatThePageShows) {
    // A link filling the top, a button below it that marks the page, and
    // plain text further down that nothing listens to.
    page("/tap", webtest::html("Tap",
                               "<style>body{margin:0}a,button,p{position:absolute;left:0;width:320px;height:100px;"
                               "margin:0;display:block}</style>"
                               "<a href=\"rlbridge://allowed\" style=\"top:0\"><span>Allow</span></a>"
                               "<button style=\"top:150px\" onclick=\"document.title='pressed'\"> Press </button>"
                               "<p style=\"top:300px\">Nothing here</p>"
                               "<a href=\"#\" style=\"top:420px\">Top</a>"));
    auto window = Window::create();
    window->makeKeyAndVisible();
    window->addSubview(web);
    ASSERT_TRUE(loadPath("/tap"));

    // A finger on the link's inner text follows the link, as a link click.
    delegate->calls.clear();
    ASSERT_TRUE(sim::tap(web, Point{160, 50}));
    ASSERT_TRUE(waitForNavigation("rlbridge://allowed"));
    EXPECT_EQ(delegate->calls.front().type, WebViewNavigationType::LinkClicked);

    // On the button it runs the page's handler; on plain text nothing follows.
    ASSERT_TRUE(sim::tap(web, Point{160, 200}));
    EXPECT_TRUE(rltest::runUntil([&] { return web->stringByEvaluatingJavaScriptFromString("document.title") == "pressed"; },
                                 kLoadWait, "the button's handler"));
    delegate->calls.clear();
    ASSERT_TRUE(sim::tap(web, Point{160, 350}));
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "pressed");
    EXPECT_EQ(delegate->count(Call::ShouldStart), 0) << delegate->kinds();

    // By shown text, as the runner's scripts find them: spaces at the ends
    // aside, only links and buttons, and texts that are quotes or script stay
    // texts. Only a link to an address is told as one: the caller may wait
    // for its navigation.
    using Clicked = WebView::Clicked;
    struct Case {
        const char* text;
        Clicked clicked;
    };
    for (const Case& c : {Case{"Press", Clicked::Control}, Case{"Nothing here", Clicked::None},
                          Case{"Top", Clicked::Control}, Case{"Allow", Clicked::Link},
                          Case{"'); document.title='injected'; ('", Clicked::None}, Case{"", Clicked::None}}) {
        SCOPED_TRACE(c.text);
        web->stringByEvaluatingJavaScriptFromString("document.title='reset'");
        EXPECT_EQ(web->showsElementWithText(c.text), c.clicked != Clicked::None);
        EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "reset") << "looking clicks nothing";
        EXPECT_EQ(web->clickElementWithText(c.text), c.clicked);
        EXPECT_NE(web->stringByEvaluatingJavaScriptFromString("document.title"), "injected");
    }
    EXPECT_TRUE(waitForNavigation("rlbridge://allowed"));
}

}  // namespace
