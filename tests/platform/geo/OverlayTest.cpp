/*
 * Checks how map lines turn into drawable paths and how overlays report the area they cover. The
 * line tests write points in view coordinates, shift them into map space and run them through
 * projectedLinePath, then flatten the result to vertices and count its strokes. One test takes the
 * opposite view: it measures how far the original points lie from the drawn line at several zooms.
 * The rest cover cutting a long path into pieces, and the bounding boxes and intersection of
 * Polyline and Circle, down to empty, invalid and flat shapes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/geo/Overlay.h"

using namespace geo;

namespace {

// A projection of 100 x 100 points with one map point per view point, so
// that test lines can be written in view points.
const MapProjection kView{MapRectMake(1000, 1000, 100, 100), {100, 100}};

// Adds the origin of kView, so {10, 10} becomes map point {1010, 1010} and projects back to {10,
// 10}.
std::vector<MapPoint> line(std::initializer_list<gfx::Point> viewPoints) {
    std::vector<MapPoint> out;
    for (auto p : viewPoints) out.push_back({p.x + 1000, p.y + 1000});
    return out;
}

// Takes the first point of each element, moves included, so two strokes come out as one flat list;
// moves() tells how many strokes there were.
std::vector<gfx::Point> vertices(const gfx::Path& path) {
    std::vector<gfx::Point> out;
    for (const auto& e : path.elements()) out.push_back(e.p[0]);
    return out;
}

// The comparison adds 0 or 1, so the sum is the number of separate strokes.
size_t moves(const gfx::Path& path) {
    size_t n = 0;
    for (const auto& e : path.elements()) n += e.op == gfx::Path::Op::Move;
    return n;
}

TEST(LinePath, CullsWhatIsOutOfSightAndThinsWhatAPixelCannotShow) {
    const gfx::Rect clip(0, 0, 100, 100);
    struct Case {
        const char* what;
        std::vector<MapPoint> points;
        std::vector<gfx::Point> expected;
        size_t moves;
    };
    // The clip test goes by line, not by point: {-50, 50} to {150, 50} has both ends outside and
    // stays. In the last but one case the two lines that meet at {60, -40} lie wholly above the
    // view, so that vertex goes and a second move starts at {70, -30}. A lone point becomes a move
    // and a line of no length, hence two equal vertices.
    const Case cases[] = {
        {"entirely left of the view", line({{-50, 10}, {-40, 90}, {-60, 50}}), {}, 0},
        {"crossing the view between two outside points", line({{-50, 50}, {150, 50}}), {{-50, 50}, {150, 50}}, 1},
        {"dense points on a straight line keep their ends",
         line({{10, 10}, {10.1, 10}, {10.2, 10}, {30, 10}, {60, 10}}),
         {{10, 10}, {60, 10}},
         1},
        {"a spike is kept",
         line({{10, 10}, {20, 10}, {20.5, 40}, {21, 10}, {30, 10}}),
         {{10, 10}, {20, 10}, {20.5, 40}, {21, 10}, {30, 10}},
         1},
        {"leaving and coming back lifts the pen",
         line({{10, 10}, {50, -30}, {60, -40}, {70, -30}, {90, 10}}),
         {{10, 10}, {50, -30}, {70, -30}, {90, 10}},
         2},
        {"a single point in sight", line({{5, 5}}), {{5, 5}, {5, 5}}, 1},
    };
    for (const auto& k : cases) {
        gfx::Path path = projectedLinePath(k.points, kView, 0, clip, 0, 0.5);
        auto got = vertices(path);
        // Has to stop the test here, since the loop below indexes both lists by the size of one.
        ASSERT_EQ(got.size(), k.expected.size()) << k.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, k.expected[i].x, 1e-9) << k.what << " vertex " << i;
            EXPECT_NEAR(got[i].y, k.expected[i].y, 1e-9) << k.what << " vertex " << i;
        }
        EXPECT_EQ(moves(path), k.moves) << k.what;
    }
}

// The distance from `p` to the nearest line of the path.
double distanceToPath(gfx::Point p, const gfx::Path& path) {
    // A path without lines stays infinitely far away, so it cannot pass a tolerance check.
    double best = INFINITY;
    gfx::Point last;
    for (const auto& e : path.elements()) {
        // A move just sets the start of the next line; the gap between two strokes must not count
        // as drawn.
        if (e.op == gfx::Path::Op::Line) best = std::min(best, distanceToSegment(p, last, e.p[0]));
        last = e.p[0];
    }
    return best;
}

// A dense, winding track: 20,000 fixes a few map points apart that wander
// across 1,000 x 1,000 map points and double back on themselves.
std::vector<MapPoint> windingTrack() {
    std::vector<MapPoint> out;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        // Divides by n - 1 so that t runs from 0 to 1 with both ends included. The first sine
        // changes x by up to 120 * 9 * pi, about 3390 per unit of t, against the steady 1000,
        // which is what makes the track run backwards in places.
        const double t = double(i) / (n - 1);
        out.push_back({1000 + 1000 * t + 120 * std::sin(t * 9 * M_PI),
                       1000 + 500 + 400 * std::sin(t * 3 * M_PI) + 60 * std::cos(t * 23 * M_PI)});
    }
    return out;
}

TEST(LinePath, EveryPointInSightLiesOnTheDrawnLineAtEveryZoom) {
    const auto track = windingTrack();
    const gfx::Rect clip(0, 0, 100, 100);
    struct Zoom {
        const char* what;
        MapPoint centre;
        double width;  // map points across the view
        double tolerance;
    };
    const MapPoint middle{1500, 1500};
    // The three close zooms are centred on a point of the track itself, so at least that one is in
    // sight.
    const Zoom zooms[] = {
        {"the whole track", middle, 1100, 0.5},
        {"the whole track, a finer tolerance", middle, 1100, 0.25},
        {"far out", middle, 50000, 0.5},
        {"a quarter", track[5000], 300, 0.5},
        {"close in", track[12000], 20, 0.5},
        {"closer than the fixes", track[17000], 0.5, 0.5},
    };
    for (const auto& z : zooms) {
        SCOPED_TRACE(z.what);
        const MapProjection projection{
            MapRectMake(z.centre.x - z.width / 2, z.centre.y - z.width / 2, z.width, z.width), {100, 100}};
        gfx::Path path = projectedLinePath(track, projection, 0, clip, 0, z.tolerance);
        size_t inSight = 0;
        double worst = 0;
        for (const auto& m : track) {
            const gfx::Point p = projection.pointForMapPoint(m);
            // Points outside the clip may have been dropped with their lines, so nothing is asked
            // of them.
            if (p.x < clip.minX() || p.x > clip.maxX() || p.y < clip.minY() || p.y > clip.maxY()) continue;
            ++inSight;
            worst = std::max(worst, distanceToPath(p, path));
        }
        // With no point checked, worst would stay 0 and the next line would pass without testing
        // anything.
        ASSERT_GT(inSight, 0u);
        EXPECT_LE(worst, z.tolerance + 1e-9) << "a point in sight lies off the drawn line";
        // Thinned all the same where the fixes lie closer than the tolerance.
        if (projection.scale() < 0.2) EXPECT_LT(vertices(path).size(), track.size() / 20);
    }
}

// Half of the 6-point width is 3, exactly the distance to the edge, so this sits on the limit of
// what must still draw.
TEST(LinePath, AWideLineJustOutsideStillDraws) {
    // 3 points beyond the top edge: within a 6-point line's reach.
    auto points = line({{10, -3}, {90, -3}});
    EXPECT_TRUE(projectedLinePath(points, kView, 0, {0, 0, 100, 100}, 0, 0.5).isEmpty());
    EXPECT_FALSE(projectedLinePath(points, kView, 0, {0, 0, 100, 100}, 6, 0.5).isEmpty());
}

TEST(LinePath, PiecesShareTheirEnds) {
    gfx::Path path;
    path.moveTo({0, 0});
    for (int i = 1; i <= 10; ++i) path.lineTo({double(i), double(i % 2)});
    path.moveTo({50, 50});
    path.lineTo({60, 60});
    // A piece holds up to four elements: its opening move and three lines.
    auto pieces = splitPath(path, 4);
    ASSERT_EQ(pieces.size(), 5u);  // 10 lines in pieces of 3, 3, 3 and 1, then the second part
    std::vector<gfx::Point> joined;
    size_t lines = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const auto& e = pieces[i].elements();
        ASSERT_EQ(e.front().op, gfx::Path::Op::Move);
        // Pieces 1 to 3 continue the first part, so each reopens where the one before ended. Piece
        // 4 starts the second part and shares nothing.
        if (i > 0 && i < 4) {
            EXPECT_EQ(e.front().p[0], pieces[i - 1].elements().back().p[0]) << "piece " << i;
        }
        // Skips the opening move; 3 + 3 + 3 + 1 + 1 gives the 11 lines.
        for (size_t j = 1; j < e.size(); ++j) ++lines;
    }
    EXPECT_EQ(lines, 11u) << "every line drawn once";
    EXPECT_EQ(pieces.back().elements().front().p[0], (gfx::Point{50, 50}));
}

TEST(Overlays, BoundingRectanglesOfLinesAndCircles) {
    auto empty = Polyline::polylineWithCoordinates({});
    EXPECT_TRUE(MapRectIsNull(empty->boundingMapRect()));
    EXPECT_FALSE(CoordinateIsValid(empty->coordinate()));

    auto route = Polyline::polylineWithCoordinates({{48.8, 2.2}, {48.9, 2.5}, {48.85, 2.3}});
    MapRect box = route->boundingMapRect();
    EXPECT_EQ(route->pointCount(), 3u);
    // A negative inset grows the box by one map point per side, so points lying exactly on an edge
    // do not depend on rounding or on which edges count as inside.
    for (const auto& p : route->points()) EXPECT_TRUE(MapRectContainsPoint(MapRectInset(box, -1, -1), p));
    EXPECT_NEAR(box.minX(), MapPointForCoordinate({48.8, 2.2}).x, 1e-6);
    // Map points grow southwards, so the lowest latitude gives the largest y.
    EXPECT_NEAR(box.maxY(), MapPointForCoordinate({48.8, 2.2}).y, 1e-6);

    // A circle's box is its radius in map points around the centre.
    auto circle = Circle::circleWithCenterCoordinate({60, 10}, 1000);
    MapRect c = circle->boundingMapRect();
    EXPECT_NEAR(c.size.width, 2000 * MapPointsPerMeterAtLatitude(60), 1e-6);
    EXPECT_NEAR(c.midX(), MapPointForCoordinate({60, 10}).x, 1e-6);
    // An invalid centre gives a null box, and a negative radius is taken as 0.
    EXPECT_TRUE(MapRectIsNull(Circle::circleWithCenterCoordinate(kCoordinateInvalid, 10)->boundingMapRect()));
    EXPECT_EQ(Circle::circleWithCenterCoordinate({0, 0}, -5)->radius(), 0);
}

// The street has a box of no height and the avenue one of no width, so an intersection test that
// asks for some area would miss both. An empty line has a null box and meets nothing.
TEST(Overlays, ALineAlongAParallelOrAMeridianMeetsTheRectanglesItCrosses) {
    const MapRect sight = MapRectForCoordinateRegion({{30.25, 120.15}, {0.1, 0.1}});
    auto street = Polyline::polylineWithCoordinates({{30.25, 120.14}, {30.25, 120.16}});
    auto avenue = Polyline::polylineWithCoordinates({{30.24, 120.15}, {30.26, 120.15}});
    EXPECT_EQ(street->boundingMapRect().size.height, 0);
    EXPECT_TRUE(street->intersectsMapRect(sight)) << "a flat box still counts";
    EXPECT_TRUE(avenue->intersectsMapRect(sight));
    EXPECT_FALSE(street->intersectsMapRect(MapRectForCoordinateRegion({{40, 10}, {0.1, 0.1}})));
    EXPECT_FALSE(Polyline::polylineWithCoordinates({})->intersectsMapRect(sight));
}

}  // namespace
