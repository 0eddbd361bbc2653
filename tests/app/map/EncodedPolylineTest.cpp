/*
 * Checks how a list of waypoints becomes encoded polyline text: each degree value is scaled to an
 * integer, the step from the previous point is zigzagged to carry its sign, and the result is
 * written in five-bit chunks as printable characters. The tests cover whole lists first, then the
 * single steps, then values too large for 32 bits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/map/EncodedPolyline.h"
#include "tests/app/map/TripMapFixture.h"
#include "tests/support/TempHome.h"

namespace {

std::vector<std::shared_ptr<OstraWaypoint>> encodedPoints(std::initializer_list<geo::Coordinate> coordinates) {
    std::vector<std::shared_ptr<OstraWaypoint>> out;
    for (const auto& c : coordinates) {
        auto w = std::make_shared<OstraWaypoint>();
        w->setCoordinateOnly(c);
        out.push_back(w);
    }
    return out;
}

}  // namespace

TEST(EncodedPolyline, EncodesAsThePublishedExamples) {
    rltest::TempHome home;
    struct Case {
        std::vector<std::shared_ptr<OstraWaypoint>> list;
        std::string text;
    };
    const Case cases[] = {
        {{}, ""},
        {encodedPoints({{38.5, -120.2}}), "_p~iF~ps|U"},
        {encodedPoints({{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}}), "_p~iF~ps|U_ulLnnqC_mqNvxq`@"},
        {encodedPoints({{38.5, -120.2}, {38.5, -120.2}}), "_p~iF~ps|U??"},
        {encodedPoints({{0, 0}, {0, -0.00001}}), "???@"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EncodedPolylineForWaypoints(c.list), c.text);
    }
}

TEST(EncodedPolyline, ScalesWithFloorAndZigzagsTheSign) {
    // -0.1 after scaling floors to -1, where truncation would give 0.
    EXPECT_EQ(EncodedPolylineCoordinateValue(-0.000001), -1);
    EXPECT_EQ(EncodedPolylineCoordinateValue(39.123456), 3912345);
    EXPECT_EQ(ZigzagEncodedPolylineValue(0), "?");
    EXPECT_EQ(ZigzagEncodedPolylineValue(-1), "@");
    EXPECT_EQ(ZigzagEncodedPolylineValue(1), "A");
    EXPECT_EQ(EncodedPolylineChunk(31), std::string(1, char(31 + 63)));
    // 32 needs two chunks: five zero bits plus the continuation bit 32, then the remaining 1.
    EXPECT_EQ(EncodedPolylineChunk(32), (std::string{char(32 + 63), char(1 + 63)}));
}

TEST(EncodedPolyline, CoordinatesBeyondThirtyTwoBitsSaturateAndStayPrintable) {
    rltest::TempHome home;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(EncodedPolylineCoordinateValue(nan), 0);
    EXPECT_EQ(EncodedPolylineCoordinateValue(2147483647.0), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(EncodedPolylineCoordinateValue(-1e300), std::numeric_limits<int32_t>::min());
    // The second latitude step, -9000000 - 2147483647, itself falls below the 32-bit range.
    const std::string text =
        EncodedPolylineForWaypoints(encodedPoints({{2147483647.0, 2147483647.0}, {-90, -180}, {nan, 1}, {0, 0}}));
    ASSERT_FALSE(text.empty());
    for (char c : text) {
        // A chunk is 0 to 63 with its continuation bit, so adding 63 gives 63 to 126.
        EXPECT_GE(c, 63);
        EXPECT_LE(c, 126);
    }
}
