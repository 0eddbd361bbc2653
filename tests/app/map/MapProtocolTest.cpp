/*
 * Drives the trip map through its public calls while fixes and errors are pushed into the shared
 * location source, then reads back regions, annotations, overlays and button pictures. The fixture
 * joins that source, an OstraGMap and a recording owner: a pushed fix travels from the source to
 * the map, which moves its marker and circle and then tells the owner. Fixes are awaited on the
 * run loop, so a test must wait for the owner's record before it looks at the map. The older
 * OstraMapView and the empty OstraRMMap are built inside their own tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/category/MKMapView+GLogo.h"
#include "app/map/OstraGMap.h"
#include "app/map/OstraGMapUserLocation.h"
#include "app/map/OstraLocateButton.h"
#include "app/map/OstraMapView.h"
#include "app/map/OstraRMMap.h"
#include "app/map/RoamlightLocationManager.h"
#include "app/widgets/OstraProgressHUD.h"
#include "platform/geo/LocationSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Renderer.h"
#include "tests/app/map/TripMapFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using tripmap::Kind;

namespace {

constexpr geo::Coordinate kProtocolFix{30.2590, 120.1520};

// Implements both interfaces so that one recorder can be the owner of an OstraGMap and the
// delegate of an OstraMapView. The coordinate is copied out at the moment of the call, so later
// moves of the marker do not change what was recorded.
struct MapOwner : OstraMapDelegate, OstraCustomAnnotationMapDelegate {
    std::vector<geo::Coordinate> located;
    int failed = 0;
    void updateMapWithLocation(const std::shared_ptr<OstraGMapUserLocation>& u) override {
        located.push_back(u->coordinate());
    }
    void updateMapFailed() override { ++failed; }
};

class MapProtocol : public ::testing::Test {
protected:
    // Leave to use the location is given before a test can ask for the marker. The start region is
    // 0.2 degrees across, far larger than the 500 m zoom, so a zoom cannot be mistaken for the
    // starting state.
    MapProtocol() {
        device->setAuthorizationStatus(geo::AuthorizationStatus::AuthorizedWhenInUse);
        map->setOwner(owner);
        (void)map->realMapView()->setRegion({kProtocolFix, {0.2, 0.2}}, false);
    }
    bool spinning() const { return OstraLocateButton::isShowingActivity(*map->locateBtn()); }
    // Waits for the first report only: located is not emptied, so a second call would return at
    // once on the old entry. A test that needs a further fix pushes it itself and waits for the
    // count, as the waypoint removal test does.
    void locate() {
        device->pushLocation(geo::Location(kProtocolFix, 40, core::Date::now()));
        ASSERT_TRUE(rltest::runUntil([&] { return !owner->located.empty(); }));
    }

    // Members are built in this order and destroyed in reverse, so the temporary home exists
    // before the map is created and outlives it.
    rltest::TempHome home;
    std::shared_ptr<geo::LocationSource> device = geo::LocationSource::shared();
    std::shared_ptr<MapOwner> owner = std::make_shared<MapOwner>();
    std::shared_ptr<OstraGMap> map = OstraGMap::create({0, 0, 320, 400});
};

}  // namespace

TEST_F(MapProtocol, TheMapIsBuiltWithItsLocateButtonAndNoEndMark) {
    EXPECT_FALSE(map->showEndpoint);
    EXPECT_EQ(map->autoresizingMask, unsigned(ui::ViewAutoresizingFlexibleHeight));
    auto button = map->locateBtn();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->superview(), map);
    EXPECT_EQ(button->frame(), (gfx::Rect{12, 12, 30, 30}));
    EXPECT_EQ(button->imageForState(ui::ControlStateNormal), ui::imageNamed("locateUser.png"));
    EXPECT_EQ(button->imageForState(ui::ControlStateHighlighted), ui::imageNamed("locateUser_highlight.png"));
    // The same button object is moved and given new pictures. On the 320 wide map its new frame
    // ends at 266 + 39 = 305, which leaves 15 points to the right edge.
    map->setNewMapUI(true);
    EXPECT_EQ(button->frame(), (gfx::Rect{266, 40, 39, 39}));
    EXPECT_EQ(button->imageForState(ui::ControlStateHighlighted), ui::imageNamed("trip_edit_map_local_btn_normal.png"));
    EXPECT_TRUE(map->isNewMapUI());
    EXPECT_EQ(map->realMapView(), map->map());
}

// 0 comes after 1 on purpose: the map starts out as Standard, so only a change back from Satellite
// shows that 0 is acted on.
TEST_F(MapProtocol, MapTypesOtherThanStreetAndSatelliteAreIgnored) {
    map->updateMapType(2);
    EXPECT_EQ(map->realMapView()->mapType(), geo::MapType::Standard);
    map->updateMapType(1);
    EXPECT_EQ(map->realMapView()->mapType(), geo::MapType::Satellite);
    map->updateMapType(0);
    EXPECT_EQ(map->realMapView()->mapType(), geo::MapType::Standard);
}

TEST_F(MapProtocol, TheLocateButtonShowsTheMarkerThenZoomsToIt) {
    EXPECT_EQ(map->userLocation(), nullptr);
    // The tap goes through the gesture simulator, so the button's wiring to the map is covered as
    // well as the method behind it.
    ASSERT_TRUE(ui::sim::tap(map->locateBtn()));
    ASSERT_NE(map->userLocation(), nullptr);
    EXPECT_TRUE(spinning());
    // Pressed again before a fix: the marker is at no place yet, the map stays.
    const auto before = map->realMapView()->region();
    map->moveToUser();
    EXPECT_EQ(map->realMapView()->region(), before);

    // With a fix the activity sign stops, and the accuracy of 40 given to the location becomes the
    // radius of the circle.
    locate();
    EXPECT_FALSE(spinning());
    EXPECT_EQ(owner->located.back(), map->userLocation()->coordinate());
    ASSERT_NE(map->locationCircle(), nullptr);
    EXPECT_EQ(map->locationCircle()->radius(), 40);
    map->moveToUser();
    const auto region = map->realMapView()->region();
    EXPECT_NEAR(region.center.latitude, map->userLocation()->coordinate().latitude, 1e-6);
    // 500 m square, widened by the map to its aspect.
    const auto square = map->realMapView()->regionThatFits(
        geo::CoordinateRegionMakeWithDistance(map->userLocation()->coordinate(), 500, 500));
    EXPECT_NEAR(region.span.latitudeDelta, square.span.latitudeDelta, 1e-9);
    EXPECT_NEAR(region.span.longitudeDelta, square.span.longitudeDelta, 1e-9);
    // 500 m of longitude at latitude 30.26 is about 500 / (111320 * 0.864) = 0.0052 degrees,
    // against the 0.2 the map started with.
    EXPECT_LT(region.span.longitudeDelta, 0.01);
    map->layoutIfNeeded();
    EXPECT_FALSE(map->userLocationView()->isHidden());
    // Writes a picture to look at when the variable names a directory; without it the test ends
    // here with nothing written.
    if (const char* dir = std::getenv("RL_MAP_PNG_DIR")) {
        ASSERT_TRUE(ui::renderToPng(map, std::string(dir) + "/located-map.png").ok());
    }
}

TEST_F(MapProtocol, WithoutLeaveToShowTheMarkerNothingHappens) {
    map->showUserLocationOnMap = false;
    map->showUserLocation(true);
    EXPECT_EQ(map->userLocation(), nullptr);
    EXPECT_FALSE(spinning());
    // The refusal has to come before the map registers with the shared location manager, not
    // merely before the marker is drawn.
    EXPECT_TRUE(RoamlightLocationManager::sharedInstance()->listeners().empty());
}

TEST_F(MapProtocol, RemovingAllWaypointsKeepsTheMarkerAndDropsTheCircle) {
    map->showWaypoints(std::make_shared<const IOstraMap::WaypointList>(tripmap::walk(8)));
    map->showUserLocation(true);
    locate();
    ASSERT_NE(map->locationCircle(), nullptr);
    map->removeAllWaypoints();
    const auto left = map->realMapView()->annotations();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front(), map->userLocation());
    EXPECT_TRUE(map->waypoints().empty());
    // Holds whether locationCircle() has become null or still hands out the old circle: what
    // counts is that the map no longer draws it.
    for (const auto& o : map->realMapView()->overlays()) EXPECT_NE(o, map->locationCircle());
    // The next fix draws a new circle.
    device->pushLocation(geo::Location({30.2700, 120.1600}, 25, core::Date::now()));
    // Waits for the second entry, because the one from locate() is still in the list.
    ASSERT_TRUE(rltest::runUntil([&] { return owner->located.size() == 2; }));
    const auto overlays = map->realMapView()->overlays();
    EXPECT_NE(std::find(overlays.begin(), overlays.end(), map->locationCircle()), overlays.end());
    // 25 tells the new circle from the removed one, whose radius was 40.
    EXPECT_EQ(map->locationCircle()->radius(), 25);
}

TEST_F(MapProtocol, AFailureShowsOnTheButtonUntilTheNextFix) {
    map->showUserLocation(true);
    // No run loop turn follows: an error reaches the owner and the button within this call, unlike
    // a fix.
    device->pushError(geo::kLocationErrorNetwork);
    EXPECT_EQ(owner->failed, 1);
    EXPECT_FALSE(spinning());
    EXPECT_EQ(map->locateBtn()->imageForState(ui::ControlStateNormal), ui::imageNamed("mapFail.png"));
    // No picture of its own when pressed: it shows the failure then too.
    EXPECT_EQ(map->locateBtn()->imageForState(ui::ControlStateHighlighted), ui::imageNamed("mapFail.png"));
    locate();
    EXPECT_EQ(map->locateBtn()->imageForState(ui::ControlStateNormal), ui::imageNamed("locateUser.png"));
}

TEST_F(MapProtocol, InvalidCentresAndRegionsLeaveTheMapWhereItWas) {
    const double nan = std::nan("");
    const auto before = map->realMapView()->region();
    // Three separate refusals: a NaN latitude, a latitude beyond 90 with size 0, where just the
    // centre would move, and a valid centre with a negative size.
    map->moveToCenter({nan, 120}, 500);
    map->moveToCenter({91, 120}, 0);
    map->moveToCenter({30, 120}, -5);  // a negative size is no region
    EXPECT_EQ(map->realMapView()->region(), before);

    // Size 0 moves the centre alone, while the positive size after it sets a region too.
    map->moveToCenter({30.3, 120.2}, 0);
    EXPECT_NEAR(map->realMapView()->centerCoordinate().latitude, 30.3, 1e-6);
    map->moveToCenter({30.3, 120.2}, 2000);
    const auto square =
        map->realMapView()->regionThatFits(geo::CoordinateRegionMakeWithDistance({30.3, 120.2}, 2000, 2000));
    EXPECT_NEAR(map->realMapView()->region().span.latitudeDelta, square.span.latitudeDelta, 1e-9);

    auto older = OstraMapView::create({0, 0, 320, 400});
    ASSERT_TRUE(older->map()->setRegion({kProtocolFix, {1, 1}}, false));
    const auto olderBefore = older->map()->region();
    older->moveToCenter({nan, nan}, 1000);
    EXPECT_EQ(older->map()->region(), olderBefore);
}

TEST_F(MapProtocol, PinsDropInOneAfterAnotherPastTheOwnPositionsView) {
    auto walk = tripmap::walk(15);
    std::vector<std::shared_ptr<OstraWaypoint>> animated;
    // The waypoints are shared pointers, so flags set here are seen by the map when the same list
    // is shown below. Trackpoints are left out of the drop.
    for (const auto& w : walk) {
        if (w->isTrackpoint()) continue;
        w->needAnimation = true;
        animated.push_back(w);
    }
    map->showUserLocation(true);
    locate();
    map->layoutIfNeeded();
    auto batch = std::vector<std::shared_ptr<geo::AnnotationView>>{map->userLocationView()};
    map->showWaypoints(std::make_shared<const IOstraMap::WaypointList>(walk));
    for (const auto& w : animated) {
        auto pin = w->annotation();
        // The delay is set when the view is asked for, so every pin must have had its view made
        // before the batch is announced.
        EXPECT_DOUBLE_EQ(pin->animationDelay, 0.3);
        batch.push_back(map->mapViewViewForAnnotation(*map->realMapView(), pin));
    }
    // The own position's view first in the batch: the pins after it still fall.
    map->mapViewDidAddAnnotationViews(*map->realMapView(), batch);
    for (const auto& w : animated) {
        // Both the flag and the delay are spent by the drop, so showing the same waypoint again
        // does not make it fall a second time.
        EXPECT_FALSE(w->needAnimation);
        EXPECT_EQ(w->annotation()->animationDelay, 0);
    }
    // The map ends centred on the last pin that fell.
    EXPECT_NEAR(map->realMapView()->centerCoordinate().latitude, animated.back()->properCoordinate().latitude, 1e-6);
}

TEST_F(MapProtocol, TheCalloutInABatchPopsUp) {
    auto text = tripmap::waypoint(Kind::Text, kProtocolFix, 0);
    map->showWaypoints(std::make_shared<const IOstraMap::WaypointList>(IOstraMap::WaypointList{text}));
    map->layoutIfNeeded();
    map->showUserLocation(true);
    locate();
    map->layoutIfNeeded();
    map->calloutAnnotation()->setSelectedAnnotation(text->annotation());
    // Hidden by hand, so that the full alpha below can come from nothing but the batch call.
    map->calloutAnnotationView()->setAlpha(0);
    map->mapViewDidAddAnnotationViews(*map->realMapView(), {map->userLocationView(), map->calloutAnnotationView()});
    EXPECT_EQ(map->calloutAnnotationView()->alpha(), 1.0) << "popped up";
}

TEST_F(MapProtocol, TheLogoMovesThroughTheProtocol) {
    map->relocateLogo();
    // The map is 400 high: the logo's top goes to 325 when moved and to 370 when restored.
    EXPECT_EQ(map->realMapView()->logoView()->frame().origin.y, 400 - 75);
    map->restoreLogo();
    EXPECT_EQ(map->realMapView()->logoView()->frame().origin.y, 400 - 30);
}

TEST_F(MapProtocol, TheOlderMapRestartsItsMarkerAndClearsProgressOverlays) {
    auto older = OstraMapView::create({0, 0, 320, 400});
    auto listener = std::make_shared<MapOwner>();
    // The older map is given its listener through the delegate field; the fixture's owner belongs
    // to the other map and hears nothing from this one.
    older->delegate = listener;
    EXPECT_FALSE(older->showEndpoint);
    OstraProgressHUD::showProgressHUD(older->map());
    ASSERT_TRUE(ui::sim::tap(older->locateBtn()));
    // The progress overlay was added as a subview of the inner map, and the tap must have taken it
    // away.
    for (const auto& v : older->map()->subviews()) EXPECT_EQ(std::dynamic_pointer_cast<OstraProgressHUD>(v), nullptr);
    ASSERT_NE(older->userLocation(), nullptr);
    // This map tells its delegate, when the delegate also answers as an owner.
    device->pushLocation(geo::Location(kProtocolFix, 40, core::Date::now()));
    ASSERT_TRUE(rltest::runUntil([&] { return !listener->located.empty(); }));
    EXPECT_EQ(listener->located.front(), older->userLocation()->coordinate());

    device->pushError(geo::kLocationErrorNetwork);
    EXPECT_EQ(older->locateBtn()->imageForState(ui::ControlStateHighlighted), ui::imageNamed("mapFail.png"));
}

TEST(MapProtocolStandBy, TheEmptyMapAnswersNothing) {
    rltest::TempHome home;
    auto empty = std::make_shared<OstraRMMap>();
    // The calls go through the interface, as a caller that does not know which map it holds would
    // make them. Null waypoints are accepted, and callers must expect null from the getters.
    IOstraMap& map = *empty;
    map.showWaypoints(nullptr);
    map.moveToCenter({30, 120}, 100);
    map.updateMapType(1);
    EXPECT_EQ(map.realMapView(), nullptr);
    EXPECT_EQ(map.userLocation(), nullptr);
    EXPECT_EQ(map.locateBtn(), nullptr);
}
