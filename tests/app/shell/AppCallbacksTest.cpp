// The app delegate's callbacks: URLs from other apps by scheme, WeChat's
// answers, the status-bar text window (also fed from other threads), the
// download totals, the status-bar tap, the window's turning and the
// user-name change view.
#include <cmath>
#include <thread>

#include "app/net/OstraAppKeys.h"
#include "app/shell/AppNotifications.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/outside/QQ.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"
#include "platform/ui/StatusBarTextWindow.h"
#include "platform/ui/TextField.h"
#include "tests/app/shell/LaunchTestSupport.h"

namespace launchtest {
namespace {

// The user-name change screen of the account screens, as far as the delegate uses it.
class FakeUpdateNameScreen : public ui::ViewController {
public:
    std::string className() const override { return "FakeUpdateNameScreen"; }
    // The field is made together with the screen object and not in viewDidLoad, so the "name"
    // getter registered below has a field to return even before the view is loaded.
    std::shared_ptr<ui::TextField> nameField = ui::TextField::create(ui::Rect(20, 100, 280, 30));
    void viewDidLoad() override { view()->addSubview(nameField); }
};

// Base of the tests here. Every test starts with a launched app whose first-run tutorial is
// dismissed. The pay, Tencent Weibo and Sina Weibo handlers are replaced by recorders that write
// into handled, while URLs meant for the router are read from routedUrls.
class AppCallbacks : public LaunchTest {
protected:
    void SetUp() override {
        LaunchTest::SetUp();
        // Only the error code is recorded, so a WeChat URL with ret=-2 leaves the entry "pay -2".
        ShellHooks::shared().payResponse = [this](const outside::PayResp& r) {
            handled.push_back("pay " + std::to_string(r.errCode));
        };
        // After the launch's wiring, so it stands in for the app's own name view.
        standInScreens = [] {
            ui::ClassRegistry::shared()
                .registerClass<FakeUpdateNameScreen, ui::ViewController>("RLUpdateNameViewController")
                .getter<std::shared_ptr<ui::TextField>>("name", [](const FakeUpdateNameScreen& s) { return s.nameField; });
        };
        ASSERT_TRUE(launch());
        // After the launch: its wiring puts the real hub's handlers in.
        auto& hub = OstraServicesHooks::shared();
        // The recorder keeps the whole URL, so the table below can tell that letter case and query
        // arrive unchanged. Returning true claims the URL, and that answer is what open() is
        // expected to give back.
        hub.handleTencentWeiboURL = [this](const std::string& url) {
            handled.push_back("tencentweibo " + url);
            return true;
        };
        hub.handleSinaWeiboURL = [this](const std::string& url) {
            handled.push_back("sinaweibo " + url);
            return true;
        };
        // The first-run tutorial goes (it plays no part here).
        delegate->window()->rootViewController()->dismissViewControllerAnimated(false);
        rltest::drain();
    }
    // Hands the URL over as another app would and returns the answer given on the spot. The loop
    // is drained before returning, so a handler that runs on a later turn has also left its entry
    // by the time the caller looks.
    bool open(const std::string& url) {
        bool answer = app()->deliverOpenURL(url, "com.example.other");
        rltest::drain();
        return answer;
    }
    // Entries in the order the handlers ran. Routed URLs are not in here, so a test that wants to
    // know who got a URL has to look at routedUrls as well.
    std::vector<std::string> handled;
};

// Each row names the one receiver a URL may reach. Schemes are compared whole and without regard
// to case, but the URL itself is passed on as it was typed.
TEST_F(AppCallbacks, URLsGoToTheServiceOfTheirExactSchemeInAnyCase) {
    struct Case {
        std::string url;
        bool answer;
        std::string handledBy;  // "" for nobody
    };
    // Most rows build on these constants, but the row in capitals spells its scheme out and has to
    // be changed by hand if the Tencent Weibo constant changes.
    const std::string weibo = kOstraTencentWeiboScheme, sina = kOstraSinaWeiboScheme;
    const std::vector<Case> cases = {
        {std::string(kOstraWeChatAppId) + "://pay/?ret=-2&returnKey=k", true, "pay -2"},
        {weibo + "://sso?access_token=a", true, "tencentweibo " + weibo + "://sso?access_token=a"},
        {"WB563907248://sso?x=1", true, "tencentweibo WB563907248://sso?x=1"},
        {sina + "://response?uid=3", true, "sinaweibo " + sina + "://response?uid=3"},
        {"roamlight://browsetrip/12", true, "router roamlight://browsetrip/12"},
        {"RoamLight://userinfo/3", true, "router RoamLight://userinfo/3"},
        // A scheme that merely contains a known one reaches nobody.
        {"roamlightx://browsetrip/12", false, ""},
        {"myroamlight://browsetrip/12", false, ""},
        {weibo + "roamlight://x", false, ""},
        {"https://www.example.com/", false, ""},
        // No scheme at all.
        {"browsetrip/12", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        handled.clear();
        routedUrls->clear();
        EXPECT_EQ(open(c.url), c.answer) << c.url;
        // Both records are joined into one list, so a URL that reaches the wrong receiver, or a
        // second one besides the right one, fails the comparison with a single expected entry.
        std::vector<std::string> all = handled;
        for (const auto& u : *routedUrls) all.push_back("router " + u);
        // The empty case needs its own branch: a vector built from "" holds one empty string and
        // would not equal an empty list.
        if (c.handledBy.empty())
            EXPECT_TRUE(all.empty()) << c.url;
        else
            EXPECT_EQ(all, std::vector<std::string>{c.handledBy}) << c.url;
    }
}

// The QQ handler's own verdict becomes the app's answer: true for the share answer, false for a
// path it does not know. The empty router list shows that a refused QQ URL is not passed on to the
// router as a fallback.
TEST_F(AppCallbacks, QQAnswersReachQQsHandler) {
    // Held in a local so that the object lives until both URLs have been delivered.
    auto oauth = outside::TencentOAuth::create(kOstraQQAppId, {});
    EXPECT_TRUE(open(std::string(kOstraQQScheme) + "://share/?error=0"));
    EXPECT_FALSE(open(std::string(kOstraQQScheme) + "://nothing/"));
    EXPECT_TRUE(routedUrls->empty());
}

TEST_F(AppCallbacks, WeChatShareResultsArePostedAndOtherAnswersIgnored) {
    std::vector<core::Notification> posted;
    // The block writes to a local by reference, so the observer has to be removed before this test
    // returns. A later post would otherwise write to a dead vector.
    auto token = core::NotificationCenter::defaultCenter()->addObserverForName(
        VNOTIFICATION_SHARE_RESULT, nullptr, [&](const core::Notification& n) { posted.push_back(n); });
    outside::SendMessageToWXResp sent;
    sent.errCode = outside::WXErrCodeUserCancel;
    delegate->onResp(sent);
    ASSERT_EQ(posted.size(), 1u);
    // The type in userInfo tells observers which service answered, and the object carries the full
    // response, so the error code can be read from it with its own type.
    EXPECT_EQ(posted[0].userInfo.values(), (Json{{"type", "weixin"}}));
    auto response = posted[0].object.as<outside::SendMessageToWXResp>();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->errCode, outside::WXErrCodeUserCancel);
    // A plain BaseResp is neither a share result nor a payment: the count stays at 1 and the pay
    // recorder stays silent.
    outside::BaseResp other;
    delegate->onResp(other);
    EXPECT_EQ(posted.size(), 1u);
    EXPECT_TRUE(handled.empty());
    core::NotificationCenter::defaultCenter()->removeObserver(token);
}

// The spinner's left edge fits max(142, text width) + 10 in all three cases. A short text or none
// gives 142 + 10 = 152, and a long one gives its measured width plus 10.
TEST_F(AppCallbacks, TheStatusBarTextPlacesItsSpinnerAfterTheText) {
    auto spinner = delegate->statusBarIndicator.lock();
    ASSERT_TRUE(spinner);
    const auto& font = *delegate->statusBarLabel->font();
    std::string shortText = "Syncing";
    std::string longText = "Uploading the photos of your trip to Hangzhou, 12 of 40";
    double longWidth = gfx::TextMeasurer::current().lineWidth(longText, font);
    // Guards the long case: if the text measured 142 or less, it would fall under the same minimum
    // as the short one and prove nothing.
    ASSERT_GT(longWidth, 142);
    struct Case {
        std::optional<std::string> text;
        double spinnerX;
    };
    for (const Case& c : {Case{shortText, 152}, Case{longText, longWidth + 10}, Case{std::nullopt, 152}}) {
        // Each round has to begin with a hidden window, or the check that displaying waits for the
        // next turn would find the window of the round before.
        delegate->hideTextInStatusBar();
        rltest::drain();
        delegate->displayTextInStatusBar(c.text);
        EXPECT_FALSE(delegate->statusBarWindow->isVisible());  // on the next turn of the loop
        rltest::drain();
        EXPECT_TRUE(delegate->statusBarWindow->isVisible());
        EXPECT_EQ(delegate->statusBarLabel->text(), c.text.value_or(""));
        // The left edge is worked out from the centre because the 0.75 scale shrinks the frame
        // around it: a spinner 20 wide looks 15 wide, so its frame would start 2.5 further right.
        // Half the unscaled width, 10, gives the laid-out position.
        EXPECT_NEAR(spinner->center().x - 10, c.spinnerX, 0.01) << c.text.value_or("nil");
        EXPECT_EQ(spinner->transform(), ui::AffineTransform::scale(0.75, 0.75));
    }
    delegate->hideTextInStatusBar();
    rltest::drain();
    EXPECT_FALSE(delegate->statusBarWindow->isVisible());
    EXPECT_EQ(delegate->statusBarLabel->text(), "");
}

// Both calls are made on the worker and take effect when the main loop is drained. If they ran in
// the opposite order, the text would be left standing and the window would be visible.
TEST_F(AppCallbacks, TextsFromOtherThreadsKeepTheirOrder) {
    std::thread worker([d = delegate] {
        d->displayTextInStatusBar(std::string("Uploading"));
        d->hideTextInStatusBar();
    });
    // Joining before the drain makes sure both calls have been made by then, so the result does
    // not depend on thread timing.
    worker.join();
    rltest::drain();
    EXPECT_FALSE(delegate->statusBarWindow->isVisible());
    // The commands' texts reach the same window.
    ui::StatusBarTextWindow::shared().showText("Syncing");
    rltest::drain();
    EXPECT_TRUE(delegate->statusBarWindow->isVisible());
    EXPECT_EQ(delegate->statusBarLabel->text(), "Syncing");
    ui::StatusBarTextWindow::shared().hide();
    rltest::drain();
    EXPECT_FALSE(delegate->statusBarWindow->isVisible());
}

// Sizes are divided by 1,000,000, not 1,048,576: 3000000 bytes show as 3.0 and 5000000000 as
// 5000.0. Trip counts are shown unscaled. The large values lie above 2147483647, so a signed
// 32-bit step on the way would spoil them.
TEST_F(AppCallbacks, DownloadTotalsAreCountsAndDecimalMegabytesAbove2GiB) {
    delegate->setAccuProgressCount(2, 5);
    rltest::drain();
    EXPECT_EQ(delegate->statusBarLabel->text(), "Downloading trips 2/5");
    delegate->setAccuReceivedSize(3000000, 5000000000LL);
    rltest::drain();
    EXPECT_EQ(delegate->statusBarLabel->text(), "Downloading maps 3.0/5000.0 MB");
    delegate->setAccuProgressCount(3000000000LL, 4000000000LL);
    rltest::drain();
    EXPECT_EQ(delegate->statusBarLabel->text(), "Downloading trips 3000000000/4000000000");
}

TEST_F(AppCallbacks, ATapOnTheStatusBarIsBroadcast) {
    int taps = 0;
    auto token = core::NotificationCenter::defaultCenter()->addObserverForName(
        V_StatusBar_Tapped_Notification, nullptr, [&](const core::Notification&) { ++taps; });
    // The heights try both edges of the bar, two points inside it and one far below.
    for (double y : {0.0, 10.0, 20.0, 19.5, 300.0}) {
        ui::Touch t;
        t.windowLocation = {160, y};
        t.previousWindowLocation = t.windowLocation;
        ui::Event e{0, {t}};
        delegate->touchesBegan({t}, &e);
    }
    EXPECT_EQ(taps, 2);  // 10 and 19.5: strictly between 0 and 20
    // The system's own status-bar tap ends in the same notification, and adds one to the count,
    // not two.
    app()->tapStatusBar();
    EXPECT_EQ(taps, 3);
    core::NotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(AppCallbacks, TheStatusBarWindowTurnsWithTheInterface) {
    auto window = delegate->statusBarWindow;
    // Upside down is a half turn, so a and d are both the cosine of 180 degrees, -1.
    delegate->willChangeStatusBarOrientation(ui::InterfaceOrientation::PortraitUpsideDown);
    auto t = window->transform();
    EXPECT_NEAR(t.a, -1, 1e-9);
    EXPECT_NEAR(t.d, -1, 1e-9);
    delegate->willChangeStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    t = window->transform();
    EXPECT_NEAR(t.b, 1, 1e-9);  // a quarter turn
    EXPECT_NE(t.ty, 0);  // and moved back up by its rotated origin
    delegate->willChangeStatusBarOrientation(ui::InterfaceOrientation::Unknown);
    EXPECT_EQ(window->transform(), t);  // any other value changes nothing
    delegate->willChangeStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    EXPECT_TRUE(window->transform().isIdentity());
    // Checked last, when the transform is the identity again, so the frame reads back just as it
    // was given.
    delegate->willChangeStatusBarFrame(ui::Rect(0, 0, 568, 20));
    EXPECT_EQ(window->frame(), ui::Rect(0, 0, 568, 20));
}

TEST_F(AppCallbacks, TheUserNameViewFadesInWithTheKeyboardAndOut) {
    auto screen = std::dynamic_pointer_cast<FakeUpdateNameScreen>(delegate->updateNameVC);
    ASSERT_TRUE(screen);
    delegate->showUpdateNameView(true);
    EXPECT_EQ(screen->view()->superview(), delegate->window());
    // The view is in the window at once, but the keyboard waits for the fade: the field becomes
    // first responder only after the 0.25 seconds have passed.
    EXPECT_FALSE(screen->nameField->isFirstResponder());
    rltest::advance(0.25);
    EXPECT_EQ(screen->view()->alpha(), 1);
    EXPECT_TRUE(screen->nameField->isFirstResponder());
    // Shown on the window outside any container, it still appears as a screen.
    EXPECT_TRUE(screen->isVisible());
    delegate->showUpdateNameView(false);
    // On the way out the view stays in the window while it fades and is removed when the fade
    // ends, which also takes the screen to Disappeared.
    EXPECT_EQ(screen->view()->superview(), delegate->window());
    rltest::advance(0.25);
    EXPECT_FALSE(screen->view()->superview());
    EXPECT_EQ(screen->appearanceState(), ui::AppearanceState::Disappeared);
}

}  // namespace
}  // namespace launchtest
