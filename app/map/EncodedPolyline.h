#pragma once
// A list of waypoints as one encoded-polyline text, the published encoding
// of map services (a static map image takes it as "enc:<text>"): per point,
// the signed deltas of latitude and longitude scaled by 100,000 (floor, not
// rounded), zigzag-encoded and written in 5-bit groups as the printable
// characters 63 to 126.
//
// Coordinates beyond what a 32-bit value holds (the app's invalid marker,
// 2147483647) saturate at its limits and NaN counts as 0, as the phone's
// conversion does; deltas wrap in 32 bits. Pure functions, any thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OstraWaypoint;

// "" for an empty list; only each waypoint's `coordinate` is read.
std::string EncodedPolylineForWaypoints(const std::vector<std::shared_ptr<OstraWaypoint>>& waypoints);
// floor(degrees * 100000) as a signed 32-bit value.
int32_t EncodedPolylineCoordinateValue(double degrees);
// EncodedPolylineChunk of (v << 1) XOR (v >> 31), the right shift arithmetic.
std::string ZigzagEncodedPolylineValue(int32_t value);
// The 5-bit groups of n, lowest first, each but the last marked with bit 5.
std::string EncodedPolylineChunk(uint32_t n);
