#pragma once
// What the tablet trip editor's views and popovers hand back to the editor:
// one trip change (RLPadTripUpdate) and the editor's side of its header and
// rows (RLPadTripEditDelegate). The views hold the editor weakly and find it
// as their view controller; nothing here runs any trip logic.
//
// Main loop only.
#include <memory>
#include <optional>
#include <string>

#include "app/model/OstraTrip.h"

class OstraWaypoint;
class RLPadTripEditWaypointCell;

// One change of a trip. The settings popover and the header set exactly one
// field; when several are set the editor applies only the first of
// coverWaypoint ("cover_waypoint"), privacy, name, finish, remove.
struct RLPadTripUpdate {
    std::shared_ptr<OstraWaypoint> coverWaypoint;
    std::optional<int> privacy;
    std::optional<std::string> name;
    bool finish = false;
    bool remove = false;

    bool empty() const { return !coverWaypoint && !privacy && !name && !finish && !remove; }
    static RLPadTripUpdate withCover(std::shared_ptr<OstraWaypoint> waypoint) {
        RLPadTripUpdate update;
        update.coverWaypoint = std::move(waypoint);
        return update;
    }
    static RLPadTripUpdate withPrivacy(int value) {
        RLPadTripUpdate update;
        update.privacy = value;
        return update;
    }
    static RLPadTripUpdate withName(std::string value) {
        RLPadTripUpdate update;
        update.name = std::move(value);
        return update;
    }
    static RLPadTripUpdate finishing() {
        RLPadTripUpdate update;
        update.finish = true;
        return update;
    }
    static RLPadTripUpdate removing() {
        RLPadTripUpdate update;
        update.remove = true;
        return update;
    }
};

// The editor as its header and rows see it. The header commits a valid
// name through updateTrip; a row commits its text through updateWaypoint
// with only `text` set; the row's three buttons call the on... hooks with
// the row.
class RLPadTripEditDelegate {
public:
    virtual ~RLPadTripEditDelegate() = default;
    virtual void updateTrip(const RLPadTripUpdate& update) = 0;
    virtual void updateWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint, const OstraTrip::WaypointData& data) = 0;
    virtual void onWaypointPrivacy(RLPadTripEditWaypointCell& cell) { (void)cell; }
    virtual void onWaypointDate(RLPadTripEditWaypointCell& cell) { (void)cell; }
    // The place button: the editor starts its place search for the row.
    virtual void onWaypointLocation(RLPadTripEditWaypointCell& cell) { (void)cell; }
    // The header's cover button: the editor opens its cover picker.
    virtual void onTripCover() {}
};
