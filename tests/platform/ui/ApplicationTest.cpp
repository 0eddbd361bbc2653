/*
 * Takes the shared ui::Application through launch, background, locking and termination, and checks
 * how it handles URLs, push registration, windows, the status bar, drawing and rotation. The
 * delegate and the notification observers write into one shared log, so a single comparison shows
 * the order between them. Work put off to the next turn is run with rltest::drain, and timed work
 * with rltest::advance. Most life cycle steps need launch first, because the application ignores
 * them before it. Small controllers supply the status bar wishes and the allowed orientations that
 * the application asks for.
 */
#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/ControllerLog.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using uitest::Log;

namespace {

class RecordingAppDelegate : public ui::ApplicationDelegate {
public:
    // In the initializer the outer name is the member and the inner one the parameter. The pointer
    // is passed by value, so moving it leaves the fixture's own pointer in place.
    explicit RecordingAppDelegate(std::shared_ptr<Log> log) : log(std::move(log)) {}
    bool applicationDidFinishLaunchingWithOptions(ui::Application& app, const Json& options) override {
        // The state is read during the call, which proves that the application is still inactive
        // while it launches. Another state would log "?" and fail the comparison.
        log->push_back("launch " + std::string(app.applicationState() == ui::ApplicationState::Inactive ? "inactive" : "?"));
        launchOptions = options;
        return true;
    }
    void applicationWillResignActive(ui::Application&) override { log->push_back("resign"); }
    void applicationDidEnterBackground(ui::Application&) override { log->push_back("background"); }
    void applicationWillEnterForeground(ui::Application&) override { log->push_back("foreground"); }
    void applicationDidBecomeActive(ui::Application& app) override {
        // Here the state must have changed before the delegate hears of it.
        log->push_back(std::string("active ") + (app.applicationState() == ui::ApplicationState::Active ? "active" : "?"));
    }
    void applicationWillTerminate(ui::Application&) override { log->push_back("terminate"); }
    void applicationDidReceiveMemoryWarning(ui::Application&) override { log->push_back("memory"); }
    bool applicationOpenURL(ui::Application&, const std::string& url, const std::string& source,
                            const ui::Value&) override {
        log->push_back("open " + url + " from " + source);
        // This answer is what deliverOpenURL is expected to return to its caller.
        return true;
    }
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const core::Data& token) override {
        // Only the length is logged, so a token of 32 bytes reads "token 32" whatever its content.
        log->push_back("token " + std::to_string(token.size()));
    }
    void applicationDidFailToRegisterForRemoteNotificationsWithError(ui::Application&, const core::Error& e) override {
        log->push_back("token failed " + std::to_string(e.code));
    }
    void applicationDidReceiveRemoteNotification(ui::Application&, const Json& info) override {
        // A payload without a readable id gives an empty string, so the entry is just "push " with
        // its trailing space.
        log->push_back("push " + core::stringValue(info, "id"));
    }
    void applicationDidRegisterUserNotificationSettings(ui::Application&, const ui::UserNotificationSettings& s) override {
        // The types are a bit mask written as a number; alerts alone give 4.
        log->push_back("settings " + std::to_string(s.types));
    }
    void touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event*) override {
        // Takes the first touch, so the list must not be empty. The cast drops any fraction to
        // keep the text simple.
        log->push_back("status bar touch at y " + std::to_string(static_cast<int>(touches.front().windowLocation.y)));
    }
    std::shared_ptr<Log> log;
    Json launchOptions;
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Screen::mainScreen().usePhone();
        app->setDelegate(delegate);
        // These are the notifications that end up in the log. Posting any other one leaves no
        // entry, so an exact comparison says nothing about it.
        for (auto* name : {core::UIApplicationDidBecomeActiveNotification, core::UIApplicationWillResignActiveNotification,
                           core::UIApplicationDidEnterBackgroundNotification,
                           core::UIApplicationWillEnterForegroundNotification,
                           core::UIApplicationWillTerminateNotification,
                           core::UIApplicationDidReceiveMemoryWarningNotification}) {
            // The block reaches the log through the fixture, so it may run only while the fixture
            // exists.
            core::NotificationCenter::defaultCenter()->addObserverForName(
                name, nullptr, [this](const core::Notification& n) { log->push_back("posted " + n.name); });
        }
    }
    rltest::TempHome home;
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<ui::Application> app = ui::Application::sharedApplication();
    // Must stay below log: members are initialized in the order they are declared, and this one
    // copies that pointer.
    std::shared_ptr<RecordingAppDelegate> delegate = std::make_shared<RecordingAppDelegate>(log);
};

}  // namespace

