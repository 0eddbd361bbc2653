#pragma once
// What the waypoint's source files share; not part of its contract.
#include <memory>

#include "app/model/OstraPointList.h"
#include "app/model/OstraWaypoint.h"

namespace waypointdetail {

// The trip of the provider setCurrentTripProvider set; none without one.
std::shared_ptr<OstraWaypointTrip> currentTrip();
// The provider setWiFiProvider set, else whether reachability is forced to Wi-Fi.
bool reachableViaWiFi();

// `read` run over the trip's points as a list: the trip's own, else a list of
// what waypointPoints answers.
template <typename Read>
auto readPoints(const OstraWaypointTrip& trip, Read read) {
    if (const auto* list = trip.waypointPointList()) return read(*list);
    const OstraPointList copy(trip.waypointPoints());
    return read(copy);
}

// An optional text or a shared one.
template <typename Text>
bool isNonEmpty(const Text& text) {
    return text && !text->empty();
}

}  // namespace waypointdetail
