// What a place's sub-lists read: the points of interest of one category
// around a point of interest (paged, sorted by distance or popularity), the
// travellers' photos of a place the reader may see (paged by a cursor), and three pages of the
// web host: a place's introduction (it reports its height and links to the
// place's map), a place's experiences and the travel products near a
// position.
#include <algorithm>
#include <cmath>

#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Language.h"
#include "tools/roamlight-api/Places.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

constexpr size_t kSubListPage = 20;
constexpr size_t kPhotoWallPage = 18;

Answer noSubListPlace() { return Answer::error(404, kErrorNotFound, "No such place"); }

// The category a point of interest is listed under: restaurants, shops,
// hotels and experiences by their numbers, anything else a sight.
int subListCategoryOf(const Json& poi) {
    const auto category = core::intValue(poi, "category");
    return category == 5 || category == 6 || category == 10 || category == 21 ? static_cast<int>(category) : 11;
}

// A place's name for the page's reader: its own (Chinese) or its English one.
std::string placeNameFor(const Json& place, bool chinese) {
    const std::string english = core::stringValue(place, "name_en");
    const std::string own = core::stringValue(place, "name");
    return chinese ? (own.empty() ? english : own) : (english.empty() ? own : english);
}

// The body's space is padding, not margin: the height a page tells the app
// (document.body.scrollHeight) then holds all of it, its last line included.
std::string subListPage(const std::string& title, const std::string& script, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
           "<title>" + title + "</title><script>" + script +
           "</script><style>body{font-family:sans-serif;margin:0;padding:16px;background:#fbf7ed}a{color:#2a9dab}</style>"
           "</head><body><h3>" + title + "</h3>" + body + "</body></html>";
}

}  // namespace

void addPlaceSubListRoutes(Router& router, Service& service) {
    // One category around a point of interest within 5 km, 20 a page.
    router.get("destination/place/nearbypoi/{type}/{name}/{category}", Access::Public, [&service](Request& req) {
        auto poi = placeOfPath(service, req.params[0], req.params[1]);
        if (!poi || core::intValue(poi->doc, "type") < 4) return noSubListPlace();
        Json categoryText = req.params[2];
        const int64_t category = core::toInt(&categoryText, -1);
        if (category != 0 && category != 5 && category != 6 && category != 10 && category != 11 && category != 21)
            return Answer::error(400, kErrorBadRequest, "No such category");
        const double lat = core::doubleValue(poi->doc, "lat"), lng = core::doubleValue(poi->doc, "lng");
        std::vector<std::pair<double, Item>> found;
        for (auto& other : service.store.withField("place", "type", 5)) {
            if (other.id == poi->id || (category != 0 && subListCategoryOf(other.doc) != category)) continue;
            const double km =
                kilometresBetween(lat, lng, core::doubleValue(other.doc, "lat"), core::doubleValue(other.doc, "lng"));
            if (km < 5) found.emplace_back(km, std::move(other));
        }
        const bool popular = req.queryValue("sort").value_or("default") != "distance";
        std::stable_sort(found.begin(), found.end(), [popular](const auto& a, const auto& b) {
            if (popular) return core::doubleValue(a.second.doc, "rating") > core::doubleValue(b.second.doc, "rating");
            return a.first < b.first;
        });
        const size_t start = idField(req, "start").value_or(0);
        Json items = Json::array();
        for (size_t i = start; i < found.size() && i < start + kSubListPage; ++i) {
            Json dict = placeDict(service, found[i].second, req.userId, req, Detail::Brief);
            dict["distance"] = std::round(found[i].first * 100) / 100;
            items.push_back(std::move(dict));
        }
        const bool more = start + kSubListPage < found.size();
        return Answer::json({{"items", items}, {"next_start", more ? Json(start + kSubListPage) : Json(nullptr)}});
    });

    // The photos travellers took at a city or point of interest, newest
    // first, 18 a page; "next_start" is null on the last page.
    router.get("destination/place/{type}/{name}/photos/", Access::Public, [&service](Request& req) {
        auto place = placeOfPath(service, req.params[0], req.params[1]);
        if (!place) return noSubListPlace();
        const auto photos = visiblePhotosAt(service, *place, req.userId);
        const size_t start = idField(req, "start").value_or(0);
        Json items = Json::array();
        for (size_t i = start; i < photos.size() && i < start + kPhotoWallPage; ++i)
            items.push_back(waypointDict(service, photos[i].first, photos[i].second, req.userId, req));
        const size_t next = start + kPhotoWallPage;
        const bool more = next < photos.size();
        return Answer::json({{"items", items}, {"next_start", more ? Json(next) : Json(nullptr)}});
    });

    // A place's introduction: tall enough to scroll in the app, which it
    // tells through "app:ready:resetheight:<height>"; a link opens the map.
    // A place without a description or introduction has none (404), as
    // its details say.
    router.get("mobile/destination/{type}/{name}/intro/", Access::Public, [&service](Request& req) {
        auto place = placeOfPath(service, req.params[0], req.params[1]);
        if (!place || (core::stringValue(place->doc, "description").empty() &&
                       core::stringValue(place->doc, "introduction").empty()))
            return noSubListPlace();
        const bool chinese = languageOf(req) == Language::Chinese;
        const std::string name = escapeHtml(placeNameFor(place->doc, chinese));
        const std::string script =
            "window.onload = function () { location.href = 'app:ready:resetheight:' + document.body.scrollHeight; };";
        std::string body = chinese ? "<p>" + name + "概览：何时去、怎么走、吃什么。</p>"
                                   : "<p>" + name + " at a glance: when to go, how to get around, what to try.</p>";
        for (int i = 1; i <= 6; ++i)
            body += core::format(chinese ? "<p>关于%@的第 %d 条笔记。</p>" : "<p>Note %2$d about %1$@.</p>", name, i);
        body += core::format("<a href=\"app:jump:place:%llu:map\">%@</a>", static_cast<unsigned long long>(place->id),
                             chinese ? "地图" : "Map");
        return Answer::html(subListPage(name, script, body));
    });

    // The experiences of a place.
    router.get("m/destination/{type}/{name}/experience/", Access::Public, [&service](Request& req) {
        auto place = placeOfPath(service, req.params[0], req.params[1]);
        if (!place) return noSubListPlace();
        const bool chinese = languageOf(req) == Language::Chinese;
        const std::string name = escapeHtml(placeNameFor(place->doc, chinese));
        std::string body;
        for (auto& poi : service.store.withField("place", "city_id", place->id))
            if (core::intValue(poi.doc, "category") == 21) body += "<p>" + escapeHtml(placeNameFor(poi.doc, chinese)) + "</p>";
        if (body.empty()) body = chinese ? "<p>还没有体验。</p>" : "<p>No experiences yet.</p>";
        return Answer::html(subListPage(chinese ? name + "的体验" : "Experiences in " + name, "", body));
    });

    // Travel products near a position.
    router.get("m/nearby/products", Access::Public, [](Request& req) {
        auto lat = req.queryValue("lat"), lng = req.queryValue("lng");
        if (!lat || !lng) return Answer::error(400, kErrorBadRequest, "lat and lng are needed");
        const std::string where = escapeHtml(*lat + ", " + *lng);
        return Answer::html(subListPage(say(req, "Nearby products"), "",
                                        languageOf(req) == Language::Chinese
                                            ? "<p>" + where + " 附近的一日游和门票。</p>"
                                            : "<p>Day trips and tickets around " + where + ".</p>"));
    });
}

}  // namespace standin
