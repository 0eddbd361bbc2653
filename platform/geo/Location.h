#pragma once
// One position fix as the phone's location service reports it: where, how
// exact, how high, which way and how fast, and when. A plain value.
#include <string>

#include "platform/core/Date.h"
#include "platform/core/Error.h"
#include "platform/geo/Coordinate.h"

namespace geo {

struct Location {
    Coordinate coordinate = kCoordinateInvalid;
    double altitude = 0;            // metres above sea level
    double horizontalAccuracy = 0;  // metres; negative: the coordinate is not valid
    double verticalAccuracy = -1;   // metres; negative: the altitude is not valid
    double course = -1;             // degrees from true north; negative: unknown
    double speed = -1;              // metres per second; negative: unknown
    core::Date timestamp;

    Location() = default;
    // A fix at `coordinate` with the given accuracy, dated `timestamp`.
    Location(Coordinate c, double accuracy, core::Date time)
        : coordinate(c), horizontalAccuracy(accuracy), timestamp(time) {}

    // Great-circle distance in metres between the two coordinates (altitude ignored).
    double distanceFromLocation(const Location& other) const;
    // A fix that can be used: non-negative horizontal accuracy and a valid coordinate.
    bool isValid() const { return horizontalAccuracy >= 0 && CoordinateIsValid(coordinate); }
    bool operator==(const Location&) const = default;
};

// Great-circle (haversine) distance in metres on a sphere of the earth's mean radius.
double distanceBetween(Coordinate a, Coordinate b);

// Desired-accuracy values, in metres (the platform's named constants).
inline constexpr double kLocationAccuracyBestForNavigation = -2;
inline constexpr double kLocationAccuracyBest = -1;
inline constexpr double kLocationAccuracyNearestTenMeters = 10;
inline constexpr double kLocationAccuracyHundredMeters = 100;
inline constexpr double kLocationAccuracyKilometer = 1000;
inline constexpr double kLocationAccuracyThreeKilometers = 3000;
// Distance filter that lets every fix through.
inline constexpr double kDistanceFilterNone = -1;

// What the user allowed this app. The numbers are the platform's: 3 is
// "always" (and plain "authorised" before system 8), 4 "when in use".
enum class AuthorizationStatus : int {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    AuthorizedAlways = 3,
    AuthorizedWhenInUse = 4,
};
inline constexpr bool isAuthorized(AuthorizationStatus s) {
    return s == AuthorizationStatus::AuthorizedAlways || s == AuthorizationStatus::AuthorizedWhenInUse;
}

// Errors of the location service: domain and codes as the app reads them.
inline constexpr const char* kLocationErrorDomain = "kCLErrorDomain";
enum LocationErrorCode : int {
    kLocationErrorLocationUnknown = 0,  // no fix for now; the service keeps trying
    kLocationErrorDenied = 1,           // the user refused (or switched off) location services
    kLocationErrorNetwork = 2,
    kLocationErrorHeadingFailure = 3,
};
core::Error locationError(int code);

}  // namespace geo
