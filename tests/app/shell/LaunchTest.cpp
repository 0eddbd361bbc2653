// The launch: its steps and their order, what it wires and configures, the
// push that started the app, the one-time moves and tutorial, the tablet's
// reduced window, and the life-cycle events.
#include <fstream>

#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAppKeys.h"
#include "app/photo/XJImageCache.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadRootTabBarController.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/RLTutorialManager.h"
#include "app/shell/RLTutorialViewController.h"
#include "app/widgets/OstraStatusBarFlag.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/UserDefaults.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/CrashReporter.h"
#include "platform/outside/PhotoEditor.h"
#include "platform/outside/PushService.h"
#include "platform/outside/WeChat.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBarTextWindow.h"
#include "platform/ui/WebView.h"
#include "tests/app/shell/LaunchTestSupport.h"

namespace launchtest {
namespace {

// Whole lists are compared here, so a step or hub call that is missing, added or out of order
// fails the test.
TEST_F(LaunchTest, RunsTheFourStepsInOrderAndAnswersYes) {
    EXPECT_TRUE(launch());
    EXPECT_EQ(*delegate->notes, (Notes{"libraries", "application", "window", "options"}));
    // The root screen is the only screen of the window's navigation controller, whose bar is hidden.
    auto root = rootScreen();
    ASSERT_TRUE(root);
    EXPECT_EQ(delegate->navigationController->viewControllers().size(), 1u);
    // The model holds the same navigation controller as the delegate, so code that pushes screens
    // through the model works on the stack in the window.
    EXPECT_EQ(OstraModel::sharedInstance()->rootNavigationController, delegate->navigationController);
    // The bar was hidden at first; the featured tab, on view now, shows it.
    EXPECT_FALSE(delegate->navigationController->isNavigationBarHidden());
    EXPECT_FALSE(delegate->navigationController->navigationBar()->translucent);
    EXPECT_TRUE(delegate->window()->isKeyWindow());
    EXPECT_EQ(delegate->window()->backgroundColor(), gfx::RGB(251, 247, 237));
    EXPECT_EQ(ui::Application::sharedApplication()->applicationState(), ui::ApplicationState::Active);
    // The hub: device registration, then the splash ad fetched for next time and shown.
    EXPECT_EQ(*hubCalls, (Notes{"registerForDeviceID", "fetchSplashImage", "showSplashImage", "checkNewVersion"}));
}

// The keys are compared with the app's constants, so this checks that the launch hands each one to
// the right service, not what the keys are.
TEST_F(LaunchTest, ConfiguresTheOutsideServicesAndTheImageCache) {
    ASSERT_TRUE(launch());
    EXPECT_EQ(outside::CrashReporter::apiKey(), kOstraCrashReporterAPIKey);
    EXPECT_EQ(outside::WeChatApp::registeredAppId(), kOstraWeChatAppId);
    EXPECT_EQ(outside::Analytics::appKey(), kOstraAnalyticsAppKey);
    EXPECT_EQ(outside::Analytics::channelId(), "AppStore_iphone");
    auto images = XJImageCache::sharedImageCache();
    // 100 * 1024 * 1024 bytes, so 100 MiB on disk; the limit for memory counts images, not bytes.
    EXPECT_EQ(images->maxCacheSize(), 104857600u);
    EXPECT_EQ(images->memCache->countLimit(), 20u);
    EXPECT_TRUE(outside::PhotoEditor::resourcesLoading());
    EXPECT_EQ(outside::PhotoEditor::toolOrder(), OstraAppDelegate::photoEditorTools());
    // The comparison above uses the delegate's own list on both sides and would still pass if a
    // tool were lost from it. The fixed count catches that.
    EXPECT_EQ(outside::PhotoEditor::toolOrder().size(), 11u);
}

TEST_F(LaunchTest, WiresTheAppsPartsAndStartsNoWebEngine) {
    ASSERT_TRUE(launch());
    // The category replacements, the class registry, the app delegate's flag.
    EXPECT_TRUE(ui::Button::titleAttributeHook);
    EXPECT_TRUE(ui::ImageView::intrinsicContentSizeHook);
    auto& registry = ui::ClassRegistry::shared();
    for (const char* name : {"RootViewController", "RLTutorialViewController", "RLNavigationController",
                             "OstraFullScreenController", "PIKImagePickerController", "RLPlaceholderViewController"})
        EXPECT_TRUE(registry.isRegistered(name)) << name;
    // Set through the static flag and read from the delegate, so it passes only if the launch has
    // connected the two.
    OstraStatusBarFlag::setStatusBarNeedsHidden(true);
    EXPECT_TRUE(delegate->statusBarNeedsHidden());
    // The user agent is a registered default, built without the engine.
    auto defaults = core::UserDefaults::standardUserDefaults();
    std::string expected = core::format(OstraAppDelegate::kUserAgentFormat, ui::WebView::standardUserAgent(),
                                        core::Bundle::shortVersion(), core::Bundle::currentLocalization());
    EXPECT_EQ(defaults->stringForKey("UserAgent"), expected);
    EXPECT_NE(expected.find(" @Roamlight/"), std::string::npos);
    // Removing a key only drops a stored value. The text is still there afterwards because it was
    // registered as a default, which has to be done again at each launch.
    defaults->removeObjectForKey("UserAgent");
    EXPECT_EQ(defaults->stringForKey("UserAgent"), expected);  // registered, not stored
    // Checked last, after the standard user agent has been asked for above, so that call is
    // covered too.
    EXPECT_FALSE(ui::WebView::isEngineRunning());
}

// Before 8.0 the notification types go straight into the registration and the settings stay empty.
// From 8.0 on the same types are passed as settings first, and the registration follows.
TEST_F(LaunchTest, PushRegistrationFollowsTheSystemVersion) {
    unsigned all = ui::RemoteNotificationTypeBadge | ui::RemoteNotificationTypeSound | ui::RemoteNotificationTypeAlert;
    app()->setRemoteNotificationToken({1, 2, 3});
    ASSERT_TRUE(launch());  // 7.1: the types, no settings
    EXPECT_EQ(app()->registrationRequests(), 1);
    EXPECT_EQ(app()->enabledRemoteNotificationTypes(), all);
    EXPECT_EQ(app()->currentUserNotificationSettings().types, 0u);

    // The version is changed before the relaunch because the choice is made during launch. The
    // request count is 1 again and not 2, so it starts anew with the relaunch.
    systemVersion = "8.1";
    ASSERT_TRUE(relaunch());  // 8.0 and later: the settings, then the registration
    EXPECT_EQ(app()->currentUserNotificationSettings(), (ui::UserNotificationSettings{all, {}}));
    EXPECT_EQ(app()->registrationRequests(), 1);
}

TEST_F(LaunchTest, TheDeviceTokenIsStoredAsOneRunOfHexDigits) {
    // Angle brackets and spaces are dropped and the digits are kept as they are; a token without
    // bytes gives an empty text.
    EXPECT_EQ(OstraAppDelegate::deviceTokenText("<ab cd 12>"), "abcd12");
    EXPECT_EQ(OstraAppDelegate::deviceTokenText("<0a1b2c3d 4e5f6071>"), "0a1b2c3d4e5f6071");
    EXPECT_EQ(OstraAppDelegate::deviceTokenText("<>"), "");
    bool registered = false;
    // Five bytes, one more than the groups of four in the text above, so the stored token must be
    // ten digits without a gap and keep the leading zero of 0a.
    app()->setRemoteNotificationToken({0x0a, 0x1b, 0x2c, 0x3d, 0x4e});
    ASSERT_TRUE(launch());
    // Set after the launch, whose wiring would otherwise put the app's own handler in its place.
    OstraModelServices::shared().registerForDeviceToken = [&] { registered = true; };
    // 7 is badge, sound and alert together (1 + 2 + 4). The token comes back on a later turn of
    // the loop, hence the drain before the checks.
    app()->registerForRemoteNotificationTypes(7);
    rltest::drain();
    EXPECT_EQ(OstraModel::sharedInstance()->deviceToken, "0a1b2c3d4e");
    EXPECT_TRUE(registered);
}

TEST_F(LaunchTest, APushThatStartedTheAppReachesTheRouterOnce) {
    // The trip id is 2^33 + 1, given as text. It does not fit into 32 bits, and the router must
    // get the payload unchanged.
    Json payload = {{"trip_id", "8589934593"}, {"aps", {{"alert", "New comment"}}}};
    ASSERT_TRUE(launch({{ui::UIApplicationLaunchOptionsRemoteNotificationKey, payload}}));
    // Leaves time for a delayed handover, and also for a second one, which the count of one would
    // show up.
    rltest::advance(5);
    ASSERT_EQ(pushes->size(), 1u);
    EXPECT_EQ(pushes->front(), payload);
    EXPECT_TRUE(OstraModel::sharedInstance()->jumpToNotificationPageAfterLogin);
    // A plain launch sets nothing.
    ASSERT_TRUE(relaunch());
    // The list of pushes lives on across the relaunch, so a count that is still 1 means that the
    // plain launch delivered nothing. The jump flag, by contrast, must be false again.
    EXPECT_EQ(pushes->size(), 1u);
    EXPECT_FALSE(OstraModel::sharedInstance()->jumpToNotificationPageAfterLogin);
}

TEST_F(LaunchTest, PushesWhileRunningGoToTheRouter) {
    ASSERT_TRUE(launch());
    // Comes in through the push service and not through the launch options, but ends at the same
    // router.
    outside::PushService::deliver({{"user_id", 7}});
    rltest::drain();
    ASSERT_EQ(pushes->size(), 1u);
    EXPECT_EQ(pushes->front(), (Json{{"user_id", 7}}));
}

// The first launch moves the old folder to the path the image cache uses, contents included, and
// sets the flag. On the second launch the flag alone decides, even though there is again a folder
// that could be moved.
TEST_F(LaunchTest, TheOldImageCacheFolderMovesOnceAndItsFlagIsSetFirst) {
    auto old = home.caches() / "ImageCache";
    std::filesystem::create_directories(old);
    std::ofstream(old / "picture") << "jpeg";
    ASSERT_TRUE(launch());
    // Asked for after the launch, so the path is the one the configured cache really works with.
    auto target = std::filesystem::path(XJImageCache::sharedImageCache()->diskCachePath);
    EXPECT_TRUE(std::filesystem::exists(target / "picture"));
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_TRUE(core::UserDefaults::standardUserDefaults()->boolForKey(OstraAppDelegate::kImageCacheMovedKey));

    // A folder that turns up later is never moved: the flag is set.
    std::filesystem::create_directories(old);
    std::ofstream(old / "second") << "jpeg";
    ASSERT_TRUE(relaunch());
    EXPECT_TRUE(std::filesystem::exists(old / "second"));
    EXPECT_FALSE(std::filesystem::exists(target / "second"));
}

// Calls the move directly on a delegate that was never launched, so nothing else touches the
// folders between the two attempts.
TEST_F(LaunchTest, AMoveThatFailsIsNotTriedAgain) {
    auto old = home.caches() / "ImageCache";
    std::filesystem::create_directories(old);
    // The image cache's folder is a file: the move cannot happen.
    delegate = std::make_shared<NotingDelegate>();
    auto target = std::filesystem::path(XJImageCache::sharedImageCache()->diskCachePath);
    // The parent folder has to exist, or the stream below could not create the file that blocks
    // the move.
    std::filesystem::create_directories(target.parent_path());
    std::ofstream(target) << "in the way";
    delegate->migrateXJImageCacheDiskFolder();
    // The flag is set although the move failed, and the old folder stays where it was with nothing
    // lost from it.
    EXPECT_TRUE(core::UserDefaults::standardUserDefaults()->boolForKey(OstraAppDelegate::kImageCacheMovedKey));
    EXPECT_TRUE(std::filesystem::is_directory(old));
    // With the obstacle gone a second attempt could succeed. That the old folder still stays put
    // shows that the flag holds it back and not the file.
    std::filesystem::remove(target);
    delegate->migrateXJImageCacheDiskFolder();
    EXPECT_TRUE(std::filesystem::is_directory(old));  // flag set: never again
}

// Two states are followed here. The model stops asking for the tutorial as soon as it has been
// presented, while the manager reports an installed app only from the second launch on.
TEST_F(LaunchTest, TheFirstRunTutorialShowsOncePerInstallation) {
    ASSERT_TRUE(launch());
    auto presented = delegate->window()->rootViewController()->presentedViewController();
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->className(), RLTutorialViewController::kClassName);
    EXPECT_FALSE(OstraModel::sharedInstance()->showTutorial());
    EXPECT_FALSE(RLTutorialManager::shared()->hasInstalled());

