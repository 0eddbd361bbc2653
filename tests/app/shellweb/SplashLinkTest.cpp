// The splash ad's web link, tapped in the launched app: the in-app browser
// opens in front of what the user sees and loads the page.
#include "app/shell/OstraServices.h"
#include "app/shell/RLTutorialManager.h"
#include "app/shell/RLWebViewController.h"
#include "app/shell/ScreenOpening.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "tests/app/shell/LaunchTestSupport.h"

namespace launchtest {
namespace {

using Reply = rltest::ApiFixture::Reply;

class SplashWebLink : public LaunchTest {
protected:
    // The ad a launch before this one fetched: its keys and its picture (and
    // that launch's first-run tutorial is over).
    void storeAd(const std::string& link) {
        auto defaults = core::UserDefaults::standardUserDefaults();
        defaults->setBool(true, RLTutorialManager::kHasInstalledKey);
        const std::string picture = api.url("/ads/summer.png");
        defaults->setObject(picture, OstraServices::kSplashPhotoURLKey);
        defaults->setObject(picture, OstraServices::kSavedSplashPhotoURLKey);
        defaults->setDouble(3000, OstraServices::kSplashPhotoTimeKey);
        defaults->setObject(link, OstraServices::kSplashJumpToKey);
        defaults->setObject("summer", OstraServices::kSplashAdNameKey);
        auto png = gfx::Image::fromColor(gfx::RGBA{0.9, 0.6, 0.1, 1}, 64, 64).pngData();
        ASSERT_TRUE(png.ok());
        ASSERT_TRUE(core::writeAtomically(core::AppHome::documents() / OstraServices::kSplashPhotoFile, png.value()));
    }
};

TEST_F(SplashWebLink, TheTapOpensThePageInTheInAppBrowser) {
    const std::string page = api.url("/campaigns/summer/");
    api.on("GET", "/campaigns/summer/",
           Reply::text("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>Summer</body></html>",
                       "text/html; charset=utf-8"));
    storeAd(page);
    delegate = std::make_shared<NotingDelegate>();
    delegate->afterWiring = [this] {
        installRecorders();
        // The real ad is shown; no newer one is fetched over the stored keys.
        OstraServicesHooks::shared().showSplashImage = [] { OstraServices::sharedInstance()->showSplashImage(); };
    };
    ASSERT_TRUE(launch());
    auto button =
        std::dynamic_pointer_cast<ui::Button>(delegate->window()->viewWithTag(OstraServices::kSplashButtonTag));
    ASSERT_TRUE(button) << "the stored ad shows";
    rltest::advance(1.5);
    ASSERT_TRUE(ui::sim::tap(button)) << "the ad takes the finger";
    rltest::advance(ui::kNavigationTransitionDuration);

    // In front of whatever the launch shows (a tutorial's page is presented
    // over the root stack, and the browser comes over it in a stack of its own).
    auto stack = shell::visibleNavigationController();
    ASSERT_TRUE(stack);
    auto browser = std::dynamic_pointer_cast<RLWebViewController>(stack->topViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->url(), page);
    ASSERT_TRUE(rltest::runUntil(
        [&] {
            auto web = browser->webView;
            return web && !web->isLoading() &&
                   web->stringByEvaluatingJavaScriptFromString("document.body ? document.body.textContent : ''") ==
                       "Summer";
        },
        rltest::kWebEngineWait, "the page"));
    EXPECT_EQ(api.requestCount("/campaigns/summer/"), 1u);
}

}  // namespace
}  // namespace launchtest
