/*
 * Turns opened links and remote pushes into screens. A link is cut into its host and a Json object
 * of query texts, then goes to the phone or the tablet branch; the returned bool says whether the
 * link was accepted, not that a screen has appeared. The phone builds screens and puts them on the
 * visible stack, while the tablet hands a notification object or the raw payload to its root
 * screen. Whatever opens a page goes through openLinked, so that a photo browser is closed first.
 * The entry points must be called on the main thread.
 */
#include "app/shell/RLViewControllerRouter.h"

#include "app/category/NSNumber+idValue.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/notification/OstraUserFeedScreen.h"
#include "app/photo/GVPhotoBrowser.h"
#include "app/photo/GVTitleView.h"
#include "app/shell/DialogTurn.h"
#include "app/shell/OstraAppDelegate.h"
#include "app/shell/RootViewController.h"
#include "app/shell/ScreenOpening.h"
#include "app/shell/ShellSupport.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Url.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr const char* kRouterLog = "RLViewControllerRouter";

// The screens of other folders, by class name.
constexpr const char* kRoutedPlaceScreen = "RLDestinationPlaceViewController";
constexpr const char* kPOIScreen = "RLDestinationPOIViewController";
constexpr const char* kRoutedWaypointCommentsScreen = "OstraRootCommentsViewController";
constexpr const char* kRoutedTripCommentsScreen = "OstraTripCommentsViewController";
constexpr const char* kFeaturedWaypointScreen = "RLFeaturedWaypointViewController";
constexpr const char* kFeaturedPhotosScreen = "RLFeaturedPhotosViewController";
constexpr const char* kRoutedWebScreen = "RLWebViewController";

std::optional<uint64_t> idIn(const Json& info, const char* key) { return idValue::positiveId(core::field(info, key)); }

// Absent or "0": none; anything else must be a positive number.
enum class Optional { None, Valid, Invalid };
// Writes id only for Valid, so the caller's starting 0 survives the other two results. With
// "waypointid=15" the answer is Valid and id is 15; with "waypointid=0" or no such key it is None
// and the link still works for the trip alone; with "waypointid=abc" it is Invalid and the caller
// refuses the whole link.
Optional optionalIdIn(const Json& info, const char* key, uint64_t& id) {
    const Json* value = core::field(info, key);
    if (!value || core::toString(value) == "0") return Optional::None;
    auto parsed = idValue::positiveId(value);
    if (!parsed) return Optional::Invalid;
    id = *parsed;
    return Optional::Valid;
}

// The full-screen photo browser's stack is dark and its own: a page pushed
// there would keep the browser's bar. It closes first, at once, so the page
// goes on the app's stack below it.
void closeThePhotoBrowser() {
    auto visible = OstraModel::sharedInstance()->visibleViewController();
    auto stack = std::dynamic_pointer_cast<GVNavigationController>(visible);
    // The emptiness test has to come before front() below, which is undefined on an empty list. A
    // stack that nothing presented is left as it is.
    if (!stack || !stack->presentingViewController() || stack->viewControllers().empty()) return;
    if (auto browser = std::dynamic_pointer_cast<GVPhotoBrowser>(stack->viewControllers().front()))
        browser->closeBrowser(GVPhotoBrowser::Closing::AtOnce);
}

// What a link or an opened push shows, in front of what the user sees
// (never inside the photo browser).
void openLinked(std::function<void()> open) {
    // The browser closes inside the same turn and before open runs, because open looks up the
    // visible stack and would otherwise find the browser's. Callers capture by value: nothing here
    // promises that the closure runs before they return.
    DialogTurn::openInFront([open = std::move(open)] {
        closeThePhotoBrowser();
        open();
    });
}

// Only the two ids are filled in; nothing is fetched here.
std::shared_ptr<OstraWaypoint> waypointWithIds(uint64_t tripId, uint64_t waypointId) {
    auto waypoint = std::make_shared<OstraWaypoint>();
    waypoint->travelId = tripId;
    waypoint->remoteId = waypointId;
    return waypoint;
}

