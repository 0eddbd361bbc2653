// The push switches of a new account, by finger, against the stand-in: two
// switched off stay off, and only they, each time the screen is opened
// again; switched on again, all nine are on.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/account/AccountScreens.h"
#include "app/account/OstraNotificationManageViewController.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "platform/http/CookieStorage.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/AppAgainstStandIn.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Server.h"
#include "tools/roamlight-api/Store.h"

namespace standintest {
namespace {

using Screen = OstraNotificationManageViewController;

// Taps the switches of the notification screen and compares two views of one state: the switches
// as shown, and the push object in the account's document on the server. SetUp points the app at
// the server and puts a navigation controller in a window. A test must then call signUpNewAccount
// before open, because offOnServer looks the account up by userId. The methods open and leave push
// a new screen and pop back to the root, so each visit loads its switches afresh. After each tap,
// flip waits until the server holds the expected set.
class StandInPushSwitches : public ::testing::Test {
protected:
    void SetUp() override {
        // The function-local static runs the registration once per process, however many tests use
        // the fixture.
        static const bool registered = [] {
            shell::registerShellClasses();
            account::registerAccountScreens();
            return true;
        }();
        (void)registered;
        pointAppAt(api);
        ui::Screen::mainScreen().usePhone();
        ui::Application::sharedApplication()->launch();
        nav = RLNavigationController::create(std::make_shared<ui::ViewController>());
        window = ui::Window::create();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        OstraModel::sharedInstance()->rootNavigationController = nav;
        rltest::drain();
    }
    void TearDown() override { forgetAppPointing(); }

    // A new account, signed up as the app is (its session in the shared store).
    void signUpNewAccount() {
        Client app(api.baseUrl(), http::CookieStorage::shared());
        auto made = app.post("accounts/signup/",
                             {{"email", "newcomer@roamlight.test"}, {"username", "newcomer"}, {"password", "secret1"}});
        // A failed ASSERT returns from this helper only, not from the test that called it; userId
        // then stays 0.
        ASSERT_EQ(made.statusCode, 200) << made.bodyText();
        auto user = std::make_shared<OstraUserInfo>();
        userId = core::idValue(jsonOf(made), "id");
        user->userId = userId;
        user->userName = "newcomer";
        OstraModel::sharedInstance()->setCurrentUserInfo(user);
    }
    // The screen pushed anew, as each visit from the settings makes it, once it shows the answer.
    std::shared_ptr<Screen> open() {
        auto screen = Screen::initWithDefaultView();
        EXPECT_TRUE(nav->pushViewController(screen, false));
        auto overlay = RLActivityIndicatorView::shared(RLActivityIndicatorStyle::Yellow);
        // Both conditions are needed. The overlay is shared, so its absence alone could be seen
        // before loading began, and the setting alone could be seen while the overlay still covers
        // the view.
        EXPECT_TRUE(rltest::runUntil(
            [&] { return screen->notificationSetting.has_value() && !overlay->isDescendantOfView(screen->view()); }));
        rltest::advance(0.5);
        window->layoutIfNeeded();
        return screen;
    }
    void leave() {
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(0.5);
    }
    // The keys the stand-in holds off for the account.
    std::set<std::string> offOnServer() {
        std::set<std::string> off;
        auto user = api.server().store().user(userId);
        // This marker equals none of the sets the test expects, not even the empty one, so a lost
        // account cannot pass for one with everything on.
        if (!user) return {"<no account>"};
        const Json stored = core::objectValue(user->doc, "push");
        // A key missing from the stored object counts as on, so only an explicit false puts a key
        // in the set.
        for (const char* key : Screen::kKeys)
            if (!core::boolValue(stored, key, true)) off.insert(key);
        return off;
    }
    static std::set<std::string> offOnScreen(const Screen& screen) {
        std::set<std::string> off;
        // A control's tag is its index into kKeys, so tags and keys have to stay in the same
        // order.
        for (const auto& control : screen.switches())
            if (!control->isOn()) off.insert(Screen::kKeys[static_cast<size_t>(control->tag)]);
        return off;
    }
    // offAfter is the whole set expected to be off, not just the key being flipped. A tap that
    // also changed another switch never matches it, and the wait times out.
    void flip(const std::shared_ptr<ui::Switch>& control, const std::set<std::string>& offAfter) {
        EXPECT_TRUE(ui::sim::tap(control)) << "the switch takes the finger";
        ASSERT_TRUE(rltest::runUntil([&] { return offOnServer() == offAfter; }, 10))
            << "the write reached the service";
    }

    rltest::TempHome home;
    StandIn api;
    uint64_t userId = 0;
    std::shared_ptr<RLNavigationController> nav;
    std::shared_ptr<ui::Window> window;
};

TEST_F(StandInPushSwitches, TwoSwitchedOffStayOffAndOnlyThemAcrossVisits) {
    signUpNewAccount();
    auto screen = open();
    EXPECT_EQ(offOnScreen(*screen), std::set<std::string>{}) << "a new account gets every kind";
    flip(screen->comment, {"comment"});
    flip(screen->tripend, {"comment", "end_trip"});
    EXPECT_EQ(offOnScreen(*screen), (std::set<std::string>{"comment", "end_trip"}));
    // The second visit would reveal a screen that alters the stored switches merely by being
    // opened and left.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        leave();
        screen = open();
        EXPECT_EQ(offOnScreen(*screen), (std::set<std::string>{"comment", "end_trip"}));
    }
    flip(screen->comment, {"end_trip"});
    flip(screen->tripend, {});
    leave();
    screen = open();
    EXPECT_EQ(offOnScreen(*screen), std::set<std::string>{});
}

}  // namespace
}  // namespace standintest
