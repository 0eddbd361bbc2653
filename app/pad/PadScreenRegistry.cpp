/*
 * Fills the shared class registry with the tablet's screens, giving each class name a factory and
 * the keys under which a made screen accepts values. Most factories go back through
 * pad::makeScreen, so the screen comes from its main-storyboard scene and can perform that scene's
 * segues; the trip editor's panels come from the trip-edit storyboard instead.
 * pad::registerPadClasses calls padboard::registerScreens after defining both storyboards. The
 * setters bound here run later, when a value is handed over by key, for instance through
 * pad::handOver.
 */
#include "app/pad/PadBoard.h"

#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadAddNewPOIViewController.h"
#include "app/pad/RLPadDatePickerViewController.h"
#include "app/pad/RLPadImagePicker.h"
#include "app/pad/RLPadNavigationController.h"
#include "app/pad/RLPadPOISearch.h"
#include "app/pad/RLPadRootTabBarController.h"
#include "app/pad/RLPadShareTripViewControllers.h"
#include "app/pad/RLPadShareViewControllers.h"
#include "app/pad/RLPadSignInViewControllers.h"
#include "app/pad/RLPadTripCommentViewController.h"
#include "app/pad/RLPadTripCreateViewController.h"
#include "app/pad/RLPadTripEditPopovers.h"
#include "app/pad/RLPadTripEditViewController.h"
#include "app/pad/RLPadTripViewController.h"
#include "app/pad/RLPadTripsViewController.h"
#include "app/pad/RLPadUserAchievementViewController.h"
#include "app/pad/RLPadUserFollowViewControllers.h"
#include "app/pad/RLPadUserLikeWishViewControllers.h"
#include "app/pad/RLPadUserPMViewController.h"
#include "app/pad/RLPadUserPageViewController.h"
#include "app/pad/RLPadUserTripsViewController.h"
#include "app/pad/RLPadUserViewController.h"
#include "app/pad/RLPadWaypointCommentsViewController.h"
#include "app/pad/RLPadWebViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverController.h"

namespace {

// The result carries nothing but the id, and its other fields keep their defaults. A screen opened
// by id therefore gets no further details of the user from here.
std::shared_ptr<OstraUserInfo> padUserWithId(uint64_t id) {
    auto user = std::make_shared<OstraUserInfo>();
    user->userId = id;
    return user;
}

// T::kClassName serves twice: as the registered name and, inside makeScreen<T>, as the scene
// identifier. The scene must therefore be registered under exactly that text. makeScreen<T> casts
// dynamically, so a scene that yields another class, such as a placeholder, makes nullptr. The
// returned builder is what callers use to add the screen's keys.
template <class T>
ui::ClassRegistry::Builder<T> registerPadScreen() {
    return ui::ClassRegistry::shared().registerClass<T, RLViewController>(T::kClassName,
                                                                          [] { return pad::makeScreen<T>(); });
}

// Both keys end in setUser: handing "userId" 42 calls it with a fresh OstraUserInfo whose userId
// is 42. The word `template` is required in these helpers because Builder<T> depends on T; without
// it the compiler reads the `<` after receive as a less-than sign.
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

// The notification a screen was opened for.
template <class T>
void receiveNotification(ui::ClassRegistry::Builder<T>& builder) {
    builder.template receive<std::shared_ptr<OstraNotificationInfo>>(
        "notification",
        [](T& self, std::shared_ptr<OstraNotificationInfo> notification) { self.setNotification(notification); });
}

// The trip editor's screens, made from their own storyboard.
template <class T>
ui::ClassRegistry::Builder<T> registerTripEditScreen() {
    // pad::makeScreen looks only in the main storyboard, so these screens need a factory that
    // names the trip-edit one. The board is looked up each time a screen is made, not at
    // registration. An undefined board and a scene of another class both give nullptr.
    return ui::ClassRegistry::shared().registerClass<T, RLViewController>(T::kClassName, [] {
        auto board = ui::Storyboard::storyboardWithName(pad::kTripEditStoryboard);
        return board ? std::dynamic_pointer_cast<T>(board->instantiateViewControllerWithIdentifier(T::kClassName))
                     : nullptr;
    });
}

// Binds the keys of the settings and cover screens; the new-trip panel is registered without any.
// Both screens take a "trip" and an "actionBlock", but the block's signature differs between them.
void registerTripEditScreens() {
    registerTripEditScreen<RLPadTripCreateViewController>();
    using Settings = RLPadTripEditSettingPopoverViewController;
    auto settings = registerTripEditScreen<Settings>();
    settings.receive<std::shared_ptr<OstraTrip>>(
        "trip", [](Settings& self, std::shared_ptr<OstraTrip> trip) { self.setTrip(trip); });
    settings.receive<std::shared_ptr<ui::PopoverController>>(
        "parentPopoverController", [](Settings& self, std::shared_ptr<ui::PopoverController> popover) {
            self.setParentPopoverController(popover);
        });
    // anyValue passes the raw ui::Value, so the type test happens here. A value that does not
    // yield a function taking a const RLPadTripUpdate& leaves the earlier actionBlock in place.
    settings.anyValue("actionBlock", [](Settings& self, const ui::Value& value) {
        if (auto block = value.get<std::function<void(const RLPadTripUpdate&)>>()) self.actionBlock = *block;
    });
    using Cover = RLPadTripEditCoverPickerViewController;
    auto cover = registerTripEditScreen<Cover>();
    cover.receive<std::shared_ptr<OstraTrip>>("trip",
                                              [](Cover& self, std::shared_ptr<OstraTrip> trip) { self.setTrip(trip); });
    // The same key expects another function type here: the cover picker reports a waypoint, not a
    // trip update. A block made for the settings screen does not fit.
    cover.anyValue("actionBlock", [](Cover& self, const ui::Value& value) {
        if (auto block = value.get<std::function<void(const std::shared_ptr<OstraWaypoint>&)>>())
            self.actionBlock = *block;
    });
}

}  // namespace