TEST_F(ApplicationTest, LifeCycleCallsTheDelegateThenPostsInThePlatformsOrder) {
    // The remote notification is passed as a launch option and is read back from the delegate's
    // copy, not from a push callback.
    EXPECT_TRUE(app->launch({{ui::UIApplicationLaunchOptionsRemoteNotificationKey, {{"id", "7"}}}}));
    EXPECT_FALSE(app->launch());  // only once
    EXPECT_EQ(core::stringValue(core::objectValue(delegate->launchOptions, ui::UIApplicationLaunchOptionsRemoteNotificationKey), "id"), "7");
    // Going to the background from the active state passes through resign first, so this one call
    // gives two delegate calls and two posts.
    app->enterBackground();
    app->enterBackground();  // already there: ignored
    // Adds the foreground pair and then the active pair, which is why the explicit resign and
    // activation below start from an active application.
    app->enterForeground();
    app->resignActive();
    app->becomeActive();
    app->terminate();
    app->becomeActive();  // after termination nothing comes back
    // Each delegate entry except "launch" is followed at once by its notification. The ignored
    // calls, a second launch, a second step to the background and the activation after the end,
    // add nothing.
    EXPECT_EQ(*log, (Log{"launch inactive", "active active", "posted UIApplicationDidBecomeActiveNotification",
                         "resign", "posted UIApplicationWillResignActiveNotification", "background",
                         "posted UIApplicationDidEnterBackgroundNotification", "foreground",
                         "posted UIApplicationWillEnterForegroundNotification", "active active",
                         "posted UIApplicationDidBecomeActiveNotification", "resign",
                         "posted UIApplicationWillResignActiveNotification", "active active",
                         "posted UIApplicationDidBecomeActiveNotification", "terminate",
                         "posted UIApplicationWillTerminateNotification"}));
}

TEST_F(ApplicationTest, StepsBeforeLaunchAreIgnored) {
    app->becomeActive();
    app->enterBackground();
    app->enterForeground();
    // The log is shared, so its being empty shows that neither the delegate nor the observers were
    // called.
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(app->applicationState(), ui::ApplicationState::Inactive);
}

