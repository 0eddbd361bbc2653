// What place pages show beyond the place: its tool buttons, its hottest
// places and the kinds of its sub-lists (added to the place page answer),
// and the sub-lists of points of interest, 20 a page.
#include <algorithm>
#include <cmath>

#include "platform/core/Format.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/RoutesPlacePage.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

// Used both to cut a page and to work out "next_start"; the two must agree or pages would overlap
// or skip entries.
constexpr size_t kPlacePageSize = 20;

// The place of a page path: type 1 by its code, the others by their id.
std::optional<Item> placePageOf(Service& service, const std::string& type, const std::string& name) {
    // A country is addressed by code, as in "1/CH", and the first place carrying that code is
    // used.
    if (type == "1") {
        auto found = service.store.withField("place", "code", name);
        if (found.empty()) return std::nullopt;
        return found.front();
    }
    // toId takes a Json value, hence the wrapping of the path text. An id of 0 is treated as no id
    // at all.
    Json text = name;
    const uint64_t id = core::toId(&text);
    if (id == 0) return std::nullopt;
    auto place = service.store.item("place", id);
    // The type in the path must match the stored one: a place of type 4 asked for under "3/<its
    // id>" is not found, rather than being served as a city.
    if (!place || std::to_string(core::intValue(place->doc, "type")) != type) return std::nullopt;
    return place;
}

// Containment is read from the candidate, whose fields name its country, province and city. Type 1
// compares codes and type 2 province ids; every other type is compared as a city, so a new kind of
// place needs a branch of its own here.
bool placePageInside(const Item& place, const Item& candidate) {
    const int type = static_cast<int>(core::intValue(place.doc, "type"));
    if (type == 1) return core::stringValue(candidate.doc, "country") == core::stringValue(place.doc, "code");
    if (type == 2) return core::idValue(candidate.doc, "province_id") == place.id;
    return core::idValue(candidate.doc, "city_id") == place.id;
}

// The sights (type 4) and points of interest (type 5) inside a place.
std::vector<Item> placePageContents(Service& service, const Item& place, int type) {
    // Collects every place of the wanted type, then keeps those inside. The order is the store's,
    // and the stable sorts of the callers fall back on it for ties.
    std::vector<Item> out;
    for (auto& candidate : service.store.withField("place", "type", type))
        if (placePageInside(place, candidate)) out.push_back(std::move(candidate));
    return out;
}

// Whether a point of interest belongs to a segment by its category.
bool placePageInSegment(const Item& poi, const std::string& segment) {
    const auto category = core::intValue(poi.doc, "category");
    if (segment == "restaurant") return category == 5;
    if (segment == "mall") return category == 6;
    if (segment == "hotel") return category == 10;
    if (segment == "experience") return category == 21;
    // "sights" is the remainder: any category without a segment of its own lands here. A new
    // segment needs its category excluded on this line too, or its places would be listed twice.
    if (segment == "sights") return category != 5 && category != 6 && category != 10 && category != 21;
    return segment == "all";
}

// Great-circle distance in kilometres by the haversine formula, on a sphere of radius 6371 km. One
// degree of latitude along a meridian gives a = sin²(0.5°) ≈ 0.0000762 and so about 111.2 km.
double placePageKm(const Json& doc, double lat, double lng) {
    constexpr double kRadians = M_PI / 180;
    const double la1 = core::doubleValue(doc, "lat") * kRadians, la2 = lat * kRadians;
    const double dLat = la2 - la1, dLng = (lng - core::doubleValue(doc, "lng")) * kRadians;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(la1) * std::cos(la2) * std::sin(dLng / 2) * std::sin(dLng / 2);
    return 6371.0 * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

// A text URL of the seed ("/pages/...") made absolute for the app.
std::string placePageUrl(const std::string& url, const Request& req) {
    // Only a leading slash gets the base URL. An empty url, as some default tools have, and an
    // absolute one pass unchanged.
    return url.starts_with("/") ? req.baseUrl + url : url;
}

// The tools of a place without a page of its own in the seed: its places, its trips and a
// page of the web host, so every country and city has a page to use.
Json placePageDefaultTools(int type) {
    // Each entry keeps the "type" and "url" keys of seeded tools, because addPlacePageParts runs
    // both through the same loop. The relative urls are made absolute there, not here.
    if (type == 1 || type == 2)
        return Json::array({{{"type", 1}, {"url", "/pages/campaign/"}}, {{"type", 2}, {"url", ""}}, {{"type", 3}, {"url", ""}}});
    return Json::array({{{"type", 2}, {"url", ""}}, {{"type", 3}, {"url", ""}}, {{"type", 7}, {"url", "/pages/campaign/"}}});
}

}  // namespace

