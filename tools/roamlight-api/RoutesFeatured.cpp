// The featured page ("featured/": its sections in order and the rank lists
// of its search) and the editors' choice of photos ("featured/photos/",
// 18 a page from "start"). Trips, photos and users come from the store;
// banners, products, topics, clubs and the rank lists from the seeded
// "featured" document (resources/standin/featured.json).
#include <algorithm>
#include <map>

#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

// Used both as the loop bound and as the step to the next cursor of the photos route, so that the
// pages join without a gap or an overlap.
constexpr uint64_t kFeaturedPhotosPage = 18;

// Called inside each handler, so the document is read and parsed again for every request and a
// changed seed shows at once. A missing document and one that does not parse both come back as an
// empty object, which spares the handlers an error path.
Json featuredSeed(Service& service) {
    auto text = service.store.meta("featured");
    if (!text) return Json::object();
    auto parsed = core::parseJson(*text);
    return parsed.ok() ? *parsed : Json::object();
}

// A link of the stand-in's own pages, absolute.
std::string featuredLink(const Request& req, const std::string& path) {
    // Just a leading slash marks a path of these pages: "/pages/clubs/" gets the base in front,
    // while a complete address or an empty string goes out unchanged.
    return path.starts_with("/") ? req.baseUrl + path : path;
}

// The photo waypoints everyone may see, oldest first, at most `limit`.
std::vector<std::pair<Item, Item>> featuredPhotos(Service& service, size_t limit) {
    std::vector<std::pair<Item, Item>> out;
    // Remembers the outcome for each parent trip during one call, so that many waypoints of one
    // trip cost a single lookup and a single permission check.
    std::map<uint64_t, std::optional<Item>> trips;
    for (auto& wp : service.store.children("waypoint", 0)) {
        // Tested before the row is looked at, so a limit of 0 gives an empty list and the walk
        // ends once enough photos are held.
        if (out.size() >= limit) break;
        if (core::stringValue(wp.doc, "photo_key").empty()) continue;
        // A trip met for the first time gets an empty entry and sets `fresh`. The entry stays
        // empty when the trip is missing or not readable, so a refusal is remembered too.
        auto [it, fresh] = trips.try_emplace(wp.parent);
        if (fresh) {
            auto trip = service.store.item("trip", wp.parent);
            // The viewer is 0, the signed-out one, and not the user of the request. Everyone thus
            // gets the same list, and a "start" position means the same photo for each viewer.
            if (trip && canReadTrip(service, *trip, 0)) it->second = std::move(trip);
        }
        // The waypoint is moved out, but the trip is copied: its entry in the map must still serve
        // later waypoints of the same trip.
        if (it->second && canReadWaypoint(service, wp, *it->second, 0)) out.emplace_back(std::move(wp), *it->second);
    }
    return out;
}

// Wraps one section of the page. The "url" key is left out when there is no link, so its presence
// tells whether the section leads anywhere.
Json featuredElement(int type, const std::string& title, Json data, const std::string& url = "") {
    Json element = {{"type", type}, {"title", title}, {"data", std::move(data)}};
    if (!url.empty()) element["url"] = url;
    return element;
}

// Fills the slots in one pass from the newest trip down, each trip taking one slot at most. With
// finished A, running B, finished and featured C, finished D and E, then running F, the answer is
// B, C, A, D: E finds the two other places full, and F finds the running one taken.
Json featuredTrips(Service& service, const Request& req) {
    // One still running, one editors' choice, then the most recent others.
    std::optional<Item> running, chosen;
    std::vector<Item> others;
    for (auto& trip : service.store.children("trip", 0, Order::Descending)) {
        if (core::intValue(trip.doc, "privacy") != 0) continue;
        // Whether "date_complete" is present tells finished from running; its value is not read.
        // The order of the branches matters: a running trip that is also featured takes the
        // running slot, and further running or featured trips fit no later branch and drop out.
        // The move happens inside the branch taken, so the tests before it still read a whole
        // trip.
        if (!running && !core::hasKey(trip.doc, "date_complete"))
            running = std::move(trip);
        else if (!chosen && core::boolValue(trip.doc, "featured") && core::hasKey(trip.doc, "date_complete"))
            chosen = std::move(trip);
        else if (others.size() < 2 && core::hasKey(trip.doc, "date_complete") && !core::boolValue(trip.doc, "featured"))
            others.push_back(std::move(trip));
    }
    Json list = Json::array();
    // An empty slot gives a null pointer and is passed over, so the list gets shorter instead of
    // holding a null: four trips at most, in the order running, chosen, others.
    for (const auto* trip : {running ? &*running : nullptr, chosen ? &*chosen : nullptr})
        if (trip) list.push_back(tripDict(service, *trip, req.userId, req));
    for (const auto& trip : others) list.push_back(tripDict(service, trip, req.userId, req));
    return list;
}

}  // namespace

