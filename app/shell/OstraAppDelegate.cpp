/*
 * Brings the app up and keeps its saved state in step with the system's life-cycle calls. Launch
 * runs four stages one after another on the main thread: libraries, app state, window, then the
 * push that may have started the app, and later stages rely on what earlier ones set up. The
 * stages share the OstraModel singleton, which also receives the navigation controller, and reach
 * optional services through OstraServicesHooks, whose callbacks are tested before use because they
 * may be empty. After launch, the system's calls save or restore the model, drop images and store
 * the push token.
 */
#include "app/shell/OstraAppDelegate.h"

#include <algorithm>

#include "app/account/OstraLogic.h"
#include "app/category/UIFont+Replacement.h"
#include "app/category/UIImage+EditedImage.h"
#include "app/category/UINavigationBar+RLUI.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraSyncService.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAppKeys.h"
#include "app/net/OstraServicesHooks.h"
#include "app/net/RLInterfaceManager.h"
#include "app/photo/PhotoEditorSkin.h"
#include "app/offline/RLOfflineRouteManager.h"
#include "app/offline/RLOfflineTripManager.h"
#include "app/photo/XJImageCache.h"
#include "app/shell/AppWiring.h"
#include "app/shell/OstraServices.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/RLTutorialManager.h"
#include "app/shell/RLTutorialViewController.h"
#include "app/shell/RootViewController.h"
#include "app/shell/ShellClasses.h"
#include "app/shell/ShellHooks.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Files.h"
#include "platform/media/Adjustments.h"
#include "platform/core/Format.h"
#include "platform/core/Locale.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/UserDefaults.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/CrashReporter.h"
#include "platform/outside/PhotoEditor.h"
#include "platform/outside/PushService.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBarTextWindow.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kDelegateLog = "OstraAppDelegate";
const gfx::Color kWindowBackground = gfx::RGB(251, 247, 237);

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::vector<std::string>& OstraAppDelegate::photoEditorTools() {
    static const std::vector<std::string> tools = {"stickers",  "orientation", "crop",   "adjustments",
                                                   "sharpness", "draw",        "redeye", "whiten",
                                                   "blemish",   "frames",      "focus"};
    return tools;
}

// Gives null when the application's delegate is of another class, so callers must test the result.
std::shared_ptr<OstraAppDelegate> OstraAppDelegate::shared() {
    return std::dynamic_pointer_cast<OstraAppDelegate>(ui::Application::sharedApplication()->delegate());
}

OstraAppDelegate::OstraAppDelegate() = default;

OstraAppDelegate::~OstraAppDelegate() {
    if (statusBarWindow) statusBarWindow->hide();
}

// ---- Launch ----

bool OstraAppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application& app, const Json& options) {
    RL_ASSERT_MAIN_THREAD();
    (void)app;
    initializeLibraries();
    initializeApplication();
    initializeWindow();
    // Comes last because a push may open a screen, and the navigation controller is put on the
    // model only in initializeWindow.
    handleLaunchOptions(options);
    return true;
}

void OstraAppDelegate::initializeLibraries() {
    shell::wireApp();
    outside::CrashReporter::startWithAPIKey(kOstraCrashReporterAPIKey);
    if (!outside::WXApi::registerApp(kOstraWeChatAppId)) core::logWarning(kDelegateLog, "WeChat did not take the app id");
    // Both switches are set before the start call, so analytics begins with its own crash reports
    // and log off; crashes are left to the reporter started above.
    outside::Analytics::setCrashReportEnabled(false);
    outside::Analytics::setLogEnabled(false);
    outside::Analytics::startWithAppkey(
        kOstraAnalyticsAppKey, core::Device::isPad() ? kOstraAnalyticsChannelPad : kOstraAnalyticsChannelPhone);
    // Must run before other code writes to the image cache: once the new disk folder exists, the
    // move is refused and the old pictures stay behind.
    migrateXJImageCacheDiskFolder();
    // Downloaded route and trip folders are read-only image folders (routes
    // first); then the old layouts move, trips first.
    auto routes = RLOfflineRouteManager::sharedOfflineRouteManager();
    auto trips = RLOfflineTripManager::sharedOfflineTripManager();
    routes->registerCustomImageChachePaths();
    trips->registerCustomImageChachePaths();
    trips->migrateOfflineTrips();
    routes->migrateOfflineRoutes();
    auto images = XJImageCache::sharedImageCache();
    images->setMaxCacheSize(kImageCacheDiskLimit);
    images->setMemCacheCountLimit(kImageCacheMemoryLimit);
    RLInterfaceManager::setNetworkActivityIndicatorEnabled(true);
    (void)RLInterfaceManager::shared();
    // Photos edited in the library come in with their edits.
    EditedImage::setAdjustmentRenderer(media::renderAdjustments);
    if (!core::Device::isPad()) {
        outside::PhotoEditor::beginLoadingResources();
        ZQEffectContentPackUnifiedSelectionViewCellSkin::setup();
        outside::PhotoEditor::setToolOrder(photoEditorTools());
    }
}

