// Seeding and touching route maps (RouteMaps.h).
#include <stdexcept>

#include "app/map/MarsCoordinate.h"
#include "platform/core/Format.h"
#include "tools/roamlight-api/RouteMaps.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

// Being noreturn, it may stand as the last statement of a function that has to return a value, as
// in firstPhotoWaypoint().
[[noreturn]] void routeSeedFails(const std::string& message) { throw std::runtime_error("routes.json: " + message); }

// Turns route entries of the seed into stored documents, one per call of route(). Names of places
// and trips are resolved to ids while the document is built, so these must be seeded earlier. The
// insert comes last, so an entry that fails a lookup stores no route.
class RouteMapSeeder {
public:
    RouteMapSeeder(Service& service, const std::function<std::string(int64_t)>& photoKey)
        : store_(service.store), photoKey_(photoKey) {}

    void route(const Json& r, double sort) {
        const uint64_t id = core::idValue(r, "id");
        // The id comes from the seed and not from the store's counter, so zero and an id that
        // another route map holds are refused.
        if (id == 0 || store_.item(kRouteMapKind, id)) routeSeedFails("a route needs an id of its own");
        Json doc = {{"place", core::stringValue(r, "place")},
                    {"name", core::stringValue(r, "name")},
                    {"subtitle", core::stringValue(r, "subtitle")},
                    {"covered_places", core::stringValue(r, "covered_places")},
                    {"downloads_count", core::intValue(r, "downloads_count")},
                    {"line_rows", core::intValue(r, "line_rows", 2000)}};
        if (core::hasKey(r, "cover")) doc["cover_key"] = photoKey_(core::intValue(r, "cover"));
        const double stamp = core::doubleValue(r, "last_modified");
        // The parts start with the same stamp but keep one each, so that touchRouteMap() can renew
        // a single part.
        for (const char* part : kRouteMapParts) doc[std::string("last_modified_") + part] = stamp;
        Json summary = Json::array();
        for (const auto& item : core::arrayValue(r, "summary")) summary.push_back(summaryItem(item));
        doc["summary"] = summary;
        doc["path"] = points(core::arrayValue(r, "path"));
        // A route must have at least one path point; the isolated points may be an empty list.
        if (doc["path"].empty()) routeSeedFails("route " + std::to_string(id) + " has no path");
        doc["isolated"] = points(core::arrayValue(r, "isolated"));
        store_.insert(kRouteMapKind, 0, 0, sort, doc, id);
    }

private:
    // Pictures name a seed photo, a trip (its first photo waypoint) or a
    // seeded place; the app tells them apart by "content_type".
    Json summaryItem(const Json& item) {
        // Items of other models pass through unchanged. An image item keeps its other fields and
        // has just its "images" list replaced.
        Json out = item;
        if (core::stringValue(item, "model") != "image") return out;
        Json images = Json::array();
        for (const auto& picture : core::arrayValue(item, "images")) {
            Json image = {{"name", core::stringValue(picture, "name")}, {"content_type", 1}};
            if (auto trip = core::optionalString(picture, "trip")) {
                // A trip wins over a place when a picture names both. The photo is then the
                // waypoint's own, and the picture's "photo" number is not read.
                const Item waypoint = firstPhotoWaypoint(*trip);
                image["content_type"] = 2;
                image["trip_id"] = waypoint.parent;
                image["waypoint_id"] = waypoint.id;
                image["photo_key"] = core::stringValue(waypoint.doc, "photo_key");
            } else {
                if (auto place = core::optionalString(picture, "place")) {
                    image["content_type"] = 3;
                    image["place_id"] = seededPlace("name_en", *place).id;
                }
                // Plain pictures (content_type 1) and place pictures (3) both take their photo by
                // number from the seed; the place adds only its id.
                image["photo_key"] = photoKey_(core::intValue(picture, "photo"));
            }
            images.push_back(image);
        }
        out["images"] = images;
        return out;
    }

    Json points(const Json& list) {
        Json out = Json::array();
        for (const auto& p : list) {
            const double lat = core::doubleValue(p, "lat"), lng = core::doubleValue(p, "lng");
            // The position is stored as given and as converted, so a reader of the route can use
            // either without converting.
            const geo::Coordinate shown = MarsCoordinateFromWGS84({lat, lng});
            Json point = {{"lat", lat},
                          {"lng", lng},
                          {"shown_lat", shown.latitude},
                          {"shown_lng", shown.longitude},
                          {"note", core::stringValue(p, "note")},
                          {"place", nullptr}};
            // The first key found decides: "poi" is looked up by the local name, "place" by the
            // English name, and "category" describes a place of the route's own. With none of them
            // "place" stays null.
            if (auto poi = core::optionalString(p, "poi")) {
                point["place"] = {{"place_id", seededPlace("name", *poi).id}};
            } else if (auto place = core::optionalString(p, "place")) {
                point["place"] = {{"place_id", seededPlace("name_en", *place).id}};
            } else if (core::hasKey(p, "category")) {
                // An own place lives only inside this point. It takes an id from the store's
                // counter but is not inserted as a place.
                point["place"] = {{"own",
                                   {{"id", store_.nextId()},
                                    {"name", core::stringValue(p, "name")},
                                    {"category", core::intValue(p, "category")},
                                    {"photo_key", photoKey_(core::intValue(p, "photo"))}}}};
            }
            out.push_back(point);
        }
        return out;
    }

    // Takes the first place with that name, whatever its type, and throws when there is none.
    Item seededPlace(const char* field, const std::string& name) {
        auto found = store_.withField("place", field, name);
        if (found.empty()) routeSeedFails("no seeded place named " + name);
        return found.front();
    }

    // Several trips may share the name: those without a photo are passed over until a waypoint
    // with a non-empty photo_key turns up.
    Item firstPhotoWaypoint(const std::string& tripName) {
        for (const auto& trip : store_.withField("trip", "name", tripName))
            for (auto& waypoint : store_.children("waypoint", trip.id))
                if (!core::stringValue(waypoint.doc, "photo_key").empty()) return waypoint;
        routeSeedFails("no seeded trip with a photo named " + tripName);
    }

    Store& store_;
    // Held by reference, so the function must outlive the seeder; seedRouteMaps() keeps both
    // within one call.
    const std::function<std::string(int64_t)>& photoKey_;
};

}  // namespace

void seedRouteMaps(Service& service, const Json& seed, const std::function<std::string(int64_t)>& photoKey) {
    RouteMapSeeder seeder(service, photoKey);
    double sort = 0;
    // The running number 0, 1, 2 becomes the sort value, so the routes keep the order of the seed.
    for (const auto& route : core::arrayValue(seed, "routes")) seeder.route(route, sort++);
}

// Sets the stamps of one part, or of all parts for "all", to the present time and writes the route
// back. An unknown route or part returns an error before anything is stored.
core::Status touchRouteMap(Service& service, uint64_t id, const std::string& part) {
    auto route = service.store.item(kRouteMapKind, id);
    if (!route) return core::Error("standin", 2, core::format("no route map %llu", static_cast<unsigned long long>(id)));
    bool known = part == "all";
    for (const char* name : kRouteMapParts) {
        // For "all" no name is skipped; otherwise the one equal name gets through and marks the
        // part as known.
        if (part != "all" && part != name) continue;
        route->doc[std::string("last_modified_") + name] = nowSeconds();
        known = true;
    }
    if (!known) return core::Error("standin", 2, "no route map part " + part + " (basic_info, summary, map_file, points, all)");
    service.store.update(kRouteMapKind, id, route->doc);
    return {};
}

}  // namespace standin
