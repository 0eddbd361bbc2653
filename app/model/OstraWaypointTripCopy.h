#pragma once
// What a task off the main loop reads instead of a trip whose points the main
// loop keeps changing (the track recorder appends to the current trip, an
// accepted upload joins an uploaded one): the share switches, the points and
// the stays as they were when the copy was made. Making a waypoint from a
// library photo reads a trip's points around the photo's date; a task given
// the trip itself would read a list while it grows.
//
// Threads: made on the main loop from the trip; afterwards it belongs to the
// task that reads it (one thread at a time). Track points kept as rows are
// copied as rows, so making it makes no point object; the points that are
// objects are the trip's own objects, shared, and read only.
#include <memory>
#include <vector>

#include "app/model/OstraPointList.h"
#include "app/model/OstraWaypoint.h"

class OstraTrip;

class OstraWaypointTripCopy : public OstraWaypointTrip {
public:
    explicit OstraWaypointTripCopy(const OstraTrip& trip);

    bool connectToSina() const override { return sina_; }
    bool connectToTencent() const override { return tencent_; }
    std::vector<std::shared_ptr<OstraWaypoint>> waypointPoints() const override { return points_; }
    const OstraPointList* waypointPointList() const override { return &points_; }
    std::vector<std::shared_ptr<OstraSleepInfo>> waypointSleeps() const override { return sleeps_; }

    // Adds a point made since, in the date order a trip keeps (the next
    // photo of an import reads it as if it were in the trip already).
    void add(const std::shared_ptr<OstraWaypoint>& point);
    size_t pointCount() const { return points_.size(); }

private:
    bool sina_, tencent_;
    OstraPointList points_;
    std::vector<std::shared_ptr<OstraSleepInfo>> sleeps_;
};
