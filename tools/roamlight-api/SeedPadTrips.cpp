#include "tools/roamlight-api/SeedPadTrips.h"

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
    // The trip editor's: the demo's unfinished trip ends on a waypoint without a place.
    if (core::hasKey(seed, "editor")) {
        const Json& editor = core::objectValue(seed, "editor");
        auto unfinished = service.store.withField("trip", "name", core::stringValue(editor, "trip"));
        if (unfinished.empty()) throw std::runtime_error("pad_trips.json: the editor's trip is not seeded");
        auto points = service.store.children("waypoint", unfinished.front().id);
        const auto fromEnd = static_cast<size_t>(core::intValue(editor, "unplaced_from_end"));
        if (fromEnd == 0 || fromEnd > points.size()) throw std::runtime_error("pad_trips.json: no such editor waypoint");
        unplace(service, points, points.size() - fromEnd);
    }
}

}  // namespace standin
