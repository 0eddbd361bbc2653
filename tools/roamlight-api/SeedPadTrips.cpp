#include "tools/roamlight-api/SeedPadTrips.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

// A waypoint with no place: no point of interest, no city.
void unplace(Service& service, const std::vector<Item>& waypoints, size_t index) {
    if (index >= waypoints.size()) throw std::runtime_error("pad_trips.json: no such waypoint to unplace");
    Json doc = waypoints[index].doc;
    for (const char* key : {"poi_id", "city", "city_id", "province", "country"}) doc.erase(key);
    service.store.update("waypoint", waypoints[index].id, doc);
}

// The local day of a waypoint of the editor's trip (its zones are all
// China's, UTC+8 without daylight saving).
int64_t editorTripDay(double time) { return static_cast<int64_t>(std::floor((time + 8 * 3600) / 86400)); }

// The trip editor's trip: `days` more days after its last, each with the
// photos of two of its places (the latest first), a text without a photo on
// the second, and its last waypoint without a place. Made from the trip's
// own waypoints, so nothing random is drawn.
void seedEditorTrip(Service& service, const Json& editor) {
    auto trips = service.store.withField("trip", "name", core::stringValue(editor, "trip"));
    if (trips.empty()) throw std::runtime_error("pad_trips.json: the editor's trip is not seeded");
    const auto& trip = trips.front();
    const auto points = service.store.children("waypoint", trip.id);
    // Photo waypoints by place, latest place first; the last text without a photo.
    std::vector<std::pair<uint64_t, std::vector<const Item*>>> places;
    const Item* text = nullptr;
    int64_t lastDay = 0;
    for (auto it = points.rbegin(); it != points.rend(); ++it) {
        lastDay = std::max(lastDay, editorTripDay(core::doubleValue(it->doc, "time")));
        if (!core::hasKey(it->doc, "photo_key")) {
            if (!text && core::hasKey(it->doc, "text")) text = &*it;
            continue;
        }
        const uint64_t poi = core::idValue(it->doc, "poi_id");
        auto place = std::find_if(places.begin(), places.end(), [poi](const auto& p) { return p.first == poi; });
        if (place == places.end()) place = places.insert(places.end(), {poi, {}});
        place->second.push_back(&*it);
    }
    const int days = static_cast<int>(core::intValue(editor, "days"));
    const auto perPlace = static_cast<size_t>(core::intValue(editor, "photos_per_place"));
    if (!text || places.size() < static_cast<size_t>(2 * days))
        throw std::runtime_error("pad_trips.json: the editor's trip has too few places or no text");
    auto copyTo = [&](const Item& from, int64_t day) {
        Json doc = from.doc;
        doc.erase("cover");  // the trip keeps its one cover
        const double time = core::doubleValue(doc, "time");
        const double moved = time + static_cast<double>(day - editorTripDay(time)) * 86400;
        doc["time"] = moved;
        doc["last_modified"] = moved;
        service.store.insert("waypoint", trip.id, trip.owner, moved, std::move(doc));
    };
    for (int d = 0; d < days; ++d)
        for (int p = 0; p < 2; ++p) {
            const auto& photos = places[static_cast<size_t>(2 * d + p)].second;
            for (size_t i = 0; i < std::min(perPlace, photos.size()); ++i) copyTo(*photos[photos.size() - 1 - i], lastDay + 1 + d);
        }
    // The text stands at the second day's first place.
    Json note = text->doc;
    const Json& placeDoc = places[2].second.front()->doc;
    for (const char* key : {"poi_id", "city", "city_id", "province", "country", "lat", "lng", "latitude", "longitude"})
        if (core::hasKey(placeDoc, key)) note[key] = placeDoc[key];
    note["text"] = core::stringValue(editor, "text");
    const double at = core::doubleValue(note, "time") + static_cast<double>(lastDay + 2 - editorTripDay(core::doubleValue(note, "time"))) * 86400;
    note["time"] = at;
    note["last_modified"] = at;
    service.store.insert("waypoint", trip.id, trip.owner, at, std::move(note));
    const auto all = service.store.children("waypoint", trip.id);
    const auto fromEnd = static_cast<size_t>(core::intValue(editor, "unplaced_from_end"));
    if (fromEnd == 0 || fromEnd > all.size()) throw std::runtime_error("pad_trips.json: no such editor waypoint");
    unplace(service, all, all.size() - fromEnd);
}

}  // namespace

void seedPadTrips(Service& service, const Json& seed) {
    const Json& likers = core::objectValue(seed, "likers");
    const std::string name = core::stringValue(likers, "trip");
    auto trips = service.store.withField("trip", "name", name);
    if (trips.empty()) throw std::runtime_error("pad_trips.json names an unknown trip: " + name);
    const auto& trip = trips.front();
    auto waypoints = service.store.children("waypoint", trip.id);
    if (waypoints.size() < 3) throw std::runtime_error("pad_trips.json: the likers' trip has too few waypoints");
    auto users = service.store.users();
    auto likeBy = [&](const Item& waypoint, int wanted) {
        const std::string target = std::to_string(waypoint.id);
        for (const auto& user : users) {
            if (service.store.countMarksOn(kLikeWaypoint, target) >= wanted) return;
            if (user.id != trip.owner) service.store.mark(kLikeWaypoint, user.id, target, true);
        }
        if (service.store.countMarksOn(kLikeWaypoint, target) < wanted)
            throw std::runtime_error("pad_trips.json: too few users for the likers");
    };
    likeBy(waypoints[0], static_cast<int>(core::intValue(likers, "first")));
    likeBy(waypoints[1], static_cast<int>(core::intValue(likers, "second")));
    unplace(service, waypoints, static_cast<size_t>(core::intValue(likers, "unplaced")));
    if (core::hasKey(seed, "editor")) seedEditorTrip(service, core::objectValue(seed, "editor"));
}

}  // namespace standin
