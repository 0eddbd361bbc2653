/*
 * Measures the distance between two positions and turns location error codes into error objects.
 * The distance comes from latitude and longitude alone, so accuracy and validity have no say in
 * it.
 */
#include "platform/geo/Location.h"

#include <cmath>

namespace geo {

namespace {
constexpr double kEarthRadiusMetres = 6371008.8;  // mean radius
constexpr double kRadiansPerDegree = M_PI / 180.0;
}  // namespace

double distanceBetween(Coordinate a, Coordinate b) {
    const double lat1 = a.latitude * kRadiansPerDegree;
    const double lat2 = b.latitude * kRadiansPerDegree;
    const double dLat = lat2 - lat1;
    // Not wrapped at the date line, and it need not be: from 179 to -179 degrees the difference is
    // -358, and the squared sine of half of that equals the one for 2 degrees.
    const double dLng = (b.longitude - a.longitude) * kRadiansPerDegree;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1) * std::cos(lat2) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // Clamped: rounding can push h a hair past 1 for antipodal points.
    return 2 * kEarthRadiusMetres * std::asin(std::sqrt(std::min(1.0, std::max(0.0, h))));
}

double Location::distanceFromLocation(const Location& other) const {
    return distanceBetween(coordinate, other.coordinate);
}

// A code not listed here keeps the general message, and the code itself is passed on unchanged.
core::Error locationError(int code) {
    const char* message = "The operation couldn't be completed.";
    switch (code) {
        case kLocationErrorLocationUnknown: message = "The location is not known for now."; break;
        case kLocationErrorDenied: message = "Access to location services was denied."; break;
        case kLocationErrorNetwork: message = "The network is not available for locating."; break;
        case kLocationErrorHeadingFailure: message = "The heading could not be determined."; break;
        default: break;
    }
    return core::Error(kLocationErrorDomain, code, message);
}

}  // namespace geo