// Moves the old folder under the caches directory to the path the image cache uses now. It ends
// early when the flag is set, when there is no old folder, or when the target exists. A failed
// move is logged and launch goes on, at the cost of fetching those pictures again.
void OstraAppDelegate::migrateXJImageCacheDiskFolder() {
    auto defaults = core::UserDefaults::standardUserDefaults();
    if (defaults->boolForKey(kImageCacheMovedKey)) return;
    // Set before moving, so a move that fails is never tried again.
    defaults->setBool(true, kImageCacheMovedKey);
    // Written out at once, so the flag also survives a crash in the middle of the move.
    defaults->synchronizeOrLog();
    core::fs::path old = core::AppHome::caches() / kOldImageCacheFolder;
    std::error_code error;
    // The error_code overloads do not throw, so a missing folder, as on a new installation, and an
    // unreadable one both end quietly here.
    if (!core::fs::is_directory(old, error)) return;
    core::fs::path target = XJImageCache::sharedImageCache()->diskCachePath;
    if (core::fs::exists(target, error)) {
        core::logWarning(kDelegateLog, "the image cache folder exists already; the old one stays where it is");
        return;
    }
    // A rename needs the target's parent folder. An error from this call is overwritten by the
    // rename's own result, which fails in turn if the parent is missing and is the one logged.
    core::fs::create_directories(core::fs::path(target).parent_path(), error);
    core::fs::rename(old, target, error);
    if (error) core::logWarning(kDelegateLog, "the old image cache could not be moved: " + error.message());
}

void OstraAppDelegate::initializeApplication() {
    // Asking for the instance makes the app state exist before the steps below; the local variable
    // has no other use.
    auto model = OstraModel::sharedInstance();
    // The profile-picture uploads live from now on, whichever screen starts one.
    (void)OstraLogic::sharedInstance();
    if (const auto& registerDevice = OstraServicesHooks::shared().registerForDeviceID) registerDevice();
    // Done before initializeWindow, so the font table is in place when the first screens are
    // built.
    initFont();
    (void)RLTutorialManager::shared();

    auto app = ui::Application::sharedApplication();
    unsigned types =
        ui::RemoteNotificationTypeBadge | ui::RemoteNotificationTypeSound | ui::RemoteNotificationTypeAlert;
    // A negative result means an older system: "7.1" takes the single call, while "8.0" compares
    // equal and goes to the other branch. There, permission for alerts and registration for a
    // token are separate requests, and both are needed.
    if (core::Device::compareSystemVersion("8.0") < 0) {
        app->registerForRemoteNotificationTypes(types);
    } else {
        app->registerUserNotificationSettings(ui::UserNotificationSettings{types, {}});
        app->registerForRemoteNotifications();
    }

    auto languages = core::Bundle::localizations();
    std::string language = core::Bundle::currentLocalization();
    // With version "5.2" and localization "en" the text is the web view's agent followed by "
    // @Roamlight/5.2/en". When the current localization is empty the bundle's first one stands in,
    // and if there is none the last part stays empty.
    std::string agent = core::format(kUserAgentFormat, ui::WebView::standardUserAgent(), core::Bundle::shortVersion(),
                                     language.empty() && !languages.empty() ? languages.front() : language);
    // Registered defaults are a fallback held in memory and not saved, so this has to be repeated
    // at each launch, ahead of the screens that may open a web view.
    core::UserDefaults::standardUserDefaults()->registerDefaults(Json{{kUserAgentKey, agent}});
    (void)model;
}