TEST_F(ApplicationTest, OpenURLIsRecordedAndAnsweredByScheme) {
    // The two registrations differ: an own scheme is handed back to this application's delegate,
    // while the other only counts as something the device can open.
    app->addOwnURLScheme("roamlight");
    app->setCanOpenScheme("weixin", true);
    struct Case {
        std::string url;
        bool opens;
    };
    // Web and phone links open without being registered, but "mqq" does not. The own scheme
    // matches in capitals too. Text without a scheme, with an empty scheme or with nothing at all
    // is refused.
    std::vector<Case> cases = {
        {"https://example.com/a", true}, {"tel://10086", true},   {"weixin://app/pay", true},
        {"mqq://im/chat", false},        {"not a url", false},    {"", false},
        {"ROAMLIGHT://trip/3", true},    {"://nothing", false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(app->canOpenURL(c.url), c.opens) << c.url;
        EXPECT_EQ(app->openURL(c.url), c.opens) << c.url;
    }
    // Refused URLs are recorded as well: eight cases give eight entries.
    EXPECT_EQ(app->openedURLs().size(), cases.size());
    // Our own scheme comes back to the delegate on the next turn.
    EXPECT_TRUE(log->empty());
    rltest::drain();
    // The URL arrives as it was written, capitals included, and with an empty source.
    EXPECT_EQ(*log, (Log{"open ROAMLIGHT://trip/3 from "}));
    // Delivery from outside reaches the delegate inside the call, without a drain, and needs no
    // registered scheme.
    EXPECT_TRUE(app->deliverOpenURL("wx123://pay/?ret=0", "com.tencent.xin"));
    EXPECT_EQ(log->back(), "open wx123://pay/?ret=0 from com.tencent.xin");
}

TEST_F(ApplicationTest, RemoteNotificationRegistrationAnswersOnTheNextTurn) {
    // Only asks for registration; the answer is logged when the pending turn is drained.
    app->registerForRemoteNotificationTypes(ui::RemoteNotificationTypeAlert | ui::RemoteNotificationTypeBadge);
    rltest::drain();
    EXPECT_EQ(*log, (Log{"token failed 3010"}));  // nothing configured: fails as a simulator does
    EXPECT_FALSE(app->isRegisteredForRemoteNotifications());
    app->setRemoteNotificationToken(core::Data(32, 0xab));
    // The settings answer comes before the token in the log, in the order of the two calls.
    app->registerUserNotificationSettings({ui::RemoteNotificationTypeAlert, {}});
    app->registerForRemoteNotifications();
    rltest::drain();
    EXPECT_EQ(*log, (Log{"token failed 3010", "settings 4", "token 32"}));
    EXPECT_TRUE(app->isRegisteredForRemoteNotifications());
    // Counts the failed first request and the successful second one. Registering the settings is
    // not a request of this kind.
    EXPECT_EQ(app->registrationRequests(), 2);
    // The token set earlier is still in place, so this shows that a configured error wins over it.
    app->setRemoteNotificationRegistrationError(core::Error("push", 9, "no"));
    app->registerForRemoteNotifications();
    rltest::drain();
    EXPECT_EQ(log->back(), "token failed 9");
    app->deliverRemoteNotification({{"aps", {{"alert", "hi"}}}, {"id", "42"}});
    // Even a payload that is not an object reaches the delegate, where the missing id turns into
    // an empty one.
    app->deliverRemoteNotification(Json("garbage"));
    EXPECT_EQ(log->back(), "push ");
    EXPECT_EQ((*log)[log->size() - 2], "push 42");
}

TEST_F(ApplicationTest, BackgroundTasksExpireWhenTheBackgroundTimeRunsOut) {
    app->launch();
    int expired = 0;
    ui::BackgroundTaskIdentifier ended = 0;
    auto first = app->beginBackgroundTaskWithExpirationHandler([&] { ++expired; });
    // Two tasks with the same handler: this one is ended in time, so a count of 1 later can only
    // come from the first.
    ended = app->beginBackgroundTaskWithExpirationHandler([&] { ++expired; });
    EXPECT_NE(first, ui::BackgroundTaskInvalid);
    EXPECT_NE(first, ended);
    app->endBackgroundTask(ended);
    app->endBackgroundTask(12345);  // unknown: ignored
    // In the foreground there is no real limit, which shows as a very large number and not as a
    // countdown.
    EXPECT_GT(app->backgroundTimeRemaining(), 1e6);
    app->enterBackground();
    rltest::advance(100);
    // The countdown starts on entering the background: 100 seconds later exactly that much is
    // missing from the allowance.
    EXPECT_NEAR(app->backgroundTimeRemaining(), ui::kBackgroundTimeAllowed - 100, 1e-3);
    EXPECT_EQ(expired, 0);
    rltest::advance(ui::kBackgroundTimeAllowed);
    EXPECT_EQ(expired, 1);
    // The handler only counts and does not end its task, yet no task is left open after the
    // expiry.
    EXPECT_EQ(app->openBackgroundTasks(), 0u);
    // Coming back before the time is up cancels the expiry.
    app->enterForeground();
    // The allowance starts anew for this second stay. Only 10 seconds of it pass in the
    // background, so the 1000 seconds in front do not call the handler.
    app->beginBackgroundTaskWithExpirationHandler([&] { ++expired; });
    app->enterBackground();
    rltest::advance(10);
    app->enterForeground();
    rltest::advance(1000);
    EXPECT_EQ(expired, 1);
}

TEST_F(ApplicationTest, BadgeStatusBarIdleTimerAndSounds) {
    app->setApplicationIconBadgeNumber(5);
    EXPECT_EQ(app->applicationIconBadgeNumber(), 5);
    // Negative numbers are stored as 0.
    app->setApplicationIconBadgeNumber(-3);
    EXPECT_EQ(app->applicationIconBadgeNumber(), 0);
    EXPECT_EQ(app->statusBarFrame(), ui::Rect(0, 0, 320, 20));
    app->setStatusBarHidden(true, ui::StatusBarAnimation::Fade);
    // A hidden bar has an empty frame, so layout that reads it gains the 20 points.
    EXPECT_EQ(app->statusBarFrame(), ui::Rect());
    app->setStatusBarStyle(ui::StatusBarStyle::LightContent, true);
    EXPECT_EQ(app->statusBarStyle(), ui::StatusBarStyle::LightContent);
    app->networkActivityIndicatorVisible = true;
    app->playSystemSound(ui::kSystemSoundCameraShutter);
    EXPECT_EQ(app->playedSounds(), std::vector<unsigned>{1108});
    // Shown again first, so that the tap has a bar to land in: the middle of its 20 points is y
    // 10.
    app->setStatusBarHidden(false);
    app->tapStatusBar();
    EXPECT_EQ(log->back(), "status bar touch at y 10");
}

TEST_F(ApplicationTest, TheDeviceLocksAfterItsDelayWithoutATouchUnlessTheIdleTimerIsDisabled) {
    // Locking is watched through the life cycle calls, and those are ignored before launch.
    app->launch();
    auto window = ui::Window::create();
    window->makeKeyAndVisible();
    rltest::advance(1000);
    EXPECT_FALSE(app->isDeviceLocked()) << "no delay set: never";

    app->setAutoLockDelay(60);
    // After the tap below, 100 seconds will have passed since the delay was set but only 50 since
    // the touch, so the limit of 60 is not reached.
    rltest::advance(50);
    ui::sim::tap(window, ui::Point(100, 100));  // a touch starts the countdown again
    rltest::advance(50);
    EXPECT_FALSE(app->isDeviceLocked());

    app->setIdleTimerDisabled(true);
    // Repeating the same value is not recorded, so the list of changes checked below has one entry
    // for each real switch.
    app->setIdleTimerDisabled(true);  // no change
    rltest::advance(600);
    EXPECT_FALSE(app->isDeviceLocked()) << "kept awake";
    EXPECT_EQ(app->applicationState(), ui::ApplicationState::Active);

    app->setIdleTimerDisabled(false);
    // The long wait while kept awake does not count. From here 59 seconds is one short of the
    // delay, and the 2 that follow go one past it.
    rltest::advance(59);
    EXPECT_FALSE(app->isDeviceLocked()) << "the countdown starts when the timer is allowed again";
    // Cleared right before the lock, so the comparison holds only what locking causes: the same
    // calls as going to the background.
    log->clear();
    rltest::advance(2);
    EXPECT_TRUE(app->isDeviceLocked());
    EXPECT_EQ(app->applicationState(), ui::ApplicationState::Background);
    EXPECT_EQ(*log, (Log{"resign", "posted UIApplicationWillResignActiveNotification", "background",
                         "posted UIApplicationDidEnterBackgroundNotification"}));
    EXPECT_EQ(app->idleTimerChanges(), (std::vector<bool>{true, false}));

    // Unlocking alone brings the application back to active, with no separate call to enter the
    // foreground.
    app->unlockDevice();
    EXPECT_FALSE(app->isDeviceLocked());
    EXPECT_EQ(app->applicationState(), ui::ApplicationState::Active);
    // A delay of 0 turns locking off again.
    app->setAutoLockDelay(0);
    rltest::advance(600);
    EXPECT_FALSE(app->isDeviceLocked());
}

namespace {

// A controller with its own status bar wishes. The flag is read when the application asks, so
// changing it later has no effect until an update is requested.
class StyledController : public ui::ViewController {
public:
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }
    bool prefersStatusBarHidden() const override { return hidden; }
    bool hidden = false;
};

}  // namespace

