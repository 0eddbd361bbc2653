#pragma once
// What the preview maps share: reading an uploaded trip's points by id,
// drawing a trip's points, and opening the map on them. Main loop only.
#include <cstdint>
#include <functional>
#include <memory>

class OstraGMap;
class OstraTrip;

namespace previewmap {

// Starts reading the trip `tripId` from the server and returns a shell trip
// (only its id) that stands for it meanwhile. `loaded` gets the read trip; a
// failed read leaves the shell as it is and calls nothing.
std::shared_ptr<OstraTrip> loadUploadedTrip(uint64_t tripId, std::function<void(std::shared_ptr<OstraTrip>)> loaded);

// Replaces the map's waypoints with the trip's points (none without a
// trip). The first time the map has points to show (`opened` false) it opens
// on the trip's region, as the trip page's map does: the route with its
// padding, no deeper than the zoom cap. `opened` then becomes true, so later
// points leave the map where the user or the screen moved it.
void showTripPoints(OstraGMap& map, const std::shared_ptr<OstraTrip>& trip, bool& opened);

}  // namespace previewmap
