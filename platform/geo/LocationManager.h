#pragma once
// The app's handle on the phone's location service, one per user of it (the
// shared location source, the track recorder, map views). Each manager has
// its own delegate, distance filter and desired accuracy and is started and
// stopped on its own; the fixes themselves come from the one process-wide
// LocationSource (scripted by tests, a GPX replay in the runner), so every
// running manager sees the same device moving.
//
// What a delegate can rely on:
// - fixes arrive only while the manager is updating and the app is
//   authorised; with a distance filter > 0 a fix closer than the filter to
//   the last one this manager delivered (since its last start) is held back;
// - starting delivers the device's current position as a fresh fix on the
//   next loop turn (when there is one), as the phone does;
// - starting while location is denied or switched off reports error code 1
//   (kLocationErrorDenied) on the next loop turn; errors never stop updates
//   by themselves: the delegate decides;
// - every manager's delegate hears authorisation changes.
//
// Main thread only. The delegate is not kept (weak reference).
#include <memory>
#include <optional>

#include "platform/core/Error.h"
#include "platform/geo/Location.h"

namespace geo {

class LocationManager;

// Optional callbacks of a location manager (empty defaults).
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    // A new fix; `oldLocation` is the fix this manager delivered before it
    // (none after a start).
    virtual void locationManagerDidUpdateToLocation(LocationManager& manager, const Location& newLocation,
                                                    const std::optional<Location>& oldLocation) {
        (void)manager, (void)newLocation, (void)oldLocation;
    }
    // A failure: error domain kLocationErrorDomain, code a LocationErrorCode.
    virtual void locationManagerDidFailWithError(LocationManager& manager, const core::Error& error) {
        (void)manager, (void)error;
    }
    virtual void locationManagerDidChangeAuthorizationStatus(LocationManager& manager, AuthorizationStatus status) {
        (void)manager, (void)status;
    }
};

class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    // A new manager, stopped, distance filter none, accuracy best.
    static std::shared_ptr<LocationManager> create();
    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    std::weak_ptr<LocationManagerDelegate> delegate;
    // Metres a fix must be from the last delivered one; kDistanceFilterNone (or <= 0) lets all through.
    double distanceFilter = kDistanceFilterNone;
    // Kept for callers that read it back; the stand-in device gives what it has.
    double desiredAccuracy = kLocationAccuracyBest;

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdatingLocation() const { return updating_; }

    // The device's most recent fix (from any manager's point of view), if any.
    std::optional<Location> location() const;

    // Whether the authorisation requests exist (system 8.0 and later,
    // core::Device's version). Call them only when this says yes.
    bool respondsToRequestAuthorization() const;
    // Ask the user; the answer comes to the delegates as an authorisation
    // change on a later loop turn. Only an undetermined status changes.
    void requestWhenInUseAuthorization();
    void requestAlwaysAuthorization();

    static AuthorizationStatus authorizationStatus();
    static bool locationServicesEnabled();
    // Whether the device can report a compass heading.
    static bool headingAvailable();

    // Counters for tests: how often updates were started and stopped
    // (calls that changed nothing are counted too, as the phone accepts them).
    int startCount() const { return startCount_; }
    int stopCount() const { return stopCount_; }

private:
    friend class LocationSource;
    LocationManager() = default;
    // From the source.
    void deliverLocation(const Location& fix);
    void deliverError(int code);
    void deliverAuthorizationStatus(AuthorizationStatus status);

    bool updating_ = false;
    std::optional<Location> lastDelivered_;
    int startCount_ = 0;
    int stopCount_ = 0;
};

}  // namespace geo
