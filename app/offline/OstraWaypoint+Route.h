#pragma once
// The points of a route map: rows of its points answer read into
// waypoints, and the marker picture of each. A row is an array read by
// position: [0] longitude and [1] latitude of the shown coordinate, [2]
// longitude and [3] latitude of the real one, [4] the note ("" for none),
// [6] the point's place (a place object, else none). A row that is not an
// array of at least four numbers is skipped.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

class OstraPlaceRoute;
class OstraWaypoint;
namespace gfx {
class Image;
}

namespace routes {

using Points = std::vector<std::shared_ptr<OstraWaypoint>>;

// Waypoints of type 4, in order; on the line the first is the start point
// and the last the end point (one row is both).
Points routePointsFromJSON(const nlohmann::json& rows, bool onLine);
inline Points routeLinePointsFromJSON(const nlohmann::json& rows) { return routePointsFromJSON(rows, true); }
inline Points routeIsolatedPointsFromJSON(const nlohmann::json& rows) { return routePointsFromJSON(rows, false); }

// Keeps the points object on the route and reads its "line" and
// "isolated" (null clears both lists).
void setPoiDict(OstraPlaceRoute& route, nlohmann::json poiDict);

// The marker's picture name: end point, start point, the place's category,
// else photo, text or none. Names ending in ".png" are read from their
// file directly, the others through the named-image cache.
std::optional<std::string> markerImageName(OstraWaypoint& point);
std::shared_ptr<const gfx::Image> markerImage(OstraWaypoint& point);

}  // namespace routes
