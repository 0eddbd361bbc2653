/*
 * Connects the app's separate parts at launch, mostly by storing lambdas in slots that lower
 * layers call later and by registering screen classes under string names. wireApp drives it: a
 * once-flag guards the run, then come the category replacements, the class registrations and the
 * slots. Lambdas that need the application, its delegate or the services hub look them up when
 * they are called, not while the wiring runs. Slots that are handed a root controller do nothing
 * when it is of another class.
 */
#include "app/shell/AppWiring.h"

#include "app/account/AccountScreens.h"
#include "app/category/UIAlertView+iOS8Fix.h"
#include "app/category/UIButton+Localization.h"
#include "app/category/UIImageView+Layout.h"
#include "app/category/UILabel+Enabled.h"
#include "app/category/UINavigationController+iOS6OrientationFix.h"
#include "app/destination/DestinationClasses.h"
#include "app/place/PlaceClasses.h"
#include "app/feed/FeedClasses.h"
#include "app/itineraryscreen/ItineraryScreens.h"
#include "app/notification/InboxClasses.h"
#include "app/mapscreen/MapScreens.h"
#include "app/offline/RouteScreens.h"
#include "app/model/OstraModel.h"
#include "app/model/ostraUploadWaypointAPICall.h"
#include "app/pad/PadStoryboards.h"
#include "app/people/ProfileClasses.h"
#include "app/notification/RLShareService.h"
#include "app/notification/SharingScreens.h"
#include "app/people/OstraShareNewPassportDialog.h"
#include "app/people/PeopleListClasses.h"
#include "app/photo/PhotoClasses.h"
#include "app/shell/OstraAppDelegate.h"
#include "app/shell/OstraServices.h"
#include "app/shell/OstraTutorialController.h"
#include "app/shell/RLIconLabel.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/RLTabBar.h"
#include "app/shell/RLTabBarController.h"
#include "app/shell/RLTitleViewController.h"
#include "app/shell/RLTutorialManager.h"
#include "app/shell/RLTutorialViewController.h"
#include "app/shell/RLWebViewController.h"
#include "app/shell/RootViewController.h"
#include "app/shell/ShellClasses.h"
#include "app/shell/ShellHooks.h"
#include "app/trip/OstraWaypointEditingSupport.h"
#include "app/trip/TripClasses.h"
#include "platform/core/Log.h"
#include "platform/core/ResettableValue.h"
#include "platform/core/ThreadCheck.h"
#include "platform/outside/PushService.h"
#include "platform/outside/TencentWeibo.h"
#include "platform/outside/UrlCallbacks.h"
#include "platform/ui/Application.h"

