// The lists a place leads to: its cities, its points of interest by
// category (or those around a point of interest), its trips, its feed, the
// feed around a position, and whether experiences are offered near one.
#include <algorithm>
#include <functional>
#include <map>

#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Seed.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

// Registers the GET handlers that answer, as JSON, what belongs to a place or lies near a
// position. Handlers for a place resolve it from the path first and answer 404 without one; the
// two position handlers need both coordinates in the query and answer 400 otherwise. Place lists
// are gathered whole, then cut to a page or preview, so totals and next offsets come from the full
// list. Both feeds share one path: feedRuns groups the readable waypoints that meet a predicate by
// trip, and feedPage cuts the sorted runs at a cursor. Preview sizes, configurable radii and
// category choices come from a seed document in the store's metadata.
constexpr size_t kListPage = 20;
// These are the five keys aroundKeyOf can return. A key added there must be added here too, or the
// handler for a whole place would group those entries and then leave them out of its answer.
const char* const kAroundCategories[] = {"11", "5", "10", "6", "21"};

// Missing, unparsable or non-object metadata all give an empty object, so handlers read their
// settings with defaults and need no error path of their own.
Json listsSeed(Service& service) {
    auto text = service.store.meta(kDestinationListsMeta);
    if (!text) return Json::object();
    auto parsed = core::parseJson(*text);
    return parsed.ok() && parsed->is_object() ? *parsed : Json::object();
}

// The section key of a point of interest by its category: restaurants,
// shops, hotels and activities by their numbers, the rest sights.
std::string aroundKeyOf(const Json& poi) {
    // The key is text because it doubles as the JSON member name: category 10 gives "10", while 3
    // and 11 both give "11".
    const auto category = core::intValue(poi, "category");
    if (category == 5 || category == 6 || category == 10 || category == 21) return std::to_string(category);
    return "11";
}

// Points of interest inside a country, province or city.
std::vector<Item> poisInside(Service& service, const Item& place) {
    // Types 1, 2 and 3 are country, province and city. For another type no branch below holds and
    // the result is empty.
    const auto type = core::intValue(place.doc, "type");
    std::vector<Item> out;
    for (auto& poi : service.store.withField("place", "type", 5)) {
        // Countries are matched by their code text, provinces and cities by numeric id.
        const bool inside =
            (type == 1 && core::stringValue(poi.doc, "country") == core::stringValue(place.doc, "code")) ||
            (type == 2 && core::idValue(poi.doc, "province_id") == place.id) ||
            (type == 3 && core::idValue(poi.doc, "city_id") == place.id);
        if (inside) out.push_back(std::move(poi));
    }
    return out;
}

// The cities of a country (or the other cities of a city's country).
std::vector<Item> citiesOfPlace(Service& service, const Item& place) {
    const auto type = core::intValue(place.doc, "type");
    // A country carries its own code in "code"; other places point to theirs through "country".
    const std::string country =
        type == 1 ? core::stringValue(place.doc, "code") : core::stringValue(place.doc, "country");
    std::vector<Item> out;
    for (auto& city : service.store.withField("place", "type", 3))
        if (core::stringValue(city.doc, "country") == country && city.id != place.id) out.push_back(std::move(city));
    return out;
}

// The list stops at `preview` while the count covers all entries: 12 entries with a preview of 7
// give 7 items and a count of 12. Entries keep their order, so a caller that wants the nearest or
// newest must sort first.
Json aroundSection(Service& service, const std::vector<Item>& entries, size_t preview, const char* listKey,
                   const char* countKey, const Request& req) {
    Json list = Json::array();
    for (size_t i = 0; i < entries.size() && i < preview; ++i)
        list.push_back(placeDict(service, entries[i], req.userId, req, Detail::Brief));
    return {{listKey, list}, {countKey, static_cast<int64_t>(entries.size())}};
}

// The runs of one trip's waypoints in a place or near a position, as
// lists of waypoint dictionaries; newest run first.
struct FeedRun {
    // Id of the run's newest readable waypoint. It is both the sort key of the feed and the paging
    // cursor.
    uint64_t firstId = 0;
    Json points = Json::array();
};

