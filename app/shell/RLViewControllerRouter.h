#pragma once
// Turns the app's own links ("roamlight://<host>?<query>", from other apps,
// from pages of the in-app browser and its own addresses) and push payloads
// into screens. The phone makes and pushes the target screen itself; the
// tablet describes the target as a notification and lets its root screen
// perform the segue. No instances and no state.
//
// Links. The host names the target, the query gives its arguments as texts:
// the query is split on "&", each piece on "=" (a piece without "=" is
// ignored, parts after the second are dropped), then key and value are
// percent-decoded, so an escaped "=" stays in its value; a later key wins.
//   browsetrip       "tripid", optional "waypointid": the trip page
//                    ("OstraTripViewController", keys "waypointScrollTo" then
//                    "tripId"), scrolled to that waypoint
//   userinfo         "userid": the profile ("RLUserViewController", "userInfo")
//   destination      the place itself ("type", "id", ...): the place page, or
//                    the point-of-interest page ("data")
//   comment          "tripid", "waypointid": with a waypoint the waypoint is
//                    fetched (fresh) and its comments open
//                    ("OstraRootCommentsViewController", "waypoint"); else
//                    the trip's comments ("OstraTripCommentsViewController", "trip")
//   featured_photos  phone only: no arguments, the featured photos grid
//                    ("RLFeaturedPhotosViewController"); any argument, the
//                    waypoint is fetched and its featured photo screen opens
//                    ("RLFeaturedWaypointViewController", "waypoint")
// Any other host ("main" included) answers false and opens nothing. Ids must
// be positive decimal numbers: a link whose id is missing or is not one
// answers false and opens nothing (no trip 0, no user 0). A waypoint that
// cannot be fetched opens nothing.
//
// Pushes. On the phone, when the user opened the app from the push (state
// inactive), the first of "id" (the root screen's jumpToNotification),
// "trip_id", "user_id", "destination" ({"t", "i"}) and "html_url" (a web
// address; "" and "<null>" are none) that is present decides, then the
// event "打开推送" is recorded. A push arriving while the app runs only
// refreshes the conversation on top (an OstraUserFeedScreen) when it has an
// "id". On the tablet an opened push goes whole to the tablet root (key
// "notification"), which asks RLPushNotificationService.
//
// A screen a link or an opened push brings opens in front at once, as
// DialogTurn's openInFront does: the questions up set aside for the screen
// under it, its keyboard, sheets and popovers closed first. A full-screen photo browser
// on screen closes too (at once): the screen goes on the app's own stack,
// never on the browser's dark one.
//
// Screens of other folders are reached by class name; one not registered
// yet is logged and nothing opens. Main loop only.
#include <memory>
#include <string>

#include "platform/core/Json.h"

namespace ui {
class Application;
}

class RLViewControllerRouter {
public:
    // The app's own links: true when the host was handled. `app` may be
    // nullptr (the shared application).
    static bool applicationOpenURL(const std::shared_ptr<ui::Application>& app, const std::string& url);
    // The query's arguments as a JSON object of texts.
    static Json argumentsOfQuery(const std::string& query);
    static bool phone(const std::shared_ptr<ui::Application>& app, const std::string& host, const Json& info);
    static bool pad(const std::shared_ptr<ui::Application>& app, const std::string& host, const Json& info);
    // A push payload, as the application delegate hands it over.
    static void applicationHandleNotification(const std::shared_ptr<ui::Application>& app, const Json& payload);

    // The analytics event of an opened push and of the featured-photos host.
    static constexpr const char* kPushEvent = "打开推送";
    static constexpr const char* kFeaturedEvent = "Today点击";
};