namespace shell {

namespace {

// Gives null for a null controller as well as for one of another class, so each slot below tests
// the result before using it.
std::shared_ptr<RootViewController> rootScreen(const std::shared_ptr<ui::ViewController>& root) {
    return std::dynamic_pointer_cast<RootViewController>(root);
}

// What the app state asks of the root screen and the tutorials.
void wireModelServices() {
    auto& services = OstraModelServices::shared();
    services.tutorialIsPlaying = [] { return RLTutorialManager::shared()->isPlaying(); };
    // The upload call receives a plain function to call, so the model code needs no knowledge of
    // the dialog's class.
    ostraUploadWaypointAPICall::setNewPassportOffer(&OstraShareNewPassportDialog::offer);
    services.showBadgetWithCount = [](const std::shared_ptr<ui::ViewController>& root, unsigned count) {
        // The unsigned count is capped before the cast: 4000000000 becomes 1000000, where a bare
        // cast would not fit a 32-bit int and would come out negative.
        if (auto screen = rootScreen(root)) screen->showBadgetWithCount(static_cast<int>(std::min(count, 1000000u)));
    };
    services.startTutorial = [](const std::shared_ptr<ui::ViewController>& root) {
        if (auto screen = rootScreen(root)) screen->startTutorial();
    };
    services.selectFirstTab = [](const std::shared_ptr<ui::ViewController>& root) {
        // A root screen may exist without a bar, so both are tested; the other slots that reach
        // the bar do the same.
        if (auto screen = rootScreen(root); screen && screen->bar) (void)screen->bar->setSelectedIndex(0, true);
    };
    services.setSyncingProgress = [](const std::shared_ptr<ui::ViewController>& root, unsigned percent) {
        if (auto screen = rootScreen(root); screen && screen->bar) screen->bar->setSyncingProgress(percent);
    };
    services.changeTabimage = [](const std::shared_ptr<ui::ViewController>& root) {
        if (auto screen = rootScreen(root); screen && screen->bar) screen->bar->changeTabimage();
    };
}

// Pushes and other apps' answers reach the application's delegate.
void wireOutsideServices() {
    // The token and failure handlers call the delegate directly and do nothing when none is set.
    // The payload goes through the application instead.
    outside::PushService::setHandlers(
        [](const core::Data& token) {
            auto app = ui::Application::sharedApplication();
            if (auto d = app->delegate()) d->applicationDidRegisterForRemoteNotificationsWithDeviceToken(*app, token);
        },
        [](const core::Error& error) {
            auto app = ui::Application::sharedApplication();
            if (auto d = app->delegate()) d->applicationDidFailToRegisterForRemoteNotificationsWithError(*app, error);
        },
        [](const Json& payload) { ui::Application::sharedApplication()->deliverRemoteNotification(payload); });
    outside::UrlCallbacks::setOpener([](const core::Url& url, const std::string& sourceApplication) {
        // The parsed URL becomes text again because the delegate's entry point takes a string and
        // parses it itself. The result travels back to the opener's caller.
        return ui::Application::sharedApplication()->deliverOpenURL(url.absoluteString(), sourceApplication);
    });
}

// Slots of the parts below the shell that stand for screens and clients the
// shell holds: the splash ad's web link opens the in-app browser, as the
// router opens a pushed page; the waypoint editor's share switches sign on
// through the hub's clients when the network's app can.
void wireShellSlots() {
    ShellHooks::shared().openWebPage = [](const std::string& url) {
        // The slot returns nothing, so a page that could not be opened shows up in the log alone.
        if (!RLWebViewController::openURL(url, false)) core::logWarning("shell", "no browser opened " + url);
    };
    auto& signOn = waypointEditing::SocialSignOnHooks::shared();
    // A network name other than these two counts as not installed.
    signOn.appInstalled = [](const std::string& network) {
        if (network == "sina") return OstraServices::sharedInstance()->sinaweibo()->isInstalled();
        if (network == "tencent") return outside::TencentWeiboEngine::isSSOSupported();
        return false;
    };
    // Every name but "sina" goes to the tcweibo client, so a further network needs its own branch
    // here and in appInstalled.
    signOn.logIn = [](const std::string& network, std::function<void()> finished) {
        // Both actions are set before logIn starts, so that even an immediate outcome finds them
        // in place.
        auto hub = OstraServices::sharedInstance();
        // One block for both outcomes: the caller reads the link from the user.
        hub->setLoggedInAction(finished);
        hub->setCancelledAction(finished);
        if (network == "sina")
            hub->sinaweibo()->logIn();
        else
            hub->tcweibo()->logIn();
    };
    // Share switches link their network through the share service.
    waypointEditing::ShareLinkHooks::shared().connect = [](int network, waypointEditing::ShareLinkHooks::OAuth oauth,
                                                          std::function<void()> success,
                                                          std::function<void()> failure) {
        // The int must hold a value of RLShareNetwork, because the cast does not check it.
        RLShareService::connect(static_cast<RLShareNetwork>(network), std::move(oauth), std::move(success),
                                std::move(failure));
    };
}

}  // namespace

// Has no once-guard of its own, unlike wireApp. The string literals are the registry's keys and do
// not follow when a C++ class is renamed.
void registerLaunchClasses() {
    auto& registry = ui::ClassRegistry::shared();
    RootViewController::registerNib();
    registerOlderScreen<RootViewController>("RootViewController");
    registerNewerScreen<RLTutorialViewController>(RLTutorialViewController::kClassName);
    OstraTutorialController::registerNib();
    registerOlderScreen<OstraTutorialController>("OstraTutorialController");
    registry.registerClass<RLPlaceholderViewController, RLViewController>(RLPlaceholderViewController::kClassName);
    registry.registerBaseClass<RLTabBarController, OstraViewControllerBase>("RLTabBarController");
    registry.registerClass<RLTabBar, ui::View>("RLTabBar");
    registry.registerClass<RLTitleViewController, ui::ViewController>("RLTitleViewController");
    // Passes its own factory, so instances come from RLIconLabel::create; the registrations just
    // above pass none.
    registry.registerClass<RLIconLabel, ui::View>("RLIconLabel", [] { return RLIconLabel::create(); });
    RLWebViewController::registerClass();
}

void wireApp() {
    RL_ASSERT_MAIN_THREAD();
    // The flag is allocated and never deleted, so it stays valid during static destruction. A
    // process reset turns it back to false, which lets the wiring run again.
    static auto& wired = *new core::ResettableValue<bool>(false);
    if (wired.get()) return;
    // Set before the work begins, so a nested call made during the wiring returns at once instead
    // of starting it over.
    wired.set(true);

    // The replacements go in before any screen class is registered, so no screen built from the
    // registry can miss them.
    Localization::load();
    Layout::load();
    iOS8Fix::load();
    Enabled::load();
    iOS6OrientationFix::install();

    registerShellClasses();
    registerPhotoClasses();
    registerTripClasses();
    mapscreen::registerMapScreens();
    itineraryscreen::registerItineraryScreens();
    account::registerAccountScreens();
    registerTripClasses();
    registerFeedClasses();
    registerProfileClasses();
    registerInboxClasses();
    notification::registerSharingScreens();
    registerPeopleListClasses();
    offline::registerRouteScreens();
    offline::registerTripScreens();
    registerDestinationClasses();
    pad::registerPadClasses();
    registerPlaceClasses();
    registerLaunchClasses();

    // These calls assign the slots and replace what they held; the lambdas themselves run later,
    // when the slots are used.
    wireModelServices();
    wireOutsideServices();
    wireShellSlots();
    // The services hub: its slots now, the hub itself on their first use.
    wireServices();
}

}  // namespace shell
