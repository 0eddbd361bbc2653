#pragma once
// What the tablet's push segues carry and how a screen prepares their
// destinations: "RLPadPushSegueToTrip" a trip target, "RLPadPushSegueToUser"
// a user with its id, "RLPadPushSegueToWeb" an address, "RLPadPushSegueToPM"
// a user with its id. Every screen that performs them (the web pages, the
// root for its tab contents) prepares them the same way. Main loop only.
#include <memory>
#include <string>

class OstraTrip;
class OstraUserInfo;
class OstraWaypoint;
namespace ui {
class StoryboardSegue;
class Value;
}

// A trip page to open: the trip (id only), optionally a waypoint (id only),
// and which comments to show.
struct RLPadTripTarget {
    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<OstraWaypoint> waypoint;
    bool showTripComment = false;
    bool showWaypointComment = false;
};

namespace pad {

// Hands the trip, user or web address of `sender` to the destination of a
// trip, user or web push segue; true when the segue was one of these and
// its sender fitted.
bool preparePushSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender);

}  // namespace pad