    ASSERT_TRUE(relaunch());
    EXPECT_FALSE(delegate->window()->rootViewController()->presentedViewController());
    EXPECT_TRUE(RLTutorialManager::shared()->hasInstalled());
}

// The window is built during launch and stays hidden until a text arrives. It sits at the status
// bar's level and its label fills it.
TEST_F(LaunchTest, TheStatusBarTextWindowIsBuiltHiddenOnThePhone) {
    ASSERT_TRUE(launch());
    ASSERT_TRUE(delegate->statusBarWindow);
    EXPECT_FALSE(delegate->statusBarWindow->isVisible());
    EXPECT_EQ(delegate->statusBarWindow->frame(), ui::Rect(0, 0, 320, 20));
    EXPECT_EQ(delegate->statusBarWindow->windowLevel, ui::WindowLevelStatusBar);
    EXPECT_EQ(delegate->statusBarLabel->frame(), ui::Rect(0, 0, 320, 20));
    // The delegate holds the spinner weakly, so locking it also shows that something else keeps it
    // alive.
    auto spinner = delegate->statusBarIndicator.lock();
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->frame(), ui::Rect(144, 0, 20, 20));
    // It is already turning while the window is hidden, so showing a text only has to place the
    // spinner, not start it.
    EXPECT_TRUE(spinner->isAnimating());
}

