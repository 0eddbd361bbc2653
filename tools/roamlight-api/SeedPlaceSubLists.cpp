// The sights around one hot point of interest, so that its sub-lists page:
// 45 sights within two kilometres of Zürich's first sight.
#include <cmath>
#include <stdexcept>

#include "platform/core/Format.h"
#include "tools/roamlight-api/Seed.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

void seedPlaceSubLists(Service& service) {
    auto& store = service.store;
    // Every city has an introduction page but one, which has none.
    for (auto& each : store.withField("place", "type", 3)) {
        const std::string name = core::stringValue(each.doc, "name_en");
        if (name == kPlaceWithoutIntroduction) continue;
        Json doc = each.doc;
        doc["introduction"] = name + " at a glance.";
        if (!store.update("place", each.id, doc)) throw std::runtime_error("cannot give " + name + " its introduction");
    }
    std::optional<Item> city;
    for (auto& found : store.withField("place", "name_en", "Zürich"))
        if (core::intValue(found.doc, "type") == 3) city = std::move(found);
    if (!city) throw std::runtime_error("the sub-lists' sights need Zürich");
    std::optional<Item> hot;
    for (auto& poi : store.withField("place", "city_id", city->id)) {
        const auto category = core::intValue(poi.doc, "category");
        if (core::intValue(poi.doc, "type") == 5 && category != 5 && category != 6 && category != 10 && category != 21) {
            hot = std::move(poi);
            break;
        }
    }
    if (!hot) throw std::runtime_error("Zürich has no sight");
    const double lat = core::doubleValue(hot->doc, "lat"), lng = core::doubleValue(hot->doc, "lng");
    const std::string cover = core::stringValue(hot->doc, "cover_key");
    for (int i = 0; i < kPlaceSubListSights; ++i) {
        // On rings around the sight, the nearest first.
        const double angle = i * 2.399963;
        const double km = 0.2 + 0.04 * i;
        Json doc = {{"type", 5},
                    {"name", core::format("苏黎世景点 %d", i + 1)},
                    {"name_en", core::format("Zürich sight %d", i + 1)},
                    {"category", 11},
                    {"lat", lat + km / 111.0 * std::sin(angle)},
                    {"lng", lng + km / (111.0 * std::cos(lat * M_PI / 180)) * std::cos(angle)},
                    {"country", core::stringValue(city->doc, "country")},
                    {"city_id", city->id},
                    {"verified", true},
                    {"rating", 3.0 + (i % 5) * 0.4},
                    {"rating_users", 3 + i},
                    {"address", core::format("Altstadt %d, Zürich", i + 1)}};
        if (!cover.empty()) doc["cover_key"] = cover;
        store.insert("place", 0, 0, 0, doc);
    }
}

}  // namespace standin
