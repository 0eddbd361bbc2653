#include "app/pad/PadStoryboards.h"

#include <algorithm>

#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/pad/PadLayout.h"
#include "app/pad/RLPadAddNewPOIViewController.h"
#include "app/pad/RLPadPOISearch.h"
#include "app/pad/RLPadDatePickerViewController.h"
#include "app/pad/RLPadEmbedSegue.h"
#include "app/pad/RLPadImagePicker.h"
#include "app/pad/RLPadMapReplayViewController.h"
#include "app/pad/RLPadNavigationController.h"
#include "app/pad/RLPadRootTabBarController.h"
#include "app/pad/RLPadShareTripViewControllers.h"
#include "app/pad/RLPadShareViewControllers.h"
#include "app/pad/RLPadSignInViewControllers.h"
#include "app/pad/RLPadTripCommentViewController.h"
#include "app/pad/RLPadTripEditViewController.h"
#include "app/pad/RLPadTripCreateViewController.h"
#include "app/pad/RLPadTripEditPopovers.h"
#include "app/pad/RLPadTripViewController.h"
#include "app/pad/RLPadTripsViewController.h"
#include "app/pad/RLPadWaypointCommentsViewController.h"
#include "app/pad/RLPadUserFollowViewControllers.h"
#include "app/pad/RLPadUserAchievementViewController.h"
#include "app/pad/RLPadUserLikeWishViewControllers.h"
#include "app/pad/RLPadUserPMViewController.h"
#include "app/pad/RLPadUserPageViewController.h"
#include "app/pad/RLPadUserTripsViewController.h"
#include "app/pad/RLPadUserViewController.h"
#include "app/pad/RLPadWebViewController.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/widgets/RLModalCompletionSegue.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverController.h"