std::shared_ptr<OstraUserInfo> userWithId(uint64_t userId) {
    auto user = std::make_shared<OstraUserInfo>();
    user->userId = userId;
    return user;
}

std::shared_ptr<OstraTrip> tripWithId(uint64_t tripId) {
    auto trip = std::make_shared<OstraTrip>();
    trip->travelId = tripId;
    return trip;
}

// The place page, or the point-of-interest page for one.
bool showPlace(const std::shared_ptr<OstraPlace>& place) {
    // Accepting null lets callers pass on the result of a failed placeFromDict unchecked; false
    // then means that nothing was shown.
    if (!place) return false;
    return shell::showOnVisibleStack(shell::makeScreen(place->isPOI() ? kPOIScreen : kRoutedPlaceScreen, {{"data", place}}));
}

// Fetched fresh, then shown by the screen `className` (key "waypoint"); a
// failure opens nothing.
void showFetchedWaypoint(const Json& ids, const std::string& className) {
    // The success callback enters openLinked itself, so what counts as the front is settled when
    // the answer arrives, not when the link was tapped. className is copied into the callback
    // because the reference may be gone by then. The caller has already reported the link as
    // accepted, so a failure ends in the log only.
    OstraWaypoint::waypoint(
        ids,
        [className](std::shared_ptr<OstraWaypoint> waypoint) {
            openLinked([className, waypoint] {
                shell::showOnVisibleStack(shell::makeScreen(className, {{"waypoint", waypoint}}));
            });
        },
        [](const std::optional<std::string>&, const std::optional<core::Error>& error) {
            core::logInfo(kRouterLog, "the linked waypoint could not be fetched: " +
                                        (error ? error->message : std::string("no answer")));
        });
}

// The app delegate's controller wins and the model's root controller is the fallback. The result
// can still be null, which callers have to check.
std::shared_ptr<ui::NavigationController> delegateNavigationController() {
    if (auto delegate = OstraAppDelegate::shared(); delegate && delegate->navigationController)
        return delegate->navigationController;
    return OstraModel::sharedInstance()->rootNavigationController;
}

std::shared_ptr<ui::ViewController> firstScreenOf(const std::shared_ptr<ui::NavigationController>& nav) {
    // The front of the list is the bottom of the stack, the root screen, whatever has been pushed
    // above it.
    if (!nav || nav->viewControllers().empty()) return nullptr;
    return nav->viewControllers().front();
}

// "html_url" that can be opened: a text other than "" and "<null>".
std::optional<std::string> webAddressIn(const Json& payload) {
    const Json* value = core::field(payload, "html_url");
    // The type is tested first because reading a number or a null as a string would throw.
    if (!value || !value->is_string()) return std::nullopt;
    std::string text = value->get<std::string>();
    if (text.empty() || text == "<null>") return std::nullopt;
    return text;
}

// The text only goes into analytics events and has no say in what opens.
std::string alertOf(const Json& payload) {
    return core::toString(core::field(core::objectValue(payload, "aps"), "alert"));
}

// Pushes use short keys: {"t": 1, "i": 23} becomes {"type": 1, "id": 23}, the form placeFromDict
// reads. A missing key is left out rather than filled in, so placeFromDict decides whether the
// rest makes a place.
std::shared_ptr<OstraPlace> placeOfPush(const Json& destination) {
    if (!destination.is_object()) return nullptr;
    Json dict = Json::object();
    if (auto t = core::field(destination, "t")) dict["type"] = *t;
    if (auto i = core::field(destination, "i")) dict["id"] = *i;
    return OstraPlace::placeFromDict(dict);
}

// The phone, the user opened the app from the push: what opened, for the event.
enum class Opened { Other, Trip, WebPage };

