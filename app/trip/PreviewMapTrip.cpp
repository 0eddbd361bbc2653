/*
 * Feeds the preview maps: a server read that fills in for a placeholder trip, and a redraw of a
 * trip's points. Nothing is stored here; the screen keeps the trip and the opened flag it passes
 * in.
 */
#include "app/trip/PreviewMapTrip.h"

#include "app/category/MKMapView+GLogo.h"
#include "app/map/OstraGMap.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"

namespace previewmap {

std::shared_ptr<OstraTrip> loadUploadedTrip(uint64_t tripId, std::function<void(std::shared_ptr<OstraTrip>)> loaded) {
    auto shell = std::make_shared<OstraTrip>();
    shell->travelId = tripId;
    OstraTrip::loadTripWaypoints(
        shell,
        [loaded = std::move(loaded)](std::shared_ptr<OstraTrip> read) {
            // A read that succeeds without a trip is dropped too, so `loaded` can use its argument
            // unchecked.
            if (read) loaded(std::move(read));
        },
        [](const std::optional<std::string>&, const std::optional<core::Error>&) {});
    return shell;
}

void showTripPoints(OstraGMap& map, const std::shared_ptr<OstraTrip>& trip, bool& opened) {
    map.removeAllWaypoints();
    // An empty list still goes to the map when there is no trip.
    map.showWaypoints(std::make_shared<const IOstraMap::WaypointList>(trip ? trip->points.objects() : IOstraMap::WaypointList{}));
    // Points without a valid coordinate are not on the map: a trip of those
    // alone keeps the map's first region.
    if (opened || map.waypoints().empty()) return;
    // Set only once there are points, so a shell trip drawn first doesn't use up the one zoom.
    opened = true;
    OstraCustomAnnotationMap::zoomToFitMapAnnotations(map, map.waypoints(), false);
    if (map.map()) GLogo::avoidBlankMapTiles(*map.map());
}

}  // namespace previewmap
