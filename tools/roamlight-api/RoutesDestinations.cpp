// The destination home and the full lists of its sections.
#include "platform/core/Format.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

// The home shows the first few of each list; "more" leads to the rest.
constexpr size_t kDestinationHomeShown = 6;

// The places of a home section by its index: "countries" (type 1), "cities"
// (type 3) and "sights" (points of interest that are no restaurant, shop or
// hotel); none for any other index.
std::vector<Item> destinationIndex(Service& service, const std::string& index) {
    if (index == "countries") return service.store.withField("place", "type", 1);
    if (index == "cities") return service.store.withField("place", "type", 3);
    std::vector<Item> sights;
    if (index != "sights") return sights;
    for (auto& poi : service.store.withField("place", "type", 5)) {
        const auto category = core::intValue(poi.doc, "category");
        if (category != 5 && category != 6 && category != 10) sights.push_back(std::move(poi));
    }
    return sights;
}

Json destinationPlaces(Service& service, const std::vector<Item>& places, size_t limit, const Request& req) {
    Json out = Json::array();
    for (const auto& place : places) {
        if (out.size() >= limit) break;
        out.push_back(placeDict(service, place, req.userId, req, Detail::Brief));
    }
    return out;
}

Json destinationSeed(Service& service) {
    auto text = service.store.meta("featured");
    if (!text) return Json::object();
    auto parsed = core::parseJson(*text);
    return parsed.ok() ? *parsed : Json::object();
}

}  // namespace

void addDestinationRoutes(Router& router, Service& service) {
    router.get("destination/v3/", Access::Public, [&service](Request& req) {
        Json elements = Json::array();
        const std::pair<const char*, const char*> sections[] = {
            {"countries", "Countries"}, {"cities", "Cities"}, {"sights", "Sights"}};
        for (const auto& [index, title] : sections) {
            auto places = destinationIndex(service, index);
            const bool more = places.size() > kDestinationHomeShown;
            elements.push_back({{"title", title},
                                {"index", index},
                                {"more", more},
                                {"data", destinationPlaces(service, places, more ? kDestinationHomeShown : places.size(), req)}});
        }
        // The rank overlay: the featured page's places and themes, and a
        // "hot" group (shown like destinations).
        const Json seed = destinationSeed(service);
        Json places = Json::array();
        for (const auto& name : core::arrayValue(seed, "places"))
            for (const auto& place : service.store.withField("place", "name_en", name))
                places.push_back(placeDict(service, place, req.userId, req, Detail::Brief));
        Json hot = destinationPlaces(service, destinationIndex(service, "countries"), 2, req);
        Json themes = Json::array();
        for (const auto& t : core::arrayValue(seed, "themes")) {
            const std::string url = core::stringValue(t, "url");
            themes.push_back({{"name", core::stringValue(t, "name")}, {"url", url.starts_with("/") ? req.baseUrl + url : url}});
        }
        Json ranks = Json::array({{{"title", "Popular places"}, {"type", "destination"}, {"elements", places}},
                                  {{"title", "Hot right now"}, {"type", "hot"}, {"elements", hot}},
                                  {{"title", "Themes"}, {"type", "theme"}, {"elements", themes}}});
        return Answer::json({{"elements", elements}, {"search_data", ranks}});
    });
    router.get("destination/index_places/{index}/", Access::Public, [&service](Request& req) {
        auto places = destinationIndex(service, req.params[0]);
        return Answer::json({{"data", destinationPlaces(service, places, places.size(), req)}});
    });
}

}  // namespace standin