// Adds to a page answer the caller has already begun: "tools", the two "has_" flags, further
// entries in "abstract" and, when there is something to show, "hottest_sites". Tools, flags and
// abstract are written first, so the early returns further down only leave out the hottest places.
void addPlacePageParts(Service& service, const Item& place, Json& page, const Request& req) {
    const Json& doc = place.doc;
    const int placeType = static_cast<int>(core::intValue(doc, "type"));
    const Json* seededTools = core::field(doc, "page_tools");
    const Json defaultTools = placePageDefaultTools(placeType);
    // Never null, since the defaults stand in; the if merely scopes the name. A seeded array wins
    // even when empty, which gives the place an empty tool list, while a missing or non-array
    // value brings the defaults.
    if (const Json* tools = seededTools && seededTools->is_array() ? seededTools : &defaultTools) {
        Json out = Json::array();
        for (const auto& tool : *tools) {
            Json copy = tool;
            if (const Json* url = core::field(tool, "url"); url && url->is_string())
                copy["url"] = placePageUrl(url->get<std::string>(), req);
            out.push_back(std::move(copy));
        }
        page["tools"] = out;
    }
    const int routes = static_cast<int>(core::intValue(doc, "page_route_maps"));
    const int experiences = static_cast<int>(core::intValue(doc, "page_experiences"));
    page["has_route_maps"] = routes > 0;
    page["has_experience"] = experiences > 0;
    // A reference into the page, so the entries pushed below land in the answer directly. Anything
    // but an array, including the null that [] creates for a missing key, is replaced by an empty
    // list first.
    Json& abstract = page["abstract"];
    if (!abstract.is_array()) abstract = Json::array();
    // Sights of type 4 count with the place's sights.
    const auto sights = placePageContents(service, place, 4);
    if (!sights.empty()) {
        auto entry = std::find_if(abstract.begin(), abstract.end(),
                                  [](const Json& e) { return core::stringValue(e, "type") == "sights"; });
        if (entry == abstract.end()) {
            // push_back may move the array's storage and leave the old iterator dangling, so the
            // entry is taken afresh from the end. It starts at 0 so that the sum below works for
            // new and existing entries alike.
            abstract.push_back({{"type", "sights"}, {"count", 0}});
            entry = abstract.end() - 1;
        }
        // Adds to the number already there: an entry with 12 and a place with 3 sights of type 4
        // becomes 15, with the text "15". Running this twice on one page would count the sights
        // twice.
        const int64_t count = core::intValue(*entry, "count") + static_cast<int64_t>(sights.size());
        (*entry)["count"] = count;
        (*entry)["text"] = core::format("%d", static_cast<int>(count));
    }
    if (routes > 0) abstract.push_back({{"type", "route_map"}, {"count", routes}, {"text", core::format("%d", routes)}});
    if (experiences > 0)
        abstract.push_back({{"type", "experience"}, {"count", experiences}, {"text", core::format("%d", experiences)}});

    const std::string hottest = core::stringValue(doc, "page_hottest");
    // The limit is 6 unless the seed says otherwise. A negative number is raised to 0 before the
    // cast, which would otherwise turn it into an enormous limit.
    const size_t limit = static_cast<size_t>(std::max<int64_t>(0, core::intValue(doc, "page_hottest_count", 6)));
    // Sorts a copy, most popular first, and leaves "sights" as it was. Equal popularity keeps the
    // store's order, so the tiles do not shuffle between requests.
    auto popularSights = [&] {
        auto sorted = sights;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Item& a, const Item& b) {
            return core::intValue(a.doc, "popularity") > core::intValue(b.doc, "popularity");
        });
        return sorted;
    };
    std::vector<Item> sites;
    // A list the seed asks for by name is taken whole, places without a picture included; the
    // picture rule applies only to the unseeded choice below.
    if (hottest == "sights") {
        sites = popularSights();
    } else if (hottest == "pois") {
        sites = placePageContents(service, place, 5);
    } else if (hottest == "cities") {
        sites = placePageContents(service, place, 3);
    } else if (hottest.empty()) {
        // Not in the seed: a country's or province's cities, a city's points of interest, else its
        // sights; only those with a picture, so no tile stays grey.
        std::vector<std::vector<Item>> candidates;
        if (placeType == 1 || placeType == 2) candidates.push_back(placePageContents(service, place, 3));
        if (placeType == 3) {
            candidates.push_back(placePageContents(service, place, 5));
            candidates.push_back(popularSights());
        }
        // The first list that still has a place after the picture filter wins and lists are never
        // mixed. A city whose points of interest all lack a cover therefore shows its sights.
        for (auto& candidate : candidates) {
            std::erase_if(candidate, [](const Item& site) { return core::stringValue(site.doc, "cover_key").empty(); });
            if (candidate.empty()) continue;
            sites = std::move(candidate);
            break;
        }
    } else {
        // A word the code does not know gives no hottest places; the tools and abstract added
        // above remain.
        return;
    }
    // No section at all rather than a titled empty one.
    if (sites.empty()) return;
    Json out = Json::array();
    for (const auto& site : sites) {
        if (out.size() >= limit) break;
        out.push_back(placeDict(service, site, req.userId, req, Detail::Brief));
    }
    page["hottest_sites"] = out;
}

