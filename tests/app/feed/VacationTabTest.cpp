// The deals tab on the real web engine: the page of the web base loaded
// once, a failed load tried again at the next appearance, the status-bar
// tap, the tab's chrome, and the root screen's fifth tab.
#include <filesystem>

#include "app/feed/RLFeedVacationViewController.h"
#include "app/shell/RootViewController.h"
#include "platform/outside/Analytics.h"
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
