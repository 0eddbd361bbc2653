#pragma once
// What the user must hear about a write of theirs that the server did not
// take as it was sent: one account writes on two devices, and the other one
// may have changed or deleted the same thing meanwhile. The sync service
// keeps each notice until a trip editor takes it (OstraSyncService::tell);
// none is dropped unheard.
#include <cstddef>
#include <memory>
#include <string>

class OstraSyncModel;
class OstraTrip;
class OstraWaypoint;

// The steps of a sync pass, in their order of priority (the step numbers of
// the rule table). None: nothing may start now.
enum class OstraSyncStep : int {
    None = 0,
    CreateTrip = 1,
    UpdateTrip = 2,
    Flight = 3,
    Stay = 4,
    Tip = 5,
    Waypoint = 6,      // one photo or text waypoint
    Trackpoints = 7,   // a batch of track points
    CompleteTrip = 8,  // end the trip on the server
};

enum class OstraSyncNoticeKind {
    // Another device's later edit of the waypoint is kept: the waypoint now
    // shows it, and `words` holds the text this device had written.
    EditReplaced,
    // The waypoint was deleted on another device while this one wrote into
    // it: it left the trip; `words` holds its text, offered as a new moment.
    WaypointGone,
    // The trip was deleted on another device: nothing more goes up until
    // the user keeps what the service never got (`unsent` items) as a new
    // trip or lets it go.
    TripRemoved,
    // The server refused an item too often (`errorCode`, `prompt`): it waits
    // until Upload now tries it again.
    ItemSkipped,
    // The service holds another name for the trip (`kept`) than the one this
    // device sent (`words`): a later rename from another device.
    NameReplaced,
};

struct OstraSyncNotice {
    OstraSyncNoticeKind kind = OstraSyncNoticeKind::EditReplaced;
    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<OstraWaypoint> waypoint;  // EditReplaced, WaypointGone
    std::shared_ptr<OstraSyncModel> item;     // ItemSkipped; nullptr for the trip's own steps
    OstraSyncStep step = OstraSyncStep::None;  // ItemSkipped
    int errorCode = 0;                        // ItemSkipped
    std::string prompt;                       // ItemSkipped: the server's own words, when it gave some
    std::string words;                        // what the user wrote that the service does not keep
    std::string kept;                         // NameReplaced: the name the service keeps
    size_t unsent = 0;                        // TripRemoved
};