// On the tablet the launch leaves out the status-bar window, the name view, the tutorial, the
// splash ad and the loading of the photo editor's resources. The window colour and the analytics
// channel are still set.
TEST_F(LaunchTest, TheTabletGetsOnlyItsWindowAndBarLook) {
    pad = true;
    // The device kind is set first, and the delegate and its window are made only after prepare().
    // The launch below then has to use this window and not build another.
    prepare();
    // The tablet's window comes from its interface file, with a navigation controller as root.
    delegate = std::make_shared<NotingDelegate>();
    auto window = ui::Window::create();
    // The root has to be a navigation controller, because the delegate takes its own
    // navigationController from it, as the comparison below shows.
    window->setRootViewController(ui::NavigationController::create(ui::ViewController::create()));
    delegate->setWindow(window);
    ASSERT_TRUE(launch());
    EXPECT_EQ(window->backgroundColor(), gfx::RGB(251, 247, 237));
    EXPECT_EQ(delegate->navigationController, window->rootViewController());
    EXPECT_FALSE(delegate->statusBarWindow);
    EXPECT_FALSE(delegate->updateNameVC);
    EXPECT_FALSE(window->rootViewController()->presentedViewController());
    EXPECT_EQ(countOf("fetchSplashImage"), 0u);
    EXPECT_EQ(countOf("showSplashImage"), 0u);
    EXPECT_EQ(outside::Analytics::channelId(), "AppStore_ipad");
    EXPECT_FALSE(outside::PhotoEditor::resourcesLoading());
    // Status-bar texts go nowhere.
    ui::StatusBarTextWindow::shared().showText("Uploading");
    rltest::drain();
    // There is no status-bar window to ask here, so the windows of the app are searched instead:
    // none may reach the status bar's level.
    for (const auto& w : app()->windows()) EXPECT_LT(w->windowLevel, ui::WindowLevelStatusBar);
    // Entering the foreground fetches no splash ad.
    app()->enterBackground();
    app()->enterForeground();
    // The phone does fetch a splash ad at this point, as the life-cycle test shows.
    EXPECT_EQ(countOf("fetchSplashImage"), 0u);
}