// A trip gives at most one run, holding all its matching waypoints even when others lie between
// them. Filtering and grouping come first, so each trip is loaded once and its author dictionary
// is built once, however many points matched.
std::vector<FeedRun> feedRuns(Service& service, const Request& req, const std::function<bool(const Json&)>& where) {
    std::map<uint64_t, std::vector<Item>> byTrip;
    // Descending order matters: it puts the newest point of each group in front, where firstId is
    // taken from.
    for (auto& point : service.store.children("waypoint", 0, Order::Descending))
        if (where(point.doc)) byTrip[point.parent].push_back(std::move(point));
    std::vector<FeedRun> runs;
    for (auto& [tripId, found] : byTrip) {
        auto trip = service.store.item("trip", tripId);
        // A trip that is gone or whose privacy is not 0 drops its whole group; the remaining
        // waypoints are still checked one by one for this reader.
        if (!trip || core::intValue(trip->doc, "privacy") != 0) continue;
        std::vector<Item> points;
        for (auto& point : found)
            if (canReadWaypoint(service, point, *trip, req.userId)) points.push_back(std::move(point));
        // Without a readable point there is no front() to take an id from, and the feed would show
        // an empty run.
        if (points.empty()) continue;
        FeedRun run;
        run.firstId = points.front().id;
        const Json author = userDict(service, trip->owner, req.userId, req);
        for (const auto& point : points) run.points.push_back(waypointDict(service, point, *trip, req.userId, req, &author));
        runs.push_back(std::move(run));
    }
    // The map iterates by trip id, so the runs need sorting by their newest waypoint before they
    // can be paged.
    std::sort(runs.begin(), runs.end(), [](const FeedRun& a, const FeedRun& b) { return a.firstId > b.firstId; });
    return runs;
}

// One page of runs older than `since` (0: from the newest): "items" and the
// cursor of the next page, `cursor(last id)`, or null after the last.
Json feedPage(std::vector<FeedRun> runs, uint64_t since, const std::function<Json(uint64_t)>& cursor) {
    // Expects runs sorted by descending firstId, since `last` is simply the last one taken. With
    // 25 runs and `since` 0, the first 20 fill the page, `last` is the firstId of the twentieth
    // and `left` ends at 5, so a cursor is given.
    Json items = Json::array();
    uint64_t last = 0;
    size_t left = 0;
    for (auto& run : runs) {
        // The cursor names a run already delivered, so an equal id is skipped as well: after runs
        // 90 and 70, a `since` of 70 resumes at 50.
        if (since != 0 && run.firstId >= since) continue;
        if (items.size() < kListPage) {
            last = run.firstId;
            items.push_back(std::move(run.points));
        } else {
            // Counting what did not fit tells a full last page from one with a successor: exactly
            // 20 runs leave 0 here and the cursor is null.
            ++left;
        }
    }
    return {{"items", items}, {"since_id", left > 0 ? cursor(last) : Json(nullptr)}};
}

Answer noListPlace() { return Answer::error(404, kErrorNotFound, "No such place"); }

}  // namespace

