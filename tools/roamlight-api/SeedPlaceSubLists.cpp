// The sights around one hot point of interest of Zürich, so that its
// sub-lists page: 45 sights within two kilometres, and no other kind of
// point near it.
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
    // The hot sight stands south of the town, where no other kind of point is near.
    std::string cover;
    for (const auto& poi : store.withField("place", "city_id", city->id))
        if (!(cover = core::stringValue(poi.doc, "cover_key")).empty()) break;
    Json hotDoc = {{"type", 5},
                   {"name", kPlaceSubListHotSight},
                   {"name_en", kPlaceSubListHotSight},
                   {"category", 11},
                   {"lat", 47.29},
                   {"lng", 8.56},
                   {"country", core::stringValue(city->doc, "country")},
                   {"city_id", city->id},
                   {"verified", true},
                   {"rating", 4.8},
                   {"rating_users", 120},
                   {"address", "Kilchberg, Zürich"}};
    if (!cover.empty()) hotDoc["cover_key"] = cover;
    const uint64_t hotId = store.insert("place", 0, 0, 0, hotDoc);
    auto hot = store.item("place", hotId);
    if (!hot) throw std::runtime_error("the hot sight was not stored");
    const double lat = core::doubleValue(hot->doc, "lat"), lng = core::doubleValue(hot->doc, "lng");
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