// The handlers keep a reference to `service`, which must therefore outlive the router. The
// featured page is built as a list of typed sections, and the order of the pushes is their order
// on the page.
void addFeaturedRoutes(Router& router, Service& service) {
    router.get("featured/", Access::Public, [&service](Request& req) {
        const Json seed = featuredSeed(service);
        Json elements = Json::array();

        Json carousel = Json::array();
        for (const auto& b : core::arrayValue(seed, "banners"))
            carousel.push_back({{"image_url", Service::mediaUrl(req, core::stringValue(b, "photo_key"))},
                                {"html_url", req.baseUrl + "/pages/campaign/"},
                                {"title", core::stringValue(b, "title")}});
        // The banners are wrapped once more: "data" is an array whose one element is the whole
        // carousel, not the list of banners itself.
        elements.push_back(featuredElement(1, "", Json::array({carousel})));

        elements.push_back(featuredElement(2, "Editors' choice trips", featuredTrips(service, req)));

        Json photos = Json::array();
        // Which photos appear is decided for a signed-out viewer, but each one is described for
        // the user of the request.
        for (const auto& [wp, trip] : featuredPhotos(service, 6))
            photos.push_back(waypointDict(service, wp, trip, req.userId, req));
        elements.push_back(featuredElement(3, "Editors' choice photos", std::move(photos)));

        Json products = Json::array();
        // A product without "days" links to the tours page with days=5.
        for (const auto& p : core::arrayValue(seed, "products"))
            products.push_back({{"cover", Service::mediaUrl(req, core::stringValue(p, "photo_key"))},
                                {"title", core::stringValue(p, "title")},
                                {"depart_place", core::stringValue(p, "depart_place")},
                                {"market_price", core::stringValue(p, "market_price")},
                                {"min_price", core::stringValue(p, "min_price")},
                                {"icon_type", core::stringValue(p, "icon_type")},
                                {"url", req.baseUrl + "/pages/tours/?days=" +
                                            std::to_string(core::intValue(p, "days", 5))}});
        elements.push_back(featuredElement(4, "Travel deals", std::move(products), req.baseUrl + "/tp/list/"));

        Json users = Json::array();
        // The seed gives just the user's id and a description; the profile itself is built from
        // the store.
        for (const auto& u : core::arrayValue(seed, "users"))
            users.push_back({{"user", userDict(service, core::idValue(u, "user"), req.userId, req, Detail::Full)},
                             {"description", core::stringValue(u, "description")}});
        elements.push_back(featuredElement(5, "Travellers to follow", std::move(users)));

        Json topics = Json::array();
        for (const auto& t : core::arrayValue(seed, "topics")) {
            Json topic = {{"cover", Service::mediaUrl(req, core::stringValue(t, "photo_key"))},
                          {"comment_count", core::intValue(t, "comment_count")},
                          {"liked_count", core::intValue(t, "liked_count")},
                          {"url", featuredLink(req, core::stringValue(t, "url"))}};
            // Sent just for topics that have the key, so a topic without text differs from one
            // whose text is empty.
            if (core::hasKey(t, "text")) topic["text"] = core::stringValue(t, "text");
            topics.push_back(std::move(topic));
        }
        elements.push_back(featuredElement(6, "Topics", std::move(topics), req.baseUrl + "/pages/campaign/"));

        Json clubs = Json::array();
        for (const auto& c : core::arrayValue(seed, "clubs"))
            clubs.push_back({{"cover", Service::mediaUrl(req, core::stringValue(c, "photo_key"))},
                             {"title", core::stringValue(c, "title")},
                             {"text", core::stringValue(c, "text")},
                             {"attendance_count", core::intValue(c, "attendance_count")},
                             {"url", req.baseUrl + "/pages/clubs/?club=" + core::stringValue(c, "club")}});
        elements.push_back(featuredElement(7, "Clubs", std::move(clubs), req.baseUrl + "/pages/clubs/"));

        // A kind of section the app does not know: it is to draw its header only.
        const Json& unknown = core::objectValue(seed, "unknown");
        elements.push_back(featuredElement(9, core::stringValue(unknown, "title"), core::arrayValue(unknown, "data")));

        Json places = Json::array();
        // The places follow the order of the seeded names. A name that matches nothing adds
        // nothing, and one shared by several places adds them all.
        for (const auto& name : core::arrayValue(seed, "places"))
            for (const auto& place : service.store.withField("place", "name_en", name))
                places.push_back(placeDict(service, place, req.userId, req, Detail::Brief));
        Json themes = Json::array();
        for (const auto& t : core::arrayValue(seed, "themes"))
            themes.push_back({{"name", core::stringValue(t, "name")}, {"url", featuredLink(req, core::stringValue(t, "url"))}});
        // Both rank lists are sent even when they are empty, places before themes.
        Json ranks = Json::array({{{"title", "Popular places"}, {"type", "destination"}, {"elements", places}},
                                  {{"title", "Themes"}, {"type", "theme"}, {"elements", themes}}});
        return Answer::json({{"elements", elements}, {"search_data", ranks}});
    });
    router.get("featured/photos/", Access::Public, [&service](Request& req) {
        const Json seed = featuredSeed(service);
        // An upper bound, 45 unless seeded: when fewer photos are visible, the paging ends at the
        // real size of the list.
        const auto total = static_cast<size_t>(core::intValue(seed, "photo_count", 45));
        const auto start = static_cast<size_t>(idField(req, "start").value_or(0));
        // The list is built from its beginning for every page, and "start" is then a plain index
        // into it.
        const auto photos = featuredPhotos(service, total);
        Json items = Json::array();
        for (size_t i = start; i < photos.size() && i < start + kFeaturedPhotosPage; ++i)
            items.push_back(waypointDict(service, photos[i].first, photos[i].second, req.userId, req));
        const size_t next = start + kFeaturedPhotosPage;
        // With 45 photos, start 0 gives next_start 18 and start 18 gives 36. Start 36 returns the
        // last nine and null, since 54 is past the end. A start at 45 gives no items and null.
        return Answer::json({{"items", items}, {"next_start", next < photos.size() ? Json(next) : Json()}});
    });
}

}  // namespace standin
