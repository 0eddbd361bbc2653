// destination_lists.json: activities of seeded cities and the rules of a
// place's lists (see Seed.h).
#include <stdexcept>

#include "tools/roamlight-api/Seed.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

// Has to run after the cities and their other points are stored, since it looks up the first and
// borrows covers from the second.
void seedDestinationLists(Service& service, const Json& seed) {
    auto& store = service.store;
    for (const auto& activity : core::arrayValue(seed, "activities")) {
        const std::string cityName = core::stringValue(activity, "city");
        std::optional<Item> city;
        // Places of other types can carry the same English name, so only type 3 counts; of several
        // such cities the last one found is taken.
        for (auto& found : store.withField("place", "name_en", cityName))
            if (core::intValue(found.doc, "type") == 3) city = std::move(found);
        if (!city) throw std::runtime_error("an activity of an unknown city: " + cityName);
        // Its picture is one of the city's other points'.
        std::string cover;
        // Stops at the first point with a cover. If none has one, the last value read is empty and
        // the activity gets no "cover_key".
        for (const auto& poi : store.withField("place", "city_id", city->id))
            if (!(cover = core::stringValue(poi.doc, "cover_key")).empty()) break;
        Json doc = {{"type", 5},
                    {"name", core::stringValue(activity, "name")},
                    {"name_en", core::stringValue(activity, "name")},
                    {"category", 21},
                    {"lat", core::doubleValue(activity, "lat")},
                    {"lng", core::doubleValue(activity, "lng")},
                    {"country", core::stringValue(city->doc, "country")},
                    {"city_id", city->id},
                    {"verified", true},
                    {"rating", 4.5},
                    {"rating_users", 12},
                    {"address", core::stringValue(activity, "name") + ", " + cityName}};
        if (!cover.empty()) doc["cover_key"] = cover;
        store.insert("place", 0, 0, 0, doc);
    }
    // The activities are places by now, so they are dropped; whatever else the file holds is kept
    // as the rules.
    Json rules = seed;
    rules.erase("activities");
    store.setMeta(kDestinationListsMeta, rules.dump());
}

}  // namespace standin
