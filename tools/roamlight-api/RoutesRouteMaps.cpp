// A destination's route maps and the parts the app downloads of one: basic
// information, summary, points and the map file (RouteMaps.h).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <system_error>

#include "platform/core/Files.h"
#include "platform/core/Format.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/RouteMaps.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

// Also the step from one "next_start" to the next, so pages followed in turn neither overlap nor
// leave a gap while the list stays the same.
constexpr size_t kRouteMapPage = 10;
// What the app counts for the parts it does not measure in bytes (a part's
// size is what its download adds up, so progress ends at the whole).
constexpr int64_t kRouteJsonPartBytes = 100000;
constexpr int64_t kRouteCoverBytes = 200000;
// Charged for each picture, not for each summary item: an item with three pictures adds 600000.
constexpr int64_t kRouteSummaryPictureBytes = 200000;
constexpr int64_t kRoutePointPictureBytes = 20000;

// The size lookup, the "map_url" and the file route all take the name from here, so they agree on
// it: route 12 is "12.mbtiles".
std::string routeMapFileName(uint64_t id) { return std::to_string(id) + ".mbtiles"; }

// The error_code form of file_size does not throw, so a route whose file is missing still gets its
// answer, with 0 for the map part.
int64_t routeMapFileBytes(const Service& service, uint64_t id) {
    std::error_code error;
    const auto size = std::filesystem::file_size(service.routeMapDir / routeMapFileName(id), error);
    return error ? 0 : static_cast<int64_t>(size);
}

int64_t routeSummaryPictures(const Json& doc) {
    int64_t n = 0;
    for (const auto& item : core::arrayValue(doc, "summary"))
        if (core::stringValue(item, "model") == "image") n += static_cast<int64_t>(core::arrayValue(item, "images").size());
    return n;
}

// A point of the route's own counts by its "own" key alone, while a seeded place counts only when
// it is in the store and has a cover.
bool routePointHasPicture(const Service& service, const Json& point) {
    const Json& place = core::objectValue(point, "place");
    if (core::hasKey(place, "own")) return true;
    if (!core::hasKey(place, "place_id")) return false;
    auto seeded = service.store.item("place", core::idValue(place, "place_id"));
    return seeded && !core::stringValue(seeded->doc, "cover_key").empty();
}

// The stamps of the four parts and their sizes: the update check's answer,
// and part of the basic information.
Json routeStampsAndSizes(Service& service, const Item& route) {
    const Json& doc = route.doc;
    int64_t pointPictures = 0;
    // Both lists go into the points part, as routePoints sends both; the bool adds 1 or 0.
    for (const char* list : {"path", "isolated"})
        for (const auto& point : core::arrayValue(doc, list)) pointPictures += routePointHasPicture(service, point);
    const int64_t basic = kRouteJsonPartBytes + (core::hasKey(doc, "cover_key") ? kRouteCoverBytes : 0);
    const int64_t summary = kRouteJsonPartBytes + kRouteSummaryPictureBytes * routeSummaryPictures(doc);
    const int64_t map = routeMapFileBytes(service, route.id);
    const int64_t points = kRouteJsonPartBytes + kRoutePointPictureBytes * pointPictures;
    // The whole is the sum of the four parts. With a cover (300000), three summary pictures
    // (700000), a map file of 5000000 and ten point pictures (300000) it is 6300000.
    Json out = {{"size", basic + summary + map + points},
                {"size_basic_info", basic},
                {"size_summary", summary},
                {"size_map_file", map},
                {"size_points", points}};
    for (const char* part : kRouteMapParts) {
        // The document keeps a stamp under the same key the answer uses, so a part added to
        // kRouteMapParts needs its "last_modified_" field in the stored route too.
        const std::string key = std::string("last_modified_") + part;
        out[key] = core::doubleValue(doc, key);
    }
    return out;
}

