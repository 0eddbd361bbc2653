/*
 * Merges the page fields of place_pages.json into places already in the store and adds the listed
 * sights of a city as new places. Countries are handled first, then cities; an entry is matched to
 * a stored place, its document is copied, changed by the shared helper and written back under the
 * same id. The places must therefore be seeded before this runs. A bad entry throws partway, after
 * earlier entries were already written, so the caller's transaction is what undoes them.
 */
#include "tools/roamlight-api/SeedPlacePages.h"

#include <cmath>
#include <stdexcept>

#include "platform/core/Files.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

struct PlacePageSeedError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The page fields a seed entry sets on its place's document.
void placePageFields(Json& doc, const Json& entry) {
    // Without a "tools" array the place keeps the page_tools it has, while the fields below are
    // overwritten even when the entry leaves them out.
    if (const Json* tools = core::field(entry, "tools"); tools && tools->is_array()) doc["page_tools"] = *tools;
    doc["page_route_maps"] = core::intValue(entry, "route_maps");
    doc["page_experiences"] = core::intValue(entry, "experiences");
    doc["page_hottest"] = core::stringValue(entry, "hottest");
    doc["page_hottest_count"] = core::intValue(entry, "hottest_count", 6);
}

}  // namespace

void seedPlacePages(Service& service, const std::filesystem::path& seedDir) {
    const auto path = seedDir / "place_pages.json";
    if (!core::fs::exists(path)) return;
    auto text = core::readText(path);
    if (!text) throw PlacePageSeedError("cannot read " + path.string());
    auto parsed = core::parseJson(*text);
    if (!parsed.ok() || !parsed->is_object()) throw PlacePageSeedError("place_pages.json is not a JSON object");
    auto& store = service.store;
    for (const auto& entry : core::arrayValue(*parsed, "countries")) {
        auto found = store.withField("place", "code", core::stringValue(entry, "code"));
        if (found.empty()) throw PlacePageSeedError("place page of an unknown country");
        Json doc = found.front().doc;
        placePageFields(doc, entry);
        store.update("place", found.front().id, doc);
    }
    for (const auto& entry : core::arrayValue(*parsed, "cities")) {
        Item city;
        bool known = false;
        // Places of another type can share a city's English name, so the first match of type 3 is
        // taken.
        for (auto& place : store.withField("place", "name_en", core::stringValue(entry, "name_en")))
            if (core::intValue(place.doc, "type") == 3) {
                city = std::move(place);
                known = true;
                break;
            }
        if (!known) throw PlacePageSeedError("place page of an unknown city");
        Json doc = city.doc;
        placePageFields(doc, entry);
        store.update("place", city.id, doc);
        // Its sights on a ring around the centre, the most popular first.
        const auto& names = core::arrayValue(entry, "sights");
        const double lat = core::doubleValue(city.doc, "lat"), lng = core::doubleValue(city.doc, "lng");
        for (size_t i = 0; i < names.size(); ++i) {
            const double angle = static_cast<double>(i) * 2.39996;  // the golden angle: an even spread
            // The radius is in degrees and grows with the index: the first sight lies 0.004 from
            // the centre, the tenth 0.004 + 9 * 0.0016 = 0.0184.
            const double radius = 0.004 + 0.0016 * static_cast<double>(i);
            const std::string photo = core::format("photo-%02d.jpg", static_cast<int>(i % 16));
            // Popularity counts down from the number of sights, so of five sights the first gets 5
            // and the last 1.
            Json sight = {{"type", 4},
                          {"name", core::toString(&names[i])},
                          {"name_en", core::toString(&names[i])},
                          {"lat", lat + radius * std::sin(angle)},
                          {"lng", lng + radius * std::cos(angle)},
                          {"country", core::stringValue(city.doc, "country")},
                          {"city_id", city.id},
                          {"popularity", static_cast<int>(names.size() - i)}};
            // The photo names repeat after sixteen sights, and a name that has no upload leaves
            // the sight without a cover.
            if (store.upload(photo)) sight["cover_key"] = photo;
            store.insert("place", 0, 0, 0, sight);
        }
    }
}

}  // namespace standin
