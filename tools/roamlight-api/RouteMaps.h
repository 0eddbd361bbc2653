#pragma once
// Route maps of destinations, seeded from resources/standin/routes.json as
// items of the kind kRouteMapKind and answered by RoutesRouteMaps.cpp; their
// map files "<id>.mbtiles" are drawn at build time (tools/gen_world_map.cpp,
// region mode) into Service::routeMapDir and served as they are.
//
// A route's document keeps what the seed resolved: "place" ("<type>/<id>",
// the destination as the app's paths name it), texts, "cover_key", a stamp
// "last_modified_<part>" per part, "summary" (items whose pictures carry
// "photo_key" and, by "content_type", "trip_id" and "waypoint_id" or
// "place_id"), "path" and "isolated" (points with their real and shown
// coordinates, "note" and "place": {"place_id"} for a seeded place, {"own"}
// for a point of the route's own, or null) and "line_rows".
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Json.h"

namespace standin {

struct Service;

inline constexpr const char* kRouteMapKind = "route_map";
// The parts of a route as its stamps and sizes name them.
inline constexpr const char* kRouteMapParts[] = {"basic_info", "summary", "map_file", "points"};

// Seeds the routes of `seed` (routes.json); `photoKey` gives the media key
// of a seed photo by its index. Throws std::runtime_error on content it
// cannot resolve (a trip, place or point named that the seed lacks).
void seedRouteMaps(Service& service, const Json& seed, const std::function<std::string(int64_t)>& photoKey);

// Moves the stamp of one part (of kRouteMapParts, or "all") of a route to
// now, so the app's update check finds it newer. Error: no such route or part.
core::Status touchRouteMap(Service& service, uint64_t id, const std::string& part);

}  // namespace standin