Json routeInfo(Service& service, const Item& route, const Request& req) {
    const Json& doc = route.doc;
    // Starts from the update check's own answer, so the sizes and stamps given here cannot differ
    // in form from those the app compares later.
    Json out = routeStampsAndSizes(service, route);
    out["id"] = route.id;
    out["type"] = 800;
    out["name"] = core::stringValue(doc, "name");
    out["subtitle"] = core::stringValue(doc, "subtitle");
    out["covered_places"] = core::stringValue(doc, "covered_places");
    out["downloads_count"] = core::intValue(doc, "downloads_count");
    out["map_url"] = req.baseUrl + "/route_maps/files/" + routeMapFileName(route.id);
    // Without a stored key the answer has no "cover" field at all, rather than a null one.
    if (auto key = core::optionalString(doc, "cover_key")) out["cover"] = Service::mediaUrl(req, *key);
    return out;
}

Json routeSummary(Service& service, const Item& route, const Request& req) {
    Json summary = Json::array();
    for (const auto& item : core::arrayValue(route.doc, "summary")) {
        // Items of other models pass through as stored; for an image item the copied "images",
        // which hold photo keys, are replaced below by the list built here.
        Json out = item;
        if (core::stringValue(item, "model") == "image") {
            Json images = Json::array();
            for (const auto& picture : core::arrayValue(item, "images")) {
                // A waypoint's photo shows to those who may see the waypoint.
                if (core::hasKey(picture, "waypoint_id")) {
                    auto waypoint = service.store.item("waypoint", core::idValue(picture, "waypoint_id"));
                    // A waypoint or trip that is gone leaves trip empty, and the picture is then
                    // left out. Testing trip first also guards both dereferences in the check,
                    // since a trip is found only through a waypoint.
                    auto trip = waypoint ? service.store.item("trip", waypoint->parent) : std::nullopt;
                    if (!trip || !canReadWaypoint(service, *waypoint, *trip, req.userId)) continue;
                }
                Json image = {{"url", Service::mediaUrl(req, core::stringValue(picture, "photo_key"))},
                              {"name", core::stringValue(picture, "name")},
                              {"content_type", core::intValue(picture, "content_type", 1)}};
                if (core::hasKey(picture, "trip_id")) {
                    image["trip_id"] = core::idValue(picture, "trip_id");
                    image["waypoint_id"] = core::idValue(picture, "waypoint_id");
                }
                // A picture whose place is not in the store is still listed, just without "place".
                if (auto place = service.store.item("place", core::idValue(picture, "place_id")))
                    image["place"] = placeDict(service, *place, req.userId, req, Detail::Brief);
                images.push_back(image);
            }
            // Set even when every picture was held back: the item keeps its position in the
            // summary with an empty list.
            out["images"] = images;
        }
        summary.push_back(out);
    }
    return {{"summary", summary}};
}

// The place of a point row: a seeded place as every answer gives it, a
// point of the route's own in the same shape, or null.
Json routePointPlace(Service& service, const Json& point, const Request& req) {
    const Json& place = core::objectValue(point, "place");
    // A "place_id" decides the matter: when the store does not have that place the row gets null,
    // and "own" is not tried.
    if (core::hasKey(place, "place_id")) {
        if (auto seeded = service.store.item("place", core::idValue(place, "place_id")))
            return placeDict(service, *seeded, req.userId, req, Detail::Brief);
        return nullptr;
    }
    if (!core::hasKey(place, "own")) return nullptr;
    const Json& own = core::objectValue(place, "own");
    // The location is the point's real position, not the shown one, and is read from the point
    // itself rather than from its "own" record.
    return {{"type", 5},
            {"id", core::idValue(own, "id")},
            {"name", core::stringValue(own, "name")},
            {"category", core::intValue(own, "category")},
            {"cover", Service::mediaUrl(req, core::stringValue(own, "photo_key"))},
            {"location", {{"lat", core::doubleValue(point, "lat")}, {"lng", core::doubleValue(point, "lng")}}}};
}

// [shown lng, shown lat, real lng, real lat, note, (unused), place]
Json routePointRow(double shownLng, double shownLat, double lng, double lat, std::string note, Json place) {
    // The position in the array is the only label a value has, and routeLine later writes to
    // indexes 4 and 6, so a change of order here must be made there too.
    return Json::array({shownLng, shownLat, lng, lat, std::move(note), nullptr, std::move(place)});
}

