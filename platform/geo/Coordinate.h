#pragma once
// A position on the earth as latitude and longitude in degrees (the shape
// of the phone's two-double coordinate). A plain value.
namespace geo {

struct Coordinate {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const Coordinate&) const = default;
};

inline constexpr Coordinate CoordinateMake(double latitude, double longitude) { return {latitude, longitude}; }

// The platform's "no position" value (both -180); CoordinateIsValid
// rejects it.
inline constexpr Coordinate kCoordinateInvalid{-180.0, -180.0};

// The platform's validity test: latitude within ±90 and longitude within
// ±180 degrees (NaN is invalid).
inline constexpr bool CoordinateIsValid(Coordinate c) {
    return c.latitude >= -90 && c.latitude <= 90 && c.longitude >= -180 && c.longitude <= 180;
}

}  // namespace geo
