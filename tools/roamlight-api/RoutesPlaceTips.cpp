// A place's tips by tag, and the users who have been to a place or want to
// go there. Tips are 20 a page, newest first; a city, province or country
// lists the tips of its points of interest too. A tip's tag is one of the
// built-in types (tag_id 3 to 11), a type the service names (12 and up,
// with its "tag_name") or the writer's own (-1, with its "tag_name").
#include <algorithm>
#include <map>

#include "platform/core/Strings.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Places.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

constexpr size_t kPlaceTipsPageSize = 20;

size_t placeTipsStart(const Request& req) {
    const double from = numberField(req, "start").value_or(0);
    return from > 0 && from < 1e9 ? static_cast<size_t>(from) : 0;
}

// The tips about a place the viewer may see, newest first: those naming it,
// and for a larger place those of its points of interest.
std::vector<Item> tipsAbout(Service& service, const Item& place, uint64_t viewer) {
    std::vector<Item> tips = service.store.withField("tip", "target", markTarget(place));
    if (core::intValue(place.doc, "type") == 5) {
        for (auto& tip : service.store.withField("tip", "poi_id", place.id))
            if (!core::hasKey(tip.doc, "target")) tips.push_back(std::move(tip));
    } else {
        for (const auto& poi : poisIn(service, place))
            for (auto& tip : service.store.withField("tip", "poi_id", poi.id)) tips.push_back(std::move(tip));
    }
    tips = visibleTips(service, std::move(tips), viewer);
    std::sort(tips.begin(), tips.end(), [](const Item& a, const Item& b) {
        const double da = core::doubleValue(a.doc, "datetime"), db = core::doubleValue(b.doc, "datetime");
        return da != db ? da > db : a.id > b.id;
    });
    return tips;
}

// The filter tags the tips use: built-in types first (no name), then the
// service's own (by id) and the writers' own (-1, once), each with its name.
Json filterTags(const std::vector<Item>& tips) {
    std::map<int64_t, std::string> used;
    for (const auto& tip : tips)
        if (core::hasKey(tip.doc, "tag_id"))
            used.emplace(core::intValue(tip.doc, "tag_id"), core::stringValue(tip.doc, "tag_name"));
    Json tags = Json::array();
    for (const auto& [id, name] : used)
        if (id >= 3 && id <= 11) tags.push_back({{"id", id}, {"name", nullptr}});
    for (const auto& [id, name] : used)
        if (id > 11) tags.push_back({{"id", id}, {"name", name}});
    if (used.count(-1)) tags.push_back({{"id", -1}, {"name", used[-1]}});
    return tags;
}

Answer placeUsers(Service& service, Request& req, const char* kind) {
    auto place = placeOfPath(service, req.params[0], req.params[1]);
    if (!place) return Answer::error(404, kErrorNotFound, "No such place");
    const auto ids = service.store.usersMarking(kind, markTarget(*place));
    const size_t start = placeTipsStart(req);
    Json items = Json::array();
    for (size_t i = start; i < ids.size() && i < start + kPlaceTipsPageSize; ++i)
        items.push_back(listedUserDict(service, ids[i], req));
    return Answer::json({{"items", items}, {"more", start + kPlaceTipsPageSize < ids.size()}});
}

}  // namespace

void addPlaceTipRoutes(Router& router, Service& service) {
    // "?start=" pages the filtered tips; "?tip_id=" answers the page that
    // holds that tip with its "position" on the page.
    router.get("destination/place/{type}/{name}/tips/", Access::Public, [&service](Request& req) {
        auto place = placeOfPath(service, req.params[0], req.params[1]);
        if (!place) return Answer::error(404, kErrorNotFound, "No such place");
        const auto all = tipsAbout(service, *place, req.userId);
        std::vector<Item> tips;
        const auto tag = req.queryValue("tag_id");
        const int64_t tagId = tag ? core::intValue(*tag) : 2;
        for (const auto& tip : all)
            if (tagId == 2 || (core::hasKey(tip.doc, "tag_id") && core::intValue(tip.doc, "tag_id") == tagId))
                tips.push_back(tip);
        size_t start = placeTipsStart(req);
        Json answer = Json::object();
        // "tip_id=0" names no tip: the lists that always send it page by "start".
        if (auto wanted = idField(req, "tip_id"); wanted && *wanted != 0) {
            auto at = std::find_if(tips.begin(), tips.end(), [&](const Item& tip) { return tip.id == *wanted; });
            const size_t index = at == tips.end() ? 0 : static_cast<size_t>(at - tips.begin());
            start = index - index % kPlaceTipsPageSize;
            answer["position"] = at == tips.end() ? Json(nullptr) : Json(index - start);
        }
        Json page = Json::array();
        for (size_t i = start; i < tips.size() && i < start + kPlaceTipsPageSize; ++i)
            page.push_back(tipDict(service, tips[i], req.userId, req));
        answer["tips"] = std::move(page);
        answer["tags"] = filterTags(all);
        const size_t next = start + kPlaceTipsPageSize;
        answer["next_start"] = next < tips.size() ? Json(next) : Json(nullptr);
        return Answer::json(answer);
    });
    router.get("tinysites/v2/sites/{type}/{name}/have_been_to/list/", Access::Public,
               [&service](Request& req) { return placeUsers(service, req, kBeen); });
    router.get("tinysites/v2/sites/{type}/{name}/wish_to_go/list/", Access::Public,
               [&service](Request& req) { return placeUsers(service, req, kWish); });
}

}  // namespace standin