// The line: "line_rows" rows spread evenly along the path; each path
// vertex's note and place go to the row nearest to it.
Json routeLine(Service& service, const Json& doc, const Request& req) {
    const Json& path = core::arrayValue(doc, "path");
    // At least one row, whatever is stored, so that rows - 1 cannot wrap below zero.
    const size_t rows = static_cast<size_t>(std::max<int64_t>(1, core::intValue(doc, "line_rows", 2000)));
    std::vector<double> along{0};  // distance of each vertex from the first (degrees, longitude scaled)
    for (size_t i = 1; i < path.size(); ++i) {
        const double dLat = core::doubleValue(path[i], "lat") - core::doubleValue(path[i - 1], "lat");
        // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees north a
        // step of 0.02 counts as 0.01. Without this, rows would bunch up on east-west stretches
        // far from the equator.
        const double dLng = (core::doubleValue(path[i], "lng") - core::doubleValue(path[i - 1], "lng")) *
                            std::cos(core::doubleValue(path[i], "lat") * std::numbers::pi / 180);
        along.push_back(along.back() + std::hypot(dLat, dLng));
    }
    const double total = along.back();
    // The vertex's share of the length, scaled to the last row index and rounded. With 5 rows and
    // distances 0, 3 and 4 the vertices go to rows 0, 3 and 4. A path of no length puts them all
    // on row 0 instead of dividing by zero.
    auto rowOf = [&](size_t vertex) {
        return total <= 0 || rows == 1 ? size_t{0} : static_cast<size_t>(std::lround(along[vertex] / total * (rows - 1)));
    };
    Json line = Json::array();
    // Kept across rows, since the distance only grows with k, so the path is walked once. The walk
    // stops at the last segment, which keeps segment + 1 a valid vertex.
    size_t segment = 0;
    for (size_t k = 0; k < rows; ++k) {
        // With distances 0, 3 and 4 and 5 rows, row 2 lies at 2, two thirds along the first
        // segment; row 4 lies at 4, the end of the second.
        const double at = rows == 1 ? 0 : total * static_cast<double>(k) / static_cast<double>(rows - 1);
        while (segment + 2 < path.size() && along[segment + 1] < at) ++segment;
        const Json& a = path[segment];
        // A path of one vertex has no segment: both ends are that vertex, the span is 0, and every
        // row repeats it.
        const Json& b = path.size() > 1 ? path[segment + 1] : path[segment];
        const double span = path.size() > 1 ? along[segment + 1] - along[segment] : 0;
        // Repeated vertices make a span of 0, which must not be divided by; the clamp keeps
        // rounding from carrying a row past the segment's ends.
        const double t = span > 0 ? std::clamp((at - along[segment]) / span, 0.0, 1.0) : 0;
        // The shown and the real position are mixed with the same t, so both stand for the same
        // spot on the path.
        auto mix = [&](const char* key) { return core::doubleValue(a, key) + t * (core::doubleValue(b, key) - core::doubleValue(a, key)); };
        line.push_back(routePointRow(mix("shown_lng"), mix("shown_lat"), mix("lng"), mix("lat"), "", nullptr));
    }
    // A second pass, because the row nearest to a vertex may come before or after it and all rows
    // must exist first.
    for (size_t i = 0; i < path.size(); ++i) {
        Json& row = line[rowOf(i)];
        // When several vertices share a row the last note that is not empty stays; an empty one
        // does not wipe it. Places follow the same rule with null.
        if (const std::string note = core::stringValue(path[i], "note"); !note.empty()) row[4] = note;
        if (Json place = routePointPlace(service, path[i], req); !place.is_null()) row[6] = std::move(place);
    }
    return line;
}

// Isolated points keep one row each, exactly where they are stored; only the path is resampled.
Json routePoints(Service& service, const Item& route, const Request& req) {
    Json isolated = Json::array();
    for (const auto& p : core::arrayValue(route.doc, "isolated"))
        isolated.push_back(routePointRow(core::doubleValue(p, "shown_lng"), core::doubleValue(p, "shown_lat"),
                                         core::doubleValue(p, "lng"), core::doubleValue(p, "lat"),
                                         core::stringValue(p, "note"), routePointPlace(service, p, req)));
    return {{"line", routeLine(service, route.doc, req)}, {"isolated", isolated}};
}