namespace {

constexpr const char* kPadLog = "pad";
// Scenes of this file's own.
constexpr const char* kSignInNavigationScene = "RLPadSignInNavigationController";
constexpr const char* kPMScene = RLPadUserPMViewController::kClassName;
constexpr const char* kInboxNavigationScene = "RLPadUserInboxNavigationController";
constexpr const char* kUserWebNavigationScene = "RLPadUserWebNavigationController";
constexpr const char* kLocalTripTabScene = "RLPadLocalTripTab";
constexpr const char* kSettingsTabScene = "RLPadSettingsTab";
constexpr const char* kTripEditNavigationScene = "RLPadTripEditNavigationController";
// The trip editor's photo picker (built by other work).
constexpr const char* kImagePickerScene = "RLPadImagePickerViewController";
constexpr const char* kTripCommentScene = RLPadTripCommentViewController::kClassName;
constexpr const char* kTripCommentNavigationScene = "RLPadTripCommentNavigationController";

// The screen `className` once its class is registered, else a placeholder
// titled with the localised `titleKey`.
ui::Storyboard::SceneFactory sceneOrPlaceholder(const std::string& className, const std::string& titleKey) {
    return [className, titleKey]() -> std::shared_ptr<ui::ViewController> {
        if (ui::ClassRegistry::shared().isRegistered(className) && ui::ClassRegistry::shared().hasFactory(className))
            return ui::ClassRegistry::shared().make<ui::ViewController>(className);
        return RLPlaceholderViewController::forClass(className, core::localized(titleKey));
    };
}

// The screen registered under `className` (a stand-in in tests), else T
// itself: T's own registry factory comes back here for the scene.
template <class T>
ui::Storyboard::SceneFactory sceneOrOwn(const std::string& className) {
    return [className]() -> std::shared_ptr<ui::ViewController> {
        static bool making = false;
        auto& registry = ui::ClassRegistry::shared();
        if (!making && registry.isRegistered(className) && registry.hasFactory(className)) {
            making = true;
            auto made = registry.make<ui::ViewController>(className);
            making = false;
            if (made) return made;
        }
        return std::make_shared<T>();
    };
}

template <class T>
void addScene(ui::Storyboard& board) {
    board.registerScene(T::kClassName, [] { return std::make_shared<T>(); });
}

ui::SegueDefinition padPush(const std::string& destination) { return ui::SegueDefinition(ui::SegueKind::Push, destination); }

// The sign-in panel and the push segues every host of web links offers.
void addHostSegues(ui::Storyboard& board, const std::string& scene) {
    board.registerSegue(scene, pad::kSegueAuth, RLPadEmbedSegue::definition(kSignInNavigationScene, pad::kSegueAuth));
    board.registerSegue(scene, pad::kSegueToTrip, padPush(pad::kTripPageScene));
    board.registerSegue(scene, pad::kSegueToUser, padPush(RLPadUserPageViewController::kClassName));
    board.registerSegue(scene, pad::kSegueToWeb, padPush(RLPadWebPageViewController::kClassName));
}

void defineMainStoryboard() {
    auto board = ui::Storyboard::define(pad::kMainStoryboard);
    addScene<RLPadRootTabBarController>(*board);
    board->setInitialScene(RLPadRootTabBarController::kClassName);
    addScene<RLPadUserPageViewController>(*board);
    addScene<RLPadWebPageViewController>(*board);
    addScene<RLPadProductsViewController>(*board);
    addScene<RLPadUserWebViewController>(*board);
    addScene<RLPadUserInboxViewController>(*board);
    addScene<RLPadSignInViewController>(*board);
    addScene<RLPadSignUpViewController>(*board);
    addScene<RLPadSignUpAvatarViewController>(*board);
    addScene<RLPadSignUpChangeUsernameViewController>(*board);
    addScene<RLPadUserFollowingViewController>(*board);
    addScene<RLPadUserFollowerViewController>(*board);
    addScene<RLPadUserInviteViewController>(*board);
    addScene<RLPadShareSelectViewController>(*board);
    addScene<RLPadShareComposeViewController>(*board);
    addScene<RLPadTripShareSelectViewController>(*board);
    addScene<RLPadTripShareComposeViewController>(*board);
    addScene<RLPadTripShareComposePhotoViewController>(*board);
    addScene<RLPadWaypointShareSelectViewController>(*board);
    addScene<RLPadWaypointShareComposeViewController>(*board);
    board->registerScene(kSignInNavigationScene, [] {
        auto signIn = pad::makeScreen(RLPadSignInViewController::kClassName);
        return std::static_pointer_cast<ui::ViewController>(RLPadNavigationController::create(signIn));
    });
    // The share screens' stacks (a panel's, the waypoint popover's).
    const std::pair<const char*, const char*> shareStacks[] = {
        {pad::kShareNavigationScene, pad::kShareSelectScene},
        {pad::kTripShareNavigationScene, RLPadTripShareSelectViewController::kClassName},
        {pad::kWaypointShareNavigationScene, RLPadWaypointShareSelectViewController::kClassName}};
    for (const auto& [stack, first] : shareStacks)
        board->registerScene(stack, [first] {
            auto picker = pad::makeScreen(first);
            return std::static_pointer_cast<ui::ViewController>(RLPadNavigationController::create(picker));
        });
    board->registerScene(pad::kTripPageScene, sceneOrOwn<RLPadTripViewController>(pad::kTripPageScene));
    board->registerScene(pad::kHotTripsScene, sceneOrOwn<RLPadTripsViewController>(pad::kHotTripsScene));
    board->registerScene(RLPadMapReplayViewController::kClassName, [] {
        return std::static_pointer_cast<ui::ViewController>(RLPadMapReplayViewController::create());
    });
    board->registerScene(RLPadTripViewController::kWaypointCommentsScene,
                         sceneOrOwn<RLPadWaypointCommentsViewController>(RLPadTripViewController::kWaypointCommentsScene));
    board->registerScene(kTripCommentNavigationScene, [] {
        auto comments = pad::makeScreen(kTripCommentScene);
        return std::static_pointer_cast<ui::ViewController>(RLPadNavigationController::create(comments));
    });
    board->registerScene(kTripCommentScene, sceneOrOwn<RLPadTripCommentViewController>(kTripCommentScene));
    addScene<RLPadUserViewController>(*board);
    addScene<RLPadUserTripsViewController>(*board);
    addScene<RLPadUserFavViewController>(*board);
    addScene<RLPadUserLikeViewController>(*board);
    addScene<RLPadUserWishViewController>(*board);
    addScene<RLPadUserAchievementViewController>(*board);
    addScene<RLPadUserPMViewController>(*board);
    for (auto [scene, pane] : {std::pair{kInboxNavigationScene, RLPadUserInboxViewController::kClassName},
                               std::pair{kUserWebNavigationScene, RLPadUserWebViewController::kClassName}})
        board->registerScene(scene, [pane = std::string(pane)] {
            return std::static_pointer_cast<ui::ViewController>(RLPadNavigationController::create(pad::makeScreen(pane)));
        });
    board->registerScene(kLocalTripTabScene, sceneOrPlaceholder(kLocalTripTabScene, "PAD_TAB_LOCAL_TRIP"));
    board->registerScene(kSettingsTabScene, sceneOrPlaceholder(kSettingsTabScene, "PAD_TAB_SETTINGS"));

    // The root: its tabs, the sign-in panel, the pages it pushes.
    const std::string root = RLPadRootTabBarController::kClassName;
    board->registerSegue(root, pad::tabEmbedSegue(0), RLPadEmbedSegue::definition(pad::kHotTripsScene));
    board->registerSegue(root, pad::tabEmbedSegue(1), RLPadEmbedSegue::definition(RLPadProductsViewController::kClassName));
    board->registerSegue(root, pad::tabEmbedSegue(2), RLPadEmbedSegue::definition(pad::kUserPageScene, pad::kUserTabTitle));
    board->registerSegue(root, pad::tabEmbedSegue(3), RLPadEmbedSegue::definition(kLocalTripTabScene));
    board->registerSegue(root, pad::tabEmbedSegue(4), RLPadEmbedSegue::definition(kSettingsTabScene));
    addHostSegues(*board, root);

    // The trip page: its map, its panels and the user page.
    const std::string trip = RLPadTripViewController::kClassName;
    board->registerSegue(trip, RLPadTripViewController::kSegueEmbedMap,
                         RLPadEmbedSegue::definition(RLPadMapReplayViewController::kClassName,
                                                     RLPadMapReplayViewController::kClassName));
    board->registerSegue(trip, pad::kSegueAuth, RLPadEmbedSegue::definition(kSignInNavigationScene, pad::kSegueAuth));
    board->registerSegue(trip, RLPadTripViewController::kSegueTripComment,
                         RLPadEmbedSegue::definition(kTripCommentNavigationScene, RLPadTripViewController::kSegueTripComment));
    board->registerSegue(trip, RLPadTripViewController::kSegueToUser, padPush(RLPadUserPageViewController::kClassName));

    const std::string holder = RLPadUserPageViewController::kClassName;
    board->registerSegue(holder, pad::kSegueEmbedUser, RLPadEmbedSegue::definition(pad::kUserPageScene));
    addHostSegues(*board, holder);

    const std::string page = RLPadWebPageViewController::kClassName;
    addHostSegues(*board, page);
    board->registerSegue(page, pad::kSegueTripShare, RLPadEmbedSegue::definition(pad::kShareNavigationScene, pad::kSegueTripShare));
    board->registerSegue(page, pad::kSegueToPM, padPush(kPMScene));

    // The share screens push their composers inside the panel's (or the
    // popover's) stack.
    const std::pair<const char*, const char*> composers[] = {
        {pad::kShareSelectScene, RLPadShareComposeViewController::kClassName},
        {RLPadTripShareSelectViewController::kClassName, RLPadTripShareComposeViewController::kClassName},
        {RLPadWaypointShareSelectViewController::kClassName, RLPadWaypointShareComposeViewController::kClassName}};
    for (const auto& [select, composer] : composers)
        for (const char* segue : {padshare::kSegueComposeSina, padshare::kSegueComposeQzone, padshare::kSegueComposeTencent})
            board->registerSegue(select, segue, padPush(composer));
    board->registerSegue(RLPadTripShareComposeViewController::kClassName, padshare::kSegueComposePhoto,
                         padPush(RLPadTripShareComposePhotoViewController::kClassName));
    // The trip page's share panel and waypoint share popover.
    board->registerSegue(pad::kTripPageScene, pad::kSegueTripShare,
                         RLPadEmbedSegue::definition(pad::kTripShareNavigationScene, pad::kSegueTripShare));
    ui::SegueDefinition waypointShare(ui::SegueKind::Popover, pad::kWaypointShareNavigationScene);
    board->registerSegue(pad::kTripPageScene, pad::kSegueWaypointShare, waypointShare);
    // The user page: its trips, its panes, the pages it opens.
    const std::string userPage = RLPadUserViewController::kClassName;
    board->registerSegue(userPage, paduser::kSegueUserTrips,
                         RLPadEmbedSegue::definition(RLPadUserTripsViewController::kClassName));
    const std::pair<const char*, const char*> panes[] = {
        {paduser::kPaneFollowing, RLPadUserFollowingViewController::kClassName},
        {paduser::kPaneFollower, RLPadUserFollowerViewController::kClassName},
        {paduser::kPaneFav, RLPadUserFavViewController::kClassName},
        {paduser::kPaneLike, RLPadUserLikeViewController::kClassName},
        {paduser::kPaneWish, RLPadUserWishViewController::kClassName},
        {paduser::kPaneAchievements, RLPadUserAchievementViewController::kClassName},
        {paduser::kPaneInvite, RLPadUserInviteViewController::kClassName},
        {paduser::kPaneInbox, kInboxNavigationScene},
        {paduser::kPanePM, kPMScene},
        {paduser::kPaneWeb, kUserWebNavigationScene}};
    for (const auto& [segue, scene] : panes)
        board->registerSegue(userPage, segue, RLPadEmbedSegue::definition(scene, segue));
    board->registerSegue(userPage, pad::kSegueToTrip, padPush(pad::kTripPageScene));
    board->registerSegue(userPage, pad::kSegueToUser, padPush(RLPadUserPageViewController::kClassName));
    board->registerSegue(userPage, pad::kSegueToWeb, padPush(RLPadWebPageViewController::kClassName));

    // The detail panes push inside the panel's stack.
    for (const char* pane : {RLPadUserWebViewController::kClassName, RLPadUserInboxViewController::kClassName}) {
        board->registerSegue(pane, pad::kSegueToWeb, padPush(RLPadUserWebViewController::kClassName));
        board->registerSegue(pane, pad::kSegueToPM, padPush(kPMScene));
    }

    // The sign-in flow.
    const std::string signIn = RLPadSignInViewController::kClassName;
    const std::string signUp = RLPadSignUpViewController::kClassName;
    const std::string changeName = RLPadSignUpChangeUsernameViewController::kClassName;
    board->registerSegue(signIn, RLPadSignInViewController::kSignUpSegue, padPush(signUp));
    board->registerSegue(signIn, RLPadSignInViewController::kChangeNameSegue, padPush(changeName));
    board->registerSegue(signUp, RLPadSignInViewController::kChangeNameSegue, padPush(changeName));
    board->registerSegue(signUp, RLPadSignUpViewController::kAvatarSegue,
                         padPush(RLPadSignUpAvatarViewController::kClassName));
}

// The new-trip panel presents the editor; the editor opens its photo
// picker and its settings and cover screens.
void tripEditSegues(ui::Storyboard& board) {
    ui::SegueDefinition toEditor(ui::SegueKind::Custom, kTripEditNavigationScene);
    toEditor.make = [](const std::string& identifier, const std::shared_ptr<ui::ViewController>& source,
                       const std::shared_ptr<ui::ViewController>& target) {
        return std::make_shared<RLModalCompletionSegue>(identifier, source, target);
    };
    board.registerSegue(pad::kTripCreateScene, RLPadTripCreateViewController::kSegueToTripEdit, toEditor);
    if (!board.hasScene(kImagePickerScene))
        board.registerScene(kImagePickerScene, sceneOrPlaceholder(kImagePickerScene, "PAD_PLACEHOLDER_IMAGE_PICKER"));
    board.registerSegue(pad::kTripEditScene, RLPadTripCreateViewController::kSegueToImagePicker,
                        ui::SegueDefinition(ui::SegueKind::ModalInNavigation, kImagePickerScene));
    using Settings = RLPadTripEditSettingPopoverViewController;
    for (const char* segue : {Settings::kSegueToSetting, Settings::kSegueToSettingFinished})
        board.registerSegue(pad::kTripEditScene, segue, ui::SegueDefinition(ui::SegueKind::Popover, Settings::kClassName));
    board.registerSegue(pad::kTripEditScene, RLPadTripEditCoverPickerViewController::kSegueToCoverPicker,
                        ui::SegueDefinition(ui::SegueKind::ModalInNavigation,
                                            RLPadTripEditCoverPickerViewController::kClassName));
}

// The editor's date popover (the place search's segue is registered with
// its scenes below).
void addTripEditSegues(ui::Storyboard& board) {
    using E = RLPadTripEditViewController;
    board.registerScene(RLPadDatePickerViewController::kClassName,
                        [] { return std::make_shared<RLPadDatePickerViewController>(); });
    auto popover = [](const std::string& destination) {
        ui::SegueDefinition definition(ui::SegueKind::Popover, destination);
        definition.anchorView = [](ui::ViewController& source, const ui::Value& sender) -> std::shared_ptr<ui::View> {
            if (auto view = sender.get<std::shared_ptr<ui::View>>(); view && *view) return *view;
            return source.view();
        };
        return definition;
    };
    board.registerSegue(pad::kTripEditScene, E::kSegueDatePicker, popover(RLPadDatePickerViewController::kClassName));
    static_assert(std::string_view(E::kSeguePOIPicker) == std::string_view(pad::kSegueToPOIPicker));
}

void defineTripEditStoryboard() {
    auto board = ui::Storyboard::define(pad::kTripEditStoryboard);
    board->registerScene(pad::kTripEditScene, sceneOrOwn<RLPadTripEditViewController>(pad::kTripEditScene));
    addTripEditSegues(*board);
    addScene<RLPadTripCreateViewController>(*board);
    addScene<RLPadTripPrivacyPickerViewController>(*board);
    addScene<RLPadTripEditSettingPopoverViewController>(*board);
    addScene<RLPadTripEditCoverPickerViewController>(*board);
    RLPadTripEditCoverPickerViewCell::registerNib();
    board->registerScene(kTripEditNavigationScene, [] {
        auto editor = ui::Storyboard::define(pad::kTripEditStoryboard)->instantiateViewControllerWithIdentifier(pad::kTripEditScene);
        return std::static_pointer_cast<ui::ViewController>(RLNavigationController::create(editor));
    });
    board->setInitialScene(kTripEditNavigationScene);
    tripEditSegues(*board);
    padpick::defineScenes(*board);
    // The place picker and its new-place form.
    board->registerScene(pad::kPOIPickerScene, [] {
        auto search = RLPadSearchPOIViewController::initWithDefaultView();
        return std::static_pointer_cast<ui::ViewController>(RLPadAddPOINavigationController::create(search));
    });
    board->registerScene(RLPadSearchPOIViewController::kClassName,
                         [] { return RLPadSearchPOIViewController::initWithDefaultView(); });
    board->registerScene(pad::kNewPOIScene, [] { return RLPadAddNewPOIViewController::initWithDefaultView(); });
    board->registerSegue(pad::kTripEditScene, pad::kSegueToPOIPicker, pad::poiPickerSegue());
}

std::shared_ptr<OstraUserInfo> padUserWithId(uint64_t id) {
    auto user = std::make_shared<OstraUserInfo>();
    user->userId = id;
    return user;
}

template <class T>
ui::ClassRegistry::Builder<T> registerPadScreen() {
    return ui::ClassRegistry::shared().registerClass<T, RLViewController>(T::kClassName,
                                                                         [] { return pad::makeScreen<T>(); });
}

template <class T>
void receiveUser(ui::ClassRegistry::Builder<T>& builder) {
    builder.template receive<std::shared_ptr<OstraUserInfo>>(
        "user", [](T& self, std::shared_ptr<OstraUserInfo> user) { self.setUser(user); });
    builder.template receive<uint64_t>("userId", [](T& self, uint64_t id) { self.setUser(padUserWithId(id)); });
}

template <class T>
void receiveUrl(ui::ClassRegistry::Builder<T>& builder) {
    builder.template receive<std::string>("url", [](T& self, std::string url) { self.setUrl(url); });
}

// The trip editor's screens, made from their own storyboard.
template <class T>
ui::ClassRegistry::Builder<T> registerTripEditScreen() {
    return ui::ClassRegistry::shared().registerClass<T, RLViewController>(T::kClassName, [] {
        auto board = ui::Storyboard::storyboardWithName(pad::kTripEditStoryboard);
        return board ? std::dynamic_pointer_cast<T>(board->instantiateViewControllerWithIdentifier(T::kClassName)) : nullptr;
    });
}

void registerTripEditScreens() {
    registerTripEditScreen<RLPadTripCreateViewController>();
    using Settings = RLPadTripEditSettingPopoverViewController;
    auto settings = registerTripEditScreen<Settings>();
    settings.receive<std::shared_ptr<OstraTrip>>("trip", [](Settings& self, std::shared_ptr<OstraTrip> trip) { self.setTrip(trip); });
    settings.receive<std::shared_ptr<ui::PopoverController>>(
        "parentPopoverController",
        [](Settings& self, std::shared_ptr<ui::PopoverController> popover) { self.setParentPopoverController(popover); });
    settings.anyValue("actionBlock", [](Settings& self, const ui::Value& value) {
        if (auto block = value.get<std::function<void(const RLPadTripUpdate&)>>()) self.actionBlock = *block;
    });
    using Cover = RLPadTripEditCoverPickerViewController;
    auto cover = registerTripEditScreen<Cover>();
    cover.receive<std::shared_ptr<OstraTrip>>("trip", [](Cover& self, std::shared_ptr<OstraTrip> trip) { self.setTrip(trip); });
    cover.anyValue("actionBlock", [](Cover& self, const ui::Value& value) {
        if (auto block = value.get<std::function<void(const std::shared_ptr<OstraWaypoint>&)>>()) self.actionBlock = *block;
    });
}

void registerPadScreens() {
    auto& registry = ui::ClassRegistry::shared();
    RLPadSearchPOIViewController::registerClasses();
    RLPadAddNewPOIViewController::registerClasses();
    padpick::registerClasses();
    registry.registerClass<RLPadNavigationController, ui::NavigationController>(RLPadNavigationController::kClassName);
    registerPadScreen<RLPadRootTabBarController>().anyValue(
        "notification", [](RLPadRootTabBarController& self, const ui::Value& value) {
            if (auto payload = value.get<Json>()) self.setNotification(*payload);
        });
    auto holder = registerPadScreen<RLPadUserPageViewController>();
    receiveUser(holder);
    holder.receive<std::shared_ptr<OstraNotificationInfo>>(
        "notification", [](RLPadUserPageViewController& self, std::shared_ptr<OstraNotificationInfo> notification) {
            self.setNotification(notification);
        });
    auto page = registerPadScreen<RLPadWebPageViewController>();
    receiveUrl(page);
    registerPadScreen<RLPadProductsViewController>();
    auto userWeb = registerPadScreen<RLPadUserWebViewController>();
    receiveUrl(userWeb);
    receiveUser(userWeb);
    auto inbox = registerPadScreen<RLPadUserInboxViewController>();
    receiveUser(inbox);
    auto shareSelect = registerPadScreen<RLPadShareSelectViewController>();
    shareSelect.anyValue("shareData", [](RLPadShareSelectViewController& self, const ui::Value& value) {
        auto data = value.get<Json>();
        self.shareData = data ? *data : Json::object();
    });
    auto shareCompose = registerPadScreen<RLPadShareComposeViewController>();
    shareCompose.anyValue("shareData", [](RLPadShareComposeViewController& self, const ui::Value& value) {
        auto data = value.get<Json>();
        self.shareData = data ? *data : Json::object();
    });
    auto tripShareSelect = registerPadScreen<RLPadTripShareSelectViewController>();
    tripShareSelect.receive<std::shared_ptr<OstraTrip>>(
        "trip", [](RLPadTripShareSelectViewController& self, std::shared_ptr<OstraTrip> trip) { self.setTrip(trip); });
    tripShareSelect.receive<uint64_t>(
        "tripId", [](RLPadTripShareSelectViewController& self, uint64_t id) { self.setTripId(id); });
    registerPadScreen<RLPadTripShareComposeViewController>().receive<std::shared_ptr<OstraTrip>>(
        "trip", [](RLPadTripShareComposeViewController& self, std::shared_ptr<OstraTrip> trip) { self.setTrip(trip); });
    registerPadScreen<RLPadTripShareComposePhotoViewController>().receive<std::shared_ptr<OstraTrip>>(
        "trip",
        [](RLPadTripShareComposePhotoViewController& self, std::shared_ptr<OstraTrip> trip) { self.setTrip(trip); });
    auto waypointShareSelect = registerPadScreen<RLPadWaypointShareSelectViewController>();
    waypointShareSelect.receive<std::shared_ptr<OstraWaypoint>>(
        "waypoint", [](RLPadWaypointShareSelectViewController& self, std::shared_ptr<OstraWaypoint> waypoint) {
            self.setWaypoint(waypoint);
        });
    waypointShareSelect.receive<std::shared_ptr<ui::PopoverController>>(
        "parentPopoverController",
        [](RLPadWaypointShareSelectViewController& self, std::shared_ptr<ui::PopoverController> popover) {
            self.setParentPopoverController(popover);
        });
    registerPadScreen<RLPadWaypointShareComposeViewController>().receive<std::shared_ptr<OstraWaypoint>>(
        "waypoint", [](RLPadWaypointShareComposeViewController& self, std::shared_ptr<OstraWaypoint> waypoint) {
            self.setWaypoint(waypoint);
        });
    RLPadTripShareComposePhotoCell::registerNib();
    registerPadScreen<RLPadSignInViewController>();
    registerPadScreen<RLPadSignUpViewController>();
    registerPadScreen<RLPadSignUpAvatarViewController>();
    registerPadScreen<RLPadSignUpChangeUsernameViewController>();
    auto following = registerPadScreen<RLPadUserFollowingViewController>();
    receiveUser(following);
    auto followers = registerPadScreen<RLPadUserFollowerViewController>();
    receiveUser(followers);
    auto invite = registerPadScreen<RLPadUserInviteViewController>();
    receiveUser(invite);
    registry.registerClass<RLPadOAuthLoginViewController, OstraOauthLoginViewController>(
        RLPadOAuthLoginViewController::kClassName, [] { return RLPadOAuthLoginViewController::initWithDefaultView(); });
    RLPadUserFollowCell::registerNib();

    registerPadScreen<RLPadTripsViewController>();
    RLPadTripEditViewController::registerClass();
    auto waypointComments = registerPadScreen<RLPadWaypointCommentsViewController>();
    waypointComments.receive<std::shared_ptr<OstraWaypoint>>(
        "waypoint", [](RLPadWaypointCommentsViewController& self, std::shared_ptr<OstraWaypoint> waypoint) {
            self.setWaypoint(waypoint);
        });
    waypointComments.receive<std::shared_ptr<ui::ViewController>>(
        "backViewController", [](RLPadWaypointCommentsViewController& self, std::shared_ptr<ui::ViewController> back) {
            self.backViewController = back;
        });
    registerPadScreen<RLPadTripCommentViewController>().receive<std::shared_ptr<OstraTrip>>(
        "trip", [](RLPadTripCommentViewController& self, std::shared_ptr<OstraTrip> trip) { self.setTrip(trip); });
    registry
        .registerClass<RLPadDatePickerViewController, ui::ViewController>(
            RLPadDatePickerViewController::kClassName, [] { return std::make_shared<RLPadDatePickerViewController>(); })
        .receive<double>("date", [](RLPadDatePickerViewController& self, double seconds) { self.setDate(core::Date(seconds)); })
        .anyValue("finishBlock", [](RLPadDatePickerViewController& self, const ui::Value& value) {
            if (auto block = value.get<std::function<void(core::Date)>>()) self.finishBlock = *block;
        });
    registry
        .registerClass<RLPadTripDatePickerViewController, ui::ViewController>(
            RLPadTripDatePickerViewController::kClassName,
            [] { return std::make_shared<RLPadTripDatePickerViewController>(); })
        .receive<std::shared_ptr<OstraWaypoint>>(
            "waypoint", [](RLPadTripDatePickerViewController& self, std::shared_ptr<OstraWaypoint> waypoint) {
                self.waypoint = waypoint;
            });
    auto tripPage = registerPadScreen<RLPadTripViewController>();
    using Page = RLPadTripViewController;
    tripPage.receive<std::shared_ptr<OstraTrip>>("trip", [](Page& self, std::shared_ptr<OstraTrip> trip) { self.setTrip(trip); });
    tripPage.receive<uint64_t>("tripId", [](Page& self, uint64_t id) {
        auto trip = std::make_shared<OstraTrip>();
        trip->travelId = id;
        self.setTrip(trip);
    });
    auto access = [](Page& self) -> Page::DirectAccess& {
        if (!self.directAccessInfo) self.directAccessInfo.emplace();
        return *self.directAccessInfo;
    };
    tripPage.receive<std::shared_ptr<OstraWaypoint>>(
        "waypoint", [access](Page& self, std::shared_ptr<OstraWaypoint> waypoint) { access(self).waypoint = waypoint; });
    tripPage.receive<bool>("showTripComment", [access](Page& self, bool show) { access(self).showTripComment = show; });
    tripPage.receive<bool>("showWaypointComment",
                           [access](Page& self, bool show) { access(self).showWaypointComment = show; });
    tripPage.receive<std::shared_ptr<OstraNotificationInfo>>(
        "notification", [](Page& self, std::shared_ptr<OstraNotificationInfo> notification) {
            self.setNotification(notification);
        });
    registerTripEditScreens();
    auto userPage = registerPadScreen<RLPadUserViewController>();
    receiveUser(userPage);
    userPage.receive<std::shared_ptr<OstraNotificationInfo>>(
        "notification", [](RLPadUserViewController& self, std::shared_ptr<OstraNotificationInfo> notification) {
            self.setNotification(notification);
        });
    auto trips = registerPadScreen<RLPadUserTripsViewController>();
    receiveUser(trips);
    auto favourites = registerPadScreen<RLPadUserFavViewController>();
    receiveUser(favourites);
    auto likes = registerPadScreen<RLPadUserLikeViewController>();
    receiveUser(likes);
    auto wishes = registerPadScreen<RLPadUserWishViewController>();
    receiveUser(wishes);
    auto achievements = registerPadScreen<RLPadUserAchievementViewController>();
    receiveUser(achievements);
    auto pm = registerPadScreen<RLPadUserPMViewController>();
    pm.receive<std::shared_ptr<OstraUserInfo>>("user",
                                               [](RLPadUserPMViewController& self, std::shared_ptr<OstraUserInfo> user) {
                                                   self.setUser(user);
                                               });
    pm.receive<std::shared_ptr<OstraUserInfo>>(
        "userChatTo", [](RLPadUserPMViewController& self, std::shared_ptr<OstraUserInfo> user) { self.setUserChatTo(user); });
    // The runner names the partner by id; the signed-in user talks.
    pm.receive<uint64_t>("userId", [](RLPadUserPMViewController& self, uint64_t id) {
        self.setUser(OstraModel::sharedInstance()->currentUserInfo());
        self.setUserChatTo(padUserWithId(id));
    });
}

}  // namespace

