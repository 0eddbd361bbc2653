/*
 * Tells map hosts and listeners when an annotation moves. A setter stores the new coordinate, then
 * coordinateDidChange() calls the hosts still alive; setLocation() moves the annotation first and
 * notifies its listeners last.
 */
#include "platform/geo/Annotation.h"

namespace geo {

Annotation::~Annotation() = default;

void Annotation::setCoordinate(Coordinate coordinate) {
    if (coordinate == coordinate_) return;
    coordinate_ = coordinate;
    coordinateDidChange();
}

void Annotation::coordinateDidChange() {
    // Iterates over a copy, because a host may add or remove itself during annotationMoved().
    auto hosts = hosts_;
    for (auto& weak : hosts)
        if (auto host = weak.lock()) host->annotationMoved(*this);
}

void Annotation::addHost(const std::weak_ptr<AnnotationHost>& host) {
    auto h = host.lock();
    if (!h) return;
    for (auto& w : hosts_)
        if (w.lock() == h) return;
    hosts_.push_back(host);
}

void Annotation::removeHost(const AnnotationHost* host) {
    // Expired hosts are pruned here too.
    std::erase_if(hosts_, [host](const std::weak_ptr<AnnotationHost>& w) {
        auto h = w.lock();
        return !h || h.get() == host;
    });
}

UserLocation::~UserLocation() = default;

void UserLocation::setLocation(std::optional<Location> location) {
    if (location == location_) return;
    location_ = std::move(location);
    if (location_) Annotation::setCoordinate(location_->coordinate);
    listeners_.notify();
}

}  // namespace geo
