#pragma once
// Who may see what: one rule for every read and every write about a trip or
// anything in it, so that no route decides it on its own.
//
// A privacy of 0 is everyone's, 1 the owner's and the users the owner made
// friends, 2 the owner's alone. A waypoint is as private as the more private
// of itself and its trip (the app sends a privacy per waypoint); a tip
// written in a trip is as private as the trip (and goes when the trip goes); a trip's or a waypoint's
// comments, likes and likers go with it. Whoever may not see an item is
// answered as for an item that is not there (404), lists leave it out, and
// liking or commenting on it is refused in the same way, notifying nobody.
#include <cstdint>
#include <vector>

#include "tools/roamlight-api/Http.h"
#include "tools/roamlight-api/Store.h"

namespace standin {

struct Service;

// The privacy numbers of trips and waypoints.
enum class Privacy : int64_t { Everyone = 0, Friends = 1, Owner = 2 };

// A stored privacy number (an unknown one as the most private), and that
// of a trip's or waypoint's document (none: everyone's).
Privacy privacyFromNumber(int64_t value);
Privacy privacyOf(const Item& item);
// Whether `viewer` (0: nobody signed in) may see what `owner` shares with `privacy`.
bool mayRead(Service& service, uint64_t owner, Privacy privacy, uint64_t viewer);

bool canReadTrip(Service& service, const Item& trip, uint64_t viewer);
// `trip`: the waypoint's own trip.
Privacy waypointPrivacy(const Item& waypoint, const Item& trip);
bool canReadWaypoint(Service& service, const Item& waypoint, const Item& trip, uint64_t viewer);
// A tip outside any trip is everyone's; one of a trip is as the trip.
bool canReadTip(Service& service, const Item& tip, uint64_t viewer);
// A flight, stay or tip of a trip: as the trip (none: everyone's; removed
// since, with the part left behind: its writer's alone, as the trip may have
// been private).
bool canReadTripPart(Service& service, const Item& part, uint64_t viewer);
// The refusal of a change to an item by a user who does not own it: as for
// an item that is not there (404, `missing`) when they may not even see it,
// else 403 (`notYours`).
Answer refusedChange(bool mayReadIt, std::string missing, std::string notYours);
// The trip's waypoints the viewer may see, by time (none when the trip is
// not theirs to read).
std::vector<Item> visibleWaypoints(Service& service, const Item& trip, uint64_t viewer);
// A trip's change stamps ("last_modified", "trivial_last_modified"): a write
// stamps the trip for the privacy of what it changed (markChanged, into the
// trip's document; the caller stores it), and each reader is answered the
// latest stamp of what they may see, so nobody learns when the owner wrote
// something private. A trip stamped before (no stamps by privacy) answers
// its stamps alike to all.
void markChanged(Json& tripDoc, Privacy changed, double now);
double lastModifiedFor(Service& service, const Item& trip, uint64_t viewer, const char* key, double fallback);

// Of `tips`, those the viewer may see, in their order.
std::vector<Item> visibleTips(Service& service, std::vector<Item> tips, uint64_t viewer);

}  // namespace standin
