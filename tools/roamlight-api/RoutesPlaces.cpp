// Destinations: place pages, points of interest, wishes and visits.
#include <algorithm>
#include <map>
#include <optional>

#include "platform/core/Format.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/RouteMaps.h"
#include "tools/roamlight-api/Places.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/RoutesPOIPage.h"
#include "tools/roamlight-api/RoutesPlacePage.h"
#include "tools/roamlight-api/Service.h"
#include "tools/roamlight-api/Visibility.h"

namespace standin {

// Points of interest inside a place.
std::vector<Item> poisIn(Service& service, const Item& place) {
    std::vector<Item> out;
    int type = static_cast<int>(core::intValue(place.doc, "type"));
    for (auto& poi : service.store.withField("place", "type", 5)) {
        // A country holds its points by its "code", a province or city by its id. A place of
        // another type matches none of these, so a point of interest itself yields an empty list.
        bool inside = (type == 1 && core::stringValue(poi.doc, "country") == core::stringValue(place.doc, "code")) ||
                      (type == 2 && core::idValue(poi.doc, "province_id") == place.id) ||
                      (type == 3 && core::idValue(poi.doc, "city_id") == place.id);
        if (inside) out.push_back(std::move(poi));
    }
    return out;
}

// Pairs each photo waypoint at a city or point of interest with its trip, keeping those the viewer
// may read. Both the place page and the photo wall call it, so counts and lists follow the same
// visibility.
std::vector<std::pair<Item, Item>> visiblePhotosAt(Service& service, const Item& place, uint64_t viewer) {
    std::vector<std::pair<Item, Item>> photos;
    const auto type = core::intValue(place.doc, "type");
    // Countries and provinces get no photos, which makes their "photo_count" 0.
    if (type < 3) return photos;
    std::map<uint64_t, std::optional<Item>> trips;
    for (auto& waypoint : service.store.withField("waypoint", type == 3 ? "city_id" : "poi_id", place.id)) {
        if (core::stringValue(waypoint.doc, "photo_key").empty()) continue;
        // Each trip is looked up once per call, however many waypoints it has. A trip that isn't
        // found is remembered as nullopt, so its waypoints are skipped without asking the store
        // again.
        auto [trip, fresh] = trips.try_emplace(waypoint.parent);
        if (fresh) trip->second = service.store.item("trip", waypoint.parent);
        if (trip->second && canReadWaypoint(service, waypoint, *trip->second, viewer))
            photos.emplace_back(std::move(waypoint), *trip->second);
    }
    // Stable, so photos with equal times keep the store's order; the photo wall cuts its pages by
    // offset and relies on the same order from one request to the next.
    std::stable_sort(photos.begin(), photos.end(), [](const auto& a, const auto& b) {
        return core::doubleValue(a.first.doc, "time") > core::doubleValue(b.first.doc, "time");
    });
    return photos;
}

// The text key that marks, tips and route maps are filed under: "1/" and the code for a country,
// otherwise type and id, so a city with id 42 gives "3/42". Changing the format would cut places
// off from what is already stored under it.
std::string markTarget(const Item& place) {
    int type = static_cast<int>(core::intValue(place.doc, "type"));
    return type == 1 ? "1/" + core::stringValue(place.doc, "code")
                     : core::format("%d/%llu", type, static_cast<unsigned long long>(place.id));
}

namespace {

Answer noPlace() { return Answer::error(404, kErrorNotFound, "No such place"); }

}  // namespace

void addPlaceRoutes(Router& router, Service& service) {
    router.get("destination/place/{type}/{name}/", Access::Public, [&service](Request& req) {
        auto place = placeOfPath(service, req.params[0], req.params[1]);
        if (!place) return noPlace();
        Json page = placeDict(service, *place, req.userId, req);
        // The same test the introduction page makes: where this is false, that page answers 404.
        page["has_introduction"] = !core::stringValue(place->doc, "description").empty() ||
                                   !core::stringValue(place->doc, "introduction").empty();
        page["has_route_maps"] = !service.store.withField(kRouteMapKind, "place", markTarget(*place)).empty();
        auto pois = poisIn(service, *place);
        int sights = 0, restaurants = 0, malls = 0, hotels = 0;
        Json hottest = Json::array();
        // The counts need the whole loop, while "hottest" stops at the first six points in store
        // order. Category 21 and points without a category count as sights here.
        for (const auto& poi : pois) {
            switch (core::intValue(poi.doc, "category")) {
                case 5: ++restaurants; break;
                case 6: ++malls; break;
                case 10: ++hotels; break;
                default: ++sights; break;
            }
            if (hottest.size() < 6) {
                Json entry = placeDict(service, poi, req.userId, req, Detail::Brief);
                entry["content_type"] = "place";
                hottest.push_back(std::move(entry));
            }
        }
        Json abstract = Json::array();
        auto add = [&](const char* type, int count) {
            // A count of zero adds no entry.
            if (count > 0) abstract.push_back({{"type", type}, {"count", count}, {"text", core::format("%d", count)}});
        };
        // The points of interest carry the country's code too, so they are taken off: 12 places
        // with the code, 9 of them points, leaves 3.
        if (core::intValue(place->doc, "type") == 1)
            add("city", static_cast<int>(service.store.withField("place", "country", core::stringValue(place->doc, "code")).size()) -
                            static_cast<int>(pois.size()));
        add("sights", sights);
        add("restaurant", restaurants);
        add("mall", malls);
        add("hotel", hotels);
        page["abstract"] = abstract;
        const auto photos = visiblePhotosAt(service, *place, req.userId);
        page["photo_count"] = static_cast<int>(photos.size());
        // A point of interest holds no places: its newest photos are its hot list (the first its cover).
        if (core::intValue(place->doc, "type") >= 4)
            for (size_t i = 0; i < photos.size() && hottest.size() < 6; ++i) {
                Json entry = waypointDict(service, photos[i].first, photos[i].second, req.userId, req);
                entry["content_type"] = "waypoint";
                hottest.push_back(std::move(entry));
            }
        page["hottest_places"] = hottest;
        // Must follow the assignment of "abstract", since it adds its own entries there.
        addPlacePageParts(service, *place, page, req);
        if (core::intValue(place->doc, "type") == 5) addPOIPageParts(service, *place, page, req);
        return Answer::json(page);
    });
    router.get("place/pois/{id}/", Access::Public, [&service](Request& req) {
        // Cities and countries are stored under "place" as well, so an id alone doesn't prove a
        // point of interest.
        auto poi = service.store.item("place", req.idParam(0));
        if (!poi || core::intValue(poi->doc, "type") != 5) return noPlace();
        return Answer::json(placeDict(service, *poi, req.userId, req));
    });

    // Wishes and visits of the signed-in user.
    auto mark = [&service](const char* kind, bool on) {
        // The handler outlives this function: it keeps the pointer `kind`, not a copy of the text,
        // so pass only constants that last as long as the router.
        return [&service, kind, on](Request& req) {
            auto place = placeOfPath(service, req.params[0], req.params[1]);
            if (!place) return noPlace();
            std::string target = markTarget(*place);
            service.store.mark(kind, req.userId, target, on);
            // Counted after the mark is set or removed, so the number includes this request's
            // change.
            Json answer = {{"ok", true}, {"count", service.store.countMarksOn(kind, target)}};
            // Compared as text, because two `const char*` would compare by address.
            if (on && std::string(kind) == kBeen && core::intValue(place->doc, "type") == 1) {
                std::string code = core::stringValue(place->doc, "code");
                answer["new_passport"] = {{"code", code}, {"name", core::stringValue(place->doc, "name")}};
            }
            return Answer::json(answer);
        };
    };
    router.post("tinysites/v2/sites/{type}/{name}/wish_to_go/add/", Access::SignedIn, mark(kWish, true));
    router.post("tinysites/v2/sites/{type}/{name}/wish_to_go/remove/", Access::SignedIn, mark(kWish, false));
    router.post("tinysites/v2/sites/{type}/{name}/have_been_to/", Access::SignedIn, mark(kBeen, true));
    router.add("DELETE", "tinysites/v2/sites/{type}/{name}/have_been_to/", Access::SignedIn, mark(kBeen, false));
}

}  // namespace standin
