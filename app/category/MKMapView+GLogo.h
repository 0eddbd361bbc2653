#pragma once
// Web-map zoom levels on the platform map view (which knows only regions),
// the zoom cap that keeps a map off levels without tiles, fitting a map to
// its annotations, and moving the map's logo clear of a screen's toolbars.
//
// Zoom levels live in a square world 2^29 pixels wide (web Mercator, origin
// offset 2^28 pixels, 2^28 / pi pixels per radian). One scale serves both
// directions: a region set for level z by setCenterCoordinate reads back as
// level z from getZoomLevel, so the cap settles after one call.
//
// The logo is the map's first direct subview whose class is exactly the
// plain image view; without one the logo operations change nothing.
//
// Main thread only (they work on a view).
#include <memory>

#include "platform/core/Error.h"
#include "platform/geo/MapGeometry.h"

namespace geo {
class MapView;
}
namespace ui {
class ImageView;
}

namespace GLogo {

// Pixel offset of longitude 0 / latitude 0, and pixels per radian.
inline constexpr double kPixelOffset = 268435456.0;
inline constexpr double kPixelRadius = 85445659.44705395;
// The deepest level avoidBlankMapTiles allows, and the deepest settable level.
inline constexpr unsigned kZoomCap = 14;
inline constexpr unsigned kDeepestZoomLevel = 28;
// Span enlargement of zoomToFitAnimated.
inline constexpr double kFitFactor = 1.2;

// ---- Logo ----
std::shared_ptr<ui::ImageView> googleLogo(const geo::MapView& map);
// The logo's top edge 75 (relocateLogo), 85 (relocateLogoHigher) or 30
// (restroeLogo, its normal place) points above its superview's bottom edge.
void relocateLogo(const geo::MapView& map);
void relocateLogoHigher(const geo::MapView& map);
void restroeLogo(const geo::MapView& map);

// ---- Pixels of the 2^29 world (rounding half away from zero) ----
double longitudeToPixelSpaceX(double longitude);
// The sine and the logarithm in single precision, as the maps always did.
double latitudeToPixelSpaceY(double latitude);
double pixelSpaceXToLongitude(double pixelX);
double pixelSpaceYToLatitude(double pixelY);

// ---- Levels ----
// The level the map shows now: 20 - round(log2(pixels per point)). A map
// without width or region reads 0.
int getZoomLevel(const geo::MapView& map);
// The span a map of that size shows around `center` at `zoomLevel`.
geo::CoordinateSpan coordinateSpanWithMapView(const geo::MapView& map, geo::Coordinate center, unsigned zoomLevel);
// Levels beyond 28 count as 28. An invalid centre is the map's error; the
// map keeps its region.
[[nodiscard]] core::Status setCenterCoordinate(geo::MapView& map, geo::Coordinate center, unsigned zoomLevel,
                                               bool animated);
// A map deeper than level 14 is re-centred on its centre at level 14, at once.
void avoidBlankMapTiles(geo::MapView& map);

// ---- Fitting ----
// Shows the box of the annotations with valid coordinates, its spans
// multiplied by `factor` (capped at 180 and 360 degrees). The box keeps its
// centre when a valid annotation lies inside the region, else it is centred
// on the last valid one. Without valid annotations nothing changes.
void zoomToLevel(geo::MapView& map, double factor, bool animated);
void zoomToFitAnimated(geo::MapView& map, bool animated);

}  // namespace GLogo
