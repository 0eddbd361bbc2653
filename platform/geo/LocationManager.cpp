/*
 * Keeps one client's updating state and hands fixes, errors and permission changes from the shared
 * source to its delegate. A start tells the source, which later calls back through the deliver
 * methods. Those for fixes and errors check the updating state again, so a report queued before a
 * stop is dropped if the manager is still stopped when it runs.
 */
#include "platform/geo/LocationManager.h"

#include "platform/core/Device.h"
#include "platform/geo/LocationSource.h"

namespace geo {

std::shared_ptr<LocationManager> LocationManager::create() {
    // Owned by a shared_ptr from the beginning, since startUpdatingLocation calls
    // shared_from_this().
    std::shared_ptr<LocationManager> manager(new LocationManager());
    LocationSource::shared()->managerCreated(manager);
    return manager;
}

LocationManager::~LocationManager() = default;

void LocationManager::startUpdatingLocation() {
    ++startCount_;
    if (updating_) return;
    updating_ = true;
    // Lets the first fix of this run past the distance filter and gives it no previous fix.
    lastDelivered_.reset();
    LocationSource::shared()->managerStarted(shared_from_this());
}

void LocationManager::stopUpdatingLocation() {
    ++stopCount_;
    if (!updating_) return;
    updating_ = false;
}

std::optional<Location> LocationManager::location() const { return LocationSource::shared()->currentLocation(); }

bool LocationManager::respondsToRequestAuthorization() const {
    return core::Device::compareSystemVersion("8.0") >= 0;
}

void LocationManager::requestWhenInUseAuthorization() {
    if (!respondsToRequestAuthorization()) return;
    LocationSource::shared()->requestAuthorization(LocationSource::RequestKind::WhenInUse);
}

void LocationManager::requestAlwaysAuthorization() {
    if (!respondsToRequestAuthorization()) return;
    LocationSource::shared()->requestAuthorization(LocationSource::RequestKind::Always);
}

AuthorizationStatus LocationManager::authorizationStatus() { return LocationSource::shared()->authorizationStatus(); }
bool LocationManager::locationServicesEnabled() { return LocationSource::shared()->locationServicesEnabled(); }
bool LocationManager::headingAvailable() { return LocationSource::shared()->headingAvailable(); }

void LocationManager::deliverLocation(const Location& fix) {
    if (!updating_) return;
    // Measured from the last fix delivered, not the last one seen: with a filter of 10, a fix 6
    // metres away is held back and a following one 12 metres away goes through.
    if (distanceFilter > 0 && lastDelivered_ && fix.distanceFromLocation(*lastDelivered_) < distanceFilter) return;
    std::optional<Location> previous = lastDelivered_;
    // Stored before the callback, so a delegate that stops and restarts the manager inside it
    // keeps the cleared state of the new run.
    lastDelivered_ = fix;
    if (auto d = delegate.lock()) d->locationManagerDidUpdateToLocation(*this, fix, previous);
}

void LocationManager::deliverError(int code) {
    if (!updating_) return;
    if (auto d = delegate.lock()) d->locationManagerDidFailWithError(*this, locationError(code));
}

// Not tied to updating_: a stopped manager's delegate hears the change too.
void LocationManager::deliverAuthorizationStatus(AuthorizationStatus status) {
    if (auto d = delegate.lock()) d->locationManagerDidChangeAuthorizationStatus(*this, status);
}

}  // namespace geo