// The first preferred language picks the table, with "en" standing in for an empty list. A failure
// is logged and does not stop the launch.
void OstraAppDelegate::initFont() {
    auto languages = core::Locale::preferredLanguages();
    std::string first = languages.empty() ? std::string("en") : languages.front();
    core::logIfFailed(Replacement::setReplacementDictionary(Replacement::initFontTable(first)), kDelegateLog,
                      "installing the font table");
}

void OstraAppDelegate::initializeWindow() {
    if (core::Device::isPad())
        initializeWindowPad();
    else
        initializeWindowPhone();
}

std::shared_ptr<ui::Window> OstraAppDelegate::showStatusBarAndColourWindow() {
    ui::Application::sharedApplication()->setStatusBarHidden(false, ui::StatusBarAnimation::Fade);
    // The main interface file gives the window; without one the app makes it.
    auto mainWindow = window();
    // The new window is handed to the delegate, so window() finds it from then on and the caller
    // never gets null.
    if (!mainWindow) {
        mainWindow = ui::Window::create();
        setWindow(mainWindow);
    }
    mainWindow->setBackgroundColor(kWindowBackground);
    return mainWindow;
}

void OstraAppDelegate::initializeWindowPhone() {
    auto mainWindow = showStatusBarAndColourWindow();
    // The cast gives null both when there is no root and when the root is of another kind; in
    // either case a new navigation controller takes its place.
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(mainWindow->rootViewController());
    if (!nav) {
        nav = RLNavigationController::create();
        mainWindow->setRootViewController(nav);
    }
    navigationController = nav;
    nav->setNavigationBarHidden(true);
    nav->navigationBar()->translucent = false;
    auto root = RootViewController::initWithDefaultView();
    // Replaces the whole stack, so a screen that came with the interface file does not stay
    // beneath the root.
    nav->setViewControllers({root}, false);
    // The delegate and the model hold the same controller; code that swaps it must set both.
    OstraModel::sharedInstance()->rootNavigationController = nav;

    RLUI::setup();
    mainWindow->makeKeyAndVisible();

    auto& hub = OstraServicesHooks::shared();
    if (hub.fetchSplashImage) hub.fetchSplashImage();
    if (hub.showSplashImage) hub.showSplashImage();

    // The registry is asked first. When the class is not registered, updateNameVC stays null and
    // its users have to allow for that.
    if (ui::ClassRegistry::shared().isRegistered("RLUpdateNameViewController"))
        updateNameVC = shell::makeScreen("RLUpdateNameViewController");

    buildStatusBarWindow();

    auto model = OstraModel::sharedInstance();
    // Presented after the window is visible, since a screen can be presented only over one that is
    // in a window. skipTutorial also runs when create gives no screen, so the attempt is not
    // repeated at the next launch.
    if (model->showTutorial()) {
        if (auto tutorial = RLTutorialViewController::create())
            mainWindow->rootViewController()->presentViewController(tutorial, false);
        model->skipTutorial();
    }
    if (model->shouldShowHotUsersForOldUsers()) model->showHotusersForOldUsers();
}

void OstraAppDelegate::initializeWindowPad() {
    auto mainWindow = showStatusBarAndColourWindow();
    // Unlike on the phone, a root that is already there is kept whatever its class.
    if (!mainWindow->rootViewController()) {
        // No interface file gave the tablet's root yet: its class by name, else a titled placeholder.
        std::shared_ptr<ui::ViewController> root;
        if (ui::ClassRegistry::shared().isRegistered(kPadRootClassName)) root = shell::makeScreen(kPadRootClassName);
        if (!root) root = RLPlaceholderViewController::forClass(kPadRootClassName, "Roamlight");
        mainWindow->setRootViewController(RLNavigationController::create(root));
    }
    // Null when the interface file's root is not a navigation controller; the model's controller
    // is then left untouched.
    navigationController = std::dynamic_pointer_cast<ui::NavigationController>(mainWindow->rootViewController());
    if (navigationController) OstraModel::sharedInstance()->rootNavigationController = navigationController;
    RLUI::setup();
    // The tablet has no status-bar text window: its texts go nowhere.
    ui::StatusBarTextWindow::shared().setPresenter([](const std::optional<std::string>&) {});
    if (!mainWindow->isVisible()) mainWindow->makeKeyAndVisible();
}

