#include "app/trip/TripTrackRows.h"

#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"

namespace {

constexpr size_t kTrackRowValues = 9;

}  // namespace

bool isReadableTrackRow(const Json& row) {
    if (!row.is_array() || row.size() < kTrackRowValues) return false;
    // Both coordinates and the time; an id, a text, a photo or a category
    // that does not read is only empty.
    for (size_t i : {1, 2, 3, 4, 7})
        if (!row[i].is_number()) return false;
    return true;
}

std::vector<std::shared_ptr<OstraWaypoint>> trackWaypointsFromRows(const Json& rows, const TripTrackOwner& owner) {
    std::vector<std::shared_ptr<OstraWaypoint>> points;
    if (!rows.is_array()) return points;
    points.reserve(rows.size());
    for (const Json& row : rows)
        if (isReadableTrackRow(row))
            points.push_back(OstraTrip::trackpointFromRow(row, owner.travelId, owner.localId, owner.name));
    return points;
}
