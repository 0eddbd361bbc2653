#pragma once
// The GPS track recorder of the current trip. While tracking is on it takes
// fixes from its own location manager, drops those that are too inexact or
// imply more than 200 m/s from the trip's latest point, and turns every
// other fix into a track point (a type-3 waypoint in the offset datum, dated
// when it is handled) that joins the current trip and wakes the uploader.
// Separate from the shared foreground location source.
//
// Tracking is switched on, off and between modes by the trip editor; ending
// or clearing the current trip switches it off (the app state's stopTrack
// slot). Nothing switches it on at launch. Main loop only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/geo/Coordinate.h"
#include "platform/geo/LocationManager.h"

// Posted on the system centre (no object, no user info) when tracking
// starts and stops.
inline constexpr const char* V_TRACK_ON = "V_TRACK_ON";
inline constexpr const char* V_TRACK_OFF = "V_TRACK_OFF";

// One resolved location: a coordinate and its place names.
class OstraLocationInfo {
public:
    OstraLocationInfo() = default;
    const geo::Coordinate& coordinate() const { return coordinate_; }
    // Also resets country, province and city to "".
    void setCoordinate(geo::Coordinate coordinate);

    std::string country;
    std::string province;
    std::string city;

private:
    geo::Coordinate coordinate_{};
};

class OstraLocationService : public geo::LocationManagerDelegate,
                             public std::enable_shared_from_this<OstraLocationService> {
public:
    // Largest speed (m/s) from the trip's latest point that a fix may imply.
    static constexpr double kMaxSpeed = 200.0;

    // The recorder of the process, made on first use; it also becomes the
    // app state's stopTrack. A process reset forgets it.
    static std::shared_ptr<OstraLocationService> sharedInstance();
    // A new recorder: filter 30 m, accuracy 10 m, its location manager
    // (30 m filter, best accuracy, this as delegate), tracking off.
    static std::shared_ptr<OstraLocationService> create();
    ~OstraLocationService() override;

    // Off -> on: V_TRACK_ON, the manager's filter = filter(), "always"
    // permission asked (system 8 and later, on a later loop turn), updates
    // started. Already on: nothing.
    void startTrack();
    // On -> off: updates stopped, V_TRACK_OFF, the toast "TRACK_STOP".
    // Already off: nothing.
    void stopTrack();
    // Restarts updates with the current filter (after the caller changed
    // filter and accuracy while tracking); the flag is untouched, nothing is posted.
    void changeTrack();
    bool isTracking() const { return needTrackUserLocation_; }

    // Metres; takes effect at the next startTrack or changeTrack.
    int32_t filter() const { return filter_; }
    void setFilter(int32_t filter) { filter_ = filter; }
    // Largest horizontal accuracy (metres) accepted; applies to the next fix.
    int32_t accurancy() const { return accurancy_; }
    void setAccurancy(int32_t accurancy) { accurancy_ = accurancy; }

    // The last accepted fix (its raw coordinate, no place names); nullptr
    // after any location failure.
    std::shared_ptr<OstraLocationInfo> latestLocation() const { return latestLocation_; }
    void setLatestLocation(std::shared_ptr<OstraLocationInfo> location) { latestLocation_ = std::move(location); }
    void locatedFail();

    // Every fix the manager delivers is handled, whatever the flag says.
    void locationManagerDidUpdateToLocation(geo::LocationManager& manager, const geo::Location& newLocation,
                                            const std::optional<geo::Location>& oldLocation) override;
    // Denied (1): tracking off as stopTrack, then the alert. Unknown (0):
    // nothing more. Others: updates restarted, but only while tracking.
    void locationManagerDidFailWithError(geo::LocationManager& manager, const core::Error& error) override;

    const std::shared_ptr<geo::LocationManager>& locationManager() const { return locationManager_; }

private:
    OstraLocationService() = default;
    void init();
    // Asks for "always" permission on a later turn, when the system has it.
    void requestAlwaysAuthorization();

    bool needTrackUserLocation_ = false;
    std::shared_ptr<geo::LocationManager> locationManager_;
    std::shared_ptr<OstraLocationInfo> latestLocation_;
    int32_t accurancy_ = 10;
    int32_t filter_ = 30;
};
