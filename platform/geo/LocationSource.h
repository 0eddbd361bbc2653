#pragma once
// The device's positioning as every LocationManager of the process sees it:
// its current position, what the user allowed, whether location services
// are on and the compass exists. Tests script it (fixes and errors now or at
// chosen times on the loop's clock, authorisation changes, the user's answer
// to a permission request); the runner replays a GPX file through it
// (replayGpx). Nothing here moves by itself, but for the no-fix report a
// device without a position may ask for (setReportsNoFixAfter).
//
// Main thread only; forgotten with the process state (tests).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/RunLoop.h"
#include "platform/geo/Gpx.h"
#include "platform/geo/Location.h"

namespace geo {

class LocationManager;

class LocationSource : public std::enable_shared_from_this<LocationSource> {
public:
    static std::shared_ptr<LocationSource> shared();
    LocationSource() = default;

    // --- Fixes and errors ------------------------------------------------------
    // The device reports a fix now: it becomes the current position and goes
    // to every updating manager (if authorised), before this returns. A fix
    // without a timestamp (0) is dated now.
    void pushLocation(Location fix);
    // Shorthand: a fix at `coordinate` with that accuracy, dated now.
    void pushLocation(Coordinate coordinate, double horizontalAccuracy = 5);
    // The device reports a failure (a LocationErrorCode) to every updating manager now.
    void pushError(int code);
    // The same, `seconds` from now on the loop's clock.
    core::RunLoop::TaskId scheduleLocation(double seconds, Location fix);
    core::RunLoop::TaskId scheduleError(double seconds, int code);
    // The device's current position (the last fix pushed), if any.
    const std::optional<Location>& currentLocation() const { return current_; }
    // Forgets the current position (no fix on the next start).
    void clearCurrentLocation() { current_.reset(); }
    // Whether a start delivers the current position as a fresh fix (default yes).
    void setDeliversCurrentLocationOnStart(bool deliver) { deliverOnStart_ = deliver; }
    // A device that has no position to give (no GPS, no track replayed):
    // a manager that starts updating, authorised, while there is no current
    // position is told kLocationErrorLocationUnknown `seconds` later on the
    // loop's clock unless a fix has come meanwhile; it keeps updating, so a
    // later fix still reaches it. Unset (default): it waits silently.
    void setReportsNoFixAfter(std::optional<double> seconds) { noFixAfter_ = seconds; }

    // --- Permission ------------------------------------------------------------
    // NotDetermined at first. A change is told to every manager's delegate at
    // once; a change to denied or restricted also reports error 1 to every
    // updating manager; a change to an authorised status delivers the
    // current position to every updating manager.
    AuthorizationStatus authorizationStatus() const { return status_; }
    void setAuthorizationStatus(AuthorizationStatus status);
    // What the user answers the next permission prompts. Unset (default):
    // grants what was asked (always, or when in use).
    void setAuthorizationAnswer(std::optional<AuthorizationStatus> answer) { answer_ = answer; }
    // Every request made, oldest first (prompts before system 8 count as Always).
    enum class RequestKind { WhenInUse, Always };
    const std::vector<RequestKind>& authorizationRequests() const { return requests_; }

    // Location services switched off in the settings: starts report error 1.
    bool locationServicesEnabled() const { return servicesEnabled_; }
    void setLocationServicesEnabled(bool enabled) { servicesEnabled_ = enabled; }
    // Default yes (phones have a compass).
    bool headingAvailable() const { return headingAvailable_; }
    void setHeadingAvailable(bool available) { headingAvailable_ = available; }

    // --- GPX replay ------------------------------------------------------------
    // Replays the track of a GPX file on the loop's clock (see GpxReplay);
    // the replay keeps itself alive while a point is pending, so the caller
    // may drop it. An unreadable or malformed file is an error and nothing
    // is scheduled.
    core::Result<std::shared_ptr<GpxReplay>> replayGpx(const std::filesystem::path& path,
                                                       GpxReplayOptions options = {});
    std::shared_ptr<GpxReplay> replayTrack(GpxTrack track, GpxReplayOptions options = {});

    // Managers currently updating (for tests).
    size_t updatingManagerCount() const;

private:
    friend class LocationManager;
    void managerCreated(const std::shared_ptr<LocationManager>& manager);
    void managerStarted(const std::shared_ptr<LocationManager>& manager);
    void requestAuthorization(RequestKind kind);
    std::vector<std::shared_ptr<LocationManager>> liveManagers(bool updatingOnly) const;
    void reportNoFixLater(const std::shared_ptr<LocationManager>& manager);

    std::optional<Location> current_;
    uint64_t fixesPushed_ = 0;
    std::optional<double> noFixAfter_;
    bool deliverOnStart_ = true;
    AuthorizationStatus status_ = AuthorizationStatus::NotDetermined;
    std::optional<AuthorizationStatus> answer_;
    std::vector<RequestKind> requests_;
    bool servicesEnabled_ = true;
    bool headingAvailable_ = true;
    std::vector<std::weak_ptr<LocationManager>> managers_;
};

}  // namespace geo