namespace pad {

std::string tabEmbedSegue(int index) { return "RLTabBarEmbedSegue_" + std::to_string(index); }

void registerPadClasses() {
    RL_ASSERT_MAIN_THREAD();
    defineMainStoryboard();
    defineTripEditStoryboard();
    registerPadScreens();
}

std::shared_ptr<ui::ViewController> makeScreen(const std::string& identifier) {
    auto board = ui::Storyboard::storyboardWithName(kMainStoryboard);
    return board ? board->instantiateViewControllerWithIdentifier(identifier) : nullptr;
}

void handOver(const std::shared_ptr<ui::ViewController>& screen, const std::string& key, const ui::Value& value) {
    if (!screen || std::dynamic_pointer_cast<RLPlaceholderViewController>(screen)) return;
    core::logIfFailed(ui::ClassRegistry::shared().setValueForKey(screen, key, value), kPadLog,
                      "handing " + key + " to " + screen->className());
}

bool opensInLeftPanel(const ui::ViewController& screen) {
    return dynamic_cast<const RLPadShareSelectViewController*>(&screen) ||
           dynamic_cast<const RLPadShareComposeViewController*>(&screen) ||
           dynamic_cast<const RLPadTripShareComposePhotoViewController*>(&screen);
}

bool openInLeftPanel(const std::shared_ptr<ui::ViewController>& host, const std::shared_ptr<ui::ViewController>& screen) {
    auto frame = std::dynamic_pointer_cast<RLViewController>(host);
    if (!frame || frame->leftPanelEmbedView.expired()) {
        auto outer = OstraModel::sharedInstance()->rootNavigationController;
        frame = outer && !outer->viewControllers().empty()
                    ? std::dynamic_pointer_cast<RLViewController>(outer->viewControllers().front())
                    : nullptr;
    }
    if (!frame || frame->leftPanelEmbedView.expired() || !screen) return false;
    if (frame->isLeftPanelShown()) frame->hideLeftPanel(false);
    auto stack = RLPadNavigationController::create(screen);
    // Titled with a panel identifier, so that closing the panel drops it.
    stack->setTitle(kSegueTripShare);
    frame->leftPanelWillShow();
    frame->addChildViewController(stack);
    stack->didMoveToParentViewController(frame);
    frame->configLeftPanelContentViewController(stack);
    frame->showLeftPanelViewAnimated(false);
    // The cover goes just below the panel, as showLeftPanel puts it.
    auto container = frame->leftPanelEmbedView.lock();
    const auto& subviews = frame->view()->subviews();
    auto at = std::find(subviews.begin(), subviews.end(), container);
    frame->showCoverView(true, at == subviews.end() ? -1 : static_cast<int>(at - subviews.begin()));
    return true;
}

std::shared_ptr<ui::ViewController> topOf(const std::shared_ptr<ui::ViewController>& destination) {
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(destination))
        return nav->viewControllers().empty() ? nullptr : nav->viewControllers().front();
    return destination;
}

}  // namespace pad