// Keys are tested by presence and the first one found decides, even when its value turns out
// unusable: a payload with "id" and "trip_id" never opens the trip page. "id" must stay ahead of
// "user_id", since a message push can carry both. Trip and WebPage are returned only when the page
// was really shown; the other targets count as Other whether they opened or not.
Opened openPushedTarget(const Json& payload) {
    if (core::hasKey(payload, "id")) {
        auto id = idIn(payload, "id");
        auto root = std::dynamic_pointer_cast<RootViewController>(
            firstScreenOf(OstraModel::sharedInstance()->rootNavigationController));
        // root is null when the bottom screen is not a RootViewController; the push then opens
        // nothing.
        if (id && root) root->jumpToNotification(*id);
        return Opened::Other;
    }
    if (core::hasKey(payload, "trip_id")) {
        auto id = idIn(payload, "trip_id");
        return id && shell::showTripPage(*id, 0) ? Opened::Trip : Opened::Other;
    }
    if (core::hasKey(payload, "user_id")) {
        if (auto id = idIn(payload, "user_id")) shell::showUserPage(*id);
        return Opened::Other;
    }
    if (core::hasKey(payload, "destination")) {
        showPlace(placeOfPush(core::objectValue(payload, "destination")));
        return Opened::Other;
    }
    if (auto address = webAddressIn(payload)) {
        auto browser = shell::makeScreen(kRoutedWebScreen, {{"url", *address}});
        return shell::showOnVisibleStack(browser) ? Opened::WebPage : Opened::Other;
    }
    return Opened::Other;
}

}  // namespace

Json RLViewControllerRouter::argumentsOfQuery(const std::string& query) {
    // "tripid=12&waypointid=34" gives {"tripid": "12", "waypointid": "34"}: values stay texts, and
    // the id helpers parse them later. Pieces without "=" or with a broken escape are skipped, and
    // a repeated key keeps its last value. An empty query gives an empty object, which the
    // "featured_photos" link relies on.
    Json info = Json::object();
    for (const auto& piece : core::split(query, "&")) {
        // Split before decoding, so an escaped "=" stays inside its value.
        auto parts = core::split(piece, "=");
        if (parts.size() < 2) continue;
        auto key = core::percentDecode(parts[0]);
        auto value = core::percentDecode(parts[1]);
        if (!key || !value) continue;
        info[*key] = *value;
    }
    return info;
}

bool RLViewControllerRouter::applicationOpenURL(const std::shared_ptr<ui::Application>& app, const std::string& url) {
    RL_ASSERT_MAIN_THREAD();
    auto parsed = core::Url::fromString(url);
    if (!parsed) return false;
    // Only the host and the query choose the screen; the scheme and the path play no part here.
    Json info = argumentsOfQuery(parsed->query().value_or(""));
    if (core::Device::isPad()) return pad(app, parsed->host(), info);
    return phone(app, parsed->host(), info);
}