// Here no window is prepared in advance, so the launch has to provide the window, the navigation
// controller and the tab frame by itself.
TEST_F(LaunchTest, TheTabletStartsInItsTabFrame) {
    pad = true;
    prepare();
    ASSERT_TRUE(launch());
    auto nav = delegate->navigationController;
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav, delegate->window()->rootViewController());
    auto root = std::dynamic_pointer_cast<RLPadRootTabBarController>(nav->viewControllers().front());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->className(), OstraAppDelegate::kPadRootClassName);
    EXPECT_EQ(root->storyboard()->name(), pad::kMainStoryboard) << "made from its scene, so its segues work";
    EXPECT_EQ(OstraModel::sharedInstance()->rootNavigationController, nav);
}

// Going to the background resets the badge from 4 to 0. Coming back fetches the next splash ad and
// checks for a new version, but neither shows an ad nor registers the device again.
TEST_F(LaunchTest, TheLifeCycleSavesRestoresAndChecks) {
    ASSERT_TRUE(launch());
    app()->setApplicationIconBadgeNumber(4);
    // Drops the calls made during launch, so that the list below holds only those of the
    // life-cycle events.
    hubCalls->clear();
    app()->enterBackground();
    EXPECT_EQ(app()->applicationIconBadgeNumber(), 0);
    app()->enterForeground();
    EXPECT_EQ(*hubCalls, (Notes{"fetchSplashImage", "checkNewVersion"}));
}