Answer noSuchRoute() { return Answer::error(404, kErrorNotFound, "No such route map"); }

}  // namespace

// The handlers hold the service by reference, so it must outlive the router.
void addRouteMapRoutes(Router& router, Service& service) {
    // A destination's route maps, kRouteMapPage at a time from "start";
    // "next_start" is null after the last page.
    router.get("destination/place/{id}/{name}/route_maps/", Access::Public, [&service](Request& req) {
        // Both parts of the address form one key, which must equal the route's stored "place"
        // text.
        const std::string place = req.params[0] + "/" + req.params[1];
        auto routes = service.store.withField(kRouteMapKind, "place", place);
        // The id settles equal sort values; std::sort does not keep the order of equals, so
        // without it a route could move between pages from one request to the next.
        std::sort(routes.begin(), routes.end(),
                  [](const Item& a, const Item& b) { return a.sort != b.sort ? a.sort < b.sort : a.id < b.id; });
        const size_t start = idField(req, "start").value_or(0);
        Json items = Json::array();
        for (size_t i = start; i < routes.size() && i < start + kRouteMapPage; ++i)
            items.push_back(routeInfo(service, routes[i], req));
        Json next = nullptr;
        // With 23 routes, start 10 gives items 10 to 19 and next 20; start 20 gives the last three
        // and null. A list that ends exactly at the page's end gives null too.
        if (start + kRouteMapPage < routes.size()) next = start + kRouteMapPage;
        return Answer::json({{"items", items}, {"next_start", next}});
    });
    router.get("route_maps/{id}/info/", Access::Public, [&service](Request& req) {
        auto route = service.store.item(kRouteMapKind, req.idParam(0));
        return route ? Answer::json(routeInfo(service, *route, req)) : noSuchRoute();
    });
    router.get("route_maps/{id}/summary/", Access::Public, [&service](Request& req) {
        auto route = service.store.item(kRouteMapKind, req.idParam(0));
        return route ? Answer::json(routeSummary(service, *route, req)) : noSuchRoute();
    });
    // With "download=1" the points the route shows on its map; without it,
    // the basic information.
    router.get("route_maps/{id}/", Access::Public, [&service](Request& req) {
        auto route = service.store.item(kRouteMapKind, req.idParam(0));
        if (!route) return noSuchRoute();
        if (req.queryValue("download") == "1") return Answer::json(routePoints(service, *route, req));
        return Answer::json(routeInfo(service, *route, req));
    });
    router.get("route_maps/{id}/last_modified/", Access::Public, [&service](Request& req) {
        auto route = service.store.item(kRouteMapKind, req.idParam(0));
        return route ? Answer::json(routeStampsAndSizes(service, *route)) : noSuchRoute();
    });
    // The map file at a route's "map_url", whole or from a byte ("Range").
    router.get("route_maps/files/{name}", Access::Public, [&service](Request& req) {
        const std::string& name = req.params[0];
        // 8 is the length of ".mbtiles"; a name without that ending is turned down by the check
        // below.
        const std::string stem = name.ends_with(".mbtiles") ? name.substr(0, name.size() - 8) : "";
        // Digits only, so no separator or dot from the request gets further. The largest 64-bit id
        // has 20 digits.
        if (stem.empty() || stem.size() > 20 || stem.find_first_not_of("0123456789") != std::string::npos)
            return Answer::error(404, kErrorNotFound, "No such map file");
        const uint64_t id = std::strtoull(stem.c_str(), nullptr, 10);
        // A file in the directory is served only while its route is in the store.
        if (!service.store.item(kRouteMapKind, id)) return Answer::error(404, kErrorNotFound, "No such map file");
        // The path is built from the parsed number, not from the text sent: "007.mbtiles" opens
        // "7.mbtiles".
        auto file = fileAnswer(service.routeMapDir / routeMapFileName(id), "application/vnd.sqlite3");
        if (!file) return Answer::error(404, kErrorNotFound, "The map file is not there (build the project first)");
        return std::move(*file);
    });
}

}  // namespace standin