// Each handler keeps a reference to `service`, so it must outlive the router. The entries of
// req.params follow the order of the braces in the path.
void addDestinationListRoutes(Router& router, Service& service) {
    // The cities of a country or province, 20 a page from "start".
    router.get("destination/place/{type}/{name}/cities/", Access::Public, [&service](Request& req) {
        auto place = placeOfPath(service, req.params[0], req.params[1]);
        if (!place) return noListPlace();
        // "start" is an item offset, not a page number.
        const size_t start = idField(req, "start").value_or(0);
        auto cities = citiesOfPlace(service, *place);
        Json items = Json::array();
        for (size_t i = start; i < cities.size() && i < start + kListPage; ++i)
            items.push_back(placeDict(service, cities[i], req.userId, req, Detail::Brief));
        // With 45 cities and start 20, items 20 to 39 are sent and next_start is 40; from 40 the
        // last five are sent and 60 is past the end, so next_start is null.
        const bool more = start + kListPage < cities.size();
        return Answer::json({{"items", items}, {"next_start", more ? Json(start + kListPage) : Json(nullptr)}});
    });

    // Every category of a country, province or city at once: its cities
    // and points of interest, a few of each with the totals.
    router.get("destination/place/poi/{type}/{name}/", Access::Public, [&service](Request& req) {
        auto place = placeOfPath(service, req.params[0], req.params[1]);
        // Types above 3 are refused here; the nearby handler below takes those from 4 up.
        if (!place || core::intValue(place->doc, "type") > 3) return noListPlace();
        const Json seed = listsSeed(service);
        const auto preview = static_cast<size_t>(core::intValue(seed, "poi_preview", 7));
        const auto cityPreview = static_cast<size_t>(core::intValue(seed, "city_preview", 4));
        std::map<std::string, std::vector<Item>> byKey;
        // The key is worked out before push_back moves the document away.
        for (auto& poi : poisInside(service, *place)) byKey[aroundKeyOf(poi.doc)].push_back(std::move(poi));
        Json answer = Json::object();
        auto cities = citiesOfPlace(service, *place);
        if (!cities.empty()) answer["cities"] = aroundSection(service, cities, cityPreview, "places", "places_count", req);
        // A category without entries gets no member at all, rather than an empty section.
        for (const char* key : kAroundCategories)
            if (auto found = byKey.find(key); found != byKey.end())
                answer[key] = aroundSection(service, found->second, preview, "places", "places_count", req);
        return Answer::json(answer);
    });

    // The points of interest around a point of interest, nearest first, in
    // the categories the seed names.
    router.get("destination/place/nearbypoi/{type}/{name}/", Access::Public, [&service](Request& req) {
        auto poi = placeOfPath(service, req.params[0], req.params[1]);
        if (!poi || core::intValue(poi->doc, "type") < 4) return noListPlace();
        const Json seed = listsSeed(service);
        const auto preview = static_cast<size_t>(core::intValue(seed, "poi_preview", 7));
        const double lat = core::doubleValue(poi->doc, "lat"), lng = core::doubleValue(poi->doc, "lng");
        std::vector<std::string> keys;
        // The seed may hold categories as strings or numbers. A number is dumped, so 10 becomes
        // "10"; dumping a string would add quotes and never match a key of the map.
        for (const auto& key : core::arrayValue(seed, "poi_nearby_categories"))
            keys.push_back(key.is_string() ? key.get<std::string>() : key.dump());
        std::map<std::string, std::vector<Item>> byKey;
        // The limit is a fixed 5 km, exclusive, and the place itself is left out.
        for (auto& other : service.store.withField("place", "type", 5))
            if (other.id != poi->id && kilometresBetween(lat, lng, core::doubleValue(other.doc, "lat"),
                                                         core::doubleValue(other.doc, "lng")) < 5)
                byKey[aroundKeyOf(other.doc)].push_back(std::move(other));
        Json answer = Json::object();
        // Groups whose category the seed does not name are dropped here.
        for (const auto& key : keys) {
            auto found = byKey.find(key);
            if (found == byKey.end()) continue;
            auto& list = found->second;
            // Sorting has to come before aroundSection, which keeps only the first `preview`
            // entries.
            std::sort(list.begin(), list.end(), [&](const Item& a, const Item& b) {
                return kilometresBetween(lat, lng, core::doubleValue(a.doc, "lat"), core::doubleValue(a.doc, "lng")) <
                       kilometresBetween(lat, lng, core::doubleValue(b.doc, "lat"), core::doubleValue(b.doc, "lng"));
            });
            answer[key] = aroundSection(service, list, preview, "pois", "poi_count", req);
        }
        return Answer::json(answer);
    });

    // Whether experiences are offered within the seed's radius of a position.
    router.get("hasexperience/", Access::Public, [&service](Request& req) {
        auto lat = req.queryValue("latitude"), lng = req.queryValue("longitude");
        if (!lat || !lng) return Answer::error(400, kErrorBadRequest, "latitude and longitude are needed");
        Json latText = *lat, lngText = *lng;
        const double la = core::toDouble(&latText), lo = core::toDouble(&lngText);
        const Json seed = listsSeed(service);
        const double radius = core::doubleValue(seed, "experience_radius_km", 30);
        bool near = false;
        // The seed lists cities by English name. Other kinds of place may share that name, hence
        // the type check; a city exactly at the radius counts.
        for (const auto& name : core::arrayValue(seed, "experience_cities"))
            for (const auto& city : service.store.withField("place", "name_en", name))
                if (core::intValue(city.doc, "type") == 3 &&
                    kilometresBetween(la, lo, core::doubleValue(city.doc, "lat"), core::doubleValue(city.doc, "lng")) <=
                        radius)
                    near = true;
        return Answer::json({{"has_experience", near}});
    });

    // The public trips with a waypoint at the place, newest first, 20 a page.
    router.get("destination/place/{type}/{name}/trips/", Access::Public, [&service](Request& req) {
        auto place = placeOfPath(service, req.params[0], req.params[1]);
        if (!place) return noListPlace();
        const int type = static_cast<int>(core::intValue(place->doc, "type"));
        // waypointAtPlace takes the place as text: the code for a country, the decimal id for
        // anything else.
        const std::string id = type == 1 ? core::stringValue(place->doc, "code") : std::to_string(place->id);
        const size_t start = idField(req, "start").value_or(0);
        std::vector<Item> found;
        // Each trip must be public, readable by this user and have a waypoint at the place, where
        // a result of 0 means none.
        for (auto& trip : service.store.children("trip", 0, Order::Descending))
            if (core::intValue(trip.doc, "privacy") == 0 && canReadTrip(service, trip, req.userId) &&
                waypointAtPlace(service, trip, type, id, req.userId) != 0)
                found.push_back(std::move(trip));
        Json items = Json::array();
        for (size_t i = start; i < found.size() && i < start + kListPage; ++i)
            items.push_back(tripDict(service, found[i], req.userId, req));
        const bool more = start + kListPage < found.size();
        return Answer::json({{"items", items}, {"next_start", more ? Json(start + kListPage) : Json(nullptr)}});
    });

    // The place's feed: runs of one trip's waypoints at the place.
    router.get("destination/place/{type}/{name}/feed/", Access::Public, [&service](Request& req) {
        auto place = placeOfPath(service, req.params[0], req.params[1]);
        if (!place) return noListPlace();
        const int type = static_cast<int>(core::intValue(place->doc, "type"));
        const std::string code = core::stringValue(place->doc, "code");
        const uint64_t placeId = place->id;
        // The predicate captures locals by reference, which holds because feedRuns finishes with
        // it before returning.
        auto runs = feedRuns(service, req, [&](const Json& point) {
            if (type == 1) return core::stringValue(point, "country") == code;
            if (type == 3) return core::idValue(point, "city_id") == placeId;
            return core::idValue(point, "poi_id") == placeId;
        });
        // This feed's cursor is the bare id as a number, unlike the text form of the feed around a
        // position.
        return Answer::json(feedPage(std::move(runs), idField(req, "since_id").value_or(0),
                                     [](uint64_t last) { return Json(last); }));
    });

    // The feed around a position: "since_id" is "0,0,<id>".
    router.get("feeds/around/", Access::Public, [&service](Request& req) {
        auto lat = req.queryValue("lat"), lng = req.queryValue("lng");
        if (!lat || !lng) return Answer::error(400, kErrorBadRequest, "lat and lng are needed");
        Json latText = *lat, lngText = *lng;
        const double la = core::toDouble(&latText), lo = core::toDouble(&lngText);
        const double radius = core::doubleValue(listsSeed(service), "feed_radius_km", 20);
        uint64_t since = 0;
        if (auto text = req.queryValue("since_id")) {
            // Only the last part counts: "0,0,812" gives 812, and so does a plain "812". Without
            // the parameter `since` stays 0 and the feed starts at the newest run.
            auto parts = core::split(*text, ",");
            Json last = parts.empty() ? Json() : Json(parts.back());
            since = core::toId(&last, 0);
        }
        // Waypoints keep their position in "latitude" and "longitude", whereas places use "lat"
        // and "lng".
        auto runs = feedRuns(service, req, [&](const Json& point) {
            return kilometresBetween(la, lo, core::doubleValue(point, "latitude"), core::doubleValue(point, "longitude")) <=
                   radius;
        });
        // Writes the cursor in the form parsed above, so a client can send it back unchanged. The
        // cast matches %llu, as the type behind uint64_t differs between platforms.
        return Answer::json(feedPage(std::move(runs), since, [](uint64_t last) {
            return Json(core::format("0,0,%llu", static_cast<unsigned long long>(last)));
        }));
    });
}

}  // namespace standin