TEST_F(ApplicationTest, ControllerBasedStatusBarFollowsTheFrontController) {
    // Set before the window is shown, so the light style is taken from the controller without an
    // explicit update.
    app->viewControllerBasedStatusBarAppearance = true;
    auto window = ui::Window::create();
    auto vc = std::make_shared<StyledController>();
    window->setRootViewController(vc);
    window->makeKeyAndVisible();
    EXPECT_EQ(app->statusBarStyle(), ui::StatusBarStyle::LightContent);
    vc->hidden = true;
    vc->setNeedsStatusBarAppearanceUpdate();
    EXPECT_TRUE(app->isStatusBarHidden());
}

TEST_F(ApplicationTest, WindowsByLevelKeyWindowAndRootAppearance) {
    // A log of its own, so controller entries stay apart from those of the application and its
    // observers.
    auto log2 = std::make_shared<Log>();
    auto main = ui::Window::create();
    auto overlay = ui::Window::create(ui::Rect(0, 0, 320, 20));
    overlay->windowLevel = ui::WindowLevelStatusBar;
    auto root = uitest::LoggingController::make("R", log2);
    main->setRootViewController(root);
    // The view may or may not have been loaded by now. If it has, loading must be the first thing
    // logged.
    EXPECT_TRUE(log2->empty() || log2->front() == "R load");
    EXPECT_FALSE(root->isVisible());  // a hidden window shows nothing
    // Plain show makes a window visible without making it the key window.
    overlay->show();
    main->makeKeyAndVisible();
    EXPECT_TRUE(root->isVisible());
    EXPECT_TRUE(main->isKeyWindow());
    EXPECT_FALSE(overlay->isKeyWindow());
    // The order follows the window level and not the order of showing: the overlay was shown first
    // but comes last because its level is higher.
    EXPECT_EQ(app->windows(), (std::vector<std::shared_ptr<ui::Window>>{main, overlay}));
    EXPECT_EQ(app->keyWindow(), main);
    EXPECT_EQ(app->frontViewController(), root);
    auto other = uitest::LoggingController::make("O", log2);
    // In a visible window the swap takes effect at once: the old root disappears and the new one
    // appears.
    main->setRootViewController(other);
    EXPECT_FALSE(root->isVisible());
    EXPECT_TRUE(other->isVisible());
    main->hide();
    EXPECT_FALSE(other->isVisible());
    // The overlay is still shown, as the count of 1 below confirms, but it does not become the key
    // window.
    EXPECT_EQ(app->keyWindow(), nullptr);
    EXPECT_EQ(app->windows().size(), 1u);
}

