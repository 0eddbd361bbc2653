#pragma once
// What the preview maps share: reading an uploaded trip's points by id, and
// drawing a trip's points. Main loop only.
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

// Replaces the map's waypoints with the trip's points (none without a trip).
void showTripPoints(OstraGMap& map, const std::shared_ptr<OstraTrip>& trip);

}  // namespace previewmap
