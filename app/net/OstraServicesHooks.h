#pragma once
// What the rest of the app asks of the app-services hub, which lives with
// its own work: the sharing operations (commands and business requests),
// and what the launch, the life cycle, the URL dispatch and the root screen
// ask of it (device registration, the splash ad, the version check, marking
// a notification read, the social sign-on clients' URL handling), and what
// the trip page asks of it (the prompts on leaving, removing a trip). The
// hub installs its own slots when it is built; until then sharing, the
// prompts and the rest do nothing (shareImage says so in the log), the
// social URL handlers answer false and removeTrip is empty (its callers then
// remove the trip themselves), except that a WeChat share is still reported
// to the server (a fire-and-forget POST of "accounts/shared_to_wechat/" with
// "trip_id" and "type" "1" for a chat, "2" for moments). Tests install
// recorders. Main loop only; reset with the process state.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gfx {
class Image;
}
class OstraNotificationInfo;
class OstraTrip;
class OstraWaypoint;

// The outcome of removeTrip, posted on the system notification centre
// (object nil) with "filterkey" the trip's id in the user info.
inline constexpr const char* V_REMOVE_TRAVEL_SUCCEED = "V_REMOVE_TRAVEL_SUCCEED";
inline constexpr const char* V_REMOVE_TRAVEL_FAILED = "V_REMOVE_TRAVEL_FAILED";

// Where shareImage sends, by the hub's numbers (only e-mail is used yet).
enum class OstraShareTarget : int { Email = 1 };

struct OstraServicesHooks {
    // Share the new mileage of an ended trip.
    std::function<void(const std::shared_ptr<OstraTrip>& trip)> shareNewMilageWithTrip;
    // Share an ended trip (its points).
    std::function<void(const std::shared_ptr<OstraTrip>& trip)> shareFinishedTrip;
    // A trip was shared to WeChat: to a chat (isSession) or to moments.
    std::function<void(uint64_t tripId, bool isSession)> reportShareToWeixin;
    // Share a picture (or none) with a title and a link; `isPath` says the
    // link is the page's address to put into the message.
    std::function<void(const std::shared_ptr<const gfx::Image>& image, const std::string& title, const std::string& url,
                       OstraShareTarget target, bool isPath)>
        shareImage;

    // Device registration with the web API (at launch, before sign-in).
    std::function<void()> registerForDeviceID;
    // The splash ad: fetch the one for the next launch; show the stored one now.
    std::function<void()> fetchSplashImage;
    std::function<void()> showSplashImage;
    // The version check (the app became active).
    std::function<void()> checkNewVersion;
    // An opened notification is marked read.
    std::function<void(const std::shared_ptr<OstraNotificationInfo>& notification)> readNotification;
    // The Tencent Weibo and Sina Weibo sign-on clients handle a URL that
    // came back to the app; true when handled.
    std::function<bool(const std::string& url)> handleTencentWeiboURL;
    std::function<bool(const std::string& url)> handleSinaWeiboURL;

    // The prompts a trip page runs when it is left; each decides itself
    // whether it shows. Default: nothing.
    std::function<void()> askForSignUp;
    std::function<void()> askForRating;
    std::function<void()> askForSharingWithFriends;
    // Removes a trip on the server and posts V_REMOVE_TRAVEL_SUCCEED or
    // V_REMOVE_TRAVEL_FAILED (after its failure toast). Empty by default.
    std::function<void(const std::shared_ptr<OstraTrip>& trip)> removeTrip;
    // Makes the waypoint its trip's cover: the server is told when the trip
    // and the waypoint have server ids, and the current trip's cover flags
    // change and are saved. Empty by default.
    std::function<void(const std::shared_ptr<OstraWaypoint>& waypoint)> markPhotoAsCover;

    static OstraServicesHooks& shared();
    static OstraServicesHooks defaults();
};
