#pragma once
// What the waypoint's source files share; not part of its contract.
#include <memory>

class OstraWaypointTrip;

namespace waypointdetail {

// The trip of the provider setCurrentTripProvider set; none without one.
std::shared_ptr<OstraWaypointTrip> currentTrip();
// The provider setWiFiProvider set, else whether reachability is forced to Wi-Fi.
bool reachableViaWiFi();

// An optional text or a shared one.
template <typename Text>
bool isNonEmpty(const Text& text) {
    return text && !text->empty();
}

}  // namespace waypointdetail
