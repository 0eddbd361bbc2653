// The deals tab on the real web engine: the page of the web base loaded
// once, a failed load tried again at the next appearance, the status-bar
// tap, the tab's chrome, and the root screen's fifth tab.
#include <cstdio>
#include <filesystem>

#include "app/feed/RLFeedVacationViewController.h"
#include "app/shell/RootViewController.h"
#include "app/widgets/RLLoadFailureView.h"
#include "platform/http/Cookie.h"
#include "platform/http/CookieStorage.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/WebView.h"
#include "tests/app/feed/FeedTestSupport.h"

namespace feedtest {
namespace {

const std::string kPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Deals</title></head>"
    "<body style=\"height:3000px\"><h2>Travel deals</h2><a href=\"/pages/tours/?days=3\">3 days by the lakes</a>"
    "</body></html>";

class VacationTab : public FeedTest {
protected:
    VacationTab() { setOstraWebBase(api.baseUrl()); }

    // The page has loaded and the tab has heard of it.
    ::testing::AssertionResult loaded(const std::shared_ptr<RLFeedVacationViewController>& tab) {
        auto result = rltest::runUntil(
            [&] {
                auto web = tab->webView;
                return web && !web->isLoading() && !web->isHidden() &&
                       web->stringByEvaluatingJavaScriptFromString("document.readyState") == "complete";
            },
            rltest::kWebEngineWait, "the deals page");
        rltest::drain();
        return result;
    }
    void coverAndUncover() {
        push(std::make_shared<FakeScreen<52>>());
        (void)nav->popViewControllerAnimated(false);
        rltest::advance(1);
        rltest::drain();
    }
    size_t loads() const { return outside::Analytics::events(RLFeedVacationViewController::kLoadEvent).size(); }
};

TEST_F(VacationTab, ThePageLoadsOnceAndNotWhenTheTabShowsAgain) {
    api.on("GET", "/tp/list/", Reply::text(kPage, "text/html; charset=utf-8"));
    auto tab = RLFeedVacationViewController::initWithDefaultView();
    push(tab);
    EXPECT_EQ(tab->url(), api.baseUrl() + "/tp/list/");
    EXPECT_TRUE(tab->webView->isHidden()) << "hidden while it loads";
    ASSERT_TRUE(loaded(tab));
    EXPECT_EQ(api.requestCount("/tp/list/"), 1u);
    EXPECT_EQ(loads(), 1u);
    // The tab's chrome: its own title, no back button, no title view.
    EXPECT_EQ(tab->navigationItem()->title(), core::localized("PRODUCTS_TITLE"));
    EXPECT_FALSE(tab->navigationItem()->leftBarButtonItem());
    EXPECT_FALSE(tab->navigationItem()->titleView());
    EXPECT_EQ(tab->view()->layer()->zPosition, 5);

    coverAndUncover();
    EXPECT_FALSE(tab->webView->isHidden());
    EXPECT_EQ(api.requestCount("/tp/list/"), 1u);
    EXPECT_EQ(loads(), 1u);

    const auto png = home.root() / "deals.png";
    ASSERT_TRUE(ui::renderToPng(window, png).ok());
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

TEST_F(VacationTab, AFailedLoadIsTriedAgainWhenTheTabShowsAgain) {
    api.onSequence("GET", "/tp/list/",
                   {Reply::raw("this is no answer\r\n\r\n"), Reply::text(kPage, "text/html; charset=utf-8")});
    auto tab = RLFeedVacationViewController::initWithDefaultView();
    push(tab);
    ASSERT_TRUE(rltest::runUntil([&] { return tab->lastLoadFailed(); }, rltest::kWebEngineWait, "the failed load"));
    EXPECT_TRUE(tab->webView->isHidden());
    const size_t asked = api.requestCount("/tp/list/");
    EXPECT_EQ(loads(), 1u);

    coverAndUncover();
    ASSERT_TRUE(loaded(tab));
    EXPECT_FALSE(tab->lastLoadFailed());
    EXPECT_GT(api.requestCount("/tp/list/"), asked);
    EXPECT_EQ(loads(), 2u);
}

// The failure is said on the page, where the deals would show, with a retry
// that a finger reaches and that brings the page.
TEST_F(VacationTab, AFailedLoadSaysSoOnThePageAndItsRetryBringsIt) {
    api.onSequence("GET", "/tp/list/",
                   {Reply::raw("this is no answer\r\n\r\n"), Reply::text(kPage, "text/html; charset=utf-8")});
    auto tab = RLFeedVacationViewController::initWithDefaultView();
    push(tab);
    ASSERT_TRUE(rltest::runUntil([&] { return tab->lastLoadFailed(); }, rltest::kWebEngineWait, "the failed load"));
    rltest::drain();
    auto note = tab->loadFailureView;
    ASSERT_TRUE(note);
    EXPECT_EQ(note->superview(), tab->webView->superview());
    EXPECT_EQ(note->frame(), tab->webView->frame());
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->messageLabel->text(), core::localized("PAGE_LOAD_FAILED"));
    const size_t asked = api.requestCount("/tp/list/");
    ASSERT_TRUE(ui::sim::tap(note->retryButton)) << "the retry takes the finger";
    ASSERT_TRUE(loaded(tab));
    EXPECT_GT(api.requestCount("/tp/list/"), asked);
    EXPECT_FALSE(note->superview()) << "the note goes with the page back";
}

// A deal's link that fails: the note's Retry asks for the link's address
// again, not for the list it was on, and the deal's page shows.
TEST_F(VacationTab, RetryAfterAFailedLinkLoadsTheDealNotTheList) {
    api.on("GET", "/tp/list/", Reply::text(kPage, "text/html; charset=utf-8"));
    api.onSequence("GET", "/pages/tours/",
                   {Reply::raw("this is no answer\r\n\r\n"),
                    Reply::text("<!DOCTYPE html><html><body><p>Trains and boats</p></body></html>",
                                "text/html; charset=utf-8")});
    auto tab = RLFeedVacationViewController::initWithDefaultView();
    push(tab);
    ASSERT_TRUE(loaded(tab));
    ASSERT_EQ(tab->webView->clickElementWithText("3 days by the lakes"), ui::WebView::Clicked::Link);
    ASSERT_TRUE(rltest::runUntil([&] { return tab->loadFailed(); }, rltest::kWebEngineWait, "the link's failed load"));
    rltest::drain();
    auto note = tab->loadFailureView;
    ASSERT_TRUE(note && note->superview());
    const size_t listAsked = api.requestCount("/tp/list/");
    ASSERT_TRUE(ui::sim::tap(note->retryButton)) << "the retry takes the finger";
    ASSERT_TRUE(rltest::runUntil(
        [&] {
            return !tab->webView->isLoading() &&
                   tab->webView->stringByEvaluatingJavaScriptFromString("document.body.textContent") ==
                       "Trains and boats";
        },
        rltest::kWebEngineWait, "the deal's page"));
    rltest::drain();
    EXPECT_EQ(tab->webView->currentUrl(), api.url("/pages/tours/?days=3"));
    EXPECT_EQ(api.requestCount("/tp/list/"), listAsked) << "the list was asked for instead";
    EXPECT_FALSE(note->superview()) << "the note stays over the deal";
    EXPECT_FALSE(tab->webView->isHidden());
    EXPECT_FALSE(tab->lastLoadFailed()) << "the tab would load its list at its next appearance";
}

TEST_F(VacationTab, AStatusBarTapScrollsThePageToTheTop) {
    api.on("GET", "/tp/list/", Reply::text(kPage, "text/html; charset=utf-8"));
    auto tab = RLFeedVacationViewController::initWithDefaultView();
    push(tab);
    ASSERT_TRUE(loaded(tab));
    auto scroll = tab->webView->scrollView();
    scroll->setContentOffset({0, 800});
    ASSERT_EQ(scroll->contentOffset().y, 800);
    tab->scrollViewSrollToTop();
    rltest::advance(1);
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

// The root screen with its five tabs, on the window.
class DealsTabOnTheRoot : public VacationTab {
protected:
    void SetUp() override {
        VacationTab::SetUp();
        RootViewController::registerNib();
        root = RootViewController::initWithDefaultView();
        stack = RLNavigationController::create(root);
        window->setRootViewController(stack);
        OstraModel::sharedInstance()->rootNavigationController = stack;
        rltest::drain();
        // The first run's overlay covers the tabs until it goes.
        root->removeTutorialView();
        rltest::advance(0.6);
        window->layoutIfNeeded();
        tab = std::dynamic_pointer_cast<RLFeedVacationViewController>(root->controllers.at(4));
    }
    // A finger on the deals tab's button of the bar; false when the button did not take it.
    bool touchDeals() {
        const bool took = ui::sim::tap(root->bar->buttonAtIndex(4));
        rltest::advance(0.5);
        return took;
    }
    // The centre of the page's first element matching `selector`, in the web view.
    ui::Point centreOf(const std::string& selector) {
        const std::string at = tab->webView->stringByEvaluatingJavaScriptFromString(
            "(function(){var r=document.querySelector('" + selector +
            "').getBoundingClientRect();return (r.left+r.width/2)+','+(r.top+r.height/2);})()");
        double x = -1, y = -1;
        EXPECT_EQ(std::sscanf(at.c_str(), "%lf,%lf", &x, &y), 2) << at;
        return {x, y};
    }
    // The page at `url` shows, its load ended and heard.
    ::testing::AssertionResult showing(const std::string& url) {
        auto result = rltest::runUntil(
            [&] {
                auto web = tab->webView;
                return !web->isLoading() && !web->isHidden() &&
                       web->stringByEvaluatingJavaScriptFromString("document.readyState + ' ' + location.href") ==
                           "complete " + url;
            },
            rltest::kWebEngineWait, url);
        rltest::drain();
        window->layoutIfNeeded();
        return result;
    }
    // The back button the root's bar shows for the tab, or nullptr.
    std::shared_ptr<ui::View> backButton() const {
        auto item = root->navigationItem()->leftBarButtonItem();
        return item ? item->customView : nullptr;
    }

    std::shared_ptr<RootViewController> root;
    std::shared_ptr<RLNavigationController> stack;
    std::shared_ptr<RLFeedVacationViewController> tab;
};

TEST_F(DealsTabOnTheRoot, AFollowedLinkHasAWayBackAndTheTabTouchedAgainGoesToTheFirstPage) {
    api.on("GET", "/tp/list/", Reply::text(kPage, "text/html; charset=utf-8"));
    api.on("GET", "/pages/tours/",
           Reply::text("<!DOCTYPE html><html><body><h2>3 days</h2><a id=\"on\" href=\"/pages/more/\">More</a></body></html>",
                       "text/html; charset=utf-8"));
    api.on("GET", "/pages/more/", Reply::text("<!DOCTYPE html><html><body><p>More</p></body></html>", "text/html"));
    ASSERT_TRUE(tab);
    ASSERT_TRUE(touchDeals());
    ASSERT_TRUE(showing(api.url("/tp/list/")));
    EXPECT_FALSE(backButton()) << "none on the first page";

    // A link followed by a finger: the bar offers the way back, and a finger on it takes it.
    ASSERT_TRUE(ui::sim::tap(tab->webView, centreOf("a")));
    ASSERT_TRUE(showing(api.url("/pages/tours/?days=3")));
    ASSERT_TRUE(backButton());
    EXPECT_EQ(backButton()->accessibilityLabel, "back");
    ASSERT_TRUE(ui::sim::tap(backButton()));
    ASSERT_TRUE(showing(api.url("/tp/list/")));
    EXPECT_FALSE(backButton());
    EXPECT_EQ(root->navigationItem()->title(), core::localized("PRODUCTS_TITLE"));

    // Two pages deep, the tab touched again goes to its first page at once.
    ASSERT_TRUE(ui::sim::tap(tab->webView, centreOf("a")));
    ASSERT_TRUE(showing(api.url("/pages/tours/?days=3")));
    ASSERT_TRUE(ui::sim::tap(tab->webView, centreOf("#on")));
    ASSERT_TRUE(showing(api.url("/pages/more/")));
    ASSERT_TRUE(touchDeals());
    ASSERT_TRUE(showing(api.url("/tp/list/")));
    EXPECT_FALSE(tab->webView->canGoBack());
    EXPECT_FALSE(backButton());
    EXPECT_EQ(root->currentController, tab);
    // On the first page, touched again, it goes to the page's top.
    auto scroll = tab->webView->scrollView();
    scroll->setContentOffset({0, 800});
    ASSERT_TRUE(touchDeals());
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

// A page that failed while the tab is on view loads again when the tab is touched again.
TEST_F(DealsTabOnTheRoot, AFailedPageLoadsAgainWhenTheTabIsTouchedAgain) {
    api.onSequence("GET", "/tp/list/",
                   {Reply::raw("this is no answer\r\n\r\n"), Reply::text(kPage, "text/html; charset=utf-8")});
    ASSERT_TRUE(tab);
    ASSERT_TRUE(touchDeals());
    ASSERT_TRUE(rltest::runUntil([&] { return tab->lastLoadFailed(); }, rltest::kWebEngineWait, "the failed load"));
    rltest::drain();
    ASSERT_TRUE(tab->loadFailureView && tab->loadFailureView->superview());
    const size_t asked = api.requestCount("/tp/list/");
    ASSERT_TRUE(touchDeals());
    ASSERT_TRUE(showing(api.url("/tp/list/")));
    EXPECT_GT(api.requestCount("/tp/list/"), asked);
    EXPECT_FALSE(tab->loadFailureView->superview());
}

TEST_F(DealsTabOnTheRoot, ThePageFollowsTheSignedInSession) {
    // The service's page differs signed in: it names the session it was sent.
    api.on("GET", "/tp/list/", [](const rltest::RecordedRequest& request) {
        const std::string who = request.cookie("sessionid").value_or("nobody");
        return Reply::text("<!DOCTYPE html><html><body><p id=\"who\">" + who +
                               "</p><a href=\"/pages/other/\">Other</a></body></html>",
                           "text/html");
    });
    api.on("GET", "/pages/other/", Reply::text("<!DOCTYPE html><html><body><p>Other</p></body></html>", "text/html"));
    ASSERT_TRUE(tab);
    ASSERT_TRUE(touchDeals());
    ASSERT_TRUE(showing(api.url("/tp/list/")));
    auto who = [&] { return tab->webView->stringByEvaluatingJavaScriptFromString("document.getElementById('who').textContent"); };
    EXPECT_EQ(who(), "nobody");

    // A sign-in (the answer's cookie in the store, then the user): the page on view loads again with it.
    http::Cookie cookie;
    cookie.name = "sessionid";
    cookie.value = "demo-session";
    cookie.domain = "127.0.0.1";
    http::CookieStorage::shared()->setCookie(cookie);
    const size_t asked = api.requestCount("/tp/list/");
    auto user = std::make_shared<OstraUserInfo>();
    user->userId = 1;
    OstraModel::sharedInstance()->setCurrentUserInfo(user);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/tp/list/") > asked && who() == "demo-session"; },
                                 rltest::kWebEngineWait, "the signed-in page"));

    // Signed out on a page further on, the store still holds the cookie, yet
    // the tab is back on its first page, a signed-out page from the server.
    ASSERT_TRUE(ui::sim::tap(tab->webView, centreOf("a")));
    ASSERT_TRUE(showing(api.url("/pages/other/")));
    ASSERT_TRUE(backButton());
    const size_t before = api.requestCount("/tp/list/");
    OstraModel::sharedInstance()->setCurrentUserInfo(nullptr);
    ASSERT_TRUE(rltest::runUntil(
        [&] { return api.requestCount("/tp/list/") > before && !tab->webView->isLoading() && who() == "nobody"; },
        rltest::kWebEngineWait, "the signed-out first page"));
    EXPECT_FALSE(api.requestsTo("/tp/list/").back().cookie("sessionid"));
    EXPECT_FALSE(tab->webView->canGoBack());
    rltest::drain();
    EXPECT_FALSE(backButton());
}

TEST_F(VacationTab, TheRootScreensFifthTabIsTheDealsPage) {
    api.on("GET", "/tp/list/", Reply::text(kPage, "text/html; charset=utf-8"));
    RootViewController::registerNib();
    auto root = RootViewController::initWithDefaultView();
    auto stack = RLNavigationController::create(root);
    window->setRootViewController(stack);
    OstraModel::sharedInstance()->rootNavigationController = stack;
    rltest::drain();
    window->layoutIfNeeded();
    auto tab = std::dynamic_pointer_cast<RLFeedVacationViewController>(root->controllers.at(4));
    ASSERT_TRUE(tab) << "not a placeholder";
    EXPECT_EQ(root->indexOfController("RLFeedVacationViewController"), 4);
    root->setSelectedIndex(4);
    rltest::advance(0.5);
    EXPECT_EQ(root->currentController, tab);
    ASSERT_TRUE(loaded(tab));
    EXPECT_EQ(root->navigationItem()->title(), core::localized("PRODUCTS_TITLE"));
    EXPECT_FALSE(stack->isNavigationBarHidden()) << "the bar shows on the deals tab";
}

}  // namespace
}  // namespace feedtest
