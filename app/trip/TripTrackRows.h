#pragma once
// The trip page's track answer ("trackpoints": rows of nine values) as
// points: the one place where the page reads track rows, so a change in how
// the model keeps track points is made here. Rows that cannot be read are
// skipped: not an array, fewer than nine values, or a coordinate or time
// that is not a number. Any thread: it reads only its arguments.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Json.h"

class OstraWaypoint;

struct TripTrackOwner {
    uint64_t travelId = 0;
    uint64_t localId = 0;
    std::optional<std::string> name;
};

// Whether a row can be read (see above).
bool isReadableTrackRow(const Json& row);

// One point per readable row of `rows`, in answer order; none when `rows`
// is not a list.
std::vector<std::shared_ptr<OstraWaypoint>> trackWaypointsFromRows(const Json& rows, const TripTrackOwner& owner);
