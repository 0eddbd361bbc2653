// Trips the model benchmarks share.
#pragma once

#include <memory>
#include <string>

#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"

namespace rlbench {

// Appends `count` track points, one every 10 s from `t0`, along a short line.
inline void appendTrackpoints(OstraTrip& trip, int count, double t0) {
    trip.points.reserve(trip.points.size() + static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto w = std::make_shared<OstraWaypoint>();
        w->setType(OstraWaypointType::Trackpoint);
        w->date = core::Date(t0 + i * 10.0);
        w->setCoordinate({30.0 + i * 1e-5, 120.0 + i * 1e-5});
        trip.points.push_back(std::move(w));
    }
}

// The big resumed trip: an answer of 2,000 waypoints (every other one a
// photo) over 20 days and 50,000 track points.
inline constexpr int kWaypoints = 2000;
inline constexpr int kTrackpoints = 50000;
inline constexpr int kDays = 20;

inline Json makeAnswer() {
    Json days = Json::array();
    int id = 1;
    for (int d = 0; d < kDays; ++d) {
        Json waypoints = Json::array();
        for (int i = 0; i < kWaypoints / kDays; ++i, ++id) {
            Json w = {{"id", id},
                      {"date_added", 1400000000 + id * 60},
                      {"text", "A note written on the road, number " + std::to_string(id)},
                      {"location",
                       {{"latitude", 29.6 + id * 1e-4}, {"longitude", 91.1 + id * 1e-4}, {"lat", 29.6}, {"lng", 91.1}}},
                      {"privacy", 0},
                      {"timezone", "Asia/Shanghai"}};
            if (id % 2) w["photo"] = "http://photos.example.com/p/" + std::to_string(id) + ".jpg";
            waypoints.push_back(std::move(w));
        }
        days.push_back({{"day", d + 1}, {"date", "2014-05-" + std::to_string(10 + d)}, {"waypoints", waypoints}});
    }
    Json rows = Json::array();
    for (int i = 0; i < kTrackpoints; ++i)
        rows.push_back({100000 + i, 91.1 + i * 1e-5, 29.6 + i * 1e-5, 91.09 + i * 1e-5, 29.59 + i * 1e-5, "", "",
                        1400000000 + i * 10, 0});
    return {{"waypoints", {{"id", 900}, {"name", "Benchmark trip"}, {"days", days}}},
            {"flights", {{"items", Json::array()}}},
            {"hotels", {{"items", Json::array()}}},
            {"trackpoints", {{"trackpoints", rows}}}};
}

inline const std::string& answerText() {
    static const std::string text = makeAnswer().dump();
    return text;
}

// The reading steps of a resumed trip, without its photo download.
inline std::shared_ptr<OstraTrip> readTrip(const Json& answer) {
    auto trip = OstraTrip::travelInfoFromDict(answer["waypoints"]);
    trip->setTrackpointsWithJSON(answer["trackpoints"]["trackpoints"]);
    trip->mergePoints();
    return trip;
}

// The big resumed trip, read once (on a virtual clock, as the map benchmarks run).
inline std::shared_ptr<OstraTrip> bigTrip() {
    static const auto trip = [] {
        core::RunLoop::main().useVirtualClock(1400000000);
        return readTrip(*core::parseJson(answerText()));
    }();
    return trip;
}

}  // namespace rlbench
