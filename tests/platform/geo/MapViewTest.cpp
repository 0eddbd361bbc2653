/*
 * Drives a MapView of 390 x 844 points through its calls and through simulated gestures, and
 * checks what it shows and what it tells its delegate. The recorder is that delegate: it supplies
 * pin, line and circle views and logs region and selection callbacks in order. Adding a pin
 * doesn't make its view at once, so tests drain the loop or force a layout before they look for
 * one. A region change takes effect at once, but an animated one reports its end only after time
 * has been advanced. Each test starts over Paris with an empty log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Files.h"
#include "platform/geo/LocationSource.h"
#include "platform/geo/MapView.h"
#include "platform/graphics/Image.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Renderer.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using namespace geo;

namespace {

constexpr Coordinate kParis{48.8566, 2.3522};

// Made on the first call and then shared by all pin views, which works because the image is const.
ui::ImagePtr pinImage() {
    static ui::ImagePtr image = std::make_shared<const gfx::Image>(gfx::Image::fromColor({1, 0, 0, 1}, 20, 30));
    return image;
}

// Records what the map tells its delegate and gives pin views with reuse.
struct MapRecorder : MapViewDelegate {
    // Region and selection callbacks in the order they came. Tests compare the whole list, so
    // logging anything more here changes what they expect.
    std::vector<std::string> events;
    // One entry for each callback, so the outer size counts batches and not views.
    std::vector<std::vector<std::shared_ptr<AnnotationView>>> added;
    // Counts views created, not views handed out, which is how a test can prove that one was
    // reused.
    int viewsMade = 0;
    int userUpdates = 0;
    std::vector<int> failures;

    std::shared_ptr<AnnotationView> mapViewViewForAnnotation(MapView& map, const AnnotationPtr& a) override {
        // Null leaves the choice to the map, which then shows its own dot for the user.
        if (std::dynamic_pointer_cast<UserLocation>(a)) return nullptr;
        // The id asked for here has to be the one given to create below, or a returned view would
        // never be found again.
        auto view = map.dequeueReusableAnnotationView("pin");
        if (!view) {
            view = AnnotationView::create(a, "pin");
            ++viewsMade;
        }
        // Done for new and reused views alike, so a view's look doesn't depend on where it came
        // from.
        view->setImage(pinImage());
        // The image is 30 points high. Raising the view's centre by half of that puts its bottom
        // edge, the pin's tip, on the coordinate.
        view->setCenterOffset({0, -15});
        return view;
    }
    std::shared_ptr<OverlayView> mapViewViewForOverlay(MapView&, const OverlayPtr& o) override {
        // The overlay's actual type picks the view; one that is neither a Polyline nor a Circle
        // gets none.
        if (auto line = std::dynamic_pointer_cast<Polyline>(o)) {
            auto v = PolylineView::create(line);
            v->strokeColor = gfx::Color::fromBytes(74, 189, 204);
            v->lineWidth = 6;
            return v;
        }
        if (auto circle = std::dynamic_pointer_cast<Circle>(o)) {
            auto v = CircleView::create(circle);
            v->fillColor = gfx::Color::fromBytes(65, 105, 255, 0.1);
            v->strokeColor = gfx::Color::fromBytes(65, 105, 255, 0.7);
            v->lineWidth = 2;
            return v;
        }
        return nullptr;
    }
    void mapViewDidAddAnnotationViews(MapView&, const std::vector<std::shared_ptr<AnnotationView>>& views) override {
        added.push_back(views);
    }
    void mapViewDidSelectAnnotationView(MapView&, const std::shared_ptr<AnnotationView>& v) override {
        events.push_back("select " + v->annotation()->title());
    }
    void mapViewDidDeselectAnnotationView(MapView&, const std::shared_ptr<AnnotationView>& v) override {
        events.push_back("deselect " + v->annotation()->title());
    }
    void mapViewRegionWillChangeAnimated(MapView&, bool animated) override {
        events.push_back(animated ? "will animated" : "will");
    }
    void mapViewRegionDidChangeAnimated(MapView&, bool animated) override {
        events.push_back(animated ? "did animated" : "did");
    }
    void mapViewDidUpdateUserLocation(MapView&, const std::shared_ptr<UserLocation>&) override { ++userUpdates; }
    void mapViewDidFailToLocateUserWithError(MapView&, const core::Error& e) override { failures.push_back(e.code); }
};

class MapViewTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    // The fixed figures in the tests follow from this size, such as the centre at 195, 422 and the
    // aspect 390 / 844.
    std::shared_ptr<MapView> map = MapView::create({0, 0, 390, 844});
    std::shared_ptr<MapRecorder> recorder = std::make_shared<MapRecorder>();

    void SetUp() override {
        map->delegate = recorder;
        ASSERT_TRUE(map->setRegion({kParis, {0.2, 0.2}}, false));
        // Setting the first region logs events of its own; without this each expected list would
        // have to begin with them.
        recorder->events.clear();
    }

    static std::shared_ptr<PointAnnotation> pin(Coordinate c, std::string title) {
        return std::make_shared<PointAnnotation>(c, std::move(title));
    }
    // Titles of the annotations that have a view at this moment. Being a set, it ignores order and
    // merges equal titles, so pins in a test need titles of their own.
    std::set<std::string> titlesWithViews() const {
        std::set<std::string> out;
        for (const auto& a : map->annotations())
            if (map->viewForAnnotation(a)) out.insert(a->title());
        return out;
    }
};

TEST_F(MapViewTest, InvalidRegionOrCentreIsAnErrorAndKeepsTheRegion) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CoordinateRegion before = map->region();
    const CoordinateRegion regions[] = {
        {{nan, 2}, {1, 1}},  {{91, 2}, {1, 1}},  {{-90.01, 2}, {1, 1}},
        {{48, 181}, {1, 1}}, {{48, 2}, {-1, 1}}, {{48, 2}, {1, nan}},
    };
    for (const auto& r : regions) {
        // Both ways have to refuse: an animated change may not begin moving, or announce itself,
        // before the region has been checked.
        for (bool animated : {false, true}) {
            core::Status s = map->setRegion(r, animated);
            ASSERT_FALSE(s) << r;
            EXPECT_EQ(s.error().code, kMapErrorInvalidRegion);
            EXPECT_EQ(map->region(), before) << r;
        }
    }
    // Each centre has one bad part, NaN or out of range, in the latitude or in the longitude.
    const Coordinate centres[] = {{nan, 0}, {0, nan}, {95, 0}, {0, -200}};
    for (const auto& c : centres) {
        EXPECT_FALSE(map->setCenterCoordinate(c, true));
        EXPECT_EQ(map->region(), before);
    }
    EXPECT_TRUE(recorder->events.empty()) << "a refused region tells the delegate nothing";
}

TEST_F(MapViewTest, CoordinateToPointAndBackWithinHalfAPoint) {
    const CoordinateRegion regions[] = {
        {kParis, {0.05, 0.05}},
        {{-33.87, 151.21}, {20, 20}},
        {{10, 179.9}, {4, 4}},  // the view spans the antimeridian
        {{0, 0}, {40, 40}},
    };
    for (const auto& r : regions) {
        ASSERT_TRUE(map->setRegion(r, false));
        for (double x : {0.0, 17.5, 195.0, 389.0}) {
            for (double y : {0.0, 300.25, 843.0}) {
                Coordinate c = map->convertPointToCoordinate({x, y}, map);
                // Matters for the region around 179.9: its right edge lies near 181.9, which has
                // to come back as about -178.1 to be a valid longitude.
                EXPECT_TRUE(CoordinateIsValid(c)) << r;
                // The way back has to choose the copy of the world that is on screen, or a point
                // past the antimeridian would land a whole world's width away.
                gfx::Point back = map->convertCoordinateToPoint(c, map);
                EXPECT_NEAR(back.x, x, 0.5) << r << " at " << x << ", " << y;
                EXPECT_NEAR(back.y, y, 0.5) << r << " at " << x << ", " << y;
            }
        }
        // The centre of the view is the region's centre.
        gfx::Point centre = map->convertCoordinateToPoint(r.center, map);
        EXPECT_NEAR(centre.x, 195, 0.5) << r;
        EXPECT_NEAR(centre.y, 422, 0.5) << r;
    }
}

TEST_F(MapViewTest, RegionThatFitsKeepsTheViewsAspectAndTheWholeRegion) {
    const CoordinateRegion regions[] = {
        {kParis, {0.1, 0.1}},  // square: a portrait view grows it north and south
        {kParis, {0.01, 2}},  // wide
        {kParis, {3, 0.01}},  // tall
        {{-20, 30}, {0, 0}},  // a point: the deepest zoom around it
    };
    for (const auto& r : regions) {
        // Asked before the region is set, so the answer can't simply be read from what the map
        // already shows.
        CoordinateRegion fit = map->regionThatFits(r);
        EXPECT_NEAR(fit.center.longitude, r.center.longitude, 1e-9) << r;
        // Setting the region shows what regionThatFits promised, at the view's aspect.
        ASSERT_TRUE(map->setRegion(r, false));
        EXPECT_NEAR(map->region().span.longitudeDelta, fit.span.longitudeDelta, 1e-9) << r;
        EXPECT_NEAR(map->region().span.latitudeDelta, fit.span.latitudeDelta, 1e-9) << r;
        MapRect shown = map->visibleMapRect(), asked = MapRectForCoordinateRegion(r);
        // The aspect holds in map points and not in degrees, because Mercator gives a degree of
        // latitude more height the farther it is from the equator.
        EXPECT_NEAR(shown.size.width / shown.size.height, 390.0 / 844.0, 1e-9) << r;
        // The whole region shows; one side fills the view (a point shows at the deepest zoom).
        EXPECT_GE(shown.size.width + 1e-6, asked.size.width) << r;
        // The 2 percent allows for the view being centred on the region's latitude: the northern
        // half takes more map points than the southern, so the tall region isn't quite centred in
        // the view.
        EXPECT_GE(shown.size.height * 1.02, asked.size.height) << r;
        // A region without size has no side that could fill the view, so the check doesn't apply
        // to it.
        if (asked.size.width > 0) {
            EXPECT_TRUE(std::fabs(shown.size.width - asked.size.width) < 1e-6 ||
                        std::fabs(shown.size.height - asked.size.height) < asked.size.height * 0.02)
                << r;
        }
    }
}

TEST_F(MapViewTest, RegionChangesTellTheDelegateBeforeAndAfter) {
    ASSERT_TRUE(map->setRegion({{40, 3}, {1, 1}}, false));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"will", "did"}));
    EXPECT_NEAR(map->centerCoordinate().latitude, 40, 1e-9);

    recorder->events.clear();
    ASSERT_TRUE(map->setCenterCoordinate({41, 3}, true));
    // Only the first half of the pair is there until the animation's time has passed.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"will animated"}));
    EXPECT_NEAR(map->centerCoordinate().latitude, 41, 1e-9) << "the region changes at once";
    rltest::advance(kRegionAnimationDuration);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"will animated", "did animated"}));

    recorder->events.clear();
    ASSERT_TRUE(map->setCenterCoordinate({41, 3}, false));
    EXPECT_TRUE(recorder->events.empty()) << "the region already shown";
}

TEST_F(MapViewTest, VisibleMapRectWithPaddingLandsInsideThePaddedArea) {
    // The box spanned by a south-west and a north-east point. The union sorts out which is the
    // top, as y grows southward.
    const MapRect route = MapRectUnion(MapRectForPoint(MapPointForCoordinate({48.80, 2.25})),
                                       MapRectForPoint(MapPointForCoordinate({48.90, 2.42})));
    // Top, left, bottom, right. This leaves an area of 330 x 764 points for the route.
    const gfx::EdgeInsets padding{50, 30, 30, 30};
    map->setVisibleMapRect(route, padding, false);
    gfx::Point nw = map->projection().pointForMapPoint(route.origin);
    gfx::Point se = map->projection().pointForMapPoint({route.maxX(), route.maxY()});
    EXPECT_GE(nw.x, 30 - 0.5);
    EXPECT_GE(nw.y, 50 - 0.5);
    EXPECT_LE(se.x, 390 - 30 + 0.5);
    EXPECT_LE(se.y, 844 - 30 + 0.5);
    // The rectangle fills the padded width (the narrower side of this view).
    EXPECT_NEAR(se.x - nw.x, 390 - 60, 0.5);
    // The middle of the padded area is 50 + 764 / 2 = 432, ten points below the view's own middle,
    // because the top padding is larger.
    EXPECT_NEAR((nw.y + se.y) / 2, 50 + (844 - 80) / 2.0, 0.5);
}

TEST_F(MapViewTest, AnnotationsInMapRectIsExactOnAThousandPins) {
    // The fixed seed gives the same pins on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(-80, 80), lon(-180, 180);
    std::vector<AnnotationPtr> pins;
    for (int i = 0; i < 1000; ++i) pins.push_back(pin({lat(random), lon(random)}, std::to_string(i)));
    map->addAnnotations(pins);
    // The third rectangle starts an eighth of a world west of the edge, and the last has no size
    // and so holds nothing.
    const MapRect rects[] = {
        MapRectForCoordinateRegion({{0, 0}, {60, 90}}),
        MapRectForCoordinateRegion({{45, 170}, {30, 40}}),  // reaches past the eastern edge
        MapRectMake(-kMapWorldSize / 8, 0, kMapWorldSize / 4, kMapWorldSize),
        kMapRectWorld,
        MapRectMake(0, 0, 0, 0),
    };
    for (const auto& rect : rects) {
        // The expected answer comes from testing each pin one by one, with no index, so it can't
        // share a mistake with a faster search.
        std::set<Annotation*> expected;
        for (const auto& a : pins) {
            MapPoint p = MapPointForCoordinate(a->coordinate());
            // The world repeats sideways. The second rectangle runs from longitude 150 to 190, so
            // a pin at -175 belongs in it as 185, which only the shift by a whole world finds.
            for (double shift : {-kMapWorldSize, 0.0, kMapWorldSize}) {
                // Left and top edges count as inside, right and bottom do not, the same rule as
                // MapRectContainsPoint.
                if (p.x + shift >= rect.minX() && p.x + shift < rect.maxX() && p.y >= rect.minY() && p.y < rect.maxY())
                    expected.insert(a.get());
            }
        }
        std::set<Annotation*> found;
        for (const auto& a : map->annotationsInMapRect(rect)) found.insert(a.get());
        EXPECT_EQ(found, expected) << rect;
    }
    // The pins stay within 80 degrees of the equator, inside the Mercator square, so the world has
    // to hold all 1000.
    EXPECT_EQ(map->annotationsInMapRect(kMapRectWorld).size(), 1000u);
}

TEST_F(MapViewTest, ViewsAreMadeForPinsInSightAndARemovedViewIsDequeuedByItsId) {
    auto near1 = pin({48.86, 2.35}, "near1"), near2 = pin({48.84, 2.30}, "near2"), far = pin({-33.9, 151.2}, "far");
    map->addAnnotations({near1, near2, far});
    EXPECT_TRUE(recorder->added.empty()) << "views come on the next loop turn";
    rltest::drain();
    EXPECT_EQ(titlesWithViews(), (std::set<std::string>{"near1", "near2"}));
    ASSERT_EQ(recorder->added.size(), 1u) << "one batch of new views";
    EXPECT_EQ(recorder->added[0].size(), 2u);

    auto view = map->viewForAnnotation(near1);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->superview(), map);
    map->removeAnnotation(near1);
    EXPECT_EQ(view->superview(), nullptr);
    EXPECT_EQ(map->viewForAnnotation(near1), nullptr);
    EXPECT_EQ(map->dequeueReusableAnnotationView("other"), nullptr);
    // Taking near1's view out here empties the queue, so the far pin can later reuse only what
    // near2 gives back.
    EXPECT_EQ(map->dequeueReusableAnnotationView("pin"), view);
    EXPECT_EQ(map->dequeueReusableAnnotationView("pin"), nullptr) << "handed out once";

    // Panning to the far pin puts its view up and the Paris pin's away for reuse.
    ASSERT_TRUE(map->setCenterCoordinate(far->coordinate(), false));
    rltest::drain();
    EXPECT_EQ(titlesWithViews(), (std::set<std::string>{"far"}));
    // Two views for three pins works only if the view that left the screen is queued before one is
    // asked for the new pin.
    EXPECT_EQ(recorder->viewsMade, 2) << "the far pin reused the view near2 gave back";
}

TEST_F(MapViewTest, OneSelectionAtATime) {
    auto a = pin({48.86, 2.35}, "a"), b = pin({48.85, 2.34}, "b"), elsewhere = pin({10, 10}, "elsewhere");
    map->addAnnotations({a, b});
    rltest::drain();
    map->selectAnnotation(a, true);
    map->selectAnnotation(b, true);
    map->selectAnnotation(elsewhere, true);  // not on the map: ignored
    EXPECT_EQ(map->selectedAnnotations(), std::vector<AnnotationPtr>{b});
    EXPECT_FALSE(map->viewForAnnotation(a)->isSelected());
    EXPECT_TRUE(map->viewForAnnotation(b)->isSelected());
    // The old pin is let go before the new one is selected, and the call for the pin that isn't on
    // the map logs nothing.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"select a", "deselect a", "select b"}));

    map->deselectAnnotation(a, false);  // not the selected one
    EXPECT_EQ(map->selectedAnnotations().size(), 1u);
    // Removing the selected pin must also end its selection, or the map would keep pointing at an
    // annotation it no longer has.
    map->removeAnnotation(b);
    EXPECT_TRUE(map->selectedAnnotations().empty());

    // A tap on a pin's view selects it; a tap on the bare map deselects it.
    rltest::drain();
    auto view = map->viewForAnnotation(a);
    ASSERT_TRUE(view);
    // The view is a direct subview of the map, so its centre is already a point in the map's
    // coordinates.
    ASSERT_TRUE(ui::sim::tap(map, view->center()));
    EXPECT_EQ(map->selectedAnnotations(), std::vector<AnnotationPtr>{a});
    ASSERT_TRUE(ui::sim::tap(map, gfx::Point{20, 20}));
    EXPECT_TRUE(map->selectedAnnotations().empty());
}

TEST_F(MapViewTest, AViewFollowsItsAnnotationsCoordinate) {
    auto a = pin({48.86, 2.35}, "a");
    map->addAnnotation(a);
    map->layoutIfNeeded();
    auto view = map->viewForAnnotation(a);
    ASSERT_TRUE(view);
    const Coordinate moved{48.83, 2.40};
    a->setCoordinate(moved);
    // The new coordinate reaches the view at layout, without the pin being removed and added
    // again.
    map->layoutIfNeeded();
    gfx::Point p = map->convertCoordinateToPoint(moved, map);
    EXPECT_NEAR(view->center().x, p.x, 1e-6);
    // The 15 is the centre offset the recorder gave the view; it has to survive the move.
    EXPECT_NEAR(view->center().y, p.y - 15, 1e-6);
}

TEST_F(MapViewTest, PansAndPinchesMoveTheRegionAndTellTheDelegate) {
    const Coordinate before = map->centerCoordinate();
    ASSERT_TRUE(ui::sim::pan(map, {200, 400}, {100, 300}));
    // Only the first and last events are compared, so the number of steps a gesture reports in
    // between stays open.
    EXPECT_EQ(recorder->events.front(), "will");
    EXPECT_EQ(recorder->events.back(), "did");
    // Dragging the map up and left shows what lay south-east.
    EXPECT_GT(map->centerCoordinate().longitude, before.longitude);
    EXPECT_LT(map->centerCoordinate().latitude, before.latitude);

    recorder->events.clear();
    const double span = map->region().span.longitudeDelta;
    ASSERT_TRUE(ui::sim::pinch(map, 2.0));
    EXPECT_EQ(recorder->events.front(), "will");
    EXPECT_EQ(recorder->events.back(), "did");
    // Twice the scale shows half the span; the 5 percent leaves room for how the simulated fingers
    // move.
    EXPECT_NEAR(map->region().span.longitudeDelta, span / 2, span * 0.05);

    recorder->events.clear();
    map->scrollEnabled = false;
    map->zoomEnabled = false;
    const CoordinateRegion fixed = map->region();
    // The gestures' own results are not looked at here; with both switches off, what counts is
    // that the region stays exactly the same.
    ui::sim::pan(map, {200, 400}, {100, 300});
    ui::sim::pinch(map, 2.0);
    EXPECT_EQ(map->region(), fixed);
}

TEST_F(MapViewTest, APinchZoomsAboutThePlaceBetweenTheFingers) {
    // Off the centre, in and out: what lay between the fingers stays there.
    for (double scale : {4.0, 0.5}) {
        // Well away from the centre at 195, 422. A zoom by 4 about the centre would carry x 120 to
        // 195 - 4 x 75 = -105, so the checks below can tell the two apart.
        const gfx::Point fingers{120, 250};
        const Coordinate under = map->convertPointToCoordinate(fingers, map);
        // Read anew on each pass, as the second pinch starts from the region the first one left.
        const double span = map->region().span.longitudeDelta;
        ASSERT_TRUE(ui::sim::pinch(map, scale, 0.3, 6, fingers));
        EXPECT_NEAR(map->region().span.longitudeDelta, span / scale, span / scale * 0.05) << scale;
        const gfx::Point now = map->convertCoordinateToPoint(under, map);
        EXPECT_NEAR(now.x, fingers.x, 0.5) << scale;
        EXPECT_NEAR(now.y, fingers.y, 0.5) << scale;
    }
}

TEST_F(MapViewTest, ShowsTheUsersLocationFromTheLocationSource) {
    auto source = LocationSource::shared();
    source->setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    // Pushed before the map starts to show the user, so the update awaited below has to come from
    // a location that was already known.
    source->pushLocation({48.857, 2.351}, 12);
    map->setShowsUserLocation(true);
    // The update may need some turns of the loop to arrive, so the test waits for it.
    ASSERT_TRUE(rltest::runUntil([&] { return recorder->userUpdates == 1; }));
    EXPECT_TRUE(map->userLocation()->isUpdating());
    EXPECT_NEAR(map->userLocation()->coordinate().latitude, 48.857, 1e-9);
    auto all = map->annotations();
    // While it is shown, the user's location counts as one of the map's annotations.
    EXPECT_NE(std::find(all.begin(), all.end(), map->userLocation()), all.end());
    EXPECT_TRUE(map->isUserLocationVisible());
    map->layoutIfNeeded();
    auto dot = map->viewForAnnotation(map->userLocation());
    ASSERT_TRUE(dot) << "the delegate gave none: the map's own dot";
    EXPECT_EQ(dot->image(), userLocationDotImage());

    source->pushError(kLocationErrorLocationUnknown);
    EXPECT_EQ(recorder->failures, std::vector<int>{kLocationErrorLocationUnknown});
    EXPECT_FALSE(map->userLocation()->isUpdating());

    map->setShowsUserLocation(false);
    // Pushed after showing was turned off, so the count below must still be 1.
    source->pushLocation({48.0, 2.0}, 5);
    EXPECT_EQ(recorder->userUpdates, 1);
    // The list is a copy taken earlier, so it has to be read again to see the removal.
    all = map->annotations();
    EXPECT_EQ(std::find(all.begin(), all.end(), map->userLocation()), all.end());
}

TEST_F(MapViewTest, RenderedMapHasPinsAtTheirPointsTheRouteTheCircleAndTheLogo) {
    std::vector<Coordinate> route;
    // 201 points climbing from latitude 48.80 to 48.90 while swaying up to 0.15 degrees to either
    // side of 2.25, a little over one full wave.
    for (int i = 0; i <= 200; ++i) route.push_back({48.80 + i * 0.0005, 2.25 + 0.15 * std::sin(i / 30.0)});
    auto line = Polyline::polylineWithCoordinates(route);
    auto circle = Circle::circleWithCenterCoordinate(kParis, 800);
    std::vector<AnnotationPtr> pins{pin({48.80, 2.25}, "start"), pin({48.87, 2.33}, "photo"),
                                    pin({48.90, 2.28}, "end")};
    map->addAnnotations(pins);
    map->addOverlays({line, circle});
    map->setVisibleMapRect(line->boundingMapRect(), {50, 30, 30, 30}, false);

    const auto png = home.root() / "map.png";
    // Nothing drains the loop beforehand, so the views looked up below have to exist by the time
    // the drawing is done.
    ASSERT_TRUE(ui::renderToPng(map, png));
    auto image = gfx::Image::load(png);
    ASSERT_TRUE(image);
    // Two pixels for each point: 390 x 2 = 780 and 844 x 2 = 1688.
    EXPECT_EQ(image->pixelWidth(), 780);
    EXPECT_EQ(image->pixelHeight(), 1688);

    for (const auto& a : pins) {
        auto view = map->viewForAnnotation(a);
        ASSERT_TRUE(view) << a->title();
        gfx::Point p = map->convertCoordinateToPoint(a->coordinate(), map);
        EXPECT_NEAR(view->center().x, p.x, 1e-6) << a->title();
        EXPECT_NEAR(view->center().y, p.y - 15, 1e-6) << a->title();
        EXPECT_EQ(view->bounds().size, (gfx::Size{20, 30}));
        // The fitted rectangle is the line's, not the pins', so this makes sure that each pin's
        // point is in the picture too.
        EXPECT_TRUE(gfx::Rect(0, 0, 390, 844).contains(p)) << a->title();
    }
    ASSERT_TRUE(std::dynamic_pointer_cast<PolylineView>(map->viewForOverlay(line)));
    ASSERT_TRUE(std::dynamic_pointer_cast<CircleView>(map->viewForOverlay(circle)));
    // Overlays keep the order in which they were added.
    EXPECT_EQ(map->overlays(), (std::vector<OverlayPtr>{line, circle}));

    auto logo = map->logoView();
    // The last subview is drawn over the others, so pins and overlays added earlier must not end
    // up behind it in the list.
    EXPECT_EQ(map->subviews().back(), logo) << "the logo stays on top";
    EXPECT_EQ(logo->className(), "ImageView");
    EXPECT_EQ(logo->frame().origin.y, 844 - 30);
    EXPECT_EQ(logo->frame().origin.x, 10);

    // The capture is the same picture at the device's scale.
    gfx::Image capture = map->captureImage();
    EXPECT_EQ(capture.pixelWidth(), 780);
}

}  // namespace
