/*
 * Converts between web-map zoom levels and the regions a map view understands, by way of pixel
 * positions in a square Mercator world. Setting a level turns the map's size into a span around
 * the centre, and reading a level inverts that from the region shown. The zoom cap is built on
 * these two, while fitting works directly in degrees on the annotations' bounding box. The logo
 * functions only shift one subview vertically.
 */
#include "app/category/MKMapView+GLogo.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <typeinfo>

#include "platform/core/Device.h"
#include "platform/geo/MapView.h"
#include "platform/ui/ImageView.h"
#include "platform/core/ThreadCheck.h"

namespace GLogo {

namespace {

constexpr double kPi = std::numbers::pi;
// The level getZoomLevel and the span both count from: a region set for
// level z reads back as z.
constexpr double kLevelBase = 20;

void moveLogo(const geo::MapView& map, double aboveBottom) {
    auto logo = googleLogo(map);
    if (!logo) return;
    auto parent = logo->superview();
    if (!parent) return;
    gfx::Rect frame = logo->frame();
    // Only the vertical position changes: in a superview 480 points high, 75 puts the logo's top
    // at y 405.
    frame.origin.y = parent->frame().size.height - aboveBottom;
    logo->setFrame(frame);
}

bool beforeSystem6() { return core::Device::compareSystemVersion("6.0") < 0; }

}  // namespace

std::shared_ptr<ui::ImageView> googleLogo(const geo::MapView& map) {
    for (const auto& view : map.subviews()) {
        // The typeid comparison demands the exact class, so subclasses of the image view, which a
        // cast would accept, are passed over.
        if (view && typeid(*view) == typeid(ui::ImageView)) return std::static_pointer_cast<ui::ImageView>(view);
    }
    return nullptr;
}

void relocateLogo(const geo::MapView& map) { moveLogo(map, 75); }
void relocateLogoHigher(const geo::MapView& map) { moveLogo(map, 85); }
void restroeLogo(const geo::MapView& map) { moveLogo(map, 30); }

double longitudeToPixelSpaceX(double longitude) {
    // Longitude 0 lands on 268435456 and 180 on 536870912, the world's right edge.
    return std::round(kPixelOffset + kPixelRadius * longitude * kPi / 180.0);
}

double latitudeToPixelSpaceY(double latitude) {
    // Pixel y grows southwards, so northern latitudes give values below the offset. The latitude
    // must lie strictly between the poles, where the ratio or its logarithm stops being finite.
    const float s = std::sin(static_cast<float>(latitude * kPi / 180.0));
    const float ratio = (1.0f + s) / (1.0f - s);
    return std::round(kPixelOffset - kPixelRadius * static_cast<double>(std::log(ratio)) / 2.0);
}

double pixelSpaceXToLongitude(double pixelX) {
    return ((std::round(pixelX) - kPixelOffset) / kPixelRadius) * 180.0 / kPi;
}

double pixelSpaceYToLatitude(double pixelY) {
    return (kPi / 2.0 - 2.0 * std::atan(std::exp((std::round(pixelY) - kPixelOffset) / kPixelRadius))) * 180.0 / kPi;
}

int getZoomLevel(const geo::MapView& map) {
    const double longitudeDelta = map.region().span.longitudeDelta;
    const double width = map.bounds().size.width;
    // World pixels covered by one point of the view. A map 320 points wide showing 20480 world
    // pixels gives 64; log2 is 6, so the level is 20 - 6 = 14.
    const double pixelsPerPoint = longitudeDelta * kPixelRadius * kPi / (width * 180.0);
    const double steps = std::round(std::log2(pixelsPerPoint));
    // A zero width or a zero span makes the logarithm infinite or not a number, and converting
    // that to int would be undefined.
    if (!std::isfinite(steps)) return 0;
    return static_cast<int>(kLevelBase - steps);
}

geo::CoordinateSpan coordinateSpanWithMapView(const geo::MapView& map, geo::Coordinate center, unsigned zoomLevel) {
    const double centerX = longitudeToPixelSpaceX(center.longitude);
    const double centerY = latitudeToPixelSpaceY(center.latitude);
    // Each level halves the pixels per point: level 14 gives 2^6 = 64, so 320 points cover 20480
    // world pixels, about 0.0137 degrees of longitude.
    const double scale = std::exp2(kLevelBase - static_cast<double>(zoomLevel));
    const gfx::Size size = map.bounds().size;
    const double width = size.width * scale;
    const double height = size.height * scale;
    const double left = centerX - width / 2;
    const double top = centerY - height / 2;
    geo::CoordinateSpan span;
    span.longitudeDelta = pixelSpaceXToLongitude(left + width) - pixelSpaceXToLongitude(left);
    // The edges are converted separately and subtracted. Latitude falls as y grows, hence the
    // minus sign below that keeps the latitude span positive.
    span.latitudeDelta = -(pixelSpaceYToLatitude(top + height) - pixelSpaceYToLatitude(top));
    return span;
}

core::Status setCenterCoordinate(geo::MapView& map, geo::Coordinate center, unsigned zoomLevel, bool animated) {
    const unsigned level = std::min(zoomLevel, kDeepestZoomLevel);
    return map.setRegion({center, coordinateSpanWithMapView(map, center, level)}, animated);
}

void avoidBlankMapTiles(geo::MapView& map) {
    RL_ASSERT_MAIN_THREAD();
    // The cap is cast to int because the level can be negative: the whole world on a map 320
    // points wide reads as -1, which an unsigned comparison would take for a huge level.
    if (getZoomLevel(map) <= static_cast<int>(kZoomCap)) return;
    // The map's own centre is always a valid one.
    setCenterCoordinate(map, map.centerCoordinate(), kZoomCap, false).ignore();
}

void zoomToLevel(geo::MapView& map, double factor, bool animated) {
    RL_ASSERT_MAIN_THREAD();
    std::vector<geo::Coordinate> valid;
    for (const auto& annotation : map.annotations()) {
        const geo::Coordinate c = annotation->coordinate();
        if (geo::CoordinateIsValid(c)) valid.push_back(c);
    }
    // Without a valid annotation there is nothing to fit, nor a place to centre on.
    if (valid.empty()) return;

    // The limits start inverted, so the first coordinate replaces all four. A single annotation
    // leaves a box of zero size centred on itself.
    double minLongitude = 180, maxLongitude = -180, minLatitude = 90, maxLatitude = -90;
    for (const auto& c : valid) {
        minLongitude = std::min(minLongitude, c.longitude);
        maxLongitude = std::max(maxLongitude, c.longitude);
        minLatitude = std::min(minLatitude, c.latitude);
        maxLatitude = std::max(maxLatitude, c.latitude);
    }
    geo::CoordinateRegion region;
    region.center.latitude = maxLatitude - (maxLatitude - minLatitude) / 2;
    region.center.longitude = maxLongitude - (maxLongitude - minLongitude) / 2;
    // The factor widens the box about its centre: at 1.2, a box 10 degrees high becomes 12, with
    // one degree to spare above and below.
    region.span.latitudeDelta = factor * std::fabs(maxLatitude - minLatitude);
    if (region.span.latitudeDelta >= 180) region.span.latitudeDelta = 180;
    region.span.longitudeDelta = factor * std::fabs(maxLongitude - minLongitude);
    if (region.span.longitudeDelta >= 360) region.span.longitudeDelta = 360;
    // Adjusted before the test below, which must judge the region that will really be requested.
    if (beforeSystem6()) region = map.regionThatFits(region);

    // A factor under 1 can shut out every annotation: longitudes 0 and 10 with factor 0.5 show
    // only 2.5 to 7.5. The region then moves to the last valid annotation, so at least one is in
    // view.
    const bool anyInside = std::any_of(valid.begin(), valid.end(), [&](const geo::Coordinate& c) {
        return c.longitude >= region.center.longitude - region.span.longitudeDelta / 2 &&
               c.longitude <= region.center.longitude + region.span.longitudeDelta / 2 &&
               c.latitude >= region.center.latitude - region.span.latitudeDelta / 2 &&
               c.latitude <= region.center.latitude + region.span.latitudeDelta / 2;
    });
    if (!anyInside) region.center = valid.back();
    // A negative factor is the only way to an invalid region; the map then keeps its own.
    map.setRegion(region, animated).ignore();
}

void zoomToFitAnimated(geo::MapView& map, bool animated) { zoomToLevel(map, kFitFactor, animated); }

}  // namespace GLogo
