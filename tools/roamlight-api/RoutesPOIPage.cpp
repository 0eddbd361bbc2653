// A point of interest's page parts and any place's location with its
// viewport: ±0.002° around a point or sight, wider for larger places.
#include "tools/roamlight-api/RoutesPOIPage.h"

#include <algorithm>

#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Places.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

// Limits the tips listed, not the number reported with them.
constexpr size_t kPOIPageTips = 5;

// Half the viewport's side, in degrees, by place type.
double poiPageViewportHalf(int type) {
    // The whole side is twice the value: 6° for type 1, 1° for type 2, 0.1° for type 3 and 0.004°
    // for the rest.
    switch (type) {
    case 1: return 3.0;
    case 2: return 0.5;
    case 3: return 0.05;
    default: return 0.002;
    }
}

}  // namespace

// Sets "tips", "tips_count" and "nearby" in `page`, replacing earlier values of these keys and
// leaving the others alone.
void addPOIPageParts(Service& service, const Item& poi, Json& page, const Request& req) {
    // Filtered for the viewer before sorting and counting, so hidden tips neither take a place in
    // the list nor show in the count.
    auto tips = visibleTips(service, service.store.withField("tip", "poi_id", poi.id), req.userId);
    std::sort(tips.begin(), tips.end(), [](const Item& a, const Item& b) {
        const double da = core::doubleValue(a.doc, "datetime"), db = core::doubleValue(b.doc, "datetime");
        // Newest first, with the higher id first at equal times. Without the tie rule std::sort
        // could order such tips arbitrarily, and which ones make the cut would be unsettled.
        return da != db ? da > db : a.id > b.id;
    });
    Json shown = Json::array();
    for (size_t i = 0; i < tips.size() && i < kPOIPageTips; ++i) shown.push_back(tipDict(service, tips[i], req.userId, req));
    page["tips"] = std::move(shown);
    // Counts every visible tip: with 12 of them, five are listed and the count says 12.
    page["tips_count"] = static_cast<int>(tips.size());
    Json nearby = Json::array();
    // Keeps the seeded order and passes over ids that lead to no place.
    for (const auto& id : core::arrayValue(poi.doc, "page_nearby"))
        if (auto near = service.store.item("place", core::toId(&id))) {
            Json entry = placeDict(service, *near, req.userId, req, Detail::Brief);
            entry["tips_count"] = static_cast<int>(
                visibleTips(service, service.store.withField("tip", "poi_id", near->id), req.userId).size());
            nearby.push_back(std::move(entry));
        }
    // The seeded count may differ from the length of the list; without one, the number of places
    // really listed is used.
    page["nearby"] = {{"nearby_pois", nearby},
                      {"nearby_pois_count", core::intValue(poi.doc, "page_nearby_count", static_cast<int64_t>(nearby.size()))},
                      {"has_entertainment", false}};
}

void addPOIPageRoutes(Router& router, Service& service) {
    router.get("destination/place/{type}/{name}/location/", Access::Public, [&service](Request& req) {
        auto place = placeOfPath(service, req.params[0], req.params[1]);
        if (!place) return Answer::error(404, kErrorNotFound, "No such place");
        // Tests for the key and not the value, since a latitude of 0 is a real location.
        if (!core::hasKey(place->doc, "lat")) return Answer::error(404, kErrorNotFound, "The place has no location");
        const double lat = core::doubleValue(place->doc, "lat"), lng = core::doubleValue(place->doc, "lng");
        // Added and subtracted on both axes: a type 3 place at 30.25, 120.15 gets the corners
        // 30.30, 120.20 and 30.20, 120.10.
        const double half = poiPageViewportHalf(static_cast<int>(core::intValue(place->doc, "type")));
        return Answer::json({{"location", {{"lat", lat}, {"lng", lng}}},
                             {"viewport",
                              {{"northeast", {{"lat", lat + half}, {"lng", lng + half}}},
                               {"southwest", {{"lat", lat - half}, {"lng", lng - half}}}}}});
    });
}

}  // namespace standin
