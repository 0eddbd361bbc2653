/*
 * Snapshots a trip's switches, points and stays, then files later points by date.
 */
#include "app/model/OstraWaypointTripCopy.h"

#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"

OstraWaypointTripCopy::OstraWaypointTripCopy(const OstraTrip& trip)
    : sina_(trip.connectToSina()),
      tencent_(trip.connectToTencent()),
      points_(trip.points.copyKeepingRows()),
      sleeps_(trip.waypointSleeps()) {}

void OstraWaypointTripCopy::add(const std::shared_ptr<OstraWaypoint>& point) {
    if (!point) return;
    // An undated point goes in under a default-made Date; upper bound puts it after points of
    // equal date.
    points_.insertAt(points_.upperBoundByDate(point->date.value_or(core::Date())), point);
}
