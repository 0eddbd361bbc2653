/*
 * Converts between coordinates in degrees and points on the flat Mercator map, and does the
 * arithmetic of map rectangles and regions. Both directions go through one pair of latitude
 * formulas, so a latitude inside the square survives the round trip up to rounding. The rectangle
 * functions test for the null rectangle first, because its infinite origin would spoil sums and
 * comparisons.
 */
#include "platform/geo/MapGeometry.h"

#include <algorithm>
#include <numbers>
#include <string>

namespace geo {

namespace {

constexpr double kEarthRadius = 6378137.0;  // metres, equatorial
// About 111319.49 metres, the length of one degree along the equator.
constexpr double kMetersPerDegree = 2 * std::numbers::pi * kEarthRadius / 360.0;

double clampLatitude(double latitude) { return std::clamp(latitude, -kMaxMercatorLatitude, kMaxMercatorLatitude); }

// The equator gives s = 0, the logarithm 0 and so the middle row, 134217728. The clamp keeps s
// away from ±1, where the fraction would divide by zero or the logarithm have no finite value.
double mapYForLatitude(double latitude) {
    double s = std::sin(clampLatitude(latitude) * std::numbers::pi / 180.0);
    return (0.5 - std::log((1 + s) / (1 - s)) / (4 * std::numbers::pi)) * kMapWorldSize;
}

// The inverse of mapYForLatitude: y = 0 gives n = pi and 85.0511 degrees. It does not clamp, so
// rows beyond the world run on towards the pole.
double latitudeForMapY(double y) {
    double n = std::numbers::pi * (1 - 2 * y / kMapWorldSize);
    return std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
}

core::Error invalid(const std::string& what) { return {kMapErrorDomain, kMapErrorInvalidRegion, what}; }

}  // namespace

MapPoint MapPointForCoordinate(Coordinate c) {
    return {(c.longitude + 180.0) / 360.0 * kMapWorldSize, mapYForLatitude(c.latitude)};
}

Coordinate CoordinateForMapPoint(MapPoint p) { return {latitudeForMapY(p.y), p.x / kMapWorldSize * 360.0 - 180.0}; }

// Mercator stretches by 1 / cos(latitude): about 6.7 map points per metre at the equator and twice
// that at 60 degrees. The clamp keeps the cosine above zero.
double MapPointsPerMeterAtLatitude(double latitude) {
    double c = std::cos(clampLatitude(latitude) * std::numbers::pi / 180.0);
    return kMapWorldSize / (2 * std::numbers::pi * kEarthRadius * c);
}

double MetersPerMapPointAtLatitude(double latitude) { return 1.0 / MapPointsPerMeterAtLatitude(latitude); }

bool MapRectIsNull(const MapRect& r) { return std::isinf(r.origin.x) || std::isinf(r.origin.y); }

// Written as "not greater than zero" so that a NaN size counts as empty too.
bool MapRectIsEmpty(const MapRect& r) { return MapRectIsNull(r) || !(r.size.width > 0) || !(r.size.height > 0); }

bool MapRectContainsPoint(const MapRect& r, MapPoint p) {
    return !MapRectIsNull(r) && p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

bool MapRectContainsRect(const MapRect& outer, const MapRect& inner) {
    if (MapRectIsNull(outer) || MapRectIsNull(inner)) return false;
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

MapRect MapRectIntersection(const MapRect& a, const MapRect& b) {
    if (MapRectIsNull(a) || MapRectIsNull(b)) return kMapRectNull;
    double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    // Rectangles that only touch pass this test: x from 0 to 10 and from 10 to 20 give a result of
    // zero width, not null. MapRectIntersectsRect therefore checks the size as well.
    if (x1 < x0 || y1 < y0) return kMapRectNull;
    return MapRectMake(x0, y0, x1 - x0, y1 - y0);
}

bool MapRectIntersectsRect(const MapRect& a, const MapRect& b) {
    MapRect i = MapRectIntersection(a, b);
    return !MapRectIsNull(i) && i.size.width > 0 && i.size.height > 0;
}

MapRect MapRectUnion(const MapRect& a, const MapRect& b) {
    if (MapRectIsNull(a)) return b;
    if (MapRectIsNull(b)) return a;
    double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    return MapRectMake(x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0);
}

MapRect MapRectInset(const MapRect& r, double dx, double dy) {
    if (MapRectIsNull(r)) return r;
    // An inset of more than half the size leaves a negative one (width 10 with dx 6 gives -2),
    // which MapRectIsEmpty reports as empty.
    return MapRectMake(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
}

MapRect MapRectOffset(const MapRect& r, double dx, double dy) {
    if (MapRectIsNull(r)) return r;
    return MapRectMake(r.origin.x + dx, r.origin.y + dy, r.size.width, r.size.height);
}

CoordinateRegion CoordinateRegionForMapRect(const MapRect& r) {
    if (MapRectIsNull(r)) return {};
    // The centre is the middle row of the map, not the mean of the edge latitudes. From the
    // northern edge to the equator the edges are 85.05 and 0 degrees, but the centre is about
    // 66.5.
    Coordinate center = CoordinateForMapPoint(r.center());
    double north = latitudeForMapY(r.minY()), south = latitudeForMapY(r.maxY());
    return {center, {north - south, r.size.width / kMapWorldSize * 360.0}};
}

MapRect MapRectForCoordinateRegion(const CoordinateRegion& region) {
    const Coordinate& c = region.center;
    double north = clampLatitude(c.latitude + region.span.latitudeDelta / 2);
    double south = clampLatitude(c.latitude - region.span.latitudeDelta / 2);
    double width = region.span.longitudeDelta / 360.0 * kMapWorldSize;
    // The x is not wrapped: a centre at longitude 179 with a span of 10 reaches past the world's
    // right edge, and the rectangle stays in one piece.
    double x = (c.longitude + 180.0) / 360.0 * kMapWorldSize - width / 2;
    double top = mapYForLatitude(north), bottom = mapYForLatitude(south);
    return MapRectMake(x, top, width, bottom - top);
}

CoordinateRegion CoordinateRegionMakeWithDistance(Coordinate center, double latitudinalMeters,
                                                  double longitudinalMeters) {
    double cosLat = std::cos(std::clamp(center.latitude, -90.0, 90.0) * std::numbers::pi / 180.0);
    // A degree of longitude shrinks with the cosine: at 60 degrees, 111319.49 metres span two
    // degrees. At the poles the cosine is practically zero, so the whole circle is taken instead
    // of dividing by it.
    double lonDelta = cosLat > 1e-12 ? longitudinalMeters / (kMetersPerDegree * cosLat) : 360.0;
    return {center, {latitudinalMeters / kMetersPerDegree, std::min(lonDelta, 360.0)}};
}

core::Status validateCenter(Coordinate c) {
    // NaN compares false with everything and would slip through the range tests, hence the
    // finiteness tests.
    if (!std::isfinite(c.latitude) || !std::isfinite(c.longitude) || std::fabs(c.latitude) > 90 ||
        std::fabs(c.longitude) > 180) {
        return invalid("Invalid centre <" + std::to_string(c.latitude) + ", " + std::to_string(c.longitude) + ">");
    }
    return {};
}

core::Status validateRegion(const CoordinateRegion& r) {
    if (auto s = validateCenter(r.center); !s) return s;
    const CoordinateSpan& s = r.span;
    if (!std::isfinite(s.latitudeDelta) || !std::isfinite(s.longitudeDelta) || s.latitudeDelta < 0 ||
        s.longitudeDelta < 0) {
        return invalid("Invalid region span <" + std::to_string(s.latitudeDelta) + ", " +
                       std::to_string(s.longitudeDelta) + ">");
    }
    return {};
}

std::ostream& operator<<(std::ostream& o, const MapPoint& p) { return o << "{" << p.x << ", " << p.y << "}"; }

std::ostream& operator<<(std::ostream& o, const MapRect& r) {
    return o << "{" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << "}";
}

std::ostream& operator<<(std::ostream& o, const CoordinateRegion& r) {
    return o << "<" << r.center.latitude << ", " << r.center.longitude << " span " << r.span.latitudeDelta << ", "
             << r.span.longitudeDelta << ">";
}

}  // namespace geo
