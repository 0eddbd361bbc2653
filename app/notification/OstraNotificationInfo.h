#pragma once
// One entry of the user's notification inbox (read from an inbox answer) or
// one push notification (read from its payload), and the screen that shows
// what it is about: a phone screen made by class name through the class
// registry, or the segue identifier of the tablet. Never archived.
//
// Readers never fail: absent keys, JSON null and the text "<null>" leave
// the defaults (0, false, nullptr), and values of the wrong type read as
// absent. Server ids are unsigned 64-bit, from numbers or decimal texts.
//
// A notification whose target is missing (a trip type without a trip or
// waypoint, a user type without a user, a web type without an address)
// opens no screen and performs no segue.
//
// Main loop only (screens are made there).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Json.h"
#include "platform/core/Url.h"

class OstraPassportInfo;
class OstraPlace;
class OstraTrip;
class OstraUserInfo;
class OstraWaypoint;
namespace ui {
class ViewController;
}

class OstraNotificationInfo {
public:
    // Tablet segue identifiers.
    static constexpr const char* kSegueToTrip = "RLPadPushSegueToTrip";
    static constexpr const char* kSegueToUser = "RLPadPushSegueToUser";
    static constexpr const char* kSegueToUserPM = "RLPadNotificationTransitionToUserPM";
    static constexpr const char* kSegueToUserWeb = "RLPadNotificationTransitionToUserWeb";
    // The highest type the app knows; higher ones open nothing.
    static constexpr int kLastKnownType = 25;

    virtual ~OstraNotificationInfo() = default;

    // An inbox entry (individualNotification true). Never nullptr.
    static std::shared_ptr<OstraNotificationInfo> notificationFromDict(const Json& dict);
    // A push payload: the first of "trip_id", "user_id", "destination" and
    // "html_url" that is present decides; nullptr when none is, or when the
    // web address is empty.
    static std::shared_ptr<OstraNotificationInfo> broadcastNotificationFromDict(const Json& dict);

    // The phone screen to show, configured; nullptr for a type without a
    // screen, a missing target, or a screen class that is not registered.
    std::shared_ptr<ui::ViewController> presentViewControler() const;
    // The tablet segue identifier, or nullopt.
    std::optional<std::string> presentedSegueIdentifier() const;
    // False for the types that are marked read when opened (1, 2, 8, 9, 11,
    // 16, 18, 20, 22, 23, 24, 25), true for every other value.
    bool shouldMarkAsReadOnDisplay() const;

    // The same server id; nothing equals nullptr.
    bool isEqual(const std::shared_ptr<const OstraNotificationInfo>& other) const;

    bool individualNotification = false;
    uint64_t notificationId = 0;
    int type = 0;
    std::optional<std::string> title;
    std::optional<std::string> comment;
    uint64_t commentId = 0;
    std::shared_ptr<OstraUserInfo> user;
    std::shared_ptr<OstraUserInfo> fromUser;
    std::shared_ptr<OstraUserInfo> extUser;
    std::optional<core::Date> date;
    std::shared_ptr<OstraTrip> tripInfo;
    std::shared_ptr<OstraWaypoint> waypointInfo;
    std::vector<std::shared_ptr<OstraWaypoint>> waypoints;
    int updatedWaypointsCount = 0;
    std::optional<std::string> message;
    std::shared_ptr<OstraPassportInfo> passport;
    std::shared_ptr<OstraPlace> destination;
    std::optional<core::Url> url;
    std::optional<core::Url> coverUrl;
    bool read = false;
    // Set by the inbox to hear when the entry is marked read.
    std::function<void()> onMarkRead;
};
