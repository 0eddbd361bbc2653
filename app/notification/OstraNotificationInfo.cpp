/*
 * Turns the JSON of an inbox entry or a push payload into a notification object, then answers
 * which screen shows its target. The two readers fill the same fields, and individualNotification
 * tells the results apart: inbox entries are routed by type, while for pushes the tablet segue
 * goes by whichever target is set. The phone route builds a screen by class name and hands it the
 * target by key; the tablet route only names a segue. Both routes test the same lists of types, so
 * a type added to one usually needs a matching branch in the other.
 */
#include "app/notification/OstraNotificationInfo.h"

#include <initializer_list>
#include <utility>

#include "app/category/NSNumber+idValue.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLModelValues.h"
#include "app/people/OstraPassportInfo.h"
#include "platform/core/Log.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr const char* kNotificationLogArea = "OstraNotificationInfo";

// Screen classes of the targets.
constexpr const char* kNotificationUserScreen = "RLUserViewController";
constexpr const char* kNotificationTripScreen = "OstraTripViewController";
constexpr const char* kWaypointCommentsScreen = "OstraRootCommentsViewController";
constexpr const char* kTripCommentsScreen = "OstraTripCommentsViewController";
constexpr const char* kUserFeedScreen = "OstraUserFeedViewController";
constexpr const char* kPlaceScreen = "RLDestinationPlaceViewController";
constexpr const char* kWebScreen = "RLWebViewController";

bool isOneOf(int type, std::initializer_list<int> types) {
    for (int t : types)
        if (t == type) return true;
    return false;
}

// A user the screens can open: one with a server id.
bool isUser(const std::shared_ptr<OstraUserInfo>& user) { return user && user->userId != 0; }

// The screen `className` as the app makes it (a scene of the main
// storyboard when it is one, else the class registry's factory), with
// `values` handed over by key. nullptr when the class is not registered.
std::shared_ptr<ui::ViewController> makeScreen(const std::string& className,
                                               std::initializer_list<std::pair<const char*, ui::Value>> values) {
    // The registry is asked first even for classes that have a storyboard scene, so an
    // unregistered class gives nullptr before the storyboard is looked at.
    auto& registry = ui::ClassRegistry::shared();
    if (!registry.isRegistered(className)) {
        core::log(core::LogLevel::kWarning, kNotificationLogArea, "no screen class " + className + " is registered");
        return nullptr;
    }
    std::shared_ptr<ui::ViewController> screen;
    auto storyboard = ui::Storyboard::define("MainStoryboard");
    if (storyboard->hasScene(className)) screen = storyboard->instantiateViewControllerWithIdentifier(className);
    // Reached with a null screen in two cases: the class has no scene, or the scene gave nothing.
    // The registry's factory then makes it.
    if (!screen) screen = registry.make<ui::ViewController>(className);
    if (!screen) return nullptr;
    // Values are set one by one in the listed order. One that the screen refuses is logged and the
    // rest still follow, so a screen can be returned with a value missing. The key strings are
    // matched at run time only: renaming a screen's key without changing it here still compiles.
    for (const auto& [key, value] : values)
        core::logIfFailed(registry.setValueForKey(screen, key, value), kNotificationLogArea, std::string("handing over ") + key);
    return screen;
}

}  // namespace

