// The splash ad across launches: fetched at one launch, shown at the next
// over the launch picture, held for "time" ms between its fades, and its
// link opened on a tap (browser, a root tab, or nothing but hiding).
#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "app/shell/OstraCustomTabbar.h"
#include "app/shell/OstraServices.h"
#include "platform/core/UserDefaults.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/GestureSimulator.h"
#include "tests/app/shell/LaunchTestSupport.h"
#include "tests/support/ImageSamples.h"

namespace launchtest {
namespace {

using Reply = rltest::ApiFixture::Reply;

// Plays two launches in one process against a faked ad answer. What the first launch stores in the
// home carries over to the second, which is where the ad can appear.
class SplashAd : public LaunchTest {
protected:
    void SetUp() override {
        LaunchTest::SetUp();
        api.on("GET", "/ads/summer.jpg", Reply::text(rltest::sampleJpeg(640, 1136), "image/jpeg"));
        answer({{"photo", api.url("/ads/summer.jpg")},
                {"time", 3000},
                {"url", "roamlight://main?tab=vacation"},
                {"name", "summer"}});
    }
    // Called again by tests that need another answer than the one from SetUp(); it has to come
    // before the fetch that should receive it.
    void answer(const Json& body) { api.on("GET", "/splash_screen/", Reply::json(body)); }
    // A launch with the real splash operations in the hub's slots.
    void launchWithSplash(bool again) {
        if (again) {
            // The old app ends before the run loop and process state are reset under it. The root
            // is then set to the same home, so the new launch finds the defaults and the picture
            // stored by the first.
            app()->terminate();
            core::RunLoop::main().reset();
            core::resetProcessState();
            core::AppHome::setRoot(home.root());
            prepare();
        }
        delegate = std::make_shared<NotingDelegate>();
        // The recorders go in first, and the two splash slots are then pointed at the real
        // operations; in the other order the recorders could replace them.
        delegate->afterWiring = [this] {
            installRecorders();
            auto& slots = OstraServicesHooks::shared();
            slots.fetchSplashImage = [] { OstraServices::sharedInstance()->fetchSplashImage(); };
            slots.showSplashImage = [] { OstraServices::sharedInstance()->showSplashImage(); };
        };
        ASSERT_TRUE(launch());
    }
    // The stored address serves as the sign that the fetch is finished, so tests wait for it
    // before launching again.
    bool pictureStored() {
        auto defaults = core::UserDefaults::standardUserDefaults();
        return defaults->stringForKey(OstraServices::kSavedSplashPhotoURLKey) == api.url("/ads/summer.jpg");
    }
    // Looked up by tag each time, so it gives null once the ad has left the window.
    std::shared_ptr<ui::View> container() {
        return delegate->window()->viewWithTag(OstraServices::kSplashContainerTag);
    }
    std::shared_ptr<ui::Button> button() {
        return std::dynamic_pointer_cast<ui::Button>(delegate->window()->viewWithTag(OstraServices::kSplashButtonTag));
    }
    // The second launch, with the ad fetched at the first.
    void showAd() {
        launchWithSplash(false);
        // The fetch ends some time after the launch; relaunching before its result is stored would
        // leave no ad to show.
        ASSERT_TRUE(rltest::runUntil([&] { return pictureStored(); }));
        launchWithSplash(true);
        ASSERT_TRUE(container());
    }
};

TEST_F(SplashAd, FirstLaunchShowsNothingTheNextShowsTheStoredAd) {
    launchWithSplash(false);
    EXPECT_FALSE(container());
    ASSERT_TRUE(rltest::runUntil([&] { return pictureStored(); }));
    // The size is asked for in pixels: the screen of 320 x 568 points at two pixels a point.
    EXPECT_EQ(api.requestsTo("/splash_screen/").at(0).queryValue("size"), std::optional<std::string>("640x1136"));
    EXPECT_TRUE(std::filesystem::exists(core::AppHome::documents() / OstraServices::kSplashPhotoFile));

    launchWithSplash(true);
    auto box = container();
    ASSERT_TRUE(box);
    const ui::Rect screen(0, 0, 320, 568);
    EXPECT_EQ(box->frame(), screen);
    EXPECT_EQ(box->layer()->zPosition, 1000);
    ASSERT_EQ(box->subviews().size(), 2u);
    auto launchImage = std::dynamic_pointer_cast<ui::ImageView>(box->subviews()[0]);
    auto ad = std::dynamic_pointer_cast<ui::ImageView>(box->subviews()[1]);
    ASSERT_TRUE(launchImage && ad);
    EXPECT_TRUE(launchImage->image()) << "Default.png";
    EXPECT_TRUE(ad->image());
    EXPECT_EQ(ad->frame(), screen);
    ASSERT_TRUE(button());
    EXPECT_EQ(button()->frame(), ad->frame());
    // The button is a child of the window and not of the container, so it needs a zPosition above
    // the container's 1000 to receive the taps.
    EXPECT_EQ(button()->layer()->zPosition, 1001);
    EXPECT_EQ(button()->superview(), delegate->window());
    EXPECT_EQ(outside::Analytics::events("闪屏曝光次数").size(), 1u);

    // Halfway through the one-second fade; the second half ends it, and the launch picture is
    // removed then.
    rltest::advance(0.5);
    EXPECT_TRUE(launchImage->superview()) << "still fading in";
    rltest::advance(0.5);
    EXPECT_EQ(ad->alpha(), 1);
    EXPECT_FALSE(launchImage->superview()) << "the launch picture goes once the ad is in";
    const char* dir = std::getenv("RL_SHELL_PNG_DIR");
    // With the variable set, the picture lands in that directory and can be looked at after the
    // run; otherwise it goes into the test's home.
    auto png = dir ? std::filesystem::path(dir) / "splash_ad.png" : home.root() / "splash.png";
    ASSERT_TRUE(ui::renderToPng(delegate->window(), png).ok());
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

TEST_F(SplashAd, TimeHoldsTheAdBetweenTheFades) {
    showAd();
    auto box = container();
    rltest::advance(1.0);  // fade in
    // 3.9 s in all, just inside the 1 s fade plus the 3 s hold from "time" 3000. The next step
    // reaches 4.1 s, when the fade out has begun, and the last one 5.1 s, when it is over.
    rltest::advance(2.9);
    EXPECT_EQ(box->alpha(), 1) << "still held";
    rltest::advance(0.2);
    // alpha already reads as its final value while the fade runs, so the superview is what tells
    // whether the ad has gone.
    EXPECT_EQ(box->alpha(), 0) << "fading out";
    EXPECT_TRUE(box->superview());
    rltest::advance(1.0);
    EXPECT_FALSE(box->superview());
    EXPECT_FALSE(button());
}

TEST_F(SplashAd, AnAnswerWithoutLinkOrNameClearsThem) {
    showAd();
    // The photo stays the same while the link and name are missing and the time is null, so the
    // stored extras must go without a new download of the picture.
    answer({{"photo", api.url("/ads/summer.jpg")}, {"time", nullptr}});
    // Drops the requests of the two launches, so the count at the end covers this fetch alone.
    api.clearRequests();
    OstraServices::sharedInstance()->fetchSplashImage();
    auto defaults = core::UserDefaults::standardUserDefaults();
    ASSERT_TRUE(rltest::runUntil([&] { return !defaults->stringForKey(OstraServices::kSplashJumpToKey); }));
    EXPECT_FALSE(defaults->stringForKey(OstraServices::kSplashAdNameKey));
    EXPECT_TRUE(core::isMissing(defaults->objectForKey(OstraServices::kSplashPhotoTimeKey)));
    // The same picture is not fetched again.
    rltest::advance(0.5);
    EXPECT_EQ(api.requestCount("/ads/summer.jpg"), 0u);
}

// Only the latest fetch's answer counts: an older one still on its way (a
// slow answer of the launch's own fetch) must not put back what the newer cleared.
TEST_F(SplashAd, ANewerFetchOutranksAnOlderAnswerStillOnItsWay) {
    showAd();
    // One request from each launch. Waiting here makes the next request the third, and keeps the
    // launch's fetch from taking a reply meant for the two below.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/splash_screen/") == 2; })) << "the launch's fetch";
    // The callback shares ownership of the counter, so it stays valid if an answer comes after
    // this body returns.
    auto answered = std::make_shared<std::atomic<int>>(0);
    api.onAnswered([answered](const std::string&, const std::string& path) {
        if (path.starts_with("/splash_screen/")) ++*answered;
    });
    const Json old = {{"photo", api.url("/ads/summer.jpg")}, {"url", "roamlight://main?tab=vacation"}, {"name", "old"}};
    // The first request gets the old answer half a second late and the second gets the new one at
    // once, so they arrive in reverse order.
    api.onSequence("GET", "/splash_screen/",
                   {Reply::json(old).after(0.5), Reply::json({{"photo", api.url("/ads/summer.jpg")}})});
    OstraServices::sharedInstance()->fetchSplashImage();
    // The older request must have arrived before the newer is sent, or the newer could draw the
    // delayed reply.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/splash_screen/") == 3; }));
    OstraServices::sharedInstance()->fetchSplashImage();
    auto defaults = core::UserDefaults::standardUserDefaults();
    ASSERT_TRUE(rltest::runUntil([&] { return !defaults->stringForKey(OstraServices::kSplashJumpToKey); }));
    // The older answer reaches the app after the newer one; it must not be taken.
    ASSERT_TRUE(rltest::runUntil([&] { return *answered >= 2; }));
    (void)rltest::runUntil([] { return false; }, 0.5);
    EXPECT_FALSE(defaults->stringForKey(OstraServices::kSplashJumpToKey));
    EXPECT_FALSE(defaults->stringForKey(OstraServices::kSplashAdNameKey));
}

// Links that open no page (a web link opens the real browser; its test runs
// with the web engine, in the browser's test program).
struct LinkCase {
    const char* name;
    const char* link;
    // The test starts on tab 1, so a 1 here means the link left the selection alone.
    int tab;  // the selected root tab afterwards
};

class SplashLink : public SplashAd, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SplashLink, TapHidesTheAdAndFollowsTheLink) {
    const auto& c = GetParam();
    // Set before showAd(), since the link is stored at the first launch and followed at the
    // second.
    answer({{"photo", api.url("/ads/summer.jpg")}, {"time", 3000}, {"url", c.link}, {"name", "summer"}});
    showAd();
    auto root = rootScreen();
    ASSERT_TRUE(root && root->bar);
    (void)root->bar->setSelectedIndex(1, false);
    rltest::advance(1.5);  // taps during the hold
    auto box = container();
    auto tap = button();
    ASSERT_TRUE(ui::sim::tap(tap));
    EXPECT_FALSE(tap->userInteractionEnabled);
    // Far less than the one-second fade of an ad that runs out: a tap takes it away almost at
    // once.
    rltest::advance(0.2);
    EXPECT_FALSE(box->superview());
    EXPECT_FALSE(tap->superview());
    EXPECT_EQ(root->bar->selectedIndex, c.tab);
    EXPECT_EQ(delegate->navigationController->viewControllers().size(), 1u) << "nothing pushed over the root";
    // A link that leads nowhere, such as the ftp one, still counts as a click; an empty link does
    // not.
    EXPECT_EQ(outside::Analytics::events("闪屏点击次数").size(), std::string(c.link).empty() ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Links, SplashLink,
                         ::testing::Values(LinkCase{"Vacation", "roamlight://main?tab=vacation", 4},
                                           LinkCase{"Hot", "roamlight://main?tab=hot", 0},
                                           LinkCase{"NoTab", "roamlight://main", 0},
                                           LinkCase{"OtherScheme", "ftp://example.com/x", 1}, LinkCase{"Empty", "", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplashAd, TheTabletNeitherFetchesNorShows) {
    // launchWithSplash() calls prepare() only for a relaunch, so it is called here for the launch
    // to take up the changed `pad`.
    pad = true;
    prepare();
    launchWithSplash(false);
    // Gives a request time to arrive; a count of 0 straight after the launch would prove little.
    rltest::advance(0.5);
    EXPECT_EQ(api.requestCount("/splash_screen/"), 0u);
}

}  // namespace
}  // namespace launchtest
