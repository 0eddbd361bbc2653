// The lists of one user that the app's user pages read: liked trips, liked
// photos, wishes, followings, followers, achievements and tips. Lists are
// paged 20 at a time from "start" (liked photos: older than
// "last_modified"); trips and photos the viewer may not see are left out.
#include <algorithm>

#include "platform/core/Strings.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

constexpr size_t kPageSize = 20;

Answer noUser() { return Answer::error(404, kErrorNotFound, "No such user"); }

size_t startOf(const Request& req) {
    const double from = numberField(req, "start").value_or(0);
    return from > 0 && from < 1e9 ? static_cast<size_t>(from) : 0;
}

bool visible(const Item& trip, uint64_t viewer) {
    return core::intValue(trip.doc, "privacy") != 2 || trip.owner == viewer;
}

// The items of one page of `all`, and whether more follow.
template <typename T, typename Make>
std::pair<Json, bool> page(const std::vector<T>& all, size_t start, Make make) {
    Json items = Json::array();
    for (size_t i = start; i < all.size() && i < start + kPageSize; ++i) items.push_back(make(all[i]));
    return {items, start + kPageSize < all.size()};
}

// A wish's target: "1/<country code>" or "<type>/<place id>".
std::optional<Item> wishedPlace(Service& service, const std::string& target) {
    const size_t slash = target.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string type = target.substr(0, slash), name = target.substr(slash + 1);
    if (type == "1") {
        auto found = service.store.withField("place", "code", name);
        return found.empty() ? std::nullopt : std::optional<Item>(found.front());
    }
    const Json id = name;
    return service.store.item("place", core::toId(&id));
}

std::vector<uint64_t> idsOf(const std::vector<std::string>& targets) {
    std::vector<uint64_t> ids;
    for (const auto& t : targets) {
        const Json text = t;
        if (uint64_t id = core::toId(&text)) ids.push_back(id);
    }
    return ids;
}

}  // namespace

void addUserListRoutes(Router& router, Service& service) {
    // Trips the user liked: "recommendations" and their "recommendation_count".
    router.get("users/{id}/recommendations/", Access::Public, [&service](Request& req) {
        const uint64_t user = req.idParam(0);
        if (!service.store.user(user)) return noUser();
        std::vector<Item> trips;
        for (uint64_t id : idsOf(service.store.targetsOf(kLikeTrip, user)))
            if (auto trip = service.store.item("trip", id); trip && visible(*trip, req.userId)) trips.push_back(*trip);
        auto [items, more] =
            page(trips, startOf(req), [&](const Item& trip) { return tripDict(service, trip, req.userId, req); });
        (void)more;
        return Answer::json({{"recommendations", items}, {"recommendation_count", trips.size()}});
    });
    // Photos the user liked, newest first; "last_modified" of the answer is
    // that of its last photo, and asks for the older ones. The cursor stays a
    // bare time (the app sends it back as a number), so a page never ends
    // inside a run of photos of one time: it takes the whole run, or the
    // rest of the run would be skipped as not older.
    router.get("users/{id}/photos/liked/", Access::Public, [&service](Request& req) {
        const uint64_t user = req.idParam(0);
        if (!service.store.user(user)) return noUser();
        const double before = numberField(req, "last_modified").value_or(0);
        struct Liked {
            Item waypoint, trip;
            double modified;
        };
        std::vector<Liked> liked;
        for (uint64_t id : idsOf(service.store.targetsOf(kLikeWaypoint, user))) {
            auto wp = service.store.item("waypoint", id);
            auto trip = wp ? service.store.item("trip", wp->parent) : std::nullopt;
            if (!trip || !visible(*trip, req.userId) || core::intValue(wp->doc, "privacy") == 2) continue;
            const double modified = core::doubleValue(wp->doc, "last_modified", core::doubleValue(wp->doc, "time"));
            if (before > 0 && modified >= before) continue;
            liked.push_back({*wp, *trip, modified});
        }
        std::sort(liked.begin(), liked.end(), [](const Liked& a, const Liked& b) {
            return a.modified != b.modified ? a.modified > b.modified : a.waypoint.id > b.waypoint.id;
        });
        size_t count = std::min(liked.size(), kPageSize);
        while (count > 0 && count < liked.size() && liked[count].modified == liked[count - 1].modified) ++count;
        Json items = Json::array();
        for (size_t i = 0; i < count; ++i)
            items.push_back(waypointDict(service, liked[i].waypoint, liked[i].trip, req.userId, req));
        Json answer = {{"items", items}};
        if (count > 0) answer["last_modified"] = liked[count - 1].modified;
        return Answer::json(answer);
    });
    router.get("users/{id}/wish_to_go/", Access::Public, [&service](Request& req) {
        const uint64_t user = req.idParam(0);
        if (!service.store.user(user)) return noUser();
        std::vector<Item> places;
        for (const auto& target : service.store.targetsOf(kWish, user))
            if (auto place = wishedPlace(service, target)) places.push_back(*place);
        auto [items, more] =
            page(places, startOf(req), [&](const Item& place) { return placeDict(service, place, req.userId, req); });
        return Answer::json({{"items", items}, {"more", more}});
    });
    auto users = [&service](bool followers) {
        return [&service, followers](Request& req) {
            const uint64_t user = req.idParam(0);
            if (!service.store.user(user)) return noUser();
            const std::vector<uint64_t> ids = followers ? service.store.usersMarking(kFollow, std::to_string(user))
                                                        : idsOf(service.store.targetsOf(kFollow, user));
            auto [items, more] =
                page(ids, startOf(req), [&](uint64_t id) { return userDict(service, id, req.userId, req); });
            return Answer::json({{"items", items}, {"more", more}});
        };
    };
    router.get("users/{id}/followings/", Access::Public, users(false));
    router.get("users/{id}/followers/", Access::Public, users(true));
    // The passports and the distance of the user's trips.
    router.get("users/{id}/achievement/", Access::Public, [&service](Request& req) {
        const uint64_t user = req.idParam(0);
        if (!service.store.user(user)) return noUser();
        Json profile = userDict(service, user, req.userId, req, Detail::Full);
        return Answer::json({{"passports", profile["passports"]},
                             {"mileage", profile["mileage"]},
                             {"trips", profile["trips"]},
                             {"experience", profile["experience"]}});
    });
    // The user's tips, newest first; "next_start" is null after the last page.
    router.get("users/{id}/tips/", Access::Public, [&service](Request& req) {
        const uint64_t user = req.idParam(0);
        if (!service.store.user(user)) return noUser();
        std::vector<Item> tips;
        for (auto& tip : service.store.ownedBy("tip", user))
            if (auto trip = service.store.item("trip", tip.parent); !trip || visible(*trip, req.userId))
                tips.push_back(std::move(tip));
        const size_t start = startOf(req);
        auto [items, more] = page(tips, start, [&](const Item& tip) { return tipDict(service, tip, req.userId, req); });
        return Answer::json({{"tips", items}, {"next_start", more ? Json(start + kPageSize) : Json(nullptr)}});
    });
}

}  // namespace standin
