#include "tools/roamlight-api/SeedPlaceTips.h"

#include <stdexcept>

#include "platform/core/Format.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Places.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

// A place by its name or its English name (cities carry both).
Item namedPlace(Service& service, const std::string& name, int type) {
    for (const char* field : {"name", "name_en"})
        for (auto& place : service.store.withField("place", field, name))
            if (core::intValue(place.doc, "type") == type) return place;
    throw std::runtime_error("place_tips.json names an unknown place: " + name);
}

// `count` tips of the point, newest last, cycling through the built-in tags;
// every `serverEvery`-th under the service's tag, one under the writer's own.
void placeTips(Service& service, const Json& seed) {
    const Item poi = namedPlace(service, core::stringValue(seed, "place"), 5);
    const Json& texts = core::arrayValue(seed, "texts");
    const Json& writers = core::arrayValue(seed, "writers");
    if (texts.empty() || writers.empty()) throw std::runtime_error("place_tips.json: tips need texts and writers");
    const Json& serverTag = core::objectValue(seed, "server_tag");
    const int64_t count = core::intValue(seed, "count");
    const int64_t serverEvery = core::intValue(seed, "server_tag_every", 9);
    const int64_t ownAt = core::intValue(seed, "own_tag_at", -1);
    const int64_t demoAt = core::intValue(seed, "demo_at", -1);
    const double first = core::doubleValue(seed, "first_time");
    for (int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<size_t>(i);
        uint64_t writer = core::toId(&writers[index % writers.size()]);
        if (i == demoAt) writer = core::idValue(seed, "demo_user", 1);
        if (!service.store.user(writer)) throw std::runtime_error("place_tips.json: an unknown writer");
        const double when = first + static_cast<double>(i) * 3600 * 7;
        Json doc = {{"content", texts[index % texts.size()].get<std::string>()},
                    // Three to five stars: the point's reviews show them.
                    {"rating", 3 + i % 3},
                    {"datetime", when},
                    {"poi_id", poi.id},
                    {"target_type", 5},
                    {"tag_id", 4 + i % 8}};
        if (serverEvery > 0 && i % serverEvery == serverEvery - 1) {
            doc["tag_id"] = core::intValue(serverTag, "id");
            doc["tag_name"] = core::stringValue(serverTag, "name");
        }
        if (i == ownAt) {
            doc["tag_id"] = -1;
            doc["tag_name"] = core::stringValue(seed, "own_tag");
        }
        service.store.insert("tip", 0, writer, when, doc);
    }
}

// Marks of `kind` on a place by the users from `first_user` on until the
// place has `users` of them.
void placeMarks(Service& service, const Json& seed, const char* kind) {
    const Item city = namedPlace(service, core::stringValue(seed, "city"), 3);
    const std::string target = markTarget(city);
    uint64_t user = core::idValue(seed, "first_user");
    const int wanted = static_cast<int>(core::intValue(seed, "users"));
    while (service.store.countMarksOn(kind, target) < wanted) {
        if (!service.store.user(user)) throw std::runtime_error("place_tips.json: too few users to mark a place");
        service.store.mark(kind, user++, target, true);
    }
}

// More wished points of interest of one city until the user wishes `total` places.
void wishes(Service& service, const Json& seed) {
    const uint64_t user = core::idValue(seed, "user");
    const Item city = namedPlace(service, core::stringValue(seed, "city"), 3);
    const size_t total = static_cast<size_t>(core::intValue(seed, "total"));
    for (const auto& poi : poisIn(service, city)) {
        if (service.store.targetsOf(kWish, user).size() >= total) return;
        service.store.mark(kWish, user, markTarget(poi), true);
    }
    if (service.store.targetsOf(kWish, user).size() < total)
        throw std::runtime_error("place_tips.json: too few points to wish for");
}

}  // namespace

void seedPlaceTips(Service& service, const Json& seed) {
    placeTips(service, core::objectValue(seed, "tips"));
    placeMarks(service, core::objectValue(seed, "been_here"), kBeen);
    placeMarks(service, core::objectValue(seed, "want_to_go"), kWish);
    wishes(service, core::objectValue(seed, "wishes"));
}

}  // namespace standin