// The photo is red in memory while its file is made blue, so the colour that image() returns tells
// where it came from: red before the warning, blue after it.
TEST_F(LaunchTest, AMemoryWarningDropsTheCurrentTripsImagesInMemory) {
    ASSERT_TRUE(launch());
    auto model = OstraModel::sharedInstance();
    model->setCurrentTripInfo(nullptr);
    app()->simulateMemoryWarning();  // without a current trip: nothing happens
    auto trip = std::make_shared<OstraTrip>();
    auto point = std::make_shared<OstraWaypoint>();
    point->localId = "memory-1";
    point->setType(OstraWaypointType::Photo);
    // Stored, then shown again: the photo is in memory and on disk.
    point->setImage(gfx::Image::fromColor({0.8, 0.1, 0.1, 1}, 8, 8));
    // Saving writes the red picture to the point's file; setting the image again afterwards makes
    // sure that it is held in memory too.
    point->saveOriginalImage();
    point->setImage(gfx::Image::fromColor({0.8, 0.1, 0.1, 1}, 8, 8));
    trip->points = {point};
    // The warning only concerns the trip the model calls current, so the point has to belong to
    // it.
    model->setCurrentTripInfo(trip);
    // The file now holds another picture: what image() gives tells memory from file.
    auto blue = gfx::Image::fromColor({0.1, 0.1, 0.8, 1}, 8, 8).jpegData(0.9);
    ASSERT_TRUE(blue.ok());
    // The file is overwritten without telling the point, so its picture in memory stays red.
    ASSERT_TRUE(core::writeAtomically(point->originalImagePath(), *blue).ok());
    ASSERT_TRUE(point->image());
    // JPEG does not keep colours exactly, so the checks use a limit of 0.6, well between the 0.8
    // and 0.1 of the two pictures, and not equality.
    EXPECT_GT(point->image()->pixel(4, 4).r, 0.6);
    app()->simulateMemoryWarning();
    // The image is dropped from memory but not lost: asking for it again reads the file, which
    // must still be there.
    ASSERT_TRUE(point->image());
    EXPECT_GT(point->image()->pixel(4, 4).b, 0.6);
}

}  // namespace
}  // namespace launchtest
