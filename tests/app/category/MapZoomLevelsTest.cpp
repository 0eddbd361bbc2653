/*
 * Checks the conversions between degrees and a square pixel world 2^29 wide, and the map
 * operations built around zoom levels: setting and reading a level, capping deep maps, fitting
 * annotations and moving the logo. The conversions are tested as plain functions. The other tests
 * bring a fresh 320 by 480 map into a known state, call `GLogo` and read back the region, centre
 * or logo frame. A delegate counts region changes, which tells an untouched map from one set to
 * the same region again. Moves made as preparation count too, so a test zeroes the counter just
 * before the step it measures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "app/category/MKMapView+GLogo.h"
#include "platform/core/Device.h"
#include "platform/geo/MapView.h"
#include "platform/ui/ImageView.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using geo::Coordinate;

namespace {

constexpr Coordinate kHangzhou{30.25, 120.15};

struct RegionChanges : geo::MapViewDelegate {
    int changes = 0;
    void mapViewRegionDidChangeAnimated(geo::MapView&, bool) override { ++changes; }
};

class MapZoomLevels : public ::testing::Test {
protected:
    rltest::TempHome home;
    std::shared_ptr<geo::MapView> map = geo::MapView::create({0, 0, 320, 480});
    std::shared_ptr<RegionChanges> changes = std::make_shared<RegionChanges>();

    // The fixture holds its own reference to the delegate, so the counter lives as long as the
    // test whatever kind of reference the map keeps.
    MapZoomLevels() { map->delegate = changes; }

    void add(Coordinate c) { map->addAnnotation(std::make_shared<geo::PointAnnotation>(c)); }
};

// The pixel world in double precision, written out independently: Web
// Mercator with the equator and the prime meridian at 2^28.
double mercatorY(double latitude) {
    // At latitude 0 the tangent is 1 and its logarithm 0, which leaves y at 2^28, the equator.
    // Northern latitudes give a positive logarithm and so a smaller y.
    const double phi = latitude * M_PI / 180;
    return 268435456.0 - 268435456.0 / M_PI * std::log(std::tan(M_PI / 4 + phi / 2));
}

}  // namespace

TEST(MapZoomLevelPixels, DegreesAndPixelsOfTheWorld) {
    struct Case {
        double longitude;
        double x;
    };
    // Longitude is linear: 2^28 pixels for 180 degrees on either side of the prime meridian, so
    // the world runs from 0 to 2^29 = 536870912.
    for (const Case& c : {Case{-180, 0}, Case{0, 268435456}, Case{180, 536870912}}) {
        SCOPED_TRACE(c.longitude);
        EXPECT_EQ(GLogo::longitudeToPixelSpaceX(c.longitude), c.x);
        EXPECT_NEAR(GLogo::pixelSpaceXToLongitude(c.x), c.longitude, 1e-9);
    }
    EXPECT_EQ(GLogo::latitudeToPixelSpaceY(0), 268435456);
    EXPECT_NEAR(GLogo::pixelSpaceYToLatitude(268435456), 0, 1e-12);
    for (double latitude : {85.0, -85.0, 40.0}) {
        SCOPED_TRACE(latitude);
        const double y = GLogo::latitudeToPixelSpaceY(latitude);
        EXPECT_EQ(y, std::round(y)) << "whole pixels";
        // Single-precision sine and logarithm: close to the exact value, not equal to it.
        EXPECT_NEAR(y, mercatorY(latitude), 2000);
        // A thousandth of a degree is about 1950 pixels at latitude 40 and about 17100 at 85,
        // where the projection stretches, so the bound is of the same order as the 2000 pixels
        // above at its strictest.
        EXPECT_NEAR(GLogo::pixelSpaceYToLatitude(y), latitude, 1e-3);
    }
    // North is up: the y of a northern latitude is the smaller one, symmetric about the equator.
    EXPECT_LT(GLogo::latitudeToPixelSpaceY(85), GLogo::latitudeToPixelSpaceY(-85));
    EXPECT_NEAR(GLogo::latitudeToPixelSpaceY(85) + GLogo::latitudeToPixelSpaceY(-85), 2 * 268435456.0, 2000);
    // Longitudes round-trip within a pixel.
    for (double longitude : {-123.456789, 0.000001, 179.999}) {
        const double x = GLogo::longitudeToPixelSpaceX(longitude);
        EXPECT_NEAR(GLogo::longitudeToPixelSpaceX(GLogo::pixelSpaceXToLongitude(x)), x, 1);
    }
}

TEST_F(MapZoomLevels, ALevelSetReadsBackAsTheSameLevel) {
    for (unsigned level : {3u, 9u, 14u, 17u}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(GLogo::setCenterCoordinate(*map, kHangzhou, level, false));
        EXPECT_EQ(GLogo::getZoomLevel(*map), static_cast<int>(level));
        // A millionth of a degree is about 1.5 pixels of longitude in that world, so the centre
        // has to come through far more exactly than the latitude conversion alone would allow.
        EXPECT_NEAR(map->centerCoordinate().latitude, kHangzhou.latitude, 1e-6);
        EXPECT_NEAR(map->centerCoordinate().longitude, kHangzhou.longitude, 1e-6);
    }
}

TEST_F(MapZoomLevels, DeepMapsAreCappedAtFourteenOnceAndStayThere) {
    ASSERT_TRUE(GLogo::setCenterCoordinate(*map, kHangzhou, 17, false));
    changes->changes = 0;
    GLogo::avoidBlankMapTiles(*map);
    EXPECT_EQ(changes->changes, 1) << "re-centred at once, without animation";
    EXPECT_EQ(GLogo::getZoomLevel(*map), 14);
    EXPECT_NEAR(map->centerCoordinate().latitude, kHangzhou.latitude, 1e-6);
    const auto capped = map->region();
    // The second call has to recognise level 14 as already capped. Setting the region again would
    // raise the count to 2.
    GLogo::avoidBlankMapTiles(*map);
    EXPECT_EQ(changes->changes, 1) << "a capped map is left alone";
    EXPECT_EQ(map->region(), capped);

    // Level 12 is below the cap and must not be pulled up to 14.
    ASSERT_TRUE(GLogo::setCenterCoordinate(*map, kHangzhou, 12, false));
    const auto shallow = map->region();
    GLogo::avoidBlankMapTiles(*map);
    EXPECT_EQ(map->region(), shallow);
}

TEST_F(MapZoomLevels, LevelsBeyondTwentyEightCountAsTwentyEight) {
    ASSERT_TRUE(GLogo::setCenterCoordinate(*map, kHangzhou, 28, false));
    const auto deepest = map->region();
    // Moving away to level 12 in between ensures that the final comparison cannot pass merely
    // because the region was left as it was.
    ASSERT_TRUE(GLogo::setCenterCoordinate(*map, kHangzhou, 12, false));
    ASSERT_TRUE(GLogo::setCenterCoordinate(*map, kHangzhou, 40, false));
    EXPECT_EQ(map->region(), deepest);
}

TEST_F(MapZoomLevels, AnInvalidCentreIsRefusedAndTheRegionKept) {
    ASSERT_TRUE(GLogo::setCenterCoordinate(*map, kHangzhou, 10, false));
    const auto before = map->region();
    // Only the latitude is NaN; one bad half is enough to refuse the pair.
    const auto status = GLogo::setCenterCoordinate(*map, {std::nan(""), 10}, 10, false);
    EXPECT_FALSE(status);
    EXPECT_EQ(map->region(), before);
}

TEST_F(MapZoomLevels, FittingOneAnnotationCentresOnItAtTheDeepestZoom) {
    add(kHangzhou);
    GLogo::zoomToFitAnimated(*map, false);
    EXPECT_NEAR(map->centerCoordinate().latitude, kHangzhou.latitude, 1e-6);
    EXPECT_NEAR(map->centerCoordinate().longitude, kHangzhou.longitude, 1e-6);
    // A zero span: the map shows what it shows for a zero span, its deepest zoom.
    auto deepest = geo::MapView::create({0, 0, 320, 480});
    // Asking a second map of the same size for a zero span gives the expected value, so the test
    // needs no number for the deepest zoom.
    ASSERT_TRUE(deepest->setRegion({kHangzhou, {0, 0}}, false));
    EXPECT_NEAR(map->region().span.longitudeDelta, deepest->region().span.longitudeDelta, 1e-12);
}

TEST_F(MapZoomLevels, FittingAnnotationsSpreadAroundTheWorldShowsItAll) {
    add({10, -170});
    add({-10, 170});
    GLogo::zoomToFitAnimated(*map, false);
    // The box is taken the plain way from -170 to 170, which is 340 degrees, not the 20 degrees
    // across the 180th meridian. The result is the whole 360.
    EXPECT_NEAR(map->region().span.longitudeDelta, 360, 1e-6);
}

TEST_F(MapZoomLevels, FittingLeavesInvalidCoordinatesOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    add({nan, nan});
    // A finite number, so a check for NaN alone would let it through; the range has to be checked
    // too.
    add({2147483647, 2147483647});
    add({30.0, 120.0});
    add({31.0, 121.0});
    add({95, 10});  // not a latitude: the last annotation, yet never a centre
    GLogo::zoomToLevel(*map, 1.2, false);
    // The middle of 30 to 31 and 120 to 121. Any of the three invalid points would pull the box
    // far away from it.
    EXPECT_NEAR(map->centerCoordinate().latitude, 30.5, 1e-3);
    EXPECT_NEAR(map->centerCoordinate().longitude, 120.5, 1e-6);
    // The region holds the valid two with a fifth of margin on each side.
    EXPECT_GE(map->region().span.longitudeDelta, 1.2 - 1e-6);
    EXPECT_LT(map->region().span.longitudeDelta, 2.0);
}

TEST_F(MapZoomLevels, FittingWithoutValidAnnotationsChangesNothing) {
    ASSERT_TRUE(GLogo::setCenterCoordinate(*map, kHangzhou, 8, false));
    const auto before = map->region();
    changes->changes = 0;
    // The first fit runs with no annotations at all, the second with two that are both invalid.
    GLogo::zoomToFitAnimated(*map, false);
    add({2147483647, 2147483647});
    add({std::nan(""), 3});
    GLogo::zoomToFitAnimated(*map, false);
    EXPECT_EQ(map->region(), before);
    EXPECT_EQ(changes->changes, 0);
}

TEST_F(MapZoomLevels, ASmallFactorCentresOnTheLastValidAnnotation) {
    add({30, 120});
    add({31, 122});
    // A tenth of the box around its middle holds neither.
    GLogo::zoomToLevel(*map, 0.1, false);
    // The box has its middle at longitude 121, and a tenth of its 2 degrees reaches only from
    // 120.9 to 121.1. Both points lie outside, so the centre is the one added last, at 122,
    // instead of the middle.
    EXPECT_NEAR(map->centerCoordinate().longitude, 122, 1e-6);
}

TEST_F(MapZoomLevels, TheLogoMovesAboveTheBottomEdge) {
    auto logo = GLogo::googleLogo(*map);
    ASSERT_EQ(logo, map->logoView());
    struct Case {
        void (*move)(const geo::MapView&);
        double aboveBottom;
    };
    // All three moves act on the same logo, one after another, giving y = 405, 395 and 450. Each
    // position is therefore measured from the map's bottom edge and not from where the logo was
    // before.
    for (const Case& c :
         {Case{GLogo::relocateLogo, 75}, Case{GLogo::relocateLogoHigher, 85}, Case{GLogo::restroeLogo, 30}}) {
        const double x = logo->frame().origin.x, width = logo->frame().size.width;
        c.move(*map);
        EXPECT_EQ(logo->frame().origin.y, 480 - c.aboveBottom);
        EXPECT_EQ(logo->frame().origin.x, x);
        EXPECT_EQ(logo->frame().size.width, width);
    }
}

TEST_F(MapZoomLevels, WithoutAPlainImageViewTheLogoOperationsDoNothing) {
    // A subclass of the image view is no logo.
    struct Fancy : ui::ImageView {};
    auto fancy = std::make_shared<Fancy>();
    fancy->setFrame({5, 5, 10, 10});
    // With the real logo gone, the subclass is the only candidate left, so a lookup that accepted
    // derived types would return it and move it.
    map->logoView()->removeFromSuperview();
    map->addSubview(fancy);
    EXPECT_EQ(GLogo::googleLogo(*map), nullptr);
    GLogo::relocateLogo(*map);
    GLogo::restroeLogo(*map);
    EXPECT_EQ(fancy->frame(), (gfx::Rect{5, 5, 10, 10}));
}
