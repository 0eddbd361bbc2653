#pragma once
// The one foreground location source of the app, for screens that need the
// device position without recording a track (nearby lists, place search,
// the maps' own-position marker). Screens register as listeners while they
// are shown; updates run only while someone listens and the app is active.
// A new listener gets the last fix at once when it is at most 30 s old.
// The GPS track recorder has its own location manager and does not use this.
//
// Ownership: the listener list holds strong references, so a listener that
// never removes itself is never released. Main loop only (sharedInstance
// may be called from any thread).
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/NotificationCenter.h"
#include "platform/geo/LocationManager.h"

class RoamlightLocationManager;

// What a listener of the shared source hears; both are optional.
class RoamlightLocationManagerListener {
public:
    virtual ~RoamlightLocationManagerListener() = default;
    // A new fix, and once at registration when the cached fix is fresh enough.
    virtual void locationManager(RoamlightLocationManager& manager, const geo::Location& updateLocation) {
        (void)manager, (void)updateLocation;
    }
    // The location service reported a failure.
    virtual void locationManagerUpdateFailed(RoamlightLocationManager& manager) { (void)manager; }
};

class RoamlightLocationManager : public geo::LocationManagerDelegate,
                                 public std::enable_shared_from_this<RoamlightLocationManager> {
public:
    // A cached fix older than this (strictly) is not handed to a new listener.
    static constexpr double kCachedFixMaxAge = 30.0;

    // The one instance, made on first use (a process reset forgets it).
    static std::shared_ptr<RoamlightLocationManager> sharedInstance();
    // A new source: its location manager (5 m filter, best accuracy, this as
    // delegate), no cached fix, no listeners, and the app life-cycle hooks
    // registered with the listener hub.
    static std::shared_ptr<RoamlightLocationManager> create();
    ~RoamlightLocationManager() override;

    // Registers a listener (once; a second call changes nothing), hands it a
    // fresh cached fix or, without one, restarts updates so that a fresh
    // first fix comes; then starts updates.
    void addListener(const std::shared_ptr<RoamlightLocationManagerListener>& listener);
    // Unregisters it (no effect if absent); when nobody is left, drops the
    // cached fix and stops updates.
    void removeListener(const std::shared_ptr<RoamlightLocationManagerListener>& listener);

    // Run by the listener hub when the app became active / will resign active.
    void appBecomeActive();
    void appEnterBackground();

    // Location manager callbacks.
    void locationManagerDidUpdateToLocation(geo::LocationManager& manager, const geo::Location& newLocation,
                                            const std::optional<geo::Location>& oldLocation) override;
    void locationManagerDidFailWithError(geo::LocationManager& manager, const core::Error& error) override;
    void locationManagerDidChangeAuthorizationStatus(geo::LocationManager& manager,
                                                     geo::AuthorizationStatus status) override;

    const std::shared_ptr<geo::LocationManager>& locationManager() const { return locationManager_; }
    // The cached fix and when it arrived (set and cleared together).
    const std::optional<geo::Location>& latestLocation() const { return latestLocation_; }
    const std::optional<core::Date>& latestUpdateDate() const { return latestUpdateDate_; }
    const std::vector<std::shared_ptr<RoamlightLocationManagerListener>>& listeners() const { return listeners_; }

private:
    RoamlightLocationManager() = default;
    void init();
    // Asks for when-in-use permission (system 8 and later, on a later loop
    // turn) and starts updates.
    void startUpdating();
    void dropCachedFix();

    std::shared_ptr<geo::LocationManager> locationManager_;
    std::optional<geo::Location> latestLocation_;
    std::optional<core::Date> latestUpdateDate_;
    std::vector<std::shared_ptr<RoamlightLocationManagerListener>> listeners_;
};
