// Trips the model benchmarks share.
#pragma once

#include <memory>
#include <string>

#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"

namespace rlbench {

// Appends `count` track points, one every 10 s from `t0`, along a short line.
inline void appendTrackpoints(OstraTrip& trip, int count, double t0) {
    trip.points.reserve(trip.points.size() + static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto w = std::make_shared<OstraWaypoint>();
        w->setType(3);
        w->date = core::Date(t0 + i * 10.0);
        w->setCoordinate({30.0 + i * 1e-5, 120.0 + i * 1e-5});
        trip.points.push_back(std::move(w));
    }
}

// The child process of the trip benchmarks' peak-memory row: restores the
// trip saved in `dir` (app.data and points) when `restore`, then writes its
// peak memory in KiB to `dir`/peak. Exit status 0 when all went well.
int restoreTripChild(const std::string& dir, bool restore);

}  // namespace rlbench
