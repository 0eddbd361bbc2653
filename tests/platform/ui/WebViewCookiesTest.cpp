// The app's cookies in the web engine: what the cookie source gives reaches
// the host each cookie names before a load, and no other host; a change of
// the source is followed at once and a cookie it drops is gone, also when a
// page changed its value; the page's own cookies of other names stay. And
// the way back to the history's first page.
#include <optional>
#include <string>
#include <vector>

#include "platform/http/Cookie.h"
#include "tests/platform/ui/WebViewTestSupport.h"

using namespace ui;

namespace {

class WebViewCookiesTest : public webtest::WebViewTest {
protected:
    void SetUp() override {
        WebViewTest::SetUp();
        page("/page", webtest::html("Service", "<p>service</p>"));
        other.on("GET", "/page", rltest::ApiFixture::Reply::text(webtest::html("Other", "<p>other</p>"), "text/html"));
        WebView::setAppCookieSource([this] { return given; });
    }
    void TearDown() override { WebView::setAppCookieSource(nullptr); }

    static http::Cookie session(const std::string& value, const std::string& domain = "127.0.0.1") {
        http::Cookie cookie;
        cookie.name = "sessionid";
        cookie.value = value;
        cookie.domain = domain;
        cookie.httpOnly = true;
        return cookie;
    }
    // The "sessionid" the last request of `server` to `path` carried.
    static std::optional<std::string> sent(const rltest::ApiFixture& server, const std::string& path) {
        auto requests = server.requestsTo(path);
        if (requests.empty()) return std::string("<no request>");
        return requests.back().cookie("sessionid");
    }
    // The other server under another host name: cookies know hosts, not ports.
    std::string otherUrl(const std::string& path) const { return "http://localhost:" + std::to_string(other.port()) + path; }

    rltest::ApiFixture other;
    std::vector<http::Cookie> given;
};

TEST_F(WebViewCookiesTest, TheSourcesCookiesReachTheirHostOnlyAndFollowItsChanges) {
    given = {session("first")};
    ASSERT_TRUE(loadPath("/page"));
    EXPECT_EQ(sent(api, "/page"), "first") << "in the store before the first load";

    ASSERT_TRUE(load(otherUrl("/page")));
    ASSERT_EQ(other.requestCount("/page"), 1u);
    EXPECT_EQ(sent(other, "/page"), std::nullopt) << "another host gets none";
    EXPECT_TRUE(other.requestsTo("/page").back().cookies.empty());

    // Asked again before every load: a new value goes out without being told.
    given = {session("second")};
    ASSERT_TRUE(loadPath("/page"));
    EXPECT_EQ(sent(api, "/page"), "second");

    // Told at once: a link the page follows carries it.
    page("/linked", webtest::html("Linked", ""));
    given = {session("third")};
    WebView::appCookiesChanged();
    int before = delegate->ended();
    web->stringByEvaluatingJavaScriptFromString("location.href = '/linked'");
    ASSERT_TRUE(rltest::runUntil([&] { return delegate->ended() > before; }, kLoadWait, "the link"));
    ASSERT_EQ(api.requestCount("/linked"), 1u);
    EXPECT_EQ(sent(api, "/linked"), "third");

    // Dropped: gone from the store, for reloads too, which ask the server again.
    given.clear();
    before = delegate->ended();
    web->reload();
    ASSERT_TRUE(rltest::runUntil([&] { return delegate->ended() > before; }, kLoadWait, "the reload"));
    EXPECT_EQ(api.requestCount("/linked"), 2u);
    EXPECT_EQ(sent(api, "/linked"), std::nullopt);
}

TEST_F(WebViewCookiesTest, ADroppedCookieIsGoneWhateverThePageMadeOfItAndThePagesOwnStay) {
    given = {session("app")};
    api.on("GET", "/sets",
           rltest::ApiFixture::Reply::text(webtest::html("Sets", ""), "text/html")
               .cookie("sessionid=page; Path=/")
               .cookie("theme=dark; Path=/"));
    ASSERT_TRUE(loadPath("/sets"));
    ASSERT_TRUE(loadPath("/page"));
    EXPECT_EQ(sent(api, "/page"), "page") << "the page's own value replaced the app's";
    EXPECT_EQ(api.requestsTo("/page").back().cookie("theme"), "dark");

    given.clear();
    ASSERT_TRUE(loadPath("/page"));
    EXPECT_EQ(sent(api, "/page"), std::nullopt);
    EXPECT_EQ(api.requestsTo("/page").back().cookie("theme"), "dark") << "not the app's to drop";
}

TEST_F(WebViewCookiesTest, NoSourceMeansNoAppCookies) {
    given = {session("kept")};
    ASSERT_TRUE(loadPath("/page"));
    ASSERT_EQ(sent(api, "/page"), "kept");
    WebView::setAppCookieSource(nullptr);
    ASSERT_TRUE(loadPath("/page"));
    EXPECT_EQ(sent(api, "/page"), std::nullopt);
}

TEST_F(WebViewCookiesTest, GoingToTheFirstPageStepsBackThroughTheWholeHistory) {
    for (const char* path : {"/one", "/two", "/three"}) {
        page(path, webtest::html(path, ""));
        ASSERT_TRUE(loadPath(path));
    }
    ASSERT_TRUE(web->canGoBack());
    int before = delegate->ended();
    web->goToFirst();
    ASSERT_TRUE(rltest::runUntil([&] { return delegate->ended() > before; }, kLoadWait, "the first page"));
    EXPECT_EQ(web->currentUrl(), api.url("/one"));
    EXPECT_FALSE(web->canGoBack());
    EXPECT_TRUE(web->canGoForward());
    // On the first page it does nothing.
    delegate->calls.clear();
    web->goToFirst();
    rltest::drain();
    EXPECT_TRUE(delegate->calls.empty()) << delegate->kinds();
}

}  // namespace
