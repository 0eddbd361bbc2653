/*
 * Turns JSON rows of a route into waypoints and picks the marker picture for a waypoint.
 * setPoiDict keeps the dictionary on the route and rebuilds the line and isolated points from it,
 * so the three stay in step. The start and end flags set while parsing come first when
 * markerImageName later chooses a name, and the form of that name decides how markerImage loads
 * it.
 */
#include "app/offline/OstraWaypoint+Route.h"

#include "app/category/UIImage+NoCache.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraPlaceRoute.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/Json.h"
#include "platform/ui/NamedImages.h"

namespace routes {

namespace {

// The route points' own kind beside photo, text and track point.
constexpr auto kRoutePointType = static_cast<OstraWaypointType>(4);

struct RouteMarker {
    int category;
    const char* image;
};
// The ending matters: markerImage loads names with ".png" through NoCache and the others through
// ui::imageNamed. A category not listed falls through to the photo and text markers.
constexpr RouteMarker kRouteMarkers[] = {
    {1, "pin_car.png"},        {5, "pin_restaurant"},    {6, "pin_shoping"},          {7, "pin_life.png"},
    {9, "pin_hospital.png"},   {10, "pin_hotel"},        {11, "pin_attraction"},      {12, "pin_business.png"},
    {13, "pin_Experience.png"}, {14, "pin_education.png"}, {15, "pin_Traffic.png"},   {19, "pin_street.png"},
    {21, "pin_relaxation.png"}, {1000, "pin_unknow.png"},
};

// The four leading values must be numbers because the caller reads them as doubles unchecked;
// longer rows pass too.
bool isPointRow(const nlohmann::json& row) {
    if (!row.is_array() || row.size() < 4) return false;
    for (size_t i = 0; i < 4; ++i)
        if (!row[i].is_number()) return false;
    return true;
}

}  // namespace

Points routePointsFromJSON(const nlohmann::json& rows, bool onLine) {
    Points points;
    if (!rows.is_array()) return points;
    for (const auto& row : rows) {
        if (!isPointRow(row)) continue;  // short or wrong-typed rows are skipped
        auto point = std::make_shared<OstraWaypoint>();
        // Rows hold the pair in the opposite order to Coordinate: [116.4, 39.9, 116.5, 39.8] gives
        // {39.9, 116.4} here and {39.8, 116.5} as the real coordinate.
        point->setCoordinateOnly(geo::Coordinate{row[1].get<double>(), row[0].get<double>()});
        point->setRealCoordinate(geo::Coordinate{row[3].get<double>(), row[2].get<double>()});
        // The place at index 6 and the note at index 4 are optional and tested separately, so a
        // row of four numbers is complete.
        if (row.size() > 6 && row[6].is_object())
            point->setPoi(std::dynamic_pointer_cast<OstraPOI>(OstraPlace::placeFromDict(row[6])));
        if (row.size() > 4 && row[4].is_string() && !row[4].get_ref<const std::string&>().empty())
            point->note = row[4].get<std::string>();
        point->setType(kRoutePointType);
        points.push_back(std::move(point));
    }
    // Done after the loop so that skipped rows cannot take the flags. A single point gets both and
    // shows as the end, which markerImageName tests first.
    if (onLine && !points.empty()) {
        points.front()->isStartPoint = true;
        points.back()->isEndPoint = true;
    }
    return points;
}

void setPoiDict(OstraPlaceRoute& route, nlohmann::json poiDict) {
    route.poiDict = std::move(poiDict);
    if (route.poiDict.is_null()) {
        route.linePoints.clear();
        route.isolatedPoints.clear();
        return;
    }
    // Read from the route's own copy, as the parameter has been moved from.
    route.linePoints = routeLinePointsFromJSON(core::arrayValue(route.poiDict, "line"));
    route.isolatedPoints = routeIsolatedPointsFromJSON(core::arrayValue(route.poiDict, "isolated"));
}

std::optional<std::string> markerImageName(OstraWaypoint& point) {
    if (point.isEndPoint) return "map_endpoint";
    if (point.isStartPoint) return "map_flag";
    if (auto poi = point.poi()) {
        for (const auto& marker : kRouteMarkers)
            if (marker.category == poi->type) return marker.image;
    }
    if (point.hasPhoto()) return "map_photo";
    if (point.hasText()) return "map_text";
    return std::nullopt;
}

std::shared_ptr<const gfx::Image> markerImage(OstraWaypoint& point) {
    auto name = markerImageName(point);
    if (!name) return nullptr;
    if (name->ends_with(".png")) return NoCache::imageNamedWithoutCache(*name);
    return ui::imageNamed(*name);
}

}  // namespace routes
