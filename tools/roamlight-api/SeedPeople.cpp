#include "tools/roamlight-api/SeedInternal.h"

#include "platform/core/Format.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Service.h"

namespace standin::seeding {

// The people lists' content (people.json): travellers who follow or are
// followed by a user, one of them with many short trips, and more liked
// photos and reviews of that user, so each list has two pages. It makes
// no random choices: the content seeded before stays as it was.
void SeedContent::people(const Json& seed) {
    const Json& names = core::arrayValue(seed, "travellers");
    const Json& bios = core::arrayValue(seed, "bios");
    const uint64_t firstId = core::idValue(seed, "first_id");
    if (firstId == 0 || names.empty()) throw SeedError("people.json needs travellers and a first id");
    for (size_t i = 0; i < names.size(); ++i) {
        UserRecord r;
        r.id = firstId + i;
        r.name = names[i].get<std::string>();
        r.email = r.name + "@roamlight.test";
        // No password: these accounts cannot sign in.
        r.doc = {{"bio", bios.empty() ? std::string() : bios[i % bios.size()].get<std::string>()},
                 {"level", 1 + static_cast<int>(i % 4)},
                 {"points", 40 + static_cast<int>(i) * 15},
                 {"avatar_key", shared(core::format("avatar-%02d.png", static_cast<int>(i % photoCount_)))},
                 {"cover_key", photoKey(static_cast<int64_t>(i))}};
        if (store_.user(r.id)) throw SeedError("a traveller's id is taken: " + std::to_string(r.id));
        if (!store_.addUser(r)) throw SeedError("a seeded user's id or name is taken: " + r.name);
    }
    const Json& followed = core::objectValue(seed, "followed_by");
    const Json& following = core::objectValue(seed, "following");
    const uint64_t fan = core::idValue(followed, "user"), idol = core::idValue(following, "user");
    const size_t followedCount = static_cast<size_t>(core::intValue(followed, "count"));
    const size_t followingCount = static_cast<size_t>(core::intValue(following, "count"));
    if (followedCount + followingCount > names.size()) throw SeedError("people.json has too few travellers");
    for (size_t i = 0; i < followedCount; ++i) store_.mark(kFollow, fan, std::to_string(firstId + i), true);
    for (size_t i = 0; i < followingCount; ++i)
        store_.mark(kFollow, firstId + followedCount + i, std::to_string(idol), true);
    shortTrips(core::objectValue(seed, "short_trips"));
    likedPhotos(core::objectValue(seed, "liked_photos"));
    reviews(core::objectValue(seed, "reviews"));
}

// Trips of one stop with one photo each, a week or so apart; they stay
// out of the hot trips, which page through the other seeded trips.
void SeedContent::shortTrips(const Json& seed) {
    const uint64_t owner = core::idValue(seed, "owner");
    const Json& names = core::arrayValue(seed, "names");
    const std::string cityName = core::stringValue(seed, "city");
    if (!cityDocs_.count(cityName) || names.empty()) throw SeedError("short trips need a known city and names");
    const Json& city = cityDocs_[cityName];
    const std::string zone = core::stringValue(city, "zone");
    const double first = parseLocal(core::stringValue(seed, "first_day"), zone);
    const double every = core::doubleValue(seed, "days_between", 7) * 86400;
    const double lat = core::doubleValue(seed, "lat"), lng = core::doubleValue(seed, "lng");
    for (int64_t n = 0; n < core::intValue(seed, "count"); ++n) {
        const double start = first + static_cast<double>(n) * every;
        const std::string name =
            names[static_cast<size_t>(n) % names.size()].get<std::string>() + " " + std::to_string(n + 1);
        Json doc = {{"name", name},
                    {"summary", "A short trip in " + cityName + "."},
                    {"privacy", 0},
                    {"time", start},
                    {"first_timezone", zone},
                    {"view_count", 10 + n},
                    {"unlisted", true}};
        const uint64_t tripId = store_.insert("trip", 0, owner, start, doc);
        Json wp = waypointDoc(start + 3600, zone, lat, lng, city, cities_[cityName], 0);
        attachSharedPhoto(wp);
        wp["cover"] = true;
        store_.insert("waypoint", tripId, owner, start + 3600, wp);
        auto stored = store_.item("trip", tripId);
        stored->doc["last_modified"] = start + 7200;
        stored->doc["trivial_last_modified"] = start + 7200;
        stored->doc["date_complete"] = start + 10800;
        store_.update("trip", tripId, stored->doc);
        refreshTripContent(s_, tripId);
    }
}

// Likes of photos of other users' public trips until the user likes at
// least `total` waypoints, one of them a text (liked after `text_after`
// new photos when the likes seeded before hold none).
void SeedContent::likedPhotos(const Json& seed) {
    const uint64_t user = core::idValue(seed, "user");
    const size_t total = static_cast<size_t>(core::intValue(seed, "total"));
    const size_t textAfter = static_cast<size_t>(core::intValue(seed, "text_after"));
    size_t liked = 0;
    bool textLiked = false;
    for (const auto& mark : store_.marksBy(kLikeWaypoint, user)) {
        ++liked;
        const Json target = mark.target;
        if (auto wp = store_.item("waypoint", core::toId(&target)); wp && !core::hasKey(wp->doc, "photo_key"))
            textLiked = true;
    }
    std::vector<uint64_t> photos, texts;
    for (size_t i = 0; i < tripIds_.size(); ++i) {
        if (tripOwners_[i] == user) continue;
        auto trip = store_.item("trip", tripIds_[i]);
        if (!trip || core::intValue(trip->doc, "privacy") != 0) continue;
        for (const auto& wp : store_.children("waypoint", tripIds_[i])) {
            if (store_.isMarked(kLikeWaypoint, user, std::to_string(wp.id))) continue;
            (core::hasKey(wp.doc, "photo_key") ? photos : texts).push_back(wp.id);
        }
    }
    size_t photo = 0;
    for (size_t made = 0; liked < total || !textLiked; ++made, ++liked) {
        const bool text = !textLiked && (made == textAfter || liked + 1 >= total);
        if (text ? texts.empty() : photo >= photos.size()) throw SeedError("too few waypoints to like");
        store_.mark(kLikeWaypoint, user, std::to_string(text ? texts.front() : photos[photo++]), true);
        textLiked = textLiked || text;
    }
}

// Reviews of the places of the user's trips up to `total`, newest
// first; one of them names no place, one was written on 30 December.
void SeedContent::reviews(const Json& seed) {
    const uint64_t user = core::idValue(seed, "user");
    const Json& texts = core::arrayValue(seed, "texts");
    const int64_t total = core::intValue(seed, "total");
    std::vector<uint64_t> places;
    for (size_t i = 0; i < tripIds_.size(); ++i) {
        if (tripOwners_[i] != user) continue;
        for (const auto& wp : store_.children("waypoint", tripIds_[i]))
            if (uint64_t poi = core::idValue(wp.doc, "poi_id");
                poi != 0 && std::find(places.begin(), places.end(), poi) == places.end())
                places.push_back(poi);
    }
    if (places.empty() || texts.empty()) throw SeedError("reviews need places and texts");
    const int64_t withoutPlace = core::intValue(seed, "without_place_at", -1);
    const int64_t december = core::intValue(seed, "december_30_at", -1);
    const double newest = parseLocal("2014-05-20 18:00", "UTC");
    for (int64_t n = static_cast<int64_t>(store_.ownedBy("tip", user).size()), k = 0; n < total; ++n, ++k) {
        double when = newest - static_cast<double>(k) * 3 * 86400;
        if (k == december) when = parseLocal("2013-12-30 20:15", "UTC");
        Json doc = {{"content", texts[static_cast<size_t>(k) % texts.size()]},
                    {"rating", 3 + static_cast<double>(k % 5) * 0.5},
                    {"datetime", when}};
        if (k != withoutPlace) doc["poi_id"] = places[static_cast<size_t>(k) % places.size()];
        store_.insert("tip", 0, user, when, doc);
    }
}

}  // namespace standin::seeding
