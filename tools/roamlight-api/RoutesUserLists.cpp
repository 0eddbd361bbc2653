// The lists of one user that the app's user pages read: liked trips, liked
// photos, wishes, followings, followers, achievements and tips. Lists are
// paged 20 at a time from "start" (liked photos: after the "last_modified"
// cursor); trips and photos the viewer may not see are left out.
#include <algorithm>

#include "platform/core/Strings.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Service.h"
#include "tools/roamlight-api/UserLists.h"

namespace standin {

namespace {

constexpr size_t kPageSize = 20;

size_t startOf(const Request& req) {
    const double from = numberField(req, "start").value_or(0);
    return from > 0 && from < 1e9 ? static_cast<size_t>(from) : 0;
}

// The items of one page of `all`, and whether more follow.
template <typename T, typename Make>
std::pair<Json, bool> page(const std::vector<T>& all, size_t start, Make make) {
    Json items = Json::array();
    for (size_t i = start; i < all.size() && i < start + kPageSize; ++i) items.push_back(make(all[i]));
    return {items, start + kPageSize < all.size()};
}

}  // namespace

void addUserListRoutes(Router& router, Service& service) {
    // Trips the user liked: "recommendations" and their "recommendation_count".
    router.get("users/{id}/recommendations/", Access::Public, [&service](Request& req) {
        const uint64_t user = req.idParam(0);
        if (!service.store.user(user)) return noUser();
        const std::vector<Item> trips = likedTripsOf(service, user, req.userId);
        auto [items, more] =
            page(trips, startOf(req), [&](const Item& trip) { return tripDict(service, trip, req.userId, req); });
        (void)more;
        return Answer::json({{"recommendations", items}, {"recommendation_count", trips.size()}});
    });
    // Photos the user liked, the latest liked first, 20 a page. The answer's
    // "last_modified" (the key the app sends back, as a number) is no time
    // but the place of the page's last like in the order likes were made:
    // unique, so a page boundary between two likes of one time loses
    // neither, and a like made or undone meanwhile moves no other photo
    // across a page. The last page has none: a list wholly given ends there.
    router.get("users/{id}/photos/liked/", Access::Public, [&service](Request& req) {
        const uint64_t user = req.idParam(0);
        if (!service.store.user(user)) return noUser();
        const double cursor = numberField(req, "last_modified").value_or(0);
        const int64_t after = cursor >= 1 && cursor < 9e15 ? static_cast<int64_t>(cursor) : 0;
        // One more than a page tells whether another page follows.
        auto photos = likedPhotosOf(service, user, req.userId, after, static_cast<int>(kPageSize) + 1);
        const bool more = photos.size() > kPageSize;
        if (more) photos.erase(photos.begin() + kPageSize, photos.end());
        Json items = Json::array();
        for (const auto& photo : photos) items.push_back(waypointDict(service, photo.waypoint, photo.trip, req.userId, req));
        Json answer = {{"items", items}};
        if (more) answer["last_modified"] = photos.back().sequence;
        return Answer::json(answer);
    });
    router.get("users/{id}/wish_to_go/", Access::Public, [&service](Request& req) {
        const uint64_t user = req.idParam(0);
        if (!service.store.user(user)) return noUser();
        const std::vector<Item> places = wishedPlacesOf(service, user);
        auto [items, more] =
            page(places, startOf(req), [&](const Item& place) { return placeDict(service, place, req.userId, req); });
        return Answer::json({{"items", items}, {"more", more}});
    });
    auto users = [&service](bool followers) {
        return [&service, followers](Request& req) {
            const uint64_t user = req.idParam(0);
            if (!service.store.user(user)) return noUser();
            const std::vector<uint64_t> ids = followers ? followersOf(service, user) : followingsOf(service, user);
            auto [items, more] = page(ids, startOf(req), [&](uint64_t id) { return listedUserDict(service, id, req); });
            return Answer::json({{"items", items}, {"more", more}});
        };
    };
    router.get("users/{id}/followings/", Access::Public, users(false));
    router.get("users/{id}/followers/", Access::Public, users(true));
    // The achievement page: passports, distance, level, counts with names,
    // the map's pins ([latitude, longitude]) and the tiles' links.
    router.get("users/{id}/achievement/", Access::Public, [&service](Request& req) {
        const uint64_t user = req.idParam(0);
        auto record = service.store.user(user);
        if (!record) return noUser();
        Json profile = userDict(service, user, req.userId, req, Detail::Full);
        Json answer = {{"passports", profile["passports"]},
                       {"mileage", profile["mileage"]},
                       {"trips", profile["trips"]},
                       {"experience", profile["experience"]}};
        const auto trips = service.store.ownedBy("trip", user);
        std::optional<double> first;
        int liked = 0, bookmarked = 0, shared = 0;
        for (const auto& trip : trips) {
            if (!canReadTrip(service, trip, req.userId)) continue;
            const auto points = visibleWaypoints(service, trip, req.userId);
            // A trip starts at its first moment, as its page says, not on the day it was made.
            const double time = tripStart(service, trip, req.userId, &points).time;
            if (time > 0 && (!first || time < *first)) first = time;
            // A trip's like is its bookmark; "liked" counts the photos' likes.
            bookmarked += service.store.countMarksOn(kLikeTrip, std::to_string(trip.id));
            for (const auto& wp : points) {
                liked += service.store.countMarksOn(kLikeWaypoint, std::to_string(wp.id));
                shared += static_cast<int>(core::intValue(wp.doc, "shared"));
            }
        }
        answer["first_trip"] = first ? Json(*first) : Json(nullptr);
        const std::string title = core::stringValue(record->doc, "verified_title");
        answer["title"] = title.empty() ? Json(nullptr) : Json{{"name", title}};
        const int64_t level = core::intValue(record->doc, "level", 1);
        answer["level"] = {{"value", level}, {"name", levelName(level)}};
        answer["points"] = core::intValue(record->doc, "points");
        Json countries = Json::array();
        for (const auto& passport : profile["passports"]) countries.push_back(passport.value("name", ""));
        answer["countries_count"] = countries.size();
        answer["country_names"] = countries;
        Json cityNames = Json::array(), been = Json::array();
        for (const auto& city : citiesOf(service, user, req.userId)) {
            cityNames.push_back(core::stringValue(city.doc, "name"));
            if (core::hasKey(city.doc, "lat") && core::hasKey(city.doc, "lng"))
                been.push_back(Json::array({core::doubleValue(city.doc, "lat"), core::doubleValue(city.doc, "lng")}));
        }
        answer["cities_count"] = cityNames.size();
        answer["city_names"] = cityNames;
        Json wishNames = Json::array(), wish = Json::array();
        for (const auto& place : wishedPlacesOf(service, user)) {
            wishNames.push_back(core::stringValue(place.doc, "name"));
            if (core::hasKey(place.doc, "lat") && core::hasKey(place.doc, "lng"))
                wish.push_back(Json::array({core::doubleValue(place.doc, "lat"), core::doubleValue(place.doc, "lng")}));
        }
        answer["wish_count"] = wishNames.size();
        answer["wish_names"] = wishNames;
        answer["been_liked_count"] = liked;
        answer["been_recommended_count"] = bookmarked;
        answer["been_downloaded_count"] = core::intValue(record->doc, "points") / 40;
        answer["been_shared_count"] = shared;
        answer["map_pin_points"] = {{"been", been}, {"wish", wish}};
        const std::string help = req.baseUrl + "/pages/achievement/";
        answer["other_info"] = {
            {"title", {{"display_text", title.empty() ? "Apply for a verified title" : "Verified traveller"},
                       {"url", help + "verified/"}}},
            {"level", {{"display_text", "How levels grow"}, {"url", help + "levels/"}}},
            {"points", {{"display_text", "How to earn points"}, {"url", help + "points/"}}}};
        return Answer::json(answer);
    });
    // The user's tips, newest first; "next_start" is null after the last page.
    router.get("users/{id}/tips/", Access::Public, [&service](Request& req) {
        const uint64_t user = req.idParam(0);
        if (!service.store.user(user)) return noUser();
        const std::vector<Item> tips = visibleTips(service, service.store.ownedBy("tip", user), req.userId);
        const size_t start = startOf(req);
        auto [items, more] = page(tips, start, [&](const Item& tip) { return tipDict(service, tip, req.userId, req); });
        return Answer::json({{"tips", items}, {"next_start", more ? Json(start + kPageSize) : Json(nullptr)}});
    });
}

}  // namespace standin