TEST_F(ApplicationTest, RenderedScreenStacksTheShownWindows) {
    auto main = ui::Window::create();
    main->setBackgroundColor(gfx::Color::white());
    auto top = ui::Window::create(ui::Rect(0, 0, 320, 20));
    top->windowLevel = ui::WindowLevelStatusBar;
    top->setBackgroundColor(gfx::Color::red());
    main->makeKeyAndVisible();
    top->show();
    // At scale 1 one point is one pixel, so the picture has the size of the phone screen and the
    // points below can be used as pixel positions.
    gfx::Image image = app->renderScreen(1);
    ASSERT_EQ(image.pixelWidth(), 320);
    ASSERT_EQ(image.pixelHeight(), 568);
    auto px = [&](int x, int y) {
        // Pixels lie row by row with four bytes each: (10, 10) starts at (10 * 320 + 10) * 4 =
        // 12840. The fourth byte, alpha, is left out of the comparison.
        size_t i = (static_cast<size_t>(y) * 320 + x) * 4;
        return std::vector<int>{image.rgba()[i], image.rgba()[i + 1], image.rgba()[i + 2]};
    };
    // y 10 lies within the 20 points of the top window and must hide the white one. y 300 lies
    // below it, where only the main window draws.
    EXPECT_EQ(px(10, 10), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(px(10, 300), (std::vector<int>{255, 255, 255}));
    // Written below the fixture's temporary home.
    auto path = home.root() / "screen.png";
    ASSERT_TRUE(app->renderScreenToPng(path).ok());
    EXPECT_TRUE(core::fileExists(path));
}

namespace {

// Logs the rotation steps and limits them through its mask, which a test can change while the
// controller is shown.
class TurningController : public ui::ViewController {
public:
    explicit TurningController(std::shared_ptr<Log> log) : log(std::move(log)) {}
    unsigned supportedInterfaceOrientations() const override { return mask; }
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation o, double) override {
        log->push_back("will " + std::to_string(static_cast<int>(o)));
    }
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation, double) override { log->push_back("animate"); }
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override {
        log->push_back("did from " + std::to_string(static_cast<int>(from)));
    }
    unsigned mask = ui::InterfaceOrientationMaskAllButUpsideDown;
    std::shared_ptr<Log> log;
};

}  // namespace