// Steps here overwrite one another, so their order matters: message is read from the top level,
// then from "private_message", then from "system_message", and the last of these objects present
// wins. With "message" set to "a" and a system message whose content is "b", the result is "b".
std::shared_ptr<OstraNotificationInfo> OstraNotificationInfo::notificationFromDict(const Json& dict) {
    auto n = std::make_shared<OstraNotificationInfo>();
    n->notificationId = idValue::idValue(core::field(dict, "id"));
    n->individualNotification = true;
    n->fromUser = OstraUserInfo::userInfoFromDict(core::field(dict, "from_user"));
    // A missing or unreadable type becomes 0, which matches no branch in the routing below, so
    // such an entry opens nothing and counts as read on display.
    n->type = RLModelValues::codeIn(core::field(dict, "type")).value_or(0);
    n->title = RLModelValues::textFromValue(core::field(dict, "title"));
    if (const Json* ext = core::field(dict, "ext_user")) n->extUser = OstraUserInfo::userInfoFromDict(*ext);
    if (const Json* trip = core::field(dict, "trip"); trip && trip->is_object())
        n->tripInfo = OstraTrip::travelInfoFromDict(*trip);
    if (const Json* wp = core::field(dict, "waypoint"); wp && wp->is_object()) {
        n->waypointInfo = OstraWaypoint::waypointFromDict(*wp);
        bool noAuthor = !n->waypointInfo->userInfo || n->waypointInfo->userInfo->userId == 0;
        if (const Json* userId = core::field(*wp, "user_id"); noAuthor && userId) {
            auto author = std::make_shared<OstraUserInfo>();
            author->userId = idValue::idValue(userId);
            n->waypointInfo->userInfo = author;
        }
    }
    if (const Json* comment = core::field(dict, "comment"); comment && comment->is_object()) {
        n->commentId = idValue::idValue(core::field(*comment, "id"));
        n->comment = RLModelValues::textFromValue(core::field(*comment, "content"));
    }
    n->read = core::boolValue(dict, "read");
    n->message = RLModelValues::textFromValue(core::field(dict, "message"));
    if (const Json* pm = core::field(dict, "private_message"); pm && pm->is_object())
        n->message = RLModelValues::textFromValue(core::field(*pm, "content"));
    if (const Json* passport = core::field(dict, "passport"); passport && passport->is_object())
        n->passport = OstraPassportInfo::passportInfoFromDict(*passport);
    // Absent (or wrong) gives the 1970 date.
    n->date = RLModelValues::dateFromNumber(core::field(dict, "date_added")).value_or(core::Date(0));
    // Must run after the top-level reads: a trip in the system message replaces the one read
    // above, while without one the earlier trip stays. The web address is different: it comes from
    // the system message alone when there is one, and the top-level "url" is then not looked at.
    if (const Json* system = core::field(dict, "system_message"); system && system->is_object()) {
        n->message = RLModelValues::textFromValue(core::field(*system, "content"));
        if (const Json* dest = core::field(*system, "dest"); dest && dest->is_object())
            n->destination = OstraPlace::placeFromDict(dest);
        if (const Json* trip = core::field(*system, "trip"); trip && trip->is_object())
            n->tripInfo = OstraTrip::travelInfoFromDict(*trip);
        if (const Json* user = core::field(*system, "user"); user && user->is_object())
            n->user = OstraUserInfo::userInfoFromDict(*user);
        n->url = RLModelValues::urlFromValue(core::field(*system, "url"));
        n->coverUrl = RLModelValues::urlFromValue(core::field(*system, "cover"));
    } else {
        n->url = RLModelValues::urlFromValue(core::field(dict, "url"));
    }
    // "waypoints" is an object holding a list and a separate count. The count is taken as sent,
    // not from the list, so 3 items with a count of 10 give three waypoints and
    // updatedWaypointsCount 10.
    if (const Json* added = core::field(dict, "waypoints"); added && added->is_object()) {
        for (const auto& item : core::arrayValue(*added, "items")) {
            if (!item.is_object()) continue;
            auto wp = std::make_shared<OstraWaypoint>();
            wp->remoteId = idValue::idValue(core::field(item, "id"));
            wp->travelId = idValue::idValue(core::field(item, "trip_id"));
            // The entry carries one small picture address, used for all three sizes so that
            // whichever size a view asks for has something to load.
            auto image = RLModelValues::urlFromValue(core::field(item, "photo_s"));
            wp->image_s = image;
            wp->image_m = image;
            wp->setImage_w320(image);
            n->waypoints.push_back(std::move(wp));
        }
        n->updatedWaypointsCount = RLModelValues::countOrZero(*added, "count");
    }
    return n;
}

// The result has individualNotification false, type 0 and no date. At most one target is set,
// because the branches exclude one another: a payload with both "trip_id" and "user_id" yields
// just the trip.
std::shared_ptr<OstraNotificationInfo> OstraNotificationInfo::broadcastNotificationFromDict(const Json& dict) {
    auto n = std::make_shared<OstraNotificationInfo>();
    if (core::field(dict, "trip_id")) {
        n->tripInfo = std::make_shared<OstraTrip>();
        n->tripInfo->travelId = idValue::idValue(core::field(dict, "trip_id"));
    } else if (core::field(dict, "user_id")) {
        n->user = std::make_shared<OstraUserInfo>();
        n->user->userId = idValue::idValue(core::field(dict, "user_id"));
    } else if (const Json* dest = core::field(dict, "destination")) {
        // The payload shortens the place's keys, so they are renamed to those handed to the place
        // reader: {"t": 1, "i": 5} becomes {"type": 1, "id": 5}. A destination that is not an
        // object leaves the place's JSON empty.
        Json place = Json::object();
        if (dest->is_object()) {
            if (const Json* t = core::field(*dest, "t")) place["type"] = *t;
            if (const Json* i = core::field(*dest, "i")) place["id"] = *i;
        }
        n->destination = OstraPlace::placeFromDict(&place);
    } else if (dict.is_object() && dict.contains("html_url")) {
        n->url = RLModelValues::urlFromValue(core::field(dict, "html_url"));
        if (!n->url) return nullptr;
    } else {
        return nullptr;
    }
    return n;
}

