// Waypoints and trips for the trip map tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/model/OstraPOI.h"
#include "app/model/OstraWaypoint.h"
#include "platform/geo/Coordinate.h"

namespace tripmap {

enum class Kind { Photo = 1, Text = 2, Track = 3 };

// A waypoint of `kind` at `at`, dated `seconds` after 2014-05-01.
inline std::shared_ptr<OstraWaypoint> waypoint(Kind kind, geo::Coordinate at, double seconds) {
    auto w = std::make_shared<OstraWaypoint>();
    w->setType(static_cast<OstraWaypointType>(kind));
    if (kind == Kind::Text) w->note = "A note at " + std::to_string(seconds);
    w->date = core::Date(1398902400 + seconds);
    w->setCoordinate(at);
    return w;
}

inline std::shared_ptr<OstraPOI> poiOfType(int type) {
    auto poi = std::make_shared<OstraPOI>();
    poi->type = type;
    return poi;
}

// A day's walk in Hangzhou: `count` points a minute apart, every fifth a
// photo (the first the start), every seventh a text, the rest track points.
inline std::vector<std::shared_ptr<OstraWaypoint>> walk(int count) {
    std::vector<std::shared_ptr<OstraWaypoint>> out;
    for (int i = 0; i < count; ++i) {
        Kind kind = Kind::Track;
        if (i % 5 == 0)
            kind = Kind::Photo;
        else if (i % 7 == 0)
            kind = Kind::Text;
        auto w = waypoint(kind, {30.24 + i * 0.0011, 120.14 + i * 0.0013 + (i % 3) * 0.0004}, i * 60.0);
        if (i == 0) w->isStartPoint = true;
        out.push_back(std::move(w));
    }
    return out;
}

}  // namespace tripmap
