/*
 * Turns each waypoint's coordinate into two scaled integers and appends the text of their
 * differences from the point before. Each difference passes through the zigzag step and then the
 * chunk step; the previous pair is the only state carried along.
 */
#include "app/map/EncodedPolyline.h"

#include <cmath>
#include <limits>

#include "app/model/OstraWaypoint.h"

int32_t EncodedPolylineCoordinateValue(double degrees) {
    const double scaled = std::floor(degrees * 100000);
    // NaN has to be caught first: it fails both range tests below, and casting it to an integer is
    // undefined.
    if (std::isnan(scaled)) return 0;
    if (scaled >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}

std::string EncodedPolylineChunk(uint32_t n) {
    std::string out;
    // For 300 the low group 12 gives 'k' (12 + 32 + 63) and the rest, 9, gives 'H' (9 + 63). Zero
    // still writes one character, '?'.
    while (n >= 32) {
        out.push_back(static_cast<char>(((n & 31) | 32) + 63));
        n >>= 5;
    }
    out.push_back(static_cast<char>(n + 63));
    return out;
}

std::string ZigzagEncodedPolylineValue(int32_t value) {
    // Moves the sign into the lowest bit so that small negative values stay short: 1 becomes 2, -1
    // becomes 1, -3 becomes 5.
    const auto zigzag = static_cast<uint32_t>(value << 1) ^ static_cast<uint32_t>(value >> 31);
    return EncodedPolylineChunk(zigzag);
}

std::string EncodedPolylineForWaypoints(const std::vector<std::shared_ptr<OstraWaypoint>>& waypoints) {
    std::string out;
    int32_t previousLatitude = 0, previousLongitude = 0;
    for (const auto& waypoint : waypoints) {
        // A null entry leaves the previous pair alone, so the next delta still starts from the
        // last point written.
        if (!waypoint) continue;
        const geo::Coordinate& c = waypoint->coordinate();
        const int32_t latitude = EncodedPolylineCoordinateValue(c.latitude);
        const int32_t longitude = EncodedPolylineCoordinateValue(c.longitude);
        // Differences of saturated values can exceed 32 bits: wrap them as the device does.
        const auto delta = [](int32_t a, int32_t b) {
            return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
        };
        out += ZigzagEncodedPolylineValue(delta(latitude, previousLatitude));
        out += ZigzagEncodedPolylineValue(delta(longitude, previousLongitude));
        previousLatitude = latitude;
        previousLongitude = longitude;
    }
    return out;
}