// One handler serves each segment of each kind of place: find the place, gather its contents, sort
// them all, then cut a page. Sorting comes before cutting so that successive pages continue one
// order.
void addPlacePageRoutes(Router& router, Service& service) {
    router.get("destination/place/{type}/{name}/pois/{segment}/", Access::Public, [&service](Request& req) {
        auto place = placePageOf(service, req.params[0], req.params[1]);
        if (!place) return Answer::error(404, kErrorNotFound, "No such place");
        const std::string segment = req.params[2];
        // Unknown segments are refused here, since placePageInSegment would simply match nothing
        // and the answer would look like an empty list.
        if (segment != "all" && segment != "sights" && segment != "restaurant" && segment != "mall" &&
            segment != "hotel" && segment != "experience")
            return Answer::error(404, kErrorNotFound, "No such list");
        std::vector<Item> items;
        // Type 4 places join "all" and "sights" without regard to category; type 5 places are
        // sorted into segments by theirs. Sights go in first, so they precede points of interest
        // that tie with them below.
        if (segment == "all" || segment == "sights") items = placePageContents(service, *place, 4);
        for (auto& poi : placePageContents(service, *place, 5))
            if (placePageInSegment(poi, segment)) items.push_back(std::move(poi));
        const auto lat = req.queryValue("latitude"), lng = req.queryValue("longitude");
        // Both coordinates must be present and non-empty; one alone is ignored and the list falls
        // back to popularity.
        const bool located = lat && lng && !lat->empty() && !lng->empty();
        Json latText = lat.value_or(""), lngText = lng.value_or("");
        const double la = core::toDouble(&latText), lo = core::toDouble(&lngText);
        if (located) {
            // Nearest first. The distance is worked out anew for each comparison, and again for
            // "distance" on the page, so both come from the same function and the shown values
            // rise down the list.
            std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
                return placePageKm(a.doc, la, lo) < placePageKm(b.doc, la, lo);
            });
        } else {
            // By popularity: the seeded rank of sights, else the rating's voters.
            auto popularity = [](const Item& item) {
                return core::intValue(item.doc, "popularity", core::intValue(item.doc, "rating_users"));
            };
            std::stable_sort(items.begin(), items.end(),
                             [&](const Item& a, const Item& b) { return popularity(a) > popularity(b); });
        }
        // "start" is an index into the sorted list, not a place's id, and is 0 when absent. One
        // past the end gives an empty page.
        const size_t start = idField(req, "start").value_or(0);
        Json out = Json::array();
        for (size_t i = start; i < items.size() && i < start + kPlacePageSize; ++i) {
            Json entry = placeDict(service, items[i], req.userId, req, Detail::Brief);
            if (located) entry["distance"] = placePageKm(items[i].doc, la, lo);
            out.push_back(std::move(entry));
        }
        // With 45 items, start 0 gives 20, start 20 gives 40 and start 40 gives null, which ends
        // the list. Exactly 20 items give null at once, because 20 < 20 fails, so no empty last
        // page is offered.
        const size_t next = start + kPlacePageSize;
        return Answer::json({{"items", out}, {"next_start", next < items.size() ? Json(next) : Json(nullptr)}});
    });
}

}  // namespace standin