// Branches on type alone, and the lists do not overlap, so the order of the blocks is free. Within
// a block the order of the targets decides which one is shown.
std::shared_ptr<ui::ViewController> OstraNotificationInfo::presentViewControler() const {
    if (isOneOf(type, {7, 13, 14, 15, 22, 23, 24})) {
        if (!isUser(fromUser)) return nullptr;
        return makeScreen(kNotificationUserScreen, {{"userInfo", fromUser}});
    }
    if (isOneOf(type, {3, 8, 9, 10})) {
        // The waypoint goes before the trip because it also gives the position to scroll to; the
        // trip id is then the waypoint's own travelId, not tripInfo's.
        if (waypointInfo)
            return makeScreen(kNotificationTripScreen, {{"tripId", waypointInfo->travelId}, {"waypointScrollTo", waypointInfo}});
        if (tripInfo) return makeScreen(kNotificationTripScreen, {{"tripId", tripInfo->travelId}});
        return nullptr;
    }
    // The same screen as for types 1, 2 and 11, but opened without scrolling to a comment, so no
    // comment id is handed over.
    if (isOneOf(type, {4, 5})) {
        if (!waypointInfo) return nullptr;
        return makeScreen(kWaypointCommentsScreen, {{"scrollToTargetComment", false}, {"waypoint", waypointInfo}});
    }
    if (isOneOf(type, {1, 2, 11})) {
        if (waypointInfo)
            return makeScreen(
                kWaypointCommentsScreen,
                {{"scrollToTargetComment", true}, {"waypoint", waypointInfo}, {"targetCommentId", commentId}});
        if (tripInfo)
            return makeScreen(kTripCommentsScreen,
                              {{"targetCommentId", commentId}, {"fromNotificationCell", true}, {"trip", tripInfo}});
        return nullptr;
    }
    if (type == 16) {
        if (!isUser(fromUser)) return nullptr;
        return makeScreen(kUserFeedScreen, {{"user", fromUser}, {"privateMessageAsDefault", true}});
    }
    if (type == 17 || type == 19) {
        // Both checks are needed: a passport can be present without a destination.
        if (!passport || !passport->destination) return nullptr;
        return makeScreen(kPlaceScreen, {{"place", passport->destination}});
    }
    if (type == 18) {
        if (!tripInfo) return nullptr;
        return makeScreen(kTripCommentsScreen,
                          {{"fromNotificationCell", true}, {"targetCommentId", commentId}, {"trip", tripInfo}});
    }
    // A system message may carry several targets; the place wins, then the trip, the web address
    // and the user. presentedSegueIdentifier tests them in this same order for type 20, so change
    // both together.
    if (type == 20) {
        if (destination) return makeScreen(kPlaceScreen, {{"place", destination}});
        if (tripInfo) return makeScreen(kNotificationTripScreen, {{"tripId", tripInfo->travelId}});
        if (url) return makeScreen(kWebScreen, {{"url", url->absoluteString()}});
        if (isUser(user)) return makeScreen(kNotificationUserScreen, {{"userInfo", user}});
        return nullptr;
    }
    if (type == 25) {
        if (!url) return nullptr;
        return makeScreen(kWebScreen, {{"url", url->absoluteString()}});
    }
    return nullptr;
}

std::optional<std::string> OstraNotificationInfo::presentedSegueIdentifier() const {
    // A push holds at most one of these targets, so the order of these tests does not affect the
    // result. A place has no segue.
    if (!individualNotification) {
        if (tripInfo) return kSegueToTrip;
        if (isUser(user)) return kSegueToUser;
        if (destination) return std::nullopt;
        if (url) return kSegueToUserWeb;
        return std::nullopt;
    }
    if (isOneOf(type, {1, 2, 3, 4, 5, 8, 9, 10, 11, 18})) {
        // The trip page of the tablet needs the trip (or the waypoint's).
        if (!tripInfo && !waypointInfo) return std::nullopt;
        // Comment types lead to the trip here too, where the phone opens a comments screen: type 4
        // with a waypoint gives kSegueToTrip.
        return kSegueToTrip;
    }
    if (isOneOf(type, {7, 13, 14, 15, 22, 23, 24}))
        return isUser(fromUser) ? std::optional<std::string>(kSegueToUser) : std::nullopt;
    if (type == 16) return isUser(fromUser) ? std::optional<std::string>(kSegueToUserPM) : std::nullopt;
    if (type == 25) return url ? std::optional<std::string>(kSegueToUserWeb) : std::nullopt;
    if (type == 20) {
        // The place still comes first though it has no segue: with a place and a trip the answer
        // is nullopt, not the trip.
        if (destination) return std::nullopt;
        if (tripInfo) return kSegueToTrip;
        if (url) return kSegueToUserWeb;
        if (isUser(user)) return kSegueToUser;
        return std::nullopt;
    }
    return std::nullopt;
}

// Having a screen does not decide this: types 4 and 7 open one yet are marked on display.
bool OstraNotificationInfo::shouldMarkAsReadOnDisplay() const {
    return !isOneOf(type, {1, 2, 8, 9, 11, 16, 18, 20, 22, 23, 24, 25});
}

bool OstraNotificationInfo::isEqual(const std::shared_ptr<const OstraNotificationInfo>& other) const {
    // Only the id is compared, so two readings of entry 42, one read and one unread, are equal.
    // Compare the fields themselves to detect changed content.
    if (!other) return false;
    if (other.get() == this) return true;
    return other->notificationId == notificationId;
}
