// The destination home and the full lists of its sections.
#include <algorithm>

#include "platform/core/Format.h"
#include "platform/core/SearchFold.h"
#include "platform/core/Strings.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

// The home shows every country and the first few cities and sights; "more"
// leads to the rest.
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

// `key` is folded already: "Zurich" finds "Zürich", as the place search does.
bool destinationMatches(const Json& doc, const std::string& key, std::initializer_list<const char*> fields) {
    for (const char* field : fields)
        if (core::contains(core::foldedForSearch(core::stringValue(doc, field)), key)) return true;
    return false;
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
            // Every country fits the home; cities and sights show their first few.
            const size_t shown = std::string_view(index) == "countries" ? places.size() : kDestinationHomeShown;
            const bool more = places.size() > shown;
            elements.push_back({{"title", title},
                                {"index", index},
                                {"more", more},
                                {"data", destinationPlaces(service, places, more ? shown : places.size(), req)}});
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
    // Places (by either name) and public trips (by name) whose names hold the
    // key, places first, "count" (at most 50) from "start".
    router.get("search/", Access::Public, [&service](Request& req) {
        const std::string key = core::foldedForSearch(req.queryValue("key").value_or(""));
        const size_t start = idField(req, "start").value_or(0);
        const size_t count = std::min<uint64_t>(idField(req, "count").value_or(20), 50);
        std::vector<std::pair<bool, Item>> found;  // true: a place
        if (!key.empty()) {
            for (int type : {1, 2, 3, 4, 5})
                for (auto& place : service.store.withField("place", "type", type))
                    if (destinationMatches(place.doc, key, {"name", "name_en"})) found.emplace_back(true, std::move(place));
            for (auto& trip : service.store.children("trip", 0, Order::Descending))
                if (core::intValue(trip.doc, "privacy") == 0 && !core::boolValue(trip.doc, "unlisted") &&
                    destinationMatches(trip.doc, key, {"name"}))
                    found.emplace_back(false, std::move(trip));
        }
        Json places = Json::array(), trips = Json::array();
        for (size_t i = start; i < found.size() && i < start + count; ++i) {
            if (found[i].first)
                places.push_back(placeDict(service, found[i].second, req.userId, req, Detail::Brief));
            else
                trips.push_back(tripDict(service, found[i].second, req.userId, req));
        }
        return Answer::json({{"places", places}, {"trips", trips}, {"more", start + count < found.size()}});
    });
    router.get("destination/index_places/{index}/", Access::Public, [&service](Request& req) {
        auto places = destinationIndex(service, req.params[0]);
        return Answer::json({{"data", destinationPlaces(service, places, places.size(), req)}});
    });
}

}  // namespace standin
