/*
 * Checks what the trip map makes of a waypoint list: the sorted points it keeps, the pins and the
 * route line, their views, and the end point it may add. The fixture's show() sets the list, fits
 * the region to it and lays the view out, in that order, so that the pins are in sight when their
 * views are made. pins() and route() then read the result back from the map. Further tests cover
 * the delayed selection of a waypoint, the switch of map type, the own-location marker with its
 * circle, and the avatar.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "app/category/MKMapView+GLogo.h"
#include "app/map/OstraAvatarAnnotation.h"
#include "app/map/OstraCustomAnnotationMap.h"
#include "app/map/OstraGMapUserLocation.h"
#include "app/map/OstraMapAnnotationBase.h"
#include "app/map/RoamlightLocationManager.h"
#include "platform/core/Device.h"
#include "platform/geo/LocationSource.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Renderer.h"
#include "tests/app/map/TripMapFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using tripmap::Kind;
using WaypointList = OstraCustomAnnotationMap::WaypointList;

namespace {

// The two places are about 5 km apart, so their pins stand well clear of each other on the fitted
// map.
constexpr geo::Coordinate kLingyin{30.2420, 120.1010};
constexpr geo::Coordinate kBrokenBridge{30.2590, 120.1520};

// Counts are enough here, as the tests ask how often a callback came and not in which order.
struct MapEvents : OstraCustomAnnotationMapDelegate {
    int startReady = 0;
    int arrived = 0;
    void startPointIsReady() override { ++startReady; }
    void avatarArrived() override { ++arrived; }
};

class TripMapView : public ::testing::Test {
protected:
    // The end mark keeps its default, which is on. Tests that need the list as given switch it off
    // before they set waypoints.
    TripMapView() { view->delegate = events; }

    // The pins on the map, in the order they were added.
    std::vector<std::shared_ptr<OstraMapAnnotationBase>> pins() const {
        std::vector<std::shared_ptr<OstraMapAnnotationBase>> out;
        // Annotations that are not a OstraMapAnnotationBase fail the first cast; the second one
        // drops the avatar, so it is not counted as a pin.
        for (const auto& a : view->map()->annotations())
            if (auto pin = std::dynamic_pointer_cast<OstraMapAnnotationBase>(a);
                pin && !std::dynamic_pointer_cast<OstraAvatarAnnotation>(a))
                out.push_back(pin);
        return out;
    }
    // Returns the first polyline among the overlays, or null. A redraw makes a new line object, so
    // comparing the pointers from two calls tells whether the map was drawn again in between.
    std::shared_ptr<geo::Polyline> route() const {
        for (const auto& o : view->map()->overlays())
            if (auto line = std::dynamic_pointer_cast<geo::Polyline>(o)) return line;
        return nullptr;
    }
    // Takes the list by value, so the caller's own list keeps its order and indexes while the map
    // sorts.
    void show(WaypointList list) {
        view->setWaypoints(std::move(list));
        OstraCustomAnnotationMap::zoomToFitMapAnnotations(*view, {}, false);
        view->layoutIfNeeded();
    }

    rltest::TempHome home;
    std::shared_ptr<MapEvents> events = std::make_shared<MapEvents>();
    std::shared_ptr<OstraCustomAnnotationMap> view = OstraCustomAnnotationMap::create({0, 0, 320, 200});
};

}  // namespace

TEST_F(TripMapView, ThirtyWaypointsDrawAsPinsOnTheirPointsAndOneRoute) {
    auto walk = tripmap::walk(30);
    std::reverse(walk.begin(), walk.end());  // the map sorts by date itself
    show(walk);
    // Puts the own marker on the map, which the checks at the end of this test need.
    view->startCustomLocate();
    GLogo::avoidBlankMapTiles(*view->map());
    view->layoutIfNeeded();
    const auto path = home.root() / "trip-map.png";
    ASSERT_TRUE(ui::renderToPng(view, path).ok());
    // With RL_MAP_PNG_DIR set, the same picture is also written to a place outside the test's
    // temporary home.
    if (const char* dir = std::getenv("RL_MAP_PNG_DIR")) {
        ASSERT_TRUE(ui::renderToPng(view, std::string(dir) + "/trip-map.png").ok());
    }

    const auto& shown = view->waypoints();
    ASSERT_EQ(shown.size(), 31u) << "30 points and the end point after the last track point";
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), [](auto& a, auto& b) { return a->date < b->date; }));

    // Photos and texts have pins, track points none: 6 photos, 4 texts of 30.
    const auto onMap = pins();
    ASSERT_EQ(onMap.size(), 10u);
    for (const auto& pin : onMap) {
        auto pinView = view->map()->viewForAnnotation(pin);
        ASSERT_NE(pinView, nullptr) << "every pin is in sight";
        EXPECT_EQ(pinView->reuseIdentifier(), pin->identifier());
        EXPECT_EQ(pinView->image(), pin->image());
        EXPECT_EQ(pinView->bounds().size, ui::imageSize(pin->image()));
        const gfx::Point at = view->map()->convertCoordinateToPoint(pin->coordinate(), view->map());
        EXPECT_NEAR(pinView->center().x, at.x, 1e-6);
        // The pin's centre is 15 points above its coordinate: a waypoint at y = 100 has its pin
        // centred at y = 85.
        EXPECT_NEAR(pinView->center().y, at.y - 15, 1e-6);
        EXPECT_TRUE(view->bounds().contains(at));
    }
    // The list went in backwards, so the start pin can be first here only if the pins were added
    // in date order.
    EXPECT_EQ(onMap.front()->identifier(), "startpoint");

    auto line = route();
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->pointCount(), 31u);
    // The line runs through the track points too, so it has 31 points against 10 pins.
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(line->points()[i], geo::MapPointForCoordinate(shown[i]->properCoordinate()));
    auto lineView = std::dynamic_pointer_cast<geo::PolylineView>(view->map()->viewForOverlay(line));
    ASSERT_NE(lineView, nullptr);
    EXPECT_EQ(lineView->strokeColor, gfx::Color::fromBytes(74, 189, 204));

    // The own marker is on the map but shows nothing before a fix, nor a circle.
    ASSERT_NE(view->userLocation(), nullptr);
    const auto all = view->map()->annotations();
    EXPECT_NE(std::find(all.begin(), all.end(), view->userLocation()), all.end());
    auto markerView = view->map()->viewForAnnotation(view->userLocation());
    // Outside the region in sight the marker may have no view at all, so both outcomes are
    // accepted; the next step forces a view to be made.
    EXPECT_TRUE(!markerView || markerView->isHidden());
    // Even where (0, 0) is in sight, the marker's view is made hidden.
    ASSERT_TRUE(view->map()->setRegion({{0, 0}, {10, 10}}, false));
    view->layoutIfNeeded();
    ASSERT_NE(view->userLocationView(), nullptr);
    EXPECT_EQ(view->map()->viewForAnnotation(view->userLocation()), view->userLocationView());
    EXPECT_TRUE(view->userLocationView()->isHidden());
    EXPECT_EQ(view->userLocationView()->reuseIdentifier(), "userlocation");
    EXPECT_EQ(view->locationCircle(), nullptr);
    // One call in total, although the view was laid out several times and the region changed in
    // between.
    EXPECT_EQ(events->startReady, 1);
}

// Several photos taken where the trip starts (or ends) each get a pin on the same spot: the start's flag and the
// end's picture are drawn over them, not hidden under the last photo's pin.
TEST_F(TripMapView, TheStartAndEndPinsLieInFrontOfThePinsOnTheirSpot) {
    WaypointList list;
    auto start = tripmap::waypoint(Kind::Photo, kLingyin, 0);
    start->isStartPoint = true;
    start->setPoi(tripmap::poiOfType(11));
    list.push_back(start);
    // These photos are dated 60 to 240 s, after the start, so their pins follow the start's and
    // could cover it if nothing brought it forward.
    for (int i = 1; i <= 4; ++i) {
        auto same = tripmap::waypoint(Kind::Photo, kLingyin, i * 60.0);
        same->setPoi(tripmap::poiOfType(11));
        list.push_back(same);
    }
    std::vector<std::shared_ptr<OstraWaypoint>> atEnd;
    for (int i = 0; i < 4; ++i) {
        atEnd.push_back(tripmap::waypoint(Kind::Photo, kBrokenBridge, 600 + i * 60.0));
        list.push_back(atEnd.back());
    }
    show(list);
    // Later subviews are drawn over earlier ones, so a greater index means lying in front.
    // ASSERT_TRUE cannot be used in a lambda that returns a value, hence the expectation followed
    // by -1 when the pin has no view on the map.
    auto indexOf = [&](const std::shared_ptr<OstraWaypoint>& w) {
        auto pinView = view->map()->viewForAnnotation(w->annotation());
        EXPECT_TRUE(pinView && pinView->superview());
        if (!pinView || !pinView->superview()) return -1;
        const auto& siblings = pinView->superview()->subviews();
        return static_cast<int>(std::find(siblings.begin(), siblings.end(), pinView) - siblings.begin());
    };
    ASSERT_EQ(start->annotation()->identifier(), "startpoint");
    EXPECT_EQ(view->map()->viewForAnnotation(start->annotation())->image(), ui::imageNamed("map_flag.png"));
    // list[0] is the start itself, so the comparison begins at 1.
    for (size_t i = 1; i <= 4; ++i) EXPECT_GT(indexOf(start), indexOf(list[i])) << "photo pin " << i;
    ASSERT_EQ(atEnd.back()->annotation()->identifier(), "endPoint");
    // The bound leaves out the last photo, which is the end pin being compared, and avoids
    // subtracting from an unsigned size.
    for (size_t i = 0; i + 1 < atEnd.size(); ++i) EXPECT_GT(indexOf(atEnd.back()), indexOf(atEnd[i]));
}

TEST_F(TripMapView, ALastTrackPointGetsAnEndPointAHundredSecondsLater) {
    // Dated 600 s, so the end point the map adds is expected at 700 s.
    const auto last = tripmap::waypoint(Kind::Track, kBrokenBridge, 600);
    show({tripmap::waypoint(Kind::Photo, kLingyin, 0), last});
    ASSERT_EQ(view->waypoints().size(), 3u);
    const auto& end = view->waypoints().back();
    EXPECT_TRUE(end->isEndPoint);
    EXPECT_TRUE(end->isTrackpoint());
    EXPECT_EQ(end->coordinate(), last->coordinate());
    EXPECT_EQ(end->realCoordinate(), kOstraInvalidCoordinate) << "only the displayed coordinate is copied";
    ASSERT_TRUE(end->date);
    EXPECT_EQ(*end->date, last->date->dateByAddingTimeInterval(100));
    // Photo, track point and end point make three. The last two coincide, so the addition leaves
    // the drawn path as it was.
    ASSERT_EQ(route()->pointCount(), 3u);
    EXPECT_EQ(route()->points().back(), route()->points()[1]);
    ASSERT_EQ(pins().size(), 1u);
    EXPECT_EQ(pins()[0]->identifier(), "photo") << "no pin is marked as the end";
}

TEST_F(TripMapView, ALastPhotoWaypointShowsTheEndImageOnItsPin) {
    auto first = tripmap::waypoint(Kind::Photo, kLingyin, 0);
    auto last = tripmap::waypoint(Kind::Photo, kBrokenBridge, 600);
    show({first, last});
    ASSERT_EQ(view->waypoints().size(), 2u);
    EXPECT_EQ(last->annotation()->identifier(), "endPoint");
    EXPECT_EQ(view->map()->viewForAnnotation(last->annotation())->image(), ui::imageNamed("map_endpoint.png"));
    EXPECT_EQ(first->annotation()->identifier(), "photo");

    // A point added after it: the old end becomes a plain photo pin again.
    auto later = tripmap::waypoint(Kind::Text, {30.26, 120.16}, 900);
    // The same waypoint objects go in again, so the end mark that the first call left on the
    // second photo has to be undone, while the text dated 900 s takes it over.
    show({first, last, later});
    EXPECT_EQ(last->annotation()->identifier(), "photo");
    EXPECT_EQ(later->annotation()->identifier(), "endPoint");
}

TEST_F(TripMapView, WithoutTheEndMarkNeitherEndPointNorEndImage) {
    view->showEndpoint = false;
    auto photo = tripmap::waypoint(Kind::Photo, kLingyin, 0);
    show({photo});
    EXPECT_EQ(photo->annotation()->identifier(), "photo");
    // A closing track point is the case that would gain an extra waypoint; the count of 2 shows
    // that none was added.
    show({photo, tripmap::waypoint(Kind::Track, kBrokenBridge, 60)});
    EXPECT_EQ(view->waypoints().size(), 2u);
    EXPECT_FALSE(view->waypoints().back()->isEndPoint);
}

TEST_F(TripMapView, TheSameListAgainChangesNothingAnEqualNewListRedraws) {
    // Held by pointer because the map tells lists apart by object and not by content. The entry
    // pushed below goes unnoticed, and the map still reports 2 waypoints.
    auto list = std::make_shared<WaypointList>(
        WaypointList{tripmap::waypoint(Kind::Photo, kLingyin, 0), tripmap::waypoint(Kind::Text, kBrokenBridge, 60)});
    view->setWaypoints(list);
    const auto firstRoute = route();
    list->push_back(tripmap::waypoint(Kind::Photo, {30.27, 120.17}, 120));
    view->setWaypoints(list);
    EXPECT_EQ(route(), firstRoute) << "the very same list object is not looked at again";
    EXPECT_EQ(view->waypoints().size(), 2u);

    // The copy has the same three entries but is another object, so it is drawn.
    view->setWaypoints(std::make_shared<WaypointList>(*list));
    EXPECT_NE(route(), firstRoute);
    EXPECT_EQ(view->waypoints().size(), 3u);

    // Clearing works once; clearing again is the same (empty) list.
    view->setWaypoints(std::shared_ptr<const WaypointList>());
    EXPECT_TRUE(view->waypoints().empty());
    EXPECT_EQ(route()->pointCount(), 0u);
    EXPECT_TRUE(pins().empty());
}

TEST_F(TripMapView, EqualDatesKeepTheirOrderAndPointsWithoutAValidCoordinateAreLeftOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    WaypointList list;
    // Common std::sort implementations handle short ranges by insertion, which keeps equal
    // elements in order by luck. With 40 equal dates an unstable sort is likely to show itself.
    for (int i = 0; i < 40; ++i) list.push_back(tripmap::waypoint(Kind::Track, {30 + i * 0.001, 120.0}, 60));
    // The entries to be dropped: not a number, the invalid constant, a latitude above 90, a
    // longitude above 180 and a null pointer. The four photos are dated 0, before the track
    // points, so one that slipped through would shift the indexes below and add a pin.
    list.push_back(tripmap::waypoint(Kind::Photo, {nan, 120}, 0));
    list.push_back(tripmap::waypoint(Kind::Photo, kOstraInvalidCoordinate, 0));
    list.push_back(tripmap::waypoint(Kind::Photo, {95, 120}, 0));
    list.push_back(tripmap::waypoint(Kind::Photo, {30, 181}, 0));
    list.push_back(nullptr);
    view->showEndpoint = false;
    show(list);
    ASSERT_EQ(view->waypoints().size(), 40u);
    for (size_t i = 0; i < 40; ++i) EXPECT_EQ(view->waypoints()[i], list[i]) << i;
    EXPECT_TRUE(pins().empty());
}

TEST_F(TripMapView, LineWidthsFollowTheScreenScale) {
    struct Case {
        double scale;
        double route;
        double circle;
    };
    // Scale 2 doubles the widths, from 3 to 6 for the route and from 1 to 2 for the circle. Scale
    // 3 has the same widths as scale 1, so the width does not simply grow with the scale.
    for (const Case& c : {Case{2, 6, 2}, Case{3, 3, 1}, Case{1, 3, 1}}) {
        SCOPED_TRACE(c.scale);
        core::Device::setScreenScale(c.scale);
        // The delegate method is called directly, so neither overlay has to be on the map.
        auto line = std::dynamic_pointer_cast<geo::OverlayView>(
            view->mapViewViewForOverlay(*view->map(), geo::Polyline::polylineWithCoordinates({kLingyin})));
        auto circle = view->mapViewViewForOverlay(*view->map(), geo::Circle::circleWithCenterCoordinate(kLingyin, 30));
        ASSERT_TRUE(line && circle);
        EXPECT_EQ(line->lineWidth, c.route);
        EXPECT_EQ(circle->lineWidth, c.circle);
        EXPECT_EQ(circle->fillColor, gfx::Color::fromBytes(65, 105, 255, 0.1));
    }
}

TEST_F(TripMapView, PinViewsAreReusedByIdentifier) {
    WaypointList photos;
    for (int i = 0; i < 3; ++i) photos.push_back(tripmap::waypoint(Kind::Photo, {30.24 + i * 0.01, 120.1}, i));
    view->showEndpoint = false;
    show(photos);
    std::vector<std::shared_ptr<geo::AnnotationView>> first;
    for (const auto& w : photos) first.push_back(view->map()->viewForAnnotation(w->annotation()));
    // The same pins drawn again come back in the same views.
    view->renderMap();
    view->layoutIfNeeded();
    for (size_t i = 0; i < photos.size(); ++i) {
        auto again = view->map()->viewForAnnotation(photos[i]->annotation());
        // The view has to come from the first set, but not from the same pin: reuse goes by
        // identifier, and these three photos share one.
        EXPECT_NE(std::find(first.begin(), first.end(), again), first.end());
    }
}

TEST_F(TripMapView, FittingShowsTheWholeRouteWithinItsPadding) {
    show(tripmap::walk(12));
    const auto box = route()->boundingMapRect();
    const auto proj = view->map()->projection();
    // Map points grow to the right and downwards, so the origin is the top left corner. In a view
    // of 320 by 200, a padding of 50 above and 30 on the other sides leaves x from 30 to 290 and y
    // from 50 to 170.
    const gfx::Point topLeft = proj.pointForMapPoint(box.origin);
    const gfx::Point bottomRight = proj.pointForMapPoint({box.maxX(), box.maxY()});
    EXPECT_GE(topLeft.y, 50 - 1e-6);
    EXPECT_GE(topLeft.x, 30 - 1e-6);
    EXPECT_LE(bottomRight.y, 200 - 30 + 1e-6);
    EXPECT_LE(bottomRight.x, 320 - 30 + 1e-6);

    // An empty map keeps its region.
    auto empty = OstraCustomAnnotationMap::create({0, 0, 320, 200});
    ASSERT_TRUE(empty->map()->setRegion({kLingyin, {1, 1}}, false));
    const auto before = empty->map()->region();
    OstraCustomAnnotationMap::zoomToFitMapAnnotations(*empty, {}, false);
    EXPECT_EQ(empty->map()->region(), before);
    // A list that is set but empty must act like one never set: there is nothing to fit, so the
    // region stays.
    empty->setWaypoints(WaypointList{});
    OstraCustomAnnotationMap::zoomToFitMapAnnotations(*empty, {}, false);
    EXPECT_EQ(empty->map()->region(), before);
}

TEST_F(TripMapView, AWaypointOutOfSightIsCentredAndSelectedHalfASecondLater) {
    auto near = tripmap::waypoint(Kind::Photo, kLingyin, 0);
    auto far = tripmap::waypoint(Kind::Photo, {31.23, 121.47}, 60);  // Shanghai
    view->showEndpoint = false;
    view->setWaypoints(WaypointList{near, far});
    // Set by hand and not fitted to the list, so that the second waypoint is out of sight.
    ASSERT_TRUE(view->map()->setRegion({kLingyin, {0.05, 0.05}}, false));
    view->layoutIfNeeded();

    view->tryToSelectWaypoint(near);
    EXPECT_EQ(view->map()->selectedAnnotations(), (std::vector<geo::AnnotationPtr>{near->annotation()}));

    view->tryToSelectWaypoint(far);
    EXPECT_NEAR(view->map()->centerCoordinate().latitude, far->properCoordinate().latitude, 1e-6);
    EXPECT_EQ(view->map()->selectedAnnotations(), (std::vector<geo::AnnotationPtr>{near->annotation()}));
    // The map has moved at once, but the old selection is still there after 0.4 s and changes when
    // 0.5 s have passed in total.
    rltest::advance(0.4);
    EXPECT_EQ(view->map()->selectedAnnotations(), (std::vector<geo::AnnotationPtr>{near->annotation()}));
    rltest::advance(0.1);
    EXPECT_EQ(view->map()->selectedAnnotations(), (std::vector<geo::AnnotationPtr>{far->annotation()}));

    // A view freed before its delayed step hears nothing more.
    view->tryToSelectWaypoint(near);
    view->tryToSelectWaypoint(nullptr);
    // Holding the map keeps it alive after its view, so the test covers a view that goes while its
    // map remains.
    auto map = view->map();
    view.reset();
    rltest::advance(1);
    EXPECT_EQ(core::RunLoop::main().pendingTimers(), 0u);
}

TEST_F(TripMapView, TheMapTypeSwitchRedrawsAndRestartsTheOwnMarker) {
    geo::LocationSource::shared()->setAuthorizationStatus(geo::AuthorizationStatus::AuthorizedWhenInUse);
    show(tripmap::walk(6));
    const auto street = route();
    // The manager is one shared object, so a map from an earlier test that failed to leave it
    // would show up in the next check.
    auto source = RoamlightLocationManager::sharedInstance();
    EXPECT_TRUE(source->listeners().empty());

    view->updateMapWithMapType(geo::MapType::Standard);
    EXPECT_EQ(route(), street) << "the type shown already: nothing happens";

    view->updateMapWithMapType(geo::MapType::Satellite);
    EXPECT_NE(route(), street);
    EXPECT_EQ(view->map()->mapType(), geo::MapType::Satellite);
    ASSERT_NE(view->userLocation(), nullptr) << "started although it was not shown before";
    EXPECT_EQ(source->listeners().size(), 1u);

    // By the end of the next type switch the marker must have left the location source, which
    // shows that the switch respects this flag.
    view->showUserLocationOnMap = false;
    view->updateMapWithMapType(geo::MapType::Standard);
    EXPECT_TRUE(source->listeners().empty());
}

TEST_F(TripMapView, TheOwnMarkerShowsWithItsCircleOnceLocated) {
    auto device = geo::LocationSource::shared();
    device->setAuthorizationStatus(geo::AuthorizationStatus::AuthorizedWhenInUse);
    show(tripmap::walk(6));
    ASSERT_TRUE(view->map()->setRegion({kLingyin, {0.2, 0.2}}, false));
    view->startCustomLocate();
    view->layoutIfNeeded();

    // The accuracy of 35 given here comes back below as the circle's radius.
    device->pushLocation(geo::Location(kLingyin, 35, core::Date::now()));
    ASSERT_TRUE(rltest::runUntil([&] { return view->userLocation()->gotLocation(); }));
    view->layoutIfNeeded();
    ASSERT_TRUE(view->userLocationView());
    EXPECT_FALSE(view->userLocationView()->isHidden());
    // A view made now (after a fix) draws the circle at the marker.
    view->map()->removeAnnotation(view->userLocation());
    view->layoutIfNeeded();
    view->map()->addAnnotation(view->userLocation());
    view->layoutIfNeeded();
    ASSERT_NE(view->locationCircle(), nullptr);
    EXPECT_EQ(view->locationCircle()->coordinate(), view->userLocation()->coordinate());
    EXPECT_EQ(view->locationCircle()->radius(), 35);
    EXPECT_EQ(view->userLocationView()->image(), ui::imageNamed(OstraGMapUserLocation::kUpdatingImage));

    // Freed with its map: the marker leaves the location source.
    view.reset();
    EXPECT_TRUE(RoamlightLocationManager::sharedInstance()->listeners().empty());
}

TEST_F(TripMapView, TheAvatarStartsAtTheFirstWaypoint) {
    show(tripmap::walk(6));
    auto avatar = std::make_shared<OstraAvatarAnnotation>();
    // Zeroed just before the avatar is set, so the count of 1 belongs to that call.
    events->arrived = 0;
    view->setAvatarAnnotation(avatar);
    EXPECT_EQ(avatar->coordinate(), view->waypoints().front()->properCoordinate());
    EXPECT_EQ(avatar->waypointStopAt(), nullptr) << "reset: drawn at the first point, no stop";
    EXPECT_EQ(events->arrived, 1);
    view->layoutIfNeeded();
    EXPECT_EQ(view->map()->viewForAnnotation(avatar), view->avatarAnnotationView());

    view->showAvatarAtWaypoint(view->waypoints()[3]);
    EXPECT_EQ(avatar->waypointStopAt(), view->waypoints()[3]);
    // The avatar must not fall back to the first waypoint here, as it did when it was first set.
    view->renderMap();
    EXPECT_EQ(avatar->coordinate(), view->waypoints()[3]->properCoordinate()) << "a redraw keeps the stop";

    // Null takes the avatar off the map together with its view.
    view->setAvatarAnnotation(nullptr);
    EXPECT_EQ(view->avatarAnnotationView(), nullptr);
    const auto annotations = view->map()->annotations();
    EXPECT_EQ(std::find(annotations.begin(), annotations.end(), avatar), annotations.end());
}
