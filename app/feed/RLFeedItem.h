#pragma once
// One row of a feed: what a feed screen makes of an answer's entry and the
// feed cells draw. The screen owns its items; cells hold the item they show
// and write the little state that outlives a cell into it (the follow
// button kept in place of the time, the measured height). A like or a
// follow changes the model objects the item holds, so the change shows
// whenever the item is drawn again. Main loop only.
#include <memory>

class OstraUserInfo;
class OstraWaypoint;
class RLUserStory;

// The kind of a feed row, by the service's numbers; it picks the cell.
// Other numbers may arrive: they are kept and drawn by the base cell.
enum class RLFeedItemType : int {
    UserWaypoint = 1,         // a user's waypoint
    RecommendedWaypoint = 2,  // a waypoint the service recommends
    TalentStory = 3,          // a talent story
    NearbyWaypoint = 4,       // a waypoint near a place or the user
};

struct RLFeedItem {
    RLFeedItemType type = RLFeedItemType::NearbyWaypoint;
    std::shared_ptr<OstraWaypoint> waypoint;  // the waypoint kinds
    // The header's user; for a user's waypoint the cell sets it from the
    // waypoint whenever the item is given to a cell.
    std::shared_ptr<OstraUserInfo> user;
    std::shared_ptr<RLUserStory> story;  // the story kind
    int waypointCount = 0;               // the user's waypoints grouped in this row
    // Set once the user touched the follow button: the button then stays in
    // place of the time for this row.
    bool showRelationButton = false;
    // The row height the cells measured; 0 until measured (or after the
    // list asked for a new measurement).
    double cachedRowHeight = 0;
};
