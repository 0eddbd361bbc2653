// What one user keeps from others (privacy.json): waypoints of a public trip
// shown to friends only or to nobody else, and a friends-only and a private
// trip with a waypoint and tips each, on the same point, its city and its
// country, so every list of them has something to leave out. Seeded last and
// without the dice, so nothing seeded before changes.
#include "tools/roamlight-api/SeedInternal.h"

#include <optional>

#include "platform/core/Digest.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Places.h"
#include "tools/roamlight-api/Service.h"

namespace standin::seeding {

void SeedContent::privateItems(const Json& seed) {
    const uint64_t owner = core::idValue(seed, "owner");
    if (!store_.user(owner)) throw SeedError("privacy.json: an unknown owner");
    for (const auto& other : core::arrayValue(seed, "friends")) {
        const uint64_t friendId = core::toId(&other);
        if (!store_.user(friendId)) throw SeedError("privacy.json: an unknown friend");
        store_.mark(kFriend, owner, std::to_string(friendId), true);
        store_.mark(kFriend, friendId, std::to_string(owner), true);
    }
    const auto stop = stopPois_.find(core::stringValue(seed, "stop"));
    if (stop == stopPois_.end()) throw SeedError("privacy.json: an unknown stop");
    const uint64_t poi = stop->second;

    // The public trip: more private waypoints where a public one stands, a
    // second after it, so the trip's distance and days stay as they were.
    std::optional<Item> trip;
    for (auto& t : store_.ownedBy("trip", owner))
        if (core::stringValue(t.doc, "name") == core::stringValue(seed, "trip")) trip = std::move(t);
    if (!trip || core::intValue(trip->doc, "privacy") != 0) throw SeedError("privacy.json: the trip must be public");
    std::optional<Item> beside;
    for (auto& w : store_.children("waypoint", trip->id))
        if (!beside && core::idValue(w.doc, "poi_id") == poi) beside = std::move(w);
    if (!beside) throw SeedError("privacy.json: the trip has no waypoint at the stop");
    double offset = 0;
    for (const auto& w : core::arrayValue(seed, "waypoints")) {
        Json doc = beside->doc;
        for (const char* key : {"photo_key", "photo_w", "photo_h", "model", "cover", "shared", "text", "exif"})
            doc.erase(key);
        doc["time"] = doc["last_modified"] = core::doubleValue(beside->doc, "time") + ++offset;
        doc["text"] = core::stringValue(w, "text");
        doc["privacy"] = core::intValue(w, "privacy");
        const uint64_t id = store_.nextId();
        if (core::hasKey(w, "photo")) {
            // A key of its own, which no one guesses: a leak of the photo shows in any answer.
            const Base& base = basePhotos_.at(static_cast<size_t>(core::intValue(w, "photo")) % basePhotos_.size());
            const std::string key =
                "private-" + core::sha1Hex(bytesText(base.bytes) + std::to_string(id)).substr(0, 20) + ".jpg";
            if (s_.storeUpload(key, bytesText(base.bytes), "image/jpeg", owner, KeyUse::OwnOrNew) !=
                Service::Stored::Yes)
                throw SeedError("cannot write " + key);
            doc["photo_key"] = key;
            doc["photo_w"] = base.width;
            doc["photo_h"] = base.height;
        }
        store_.insert("waypoint", trip->id, owner, core::doubleValue(doc, "time"), doc, id);
        if (auto comment = core::optionalString(w, "comment")) {
            const double when = core::doubleValue(doc, "time") + 600;
            store_.insert("comment", id, owner, when,
                          {{"target_type", 1}, {"comment", *comment}, {"date_added", when}});
        }
        // Liked by whoever the seed names: their liked photos show it to those who may see it.
        for (const auto& fan : core::arrayValue(w, "liked_by"))
            store_.mark(kLikeWaypoint, core::toId(&fan), std::to_string(id), true);
    }
    refreshTripContent(s_, trip->id);

    // Trips others may not read, each with a waypoint and tips at the stop,
    // its city and its country.
    const Item stopPlace = *store_.item("place", poi);
    const uint64_t cityId = core::idValue(stopPlace.doc, "city_id");
    const Item city = *store_.item("place", cityId);
    Json cityDoc;
    for (const auto& [name, id] : cities_)
        if (id == cityId) cityDoc = cityDocs_[name];
    const std::string zone = core::stringValue(cityDoc, "zone", "UTC");
    for (const auto& t : core::arrayValue(seed, "trips")) {
        const double start = parseLocal(core::stringValue(t, "at"), zone);
        const uint64_t tripId = store_.insert("trip", 0, owner, start,
                                              {{"name", core::stringValue(t, "name")},
                                               {"summary", ""},
                                               {"privacy", core::intValue(t, "privacy")},
                                               {"time", start},
                                               {"first_timezone", zone},
                                               {"view_count", 0},
                                               {"last_modified", start + 7200},
                                               {"trivial_last_modified", start + 7200},
                                               {"date_complete", start + 7200}});
        Json wp = waypointDoc(start + 1800, zone, core::doubleValue(stopPlace.doc, "lat"),
                              core::doubleValue(stopPlace.doc, "lng"), cityDoc, cityId, poi);
        wp["text"] = core::stringValue(t, "text");
        store_.insert("waypoint", tripId, owner, start + 1800, wp);
        refreshTripContent(s_, tripId);
        for (const auto& tip : core::arrayValue(t, "tips")) {
            Json doc = {{"content", core::stringValue(tip, "content")},
                        {"rating", core::doubleValue(tip, "rating")},
                        {"datetime", start + 3600}};
            const std::string on = core::stringValue(tip, "on");
            if (on == "stop") {
                doc["poi_id"] = poi;
                doc["target_type"] = 5;
            } else if (on == "city") {
                doc["target_type"] = 3;
                doc["target"] = markTarget(city);
            } else if (on == "country") {
                doc["target_type"] = 1;
                doc["target"] = "1/" + core::stringValue(stopPlace.doc, "country");
            } else {
                throw SeedError("privacy.json: a tip on \"stop\", \"city\" or \"country\"");
            }
            store_.insert("tip", tripId, owner, start + 3600, doc);
        }
    }
}

}  // namespace standin::seeding
