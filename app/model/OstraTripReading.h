#pragma once
// Reading a long trip's answers without holding the main loop: its "days"
// read into the trip a few at a time, so that a page of a trip of thousands
// of moments shows its first days' rows while the rest is read on later
// turns (each day as OstraTrip::setWithDict reads it, with the same
// function), and its track rows read anywhere into a list of their own.
//
// Main loop only, as the trip, except readTrackRows.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/model/OstraTrip.h"
#include "platform/core/Json.h"

namespace tripreading {

// Reads the day elements of `days` from `next` on into the trip's `days`
// (a day showing no waypoint is not kept) and `points`, until `moments`
// waypoints were read or none is left; `each` (when given) is handed every
// day element read. Answers whether none is left.
bool read(OstraTrip& trip, const Json& days, size_t& next, size_t moments,
          const std::function<void(const Json& element)>& each = {});

// The waypoints answer without its days (the trip's own fields, set at once).
Json withoutDays(const Json& answer);

// GET "trips/<id>/waypoints/" as OstraTrip::loadTripWaypoints (two-step),
// each answer read into the trip in steps: everything but its days at once,
// then its days (replacing the trip's) `firstMoments` at once and the rest
// about `sliceMoments` a turn. `success` runs once the first are read with
// `complete` false when more follow, and once every day is with true. A
// later answer, or a later call for the same trip, drops what an earlier one
// had still to read.
void loadWaypointsInSteps(const std::shared_ptr<OstraTrip>& trip, size_t firstMoments, size_t sliceMoments,
                          std::function<void(std::shared_ptr<OstraTrip> trip, bool complete)> success,
                          OstraTrip::FailureBlock failure);

// The points of track rows as OstraTrip::setTrackpointsWithJSON reads them,
// for a trip of these ids and name. Any thread: it touches no trip.
OstraPointList readTrackRows(const Json& rows, uint64_t travelId, uint64_t tripLocalId,
                             const std::optional<std::string>& tripName);

}  // namespace tripreading
