// The settings screens that show pages on the real web engine: the featured
// apps page with its one overlay, and linking a network through the binding
// pages when its app cannot sign on.
#include "app/account/OstraAboutUs.h"
#include "app/account/OstraOAuthController.h"
#include "app/account/OstraSNSSettingViewController.h"
#include "app/model/OstraUserInfo.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "platform/core/Bundle.h"
#include "platform/outside/SinaWeibo.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Switch.h"
#include "tests/app/account/AccountStage.h"

namespace {

using accounttest::AccountStage;
using rltest::ApiFixture;

class SettingsPages : public AccountStage {
protected:
    static bool overlayShown(const std::shared_ptr<ui::ViewController>& screen) {
        auto overlay = RLActivityIndicatorView::shared(RLActivityIndicatorStyle::Yellow);
        return overlay && overlay->superview() && overlay->isDescendantOfView(screen->view());
    }
};

TEST_F(SettingsPages, TheFeaturedAppsPageKeepsOneOverlayUntilEveryLoadEnds) {
    api.on("GET", "/featured_apps/",
           ApiFixture::Reply::text("<!DOCTYPE html><html><body><h2>Apps</h2><p>Rail Atlas</p></body></html>", "text/html"));
    auto screen = OstraFeatureTravelAppViewController::initWithDefaultView();
    ASSERT_TRUE(nav->pushViewController(screen, false));
    rltest::drain();
    // Until the engine fetched the page and every load it started ended.
    ASSERT_TRUE(rltest::runUntil(
        [&] {
            return api.requestCount("/featured_apps/") > 0 && screen->loadRef == 0 &&
                   !screen->webView->loadedRequests().empty();
        },
        rltest::kWebEngineWait, "the featured apps page"));
    EXPECT_EQ(screen->webView->loadedRequests().front().url, api.url("/featured_apps/?src=app"));
    // The page, not what the engine asks for after it (its icon).
    const auto asked = api.requestsTo("/featured_apps/");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front().queryValue("src").value_or(""), "app");
    EXPECT_EQ(screen->ostraTitle(), core::localized("PROFILE_FEATURE_LIST"));
    EXPECT_FALSE(overlayShown(screen));
    // Two loads overlapping (a frame inside the page): one overlay, gone with the second.
    screen->webViewDidStartLoad(*screen->webView);
    EXPECT_TRUE(overlayShown(screen));
    screen->webViewDidStartLoad(*screen->webView);
    screen->webViewDidFinishLoad(*screen->webView);
    EXPECT_TRUE(overlayShown(screen));
    EXPECT_EQ(screen->loadRef, 1);
    screen->webViewDidFailLoadWithError(*screen->webView, core::Error("test", 1, "gone"));
    EXPECT_FALSE(overlayShown(screen));
    EXPECT_EQ(screen->loadRef, 0);
    // An end without a start leaves the count at 0.
    screen->webViewDidFinishLoad(*screen->webView);
    EXPECT_EQ(screen->loadRef, 0);
}

// Without the Weibo app Sina links through the binding pages; QQ always does.
TEST_F(SettingsPages, NetworksWithoutAnAppSignOnLinkThroughTheBindingPages) {
    auto me = std::make_shared<OstraUserInfo>();
    me->userId = 1;
    OstraModel::sharedInstance()->setCurrentUserInfo(me);
    api.on("GET", "/accounts/check_sync/", ApiFixture::Reply::json({{"sina", false}, {"tencent", false}, {"qq", false}}));
    outside::WeiboApp::setInstalled(false);
    for (const char* network : {"sina", "qq"}) {
        SCOPED_TRACE(network);
        auto screen = OstraSNSSettingViewController::initWithDefaultView();
        ASSERT_TRUE(nav->pushViewController(screen, false));
        rltest::advance(0.5);
        auto control = std::string(network) == "sina" ? screen->sinaSwitch : screen->qqSwitch;
        const size_t asked = outside::WeiboApp::logInRequests().size();
        ASSERT_FALSE(control->isOn());
        ASSERT_TRUE(ui::sim::tap(control));
        ASSERT_TRUE(control->isOn());
        rltest::advance(0.5);
        auto binding = std::dynamic_pointer_cast<OstraOAuthController>(nav->topViewController());
        ASSERT_TRUE(binding);
        EXPECT_EQ(binding->snsName, network);
        EXPECT_EQ(outside::WeiboApp::logInRequests().size(), asked);
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(0.5);
    }
}

}  // namespace
