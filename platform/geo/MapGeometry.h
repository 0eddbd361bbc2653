#pragma once
// The flat map: Web Mercator projected onto a square world of 2^28 map
// points a side (origin top left at longitude -180 and the northern edge,
// x growing east, y growing south), map rectangles in it, and coordinate
// regions (a centre and a span in degrees). Plain values and free
// functions; nothing here touches a view.
//
// Latitudes beyond ±85.0511° (the Mercator square's edges) are clamped;
// longitudes are taken as given, so ±180 land on the world's two edges.
#include <cmath>
#include <limits>
#include <ostream>

#include "platform/core/Error.h"
#include "platform/geo/Coordinate.h"

namespace geo {

// Width and height of the world in map points.
inline constexpr double kMapWorldSize = 268435456.0;  // 2^28
// The northern and southern edge of the Mercator square.
inline constexpr double kMaxMercatorLatitude = 85.05112877980659;

struct MapPoint {
    double x = 0;
    double y = 0;
    bool operator==(const MapPoint&) const = default;
};

struct MapSize {
    double width = 0;
    double height = 0;
    bool operator==(const MapSize&) const = default;
};

struct MapRect {
    MapPoint origin;
    MapSize size;
    bool operator==(const MapRect&) const = default;

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    MapPoint center() const { return {midX(), midY()}; }
};

struct CoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
    bool operator==(const CoordinateSpan&) const = default;
};

struct CoordinateRegion {
    Coordinate center;
    CoordinateSpan span;
    bool operator==(const CoordinateRegion&) const = default;
};

inline constexpr MapPoint MapPointMake(double x, double y) { return {x, y}; }
inline constexpr MapSize MapSizeMake(double w, double h) { return {w, h}; }
inline constexpr MapRect MapRectMake(double x, double y, double w, double h) { return {{x, y}, {w, h}}; }
inline constexpr CoordinateSpan CoordinateSpanMake(double latitudeDelta, double longitudeDelta) {
    return {latitudeDelta, longitudeDelta};
}
inline constexpr CoordinateRegion CoordinateRegionMake(Coordinate center, CoordinateSpan span) {
    return {center, span};
}

// The whole world, and the "no rectangle" value (infinite origin, zero
// size) that a union starts from.
inline constexpr MapRect kMapRectWorld{{0, 0}, {kMapWorldSize, kMapWorldSize}};
inline constexpr MapRect kMapRectNull{
    {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()}, {0, 0}};
inline constexpr MapRect MapRectWorld() { return kMapRectWorld; }

// --- Projection ------------------------------------------------------------
MapPoint MapPointForCoordinate(Coordinate coordinate);
// Longitude from the map point's x (not wrapped: x beyond the world gives
// longitudes beyond ±180), latitude from its y.
Coordinate CoordinateForMapPoint(MapPoint point);
// Map points per metre along the ground at a latitude, and the inverse.
double MapPointsPerMeterAtLatitude(double latitude);
double MetersPerMapPointAtLatitude(double latitude);

// --- Rectangles --------------------------------------------------------------
bool MapRectIsNull(const MapRect& rect);
// Null, or without area.
bool MapRectIsEmpty(const MapRect& rect);
// Half-open like the platform's: the right and bottom edges are outside.
bool MapRectContainsPoint(const MapRect& rect, MapPoint point);
bool MapRectContainsRect(const MapRect& outer, const MapRect& inner);
bool MapRectIntersectsRect(const MapRect& a, const MapRect& b);
// Null when they do not meet.
MapRect MapRectIntersection(const MapRect& a, const MapRect& b);
// The smallest rectangle holding both; a null side gives the other.
MapRect MapRectUnion(const MapRect& a, const MapRect& b);
// Positive insets shrink, negative ones grow; null stays null.
MapRect MapRectInset(const MapRect& rect, double dx, double dy);
MapRect MapRectOffset(const MapRect& rect, double dx, double dy);
// The smallest rectangle holding the point (zero size).
inline MapRect MapRectForPoint(MapPoint p) { return {p, {0, 0}}; }

// --- Regions -----------------------------------------------------------------
// The region a map rectangle shows: its centre's coordinate, and the
// latitudes and longitudes between its edges.
CoordinateRegion CoordinateRegionForMapRect(const MapRect& rect);
// The map rectangle that holds a region (latitudes clamped to the square).
MapRect MapRectForCoordinateRegion(const CoordinateRegion& region);
// A region `latitudinalMeters` tall and `longitudinalMeters` wide around
// `center` (on a sphere of the equatorial radius).
CoordinateRegion CoordinateRegionMakeWithDistance(Coordinate center, double latitudinalMeters,
                                                  double longitudinalMeters);

// What the map views accept as a region: a finite centre with |latitude|
// ≤ 90 and |longitude| ≤ 180, and finite, non-negative span deltas. A zero
// span is valid (the map shows its deepest zoom there). The error's domain
// is kMapErrorDomain, code kMapErrorInvalidRegion.
inline constexpr const char* kMapErrorDomain = "geo.Map";
enum MapErrorCode : int {
    kMapErrorInvalidRegion = 1,
    kMapErrorTileSource = 2,  // an MBTiles file that cannot be read (see MBTilesSource)
};
core::Status validateRegion(const CoordinateRegion& region);
core::Status validateCenter(Coordinate center);

// Readable test failures.
std::ostream& operator<<(std::ostream& o, const MapPoint& p);
std::ostream& operator<<(std::ostream& o, const MapRect& r);
std::ostream& operator<<(std::ostream& o, const CoordinateRegion& r);

}  // namespace geo