void OstraAppDelegate::handleLaunchOptions(const Json& options) {
    // An ordinary launch has no such entry and ends here, as does a payload that is not a JSON
    // object.
    const Json* payload = core::field(options, ui::UIApplicationLaunchOptionsRemoteNotificationKey);
    if (!payload || !payload->is_object()) return;
    // Set before the push is delivered, so the flag is already up while the push is being handled.
    OstraModel::sharedInstance()->jumpToNotificationPageAfterLogin = true;
    applicationDidReceiveRemoteNotification(*ui::Application::sharedApplication(), *payload);
}

// ---- Life cycle ----

void OstraAppDelegate::applicationDidEnterBackground(ui::Application& app) {
    // This save matters most, because the system may end a suspended app without calling
    // applicationWillTerminate.
    OstraModel::sharedInstance()->saveForOfflineMode();
    app.setApplicationIconBadgeNumber(0);
}

void OstraAppDelegate::applicationWillEnterForeground(ui::Application& app) {
    (void)app;
    OstraModel::sharedInstance()->loadDataForOfflineMode();
    if (!core::Device::isPad())
        if (const auto& fetch = OstraServicesHooks::shared().fetchSplashImage) fetch();
}

void OstraAppDelegate::applicationDidBecomeActive(ui::Application& app) {
    (void)app;
    if (const auto& check = OstraServicesHooks::shared().checkNewVersion) check();
    // The hub owns the sync service.
    OstraServices::sharedInstance()->syncService()->timeToCheck();
}

void OstraAppDelegate::applicationWillTerminate(ui::Application& app) {
    (void)app;
    OstraModel::sharedInstance()->saveForOfflineMode();
}

// Without a current trip there is nothing to drop. The trip itself and its points stay; just the
// images held by the loaded points go.
void OstraAppDelegate::applicationDidReceiveMemoryWarning(ui::Application& app) {
    (void)app;
    auto trip = OstraModel::sharedInstance()->currentTripInfo();
    if (!trip) return;
    // The objects gathered first, as dropping images may change the list; a
    // point still kept as a row holds no image.
    std::vector<std::shared_ptr<OstraWaypoint>> objects;
    for (size_t i = 0; i < trip->points.size(); ++i)
        if (!trip->points.isRow(i) && trip->points.objectAt(i)) objects.push_back(trip->points.objectAt(i));
    // The vector shares ownership, so a point that leaves the trip's list during this loop stays
    // alive until the loop ends.
    for (const auto& point : objects) point->clearImageNow();
}

// Brackets are trimmed at the two ends only, before the blanks go, so a blank outside a bracket
// would leave that bracket in place. Empty text, or text made of brackets alone, gives an empty
// string.
std::string OstraAppDelegate::deviceTokenText(const std::string& printedForm) {
    std::string text = printedForm;
    auto isBracket = [](char c) { return c == '<' || c == '>'; };
    while (!text.empty() && isBracket(text.front())) text.erase(text.begin());
    while (!text.empty() && isBracket(text.back())) text.pop_back();
    // remove shifts the kept characters forward and erase cuts the leftover tail: "ab cd 12"
    // shrinks from eight characters to six.
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

void OstraAppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application& app,
                                                                                   const core::Data& deviceToken) {
    (void)app;
    // Stored first, because registerForDeviceToken takes no argument and so has to find the token
    // on the model.
    OstraModel::sharedInstance()->deviceToken = deviceTokenText(outside::PushService::tokenDescription(deviceToken));
    OstraModelServices::shared().registerForDeviceToken();
}