// Arguments are checked before openLinked is called, so a refused link returns false without
// closing a photo browser or opening anything.
bool RLViewControllerRouter::phone(const std::shared_ptr<ui::Application>&, const std::string& host, const Json& info) {
    RL_ASSERT_MAIN_THREAD();
    if (host == "browsetrip") {
        auto tripId = idIn(info, "tripid");
        uint64_t waypointId = 0;
        auto waypoint = optionalIdIn(info, "waypointid", waypointId);
        if (!tripId || waypoint == Optional::Invalid) return false;
        // 0 tells showTripPage that there is no waypoint to scroll to; the push path passes the
        // same value.
        const uint64_t scrollTo = waypoint == Optional::Valid ? waypointId : 0;
        openLinked([id = *tripId, scrollTo] { shell::showTripPage(id, scrollTo); });
        return true;
    }
    if (host == "userinfo") {
        auto userId = idIn(info, "userid");
        if (!userId) return false;
        openLinked([id = *userId] { shell::showUserPage(id); });
        return true;
    }
    if (host == "destination") {
        // The place is built outside the closure so that unusable arguments can still refuse the
        // link.
        auto place = OstraPlace::placeFromDict(info);
        if (!place) return false;
        openLinked([place] { showPlace(place); });
        return true;
    }
    if (host == "comment") {
        auto tripId = idIn(info, "tripid");
        uint64_t waypointId = 0;
        auto waypoint = optionalIdIn(info, "waypointid", waypointId);
        if (!tripId || waypoint == Optional::Invalid) return false;
        // With a waypoint, the whole argument object goes to the fetch and true is returned
        // without waiting for its outcome. Without one, the trip's comments open at once from a
        // trip that holds only its id.
        if (waypoint == Optional::Valid)
            showFetchedWaypoint(info, kRoutedWaypointCommentsScreen);
        else
            openLinked([id = *tripId] {
                shell::showOnVisibleStack(shell::makeScreen(kRoutedTripCommentsScreen, {{"trip", tripWithId(id)}}));
            });
        return true;
    }
    if (host == "featured_photos") {
        // A bare link opens the photo list. As soon as there is any argument, both ids are
        // required: "tripid=5" alone returns false.
        if (info.empty()) {
            openLinked(
                [] { shell::showOnVisibleStack(shell::makeScreen(kFeaturedPhotosScreen, {})); });
            outside::Analytics::event(kFeaturedEvent, "图片");
            return true;
        }
        if (!idIn(info, "tripid") || !idIn(info, "waypointid")) return false;
        showFetchedWaypoint(info, kFeaturedWaypointScreen);
        outside::Analytics::event(kFeaturedEvent, "更多");
        return true;
    }
    return false;
}

bool RLViewControllerRouter::pad(const std::shared_ptr<ui::Application>&, const std::string& host, const Json& info) {
    RL_ASSERT_MAIN_THREAD();
    // Nothing is pushed here. The branches fill in this object, it names its own segue, and the
    // root screen performs that segue with the object as the sender.
    auto notification = std::make_shared<OstraNotificationInfo>();
    notification->individualNotification = false;
    if (host == "browsetrip" || host == "comment") {
        auto tripId = idIn(info, "tripid");
        uint64_t waypointId = 0;
        auto waypoint = optionalIdIn(info, "waypointid", waypointId);
        if (!tripId || waypoint == Optional::Invalid) return false;
        bool withWaypoint = waypoint == Optional::Valid;
        // Exactly one of waypointInfo and tripInfo is set, never both.
        if (withWaypoint)
            notification->waypointInfo = waypointWithIds(*tripId, waypointId);
        else
            notification->tripInfo = tripWithId(*tripId);
        // "browsetrip" with a waypoint gets type 9 and without one keeps the type it was made
        // with; "comment" gets 2 with a waypoint and 18 without.
        if (host == "browsetrip") {
            if (withWaypoint) {
                notification->type = 9;
                notification->individualNotification = true;
            }
        } else {
            notification->type = withWaypoint ? 2 : 18;
            notification->commentId = 1;
            notification->individualNotification = true;
        }
    } else if (host == "userinfo") {
        auto userId = idIn(info, "userid");
        if (!userId) return false;
        notification->user = userWithId(*userId);
    } else if (host == "destination") {
        notification->destination = OstraPlace::placeFromDict(info);
        if (!notification->destination) return false;
    } else {
        // Hosts that only the phone knows, such as "featured_photos", end here too.
        return false;
    }
    // Without a segue nothing opens, yet the link still counts as accepted. The closure shares
    // ownership of the notification, which keeps it alive until the segue is performed, and the
    // root is looked up only then.
    if (auto segue = notification->presentedSegueIdentifier()) {
        openLinked([segue = *segue, notification] {
            if (auto root = firstScreenOf(delegateNavigationController()))
                root->performSegueWithIdentifier(segue, ui::Value(notification));
            else
                core::logWarning(kRouterLog, "no tablet root to perform " + segue);
        });
    }
    return true;
}

