/*
 * Checks the projection between coordinates and a square Mercator world, and the rectangle and
 * region arithmetic built on it. In that square x grows eastward from longitude -180 and y grows
 * southward from the highest latitude the projection takes, so north means a smaller y. The tests
 * call free functions and share no fixture, so their order doesn't matter. Most go through a table
 * of cases and print the failing one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/geo/MapGeometry.h"

using namespace geo;

namespace {

TEST(MapGeometry, ProjectsCornersAndRoundTripsCoordinates) {
    struct Case {
        Coordinate c;
        MapPoint expected;
    };
    const Case cases[] = {
        {{0, -180}, {0, kMapWorldSize / 2}},
        {{0, 0}, {kMapWorldSize / 2, kMapWorldSize / 2}},
        {{kMaxMercatorLatitude, 180}, {kMapWorldSize, 0}},
        {{-kMaxMercatorLatitude, 0}, {kMapWorldSize / 2, kMapWorldSize}},
        // Beyond the square's edge the latitude is clamped, never NaN or infinite.
        {{90, 0}, {kMapWorldSize / 2, 0}},
        {{-90, 0}, {kMapWorldSize / 2, kMapWorldSize}},
    };
    for (const auto& k : cases) {
        MapPoint p = MapPointForCoordinate(k.c);
        EXPECT_NEAR(p.x, k.expected.x, 1e-3) << k.c.latitude << ", " << k.c.longitude;
        EXPECT_NEAR(p.y, k.expected.y, 1e-3) << k.c.latitude << ", " << k.c.longitude;
    }
    // North and south, east and west are all present, so a lost sign in either direction shows up.
    const Coordinate places[] = {{48.8566, 2.3522}, {-33.8688, 151.2093}, {39.9042, 116.4074}, {64.1466, -21.9426}};
    for (const auto& c : places) {
        Coordinate back = CoordinateForMapPoint(MapPointForCoordinate(c));
        EXPECT_NEAR(back.latitude, c.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, c.longitude, 1e-9);
    }
}

TEST(MapGeometry, RectangleOperations) {
    // Covers x from 100 to 150 and y from 200 to 240; the points and rectangles below are chosen
    // around these edges.
    const MapRect r = MapRectMake(100, 200, 50, 40);
    EXPECT_TRUE(MapRectContainsPoint(r, {100, 200}));
    EXPECT_FALSE(MapRectContainsPoint(r, {150, 220})) << "the right edge is outside";
    EXPECT_FALSE(MapRectContainsPoint(r, {120, 240})) << "the bottom edge is outside";
    EXPECT_FALSE(MapRectContainsPoint(kMapRectNull, {0, 0}));

    // The null rectangle adds nothing to a union, on either side, so a running union can start
    // from it.
    EXPECT_EQ(MapRectUnion(r, kMapRectNull), r);
    EXPECT_EQ(MapRectUnion(kMapRectNull, r), r);
    // The union also takes in the gap between the two: it runs from 0, 0 to the farther edges, 150
    // and 240.
    EXPECT_EQ(MapRectUnion(r, MapRectMake(0, 0, 10, 10)), MapRectMake(0, 0, 150, 240));
    // Each edge moves in, so a size loses twice the inset: 50 - 2 x 5 = 40 and 40 - 2 x 10 = 20.
    // Negative insets grow it the same way.
    EXPECT_EQ(MapRectInset(r, 5, 10), MapRectMake(105, 210, 40, 20));
    EXPECT_EQ(MapRectInset(r, -5, -10), MapRectMake(95, 190, 60, 60));
    // Insetting null must not turn it into an ordinary rectangle with a size.
    EXPECT_TRUE(MapRectIsNull(MapRectInset(kMapRectNull, 5, 5)));

    EXPECT_TRUE(MapRectIntersectsRect(r, MapRectMake(140, 230, 100, 100)));
    EXPECT_FALSE(MapRectIntersectsRect(r, MapRectMake(150, 200, 10, 10))) << "touching edges do not overlap";
    EXPECT_TRUE(MapRectIsNull(MapRectIntersection(r, MapRectMake(500, 500, 1, 1))));
    EXPECT_TRUE(MapRectContainsRect(kMapRectWorld, r));
    EXPECT_FALSE(MapRectContainsRect(r, kMapRectWorld));
}

TEST(MapGeometry, RegionsFromRectanglesAndFromMetres) {
    // The whole world's rectangle is the Mercator square's region.
    CoordinateRegion world = CoordinateRegionForMapRect(kMapRectWorld);
    EXPECT_NEAR(world.center.latitude, 0, 1e-9);
    EXPECT_NEAR(world.center.longitude, 0, 1e-9);
    EXPECT_NEAR(world.span.latitudeDelta, 2 * kMaxMercatorLatitude, 1e-6);
    EXPECT_NEAR(world.span.longitudeDelta, 360, 1e-9);

    // A region and its rectangle describe the same edges.
    const CoordinateRegion paris{{48.85, 2.35}, {0.5, 0.8}};
    // The edges survive the trip, and with them both spans and the middle longitude; only the
    // middle latitude may shift.
    CoordinateRegion back = CoordinateRegionForMapRect(MapRectForCoordinateRegion(paris));
    EXPECT_NEAR(back.span.latitudeDelta, 0.5, 1e-9);
    EXPECT_NEAR(back.span.longitudeDelta, 0.8, 1e-9);
    EXPECT_NEAR(back.center.longitude, 2.35, 1e-9);
    // The rectangle's middle lies a little north of the region's centre (Mercator stretches northward).
    EXPECT_GT(back.center.latitude, 48.85);
    EXPECT_LT(back.center.latitude, 48.86);

    struct Case {
        double latitude;
        double metres;
        double latitudeDelta;
        double longitudeDelta;
    };
    // A degree along the equator is about 111319 m, so 1000 m is 1000 / 111319 = 0.0089832
    // degrees. At 60° the cosine is 0.5, which doubles the longitude delta to about 0.01797 and
    // leaves the latitude delta alone.
    const Case cases[] = {
        {0, 1000, 0.0089832, 0.0089832},
        {60, 1000, 0.0089832, 0.0179663},  // a degree of longitude is half as long at 60°
        {0, 500, 0.0044916, 0.0044916},
    };
    for (const auto& k : cases) {
        CoordinateRegion r = CoordinateRegionMakeWithDistance({k.latitude, 10}, k.metres, k.metres);
        EXPECT_NEAR(r.span.latitudeDelta, k.latitudeDelta, 1e-6) << k.latitude;
        EXPECT_NEAR(r.span.longitudeDelta, k.longitudeDelta, 1e-6) << k.latitude;
        EXPECT_EQ(r.center.latitude, k.latitude);
    }
    // At the pole a region is as wide as the world, not infinite.
    EXPECT_EQ(CoordinateRegionMakeWithDistance({90, 0}, 1000, 1000).span.longitudeDelta, 360);
}

TEST(MapGeometry, ValidatesRegionsAndCentres) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        CoordinateRegion region;
        bool valid;
    };
    // The limits themselves are valid: 90 and 180, a zero span, and a span of 180 by 360. NaN
    // needs its own cases because each ordered comparison with it is false, so a check that only
    // looks for values beyond a limit would let it through.
    const Case cases[] = {
        {{{10, 20}, {1, 1}}, true},
        {{{90, 180}, {0, 0}}, true},
        {{{-90, -180}, {180, 360}}, true},
        {{{nan, 20}, {1, 1}}, false},
        {{{10, nan}, {1, 1}}, false},
        {{{90.5, 0}, {1, 1}}, false},
        {{{0, -180.1}, {1, 1}}, false},
        {{{0, 0}, {-1, 1}}, false},
        {{{0, 0}, {1, -0.001}}, false},
        {{{0, 0}, {nan, 1}}, false},
        {{{0, 0}, {1, std::numeric_limits<double>::infinity()}}, false},
    };
    for (const auto& k : cases) {
        core::Status s = validateRegion(k.region);
        EXPECT_EQ(s.ok(), k.valid) << k.region;
        if (!s) {
            EXPECT_EQ(s.error().domain, kMapErrorDomain);
            EXPECT_EQ(s.error().code, kMapErrorInvalidRegion);
        }
    }
}

}  // namespace