namespace padboard {

// Builders are kept in named variables wherever receiveUser, receiveUrl or receiveNotification
// follows, since those take a non-const reference and cannot bind to a temporary. Screens with a
// single key chain the call directly. No screen is made through the factories bound here until
// somebody asks the registry for one.
void registerScreens() {
    auto& registry = ui::ClassRegistry::shared();
    RLPadSearchPOIViewController::registerClasses();
    RLPadAddNewPOIViewController::registerClasses();
    padpick::registerClasses();
    // No factory is passed here, unlike the registerClass calls further down; only the name and
    // the base class are given.
    registry.registerClass<RLPadNavigationController, ui::NavigationController>(RLPadNavigationController::kClassName);
    // The root frame takes its notification as raw Json, whereas receiveNotification binds the
    // same key to an OstraNotificationInfo for other screens. A value that is not Json is ignored.
    registerPadScreen<RLPadRootTabBarController>().anyValue(
        "notification", [](RLPadRootTabBarController& self, const ui::Value& value) {
            if (auto payload = value.get<Json>()) self.setNotification(*payload);
        });
    auto holder = registerPadScreen<RLPadUserPageViewController>();
    receiveUser(holder);
    receiveNotification(holder);
    auto page = registerPadScreen<RLPadWebPageViewController>();
    receiveUrl(page);
    registerPadScreen<RLPadProductsViewController>();
    // Takes both a url and a user, so a caller may hand over either or both; each key goes to its
    // own setter.
    auto userWeb = registerPadScreen<RLPadUserWebViewController>();
    receiveUrl(userWeb);
    receiveUser(userWeb);
    auto inbox = registerPadScreen<RLPadUserInboxViewController>();
    receiveUser(inbox);
    auto shareSelect = registerPadScreen<RLPadShareSelectViewController>();
    // A value that is not Json replaces shareData with an empty object instead of leaving the old
    // data, unlike the "actionBlock" keys. The screen then holds an object without fields rather
    // than what an earlier caller shared.
    shareSelect.anyValue("shareData", [](RLPadShareSelectViewController& self, const ui::Value& value) {
        auto data = value.get<Json>();
        self.shareData = data ? *data : Json::object();
    });
    // Uses the same key and the same empty-object fallback as the select screen, so one payload
    // can be handed to either.
    auto shareCompose = registerPadScreen<RLPadShareComposeViewController>();
    shareCompose.anyValue("shareData", [](RLPadShareComposeViewController& self, const ui::Value& value) {
        auto data = value.get<Json>();
        self.shareData = data ? *data : Json::object();
    });
    auto tripShareSelect = registerPadScreen<RLPadTripShareSelectViewController>();
    tripShareSelect.receive<std::shared_ptr<OstraTrip>>(
        "trip", [](RLPadTripShareSelectViewController& self, std::shared_ptr<OstraTrip> trip) { self.setTrip(trip); });
    // The id goes to the screen's own setTripId; no trip object is built for it here, in contrast
    // to "tripId" on the trip page below.
    tripShareSelect.receive<uint64_t>(
        "tripId", [](RLPadTripShareSelectViewController& self, uint64_t id) { self.setTripId(id); });
    // The two trip compose screens accept a trip object only, so a caller that has just an id must
    // go through the select screen or build an OstraTrip first.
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
    // This screen differs twice from its neighbours: its base is OstraOauthLoginViewController,
    // and its factory calls initWithDefaultView instead of instantiating a scene. Made this way it
    // has no storyboard segues to perform.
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
    // The date pickers are registered with ui::ViewController as base and constructed directly,
    // without a storyboard lookup. "date" travels as a plain double of seconds and is wrapped on
    // arrival, so 3600.0 becomes core::Date(3600.0). A "finishBlock" of another function type
    // leaves the current one unchanged.
    registry
        .registerClass<RLPadDatePickerViewController, ui::ViewController>(
            RLPadDatePickerViewController::kClassName, [] { return std::make_shared<RLPadDatePickerViewController>(); })
        .receive<double>("date",
                         [](RLPadDatePickerViewController& self, double seconds) { self.setDate(core::Date(seconds)); })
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
    tripPage.receive<std::shared_ptr<OstraTrip>>(
        "trip", [](Page& self, std::shared_ptr<OstraTrip> trip) { self.setTrip(trip); });
    // Builds a trip that holds only its travelId, so "tripId" 57 reaches setTrip as an OstraTrip
    // with travelId 57 and defaults elsewhere. setTrip must therefore cope with a trip that has no
    // content yet.
    tripPage.receive<uint64_t>("tripId", [](Page& self, uint64_t id) {
        auto trip = std::make_shared<OstraTrip>();
        trip->travelId = id;
        self.setTrip(trip);
    });
    // Creates the direct-access record on first use, so "waypoint", "showTripComment" and
    // "showWaypointComment" can arrive in any order and fill one shared record. Handing over
    // `false` creates it too; code that tests whether directAccessInfo exists will find it. The
    // helper captures nothing, so the receivers can keep copies of it after this function returns.
    auto access = [](Page& self) -> Page::DirectAccess& {
        if (!self.directAccessInfo) self.directAccessInfo.emplace();
        return *self.directAccessInfo;
    };
    tripPage.receive<std::shared_ptr<OstraWaypoint>>(
        "waypoint",
        [access](Page& self, std::shared_ptr<OstraWaypoint> waypoint) { access(self).waypoint = waypoint; });
    tripPage.receive<bool>("showTripComment", [access](Page& self, bool show) { access(self).showTripComment = show; });
    tripPage.receive<bool>("showWaypointComment",
                           [access](Page& self, bool show) { access(self).showWaypointComment = show; });
    receiveNotification(tripPage);
    registerTripEditScreens();
    auto userPage = registerPadScreen<RLPadUserViewController>();
    receiveUser(userPage);
    receiveNotification(userPage);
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
    // receiveUser is not used here because it would bind "userId" to setUser, while on this screen
    // the id belongs to the other party. "user" and "userChatTo" set the two sides separately.
    auto pm = registerPadScreen<RLPadUserPMViewController>();
    pm.receive<std::shared_ptr<OstraUserInfo>>(
        "user", [](RLPadUserPMViewController& self, std::shared_ptr<OstraUserInfo> user) { self.setUser(user); });
    pm.receive<std::shared_ptr<OstraUserInfo>>(
        "userChatTo",
        [](RLPadUserPMViewController& self, std::shared_ptr<OstraUserInfo> user) { self.setUserChatTo(user); });
    // The runner names the partner by id; the signed-in user talks.
    pm.receive<uint64_t>("userId", [](RLPadUserPMViewController& self, uint64_t id) {
        // The current user is read when the id is handed over, not at registration, so a sign-in
        // that happens in between is taken into account. The partner is an id-only user from
        // padUserWithId.
        self.setUser(OstraModel::sharedInstance()->currentUserInfo());
        self.setUserChatTo(padUserWithId(id));
    });
}

}  // namespace padboard