void RLViewControllerRouter::applicationHandleNotification(const std::shared_ptr<ui::Application>& app,
                                                           const Json& payload) {
    RL_ASSERT_MAIN_THREAD();
    // Callers may pass a null app; the shared application then supplies the state.
    auto application = app ? app : ui::Application::sharedApplication();
    auto state = application->applicationState();
    std::string alert = alertOf(payload);

    if (core::Device::isPad()) {
        // On the tablet a push that arrives in any other state is dropped, with no event recorded.
        if (state != ui::ApplicationState::Inactive) return;
        // The payload is set by property name, so the router needs no knowledge of the root's
        // class; the root decides what to open.
        openLinked([payload] {
            if (auto root = firstScreenOf(delegateNavigationController()))
                core::logIfFailed(ui::ClassRegistry::shared().setValueForKey(root, "notification", payload), kRouterLog,
                                  "handing the push to the tablet root");
        });
        // A payload with "id" records no event. Otherwise "trip_id" goes before "html_url", and a
        // push with neither records nothing. These events do not depend on whether the root opened
        // a page.
        if (core::hasKey(payload, "id")) return;
        if (core::hasKey(payload, "trip_id")) {
            std::string id = core::toString(core::field(payload, "trip_id"));
            outside::Analytics::event(kPushEvent, "trip_id",
                                      Json{{"trip_id_ipad", core::format("trip_id:%@ 具体信息:%@", id, alert)}});
        } else if (auto address = webAddressIn(payload)) {
            outside::Analytics::event(
                kPushEvent, "html_url",
                Json{{"html_url_ipad", core::format("html_url:%@ 具体信息:%@", *address, alert)}});
        }
        return;
    }

    if (state == ui::ApplicationState::Inactive) {
        // Opened from outside: over the screen the user left.
        openLinked([payload, alert] {
            // The name has to be read before openPushedTarget puts a new page on top. openLinked
            // has dealt with a photo browser by now, so this is the screen below it.
            std::string visibleClass;
            if (auto visible = OstraModel::sharedInstance()->visibleViewController())
                visibleClass = shell::classNameOf(visible);
            auto nav = delegateNavigationController();
            // Without a top screen no target is tried, and the event below reports the visible
            // class instead.
            Opened opened = nav && nav->topViewController() ? openPushedTarget(payload) : Opened::Other;
            if (opened == Opened::Trip) {
                std::string id = core::toString(core::field(payload, "trip_id"));
                outside::Analytics::event(kPushEvent, "trip_id",
                                          Json{{"trip_id", core::format("trip_id_iphone:%@ 具体信息:%@", id, alert)}});
            } else if (opened == Opened::WebPage) {
                // Reading webAddressIn without a check holds here, because WebPage is returned
                // only after the same payload gave an address.
                outside::Analytics::event(
                    kPushEvent, "html_url",
                    Json{{"html_url", core::format("html_url_iphone:%@ 具体信息:%@", *webAddressIn(payload), alert)}});
            } else {
                outside::Analytics::event(kPushEvent, Json{{"类型", visibleClass}});
            }
        });
        return;
    }

    // While the app runs: only the conversation on top hears of a message.
    auto nav = delegateNavigationController();
    // The cast gives null when there is no controller or another screen is on top, and the push is
    // then ignored, as is one without "id". This path opens no page, so it does not go through
    // openLinked.
    auto conversation = std::dynamic_pointer_cast<OstraUserFeedScreen>(nav ? nav->topViewController() : nullptr);
    if (!conversation || !core::hasKey(payload, "id")) return;
    conversation->fetchNewMessage();
    // Without a usable "user_id" the conversation keeps the user it already has.
    if (auto userId = idIn(payload, "user_id")) conversation->setFeedUser(userWithId(*userId));
    conversation->switchToPrivateMessage();
}
