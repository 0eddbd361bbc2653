#include "tools/roamlight-api/SeedPadTrips.h"

#include <stdexcept>
#include <string>

#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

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
    // A waypoint with no place: no point of interest, no city.
    const auto index = static_cast<size_t>(core::intValue(likers, "unplaced"));
    if (index >= waypoints.size()) throw std::runtime_error("pad_trips.json: no such waypoint to unplace");
    Json doc = waypoints[index].doc;
    for (const char* key : {"poi_id", "city", "city_id", "province", "country"}) doc.erase(key);
    service.store.update("waypoint", waypoints[index].id, doc);
}

}  // namespace standin
