/*
 * Fills the place store from poi_pages.json: it finds one city, inserts the new points there, then
 * writes page details onto points looked up by name. The points go in before the pages are read,
 * so a page or its nearby list can name a point added in the same run. A missing file changes
 * nothing, while an unreadable file or an unknown name throws; rows written before a throw are not
 * undone here.
 */
#include "tools/roamlight-api/SeedPOIPages.h"

#include <stdexcept>

#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

struct POIPageSeedError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Matches on the English name and takes the first place of type 3, since places of other types can
// share that name.
Item poiPageCity(Service& service, const std::string& name) {
    for (auto& place : service.store.withField("place", "name_en", name))
        if (core::intValue(place.doc, "type") == 3) return place;
    throw POIPageSeedError("poi_pages.json names an unknown city: " + name);
}

// Unlike the city lookup this matches on "name", and the city id keeps a namesake in another city
// from being picked.
Item poiPageNamed(Service& service, const std::string& name, uint64_t cityId) {
    for (auto& place : service.store.withField("place", "name", name))
        if (core::intValue(place.doc, "type") == 5 && core::idValue(place.doc, "city_id") == cityId) return place;
    throw POIPageSeedError("poi_pages.json names an unknown point: " + name);
}

}  // namespace

void seedPOIPages(Service& service, const std::filesystem::path& seedDir) {
    const auto path = seedDir / "poi_pages.json";
    if (!core::fs::exists(path)) return;
    auto text = core::readText(path);
    if (!text) throw POIPageSeedError("cannot read " + path.string());
    auto parsed = core::parseJson(*text);
    if (!parsed.ok() || !parsed->is_object()) throw POIPageSeedError("poi_pages.json is not a JSON object");
    auto& store = service.store;
    const Item city = poiPageCity(service, core::stringValue(*parsed, "city"));
    // A cover the city's points already use, for the new ones.
    std::string cover;
    // Stops at the first non-empty key; if no place of the city has one, cover ends empty and the
    // new points get no cover_key.
    for (const auto& poi : store.withField("place", "city_id", city.id))
        if (!(cover = core::stringValue(poi.doc, "cover_key")).empty()) break;
    for (const auto& point : core::arrayValue(*parsed, "new_points")) {
        const std::string name = core::stringValue(point, "name");
        Json doc = {{"type", 5},
                    {"name", name},
                    {"name_en", name},
                    {"category", core::intValue(point, "category", 11)},
                    {"lat", core::doubleValue(point, "lat")},
                    {"lng", core::doubleValue(point, "lng")},
                    {"country", core::stringValue(city.doc, "country")},
                    {"city_id", city.id},
                    {"verified", true},
                    {"rating", 4.0},
                    {"rating_users", 20},
                    {"address", name + ", " + core::stringValue(city.doc, "name_en")}};
        if (!cover.empty()) doc["cover_key"] = cover;
        store.insert("place", 0, 0, 0, doc);
    }
    for (const auto& page : core::arrayValue(*parsed, "pages")) {
        Item poi = poiPageNamed(service, core::stringValue(page, "name"), city.id);
        Json doc = poi.doc;
        // Only strings replace stored values, so an absent or null key keeps what the point had,
        // such as the address built above.
        for (const char* key : {"tel", "website", "opening_time", "address", "description"})
            if (const Json* value = core::field(page, key); value && value->is_string()) doc[key] = *value;
        Json nearby = Json::array();
        for (const auto& name : core::arrayValue(page, "nearby"))
            nearby.push_back(poiPageNamed(service, core::toString(&name), city.id).id);
        doc["page_nearby"] = nearby;
        // The count may differ from the list: three names without nearby_count give 3, with
        // nearby_count 12 they give 12.
        doc["page_nearby_count"] = core::intValue(page, "nearby_count", static_cast<int64_t>(nearby.size()));
        store.update("place", poi.id, doc);
    }
}

}  // namespace standin
