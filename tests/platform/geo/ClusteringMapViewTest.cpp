/*
 * Checks how the map groups pins into clusters, and how the groups react when the zoom, the cell
 * size, the ignore list or the set of pins changes. The tests set a region first, since the zoom
 * decides how many degrees a cell covers, then add pins and read the outcome from
 * displayedAnnotations(), with clusters() picking out the groups. Grouping is expected to be
 * current as soon as a setter returns; the run loop is drained just where a view or a selection is
 * involved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "platform/geo/ClusteringMapView.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using namespace geo;

namespace {

class ClusteringMapViewTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    std::shared_ptr<ClusteringMapView> map = ClusteringMapView::create({0, 0, 320, 480});

    // `count` pins in a square `side` degrees wide around (40, 10).
    static std::vector<AnnotationPtr> square(int count, double side) {
        std::vector<AnnotationPtr> out;
        const int perRow = 10;
        for (int i = 0; i < count; ++i) {
            // i / perRow is whole-number division and gives the row. The spacing is side / 10, so
            // square(100, 0.05) steps by 0.005 and its last pin lies at 40.045, 10.045; ten pins
            // or fewer make a single row.
            double dx = (i % perRow) * side / perRow, dy = (i / perRow) * side / perRow;
            out.push_back(std::make_shared<PointAnnotation>(Coordinate{40 + dy, 10 + dx}));
        }
        return out;
    }
    std::vector<std::shared_ptr<ClusterAnnotation>> clusters() const {
        std::vector<std::shared_ptr<ClusterAnnotation>> out;
        for (const auto& a : map->displayedAnnotations())
            if (auto c = std::dynamic_pointer_cast<ClusterAnnotation>(a)) out.push_back(c);
        return out;
    }
};

TEST_F(ClusteringMapViewTest, AHundredPinsInOneCellAreOneClusterOfAHundred) {
    // A cell of 60 points is about 2 degrees at this zoom; the pins span 0.05.
    ASSERT_TRUE(map->setRegion({{40, 10}, {10, 10}}, false));
    auto pins = square(100, 0.05);
    map->addAnnotations(pins);
    auto found = clusters();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->count(), 100u);
    EXPECT_EQ(found[0]->title(), "100");
    // A set drops repeats, so a size of 100 means that no pin was listed twice; with the loop
    // below, the members are exactly the pins added.
    std::set<Annotation*> members;
    for (const auto& m : found[0]->members()) members.insert(m.get());
    EXPECT_EQ(members.size(), 100u);
    for (const auto& p : pins) EXPECT_TRUE(members.count(p.get()));
    EXPECT_EQ(map->displayedAnnotations().size(), 1u);
    EXPECT_EQ(map->annotations().size(), 100u) << "annotations() still answers everything added";
    // The cluster sits among its members.
    EXPECT_NEAR(found[0]->coordinate().latitude, 40.02, 0.03);
    EXPECT_NEAR(found[0]->coordinate().longitude, 10.02, 0.03);
    EXPECT_EQ(map->annotationsInMapRect(MapRectForCoordinateRegion({{40, 10}, {1, 1}})).size(), 1u);

    // The delegate sees the cluster when its view is made.
    rltest::drain();
    EXPECT_TRUE(map->viewForAnnotation(found[0]));
}

TEST_F(ClusteringMapViewTest, ZoomingInSplitsTheClusterAndZoomingOutJoinsIt) {
    ASSERT_TRUE(map->setRegion({{40, 10}, {10, 10}}, false));
    map->addAnnotations(square(100, 0.05));
    ASSERT_EQ(clusters().size(), 1u);

    // Neighbours 0.005 degrees apart are now some 32 points from each other, so a 60 point cell
    // can still hold a few. How they fall into cells is left open, and the test fixes the sum
    // instead of the number of groups.
    ASSERT_TRUE(map->setRegion({{40.02, 10.02}, {0.05, 0.05}}, false));
    size_t shown = map->displayedAnnotations().size();
    EXPECT_GT(shown, 1u);
    size_t total = 0;
    for (const auto& a : map->displayedAnnotations()) {
        auto c = std::dynamic_pointer_cast<ClusterAnnotation>(a);
        total += c ? c->count() : 1;
    }
    EXPECT_EQ(total, 100u) << "every pin is shown once, alone or in a cluster";

    ASSERT_TRUE(map->setRegion({{40, 10}, {10, 10}}, false));
    ASSERT_EQ(clusters().size(), 1u);
    EXPECT_EQ(clusters()[0]->count(), 100u);

    // A pan that keeps the members keeps the cluster object.
    auto before = clusters()[0];
    ASSERT_TRUE(map->setCenterCoordinate({40.5, 10.5}, false));
    ASSERT_EQ(clusters().size(), 1u);
    // before still owns the old cluster, so its address cannot be reused and the pointers cannot
    // match by chance.
    EXPECT_EQ(clusters()[0], before);
}

TEST_F(ClusteringMapViewTest, NoneOrOnePinMakesNoCluster) {
    ASSERT_TRUE(map->setRegion({{40, 10}, {10, 10}}, false));
    EXPECT_TRUE(map->displayedAnnotations().empty());
    auto one = std::make_shared<PointAnnotation>(Coordinate{40, 10});
    map->addAnnotation(one);
    EXPECT_TRUE(clusters().empty());
    EXPECT_EQ(map->displayedAnnotations(), std::vector<AnnotationPtr>{one});

    // Two pins in different cells stay apart; the cell size decides.
    auto other = std::make_shared<PointAnnotation>(Coordinate{41, 11});
    map->addAnnotation(other);
    // The pins are one degree apart, roughly 30 points at this zoom: more than a cell of 10, far
    // less than one of 400. Each setter regroups at once, with no drain between.
    map->setClusterSize(10);
    EXPECT_TRUE(clusters().empty());
    map->setClusterSize(400);
    ASSERT_EQ(clusters().size(), 1u);
    EXPECT_EQ(clusters()[0]->count(), 2u);
    map->setClusteringEnabled(false);
    EXPECT_EQ(map->displayedAnnotations().size(), 2u);
}

TEST_F(ClusteringMapViewTest, ASelectedPinSwallowedByAClusterIsDeselected) {
    ASSERT_TRUE(map->setRegion({{40.02, 10.02}, {0.05, 0.05}}, false));
    auto pins = square(4, 0.02);
    map->addAnnotations(pins);
    // Zoomed in this far, pins 0.002 degrees apart are about 13 points from each other, so a cell
    // of 1 leaves pins[0] on its own and selectable.
    map->setClusterSize(1);
    rltest::drain();
    map->selectAnnotation(pins[0], false);
    ASSERT_EQ(map->selectedAnnotations(), std::vector<AnnotationPtr>{pins[0]});
    ASSERT_TRUE(map->setRegion({{40, 10}, {10, 10}}, false));
    // At 10 degrees the row of four spans about 0.2 points, so it fits a 60 point cell and the
    // selected pin is no longer displayed by itself.
    map->setClusterSize(60);
    EXPECT_TRUE(map->selectedAnnotations().empty());
}

}  // namespace

TEST_F(ClusteringMapViewTest, AnnotationsToIgnoreShowAsThemselvesAmongTheirNeighbours) {
    ASSERT_TRUE(map->setRegion({{40, 10}, {10, 10}}, false));
    auto pins = square(10, 0.05);
    auto bubble = std::make_shared<PointAnnotation>(Coordinate{40.01, 10.01});
    map->setAnnotationsToIgnore({bubble});
    map->addAnnotations(pins);
    map->addAnnotation(bubble);
    ASSERT_EQ(clusters().size(), 1u);
    EXPECT_EQ(clusters()[0]->count(), 10u) << "the ignored one is not a member";
    auto shown = map->displayedAnnotations();
    EXPECT_EQ(shown.size(), 2u);
    // Ignored annotations come after the groups in the displayed order.
    EXPECT_EQ(shown.back(), bubble);

    map->setAnnotationsToIgnore({});
    ASSERT_EQ(clusters().size(), 1u);
    EXPECT_EQ(clusters()[0]->count(), 11u) << "no longer ignored: grouped again";
    map->removeAnnotation(bubble);
    map->setAnnotationsToIgnore({bubble});
    EXPECT_EQ(map->displayedAnnotations().size(), 1u) << "an ignored annotation off the map shows nowhere";
}

TEST_F(ClusteringMapViewTest, NeighboursAcrossACellBorderAreOneGroupButFarCellsAreNot) {
    ASSERT_TRUE(map->setRegion({{40, 10}, {10, 10}}, false));
    // clusterSize() is in screen points and scale() in screen points per map point, so the
    // quotient is the cell in map points.
    const double cell = map->clusterSize() / map->projection().scale();  // map points
    // Two pins a few points apart on either side of a cell border, and one
    // three cells further on.
    const double borderX = std::ceil(MapPointForCoordinate({40, 10}).x / cell) * cell;
    // Half a cell below a row border, so just the vertical border at borderX can part the pins.
    // borderX is the first multiple of the cell at or right of longitude 10.
    const double y = (std::floor(MapPointForCoordinate({40, 10}).y / cell) + 0.5) * cell;
    const double point = 1 / map->projection().scale();
    auto left = std::make_shared<PointAnnotation>(CoordinateForMapPoint({borderX - 3 * point, y}));
    auto right = std::make_shared<PointAnnotation>(CoordinateForMapPoint({borderX + 3 * point, y}));
    // left and right are 6 screen points apart though their cells differ; far has at least one
    // whole empty cell before it, so it must not be drawn in.
    auto far = std::make_shared<PointAnnotation>(CoordinateForMapPoint({borderX + 3 * cell, y}));
    map->addAnnotations({left, right, far});
    auto found = clusters();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->count(), 2u);
    EXPECT_EQ(map->displayedAnnotations().size(), 2u) << "the pair, and the far pin as itself";
}