TEST_F(ApplicationTest, RotationAsksTheFrontControllerAndEndsOnTheClock) {
    auto window = ui::Window::create();
    auto vc = std::make_shared<TurningController>(log);
    window->setRootViewController(vc);
    window->makeKeyAndVisible();
    // Refused by the controller, whose mask leaves out this orientation. Nothing is logged for
    // either refusal.
    EXPECT_FALSE(app->rotateInterface(ui::InterfaceOrientation::PortraitUpsideDown));
    EXPECT_FALSE(app->rotateInterface(ui::InterfaceOrientation::Portrait));  // already there
    ASSERT_TRUE(app->rotateInterface(ui::InterfaceOrientation::LandscapeLeft, 0.5));
    // The new orientation holds as soon as the turn starts. The first two callbacks come at once
    // too, while the last waits for the half second.
    EXPECT_EQ(app->statusBarOrientation(), ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(*log, (Log{"will 4", "animate"}));
    rltest::advance(0.5);
    // The last callback names the old orientation, portrait, which is 1, and not the new one,
    // which is 4.
    EXPECT_EQ(log->back(), "did from 1");
    // The interface is in landscape now, so the refusal below comes from the narrowed mask and not
    // from already being there.
    vc->mask = ui::InterfaceOrientationMaskLandscapeLeft;
    EXPECT_FALSE(app->rotateInterface(ui::InterfaceOrientation::Portrait));
}

// A window of its own made key (a tip over the app) gives the keys back to
// the front window still shown when it goes: what is opened next (a sheet
// in the key window) has a window to show in.
TEST_F(ApplicationTest, AKeyWindowThatGoesGivesTheKeysToTheFrontWindowLeft) {
    app->launch();
    auto main = ui::Window::create();
    main->makeKeyAndVisible();
    auto clock = ui::Window::create(ui::Rect(0, 0, 320, 20));
    // Its level puts it in front of the main window, so the checks below show that being in front
    // is not enough to get the keys.
    clock->windowLevel = ui::WindowLevelStatusBar;
    clock->show();
    auto tip = ui::Window::create();
    tip->makeKeyAndVisible();
    ASSERT_EQ(app->keyWindow(), tip);
    // Two windows are still shown at this point. The main one gets the keys, although the clock
    // has the higher level.
    tip->hide();
    EXPECT_EQ(app->keyWindow(), main);
    EXPECT_TRUE(main->isKeyWindow());
    main->hide();
    EXPECT_EQ(app->keyWindow(), nullptr) << "a status bar's overlay never takes the keys";
    // The other two are hidden already, so this leaves no window of the test on the screen.
    clock->hide();
}
