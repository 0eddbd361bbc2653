/*
 * Runs the places map against the fixture server, from the query it sends to the pins, callouts,
 * clusters and trip page that follow from the answer. Test rows are built by row(), served by
 * fetch() and looked up again on the map with pinOf(). A screen has to be opened before fetch() is
 * called, because the request is made from the region its map shows. Pins are rebuilt by a
 * successful fetch, so tests look them up again afterwards and use object identity to tell old
 * from new.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/category/MKMapView+GLogo.h"
#include "app/map/OstraCalloutAnnotationView.h"
#include "app/map/OstraMapAnnotationBase.h"
#include "app/mapscreen/OstraMapShowViewController.h"
#include "app/model/OstraWaypoint.h"
#include "platform/geo/Location.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/TextView.h"
#include "tests/app/mapscreen/MapScreenStage.h"

namespace {

// Beyond 2^53: an id that a double would change.
constexpr uint64_t kUserId = 9007199254740993ull;
// A photo nothing serves: the pin keeps its placeholder, with no name lookup.
const std::string kBridgePhoto = std::string(rltest::kNoServer) + "/11.jpg";

// The trip page as the registry makes it.
struct PlacesTripPage : ui::ViewController {
    // Both fields are filled through the registry's keys, so they record exactly what the map
    // screen hands over.
    std::shared_ptr<OstraWaypoint> scrollTo;
    uint64_t tripId = 0;
};

// Puts the page under the name the map screen asks the registry for, with the two keys it passes.
// It has to run before the callout is tapped.
void registerTripPage() {
    ui::ClassRegistry::shared()
        .registerClass<PlacesTripPage, ui::ViewController>("OstraTripViewController")
        .receive<std::shared_ptr<OstraWaypoint>>(
            "waypointScrollTo", [](PlacesTripPage& s, std::shared_ptr<OstraWaypoint> w) { s.scrollTo = w; })
        .receive<uint64_t>("tripId", [](PlacesTripPage& s, uint64_t id) { s.tripId = id; });
}

// A row of the places answer.
Json row(uint64_t id, uint64_t trip, Json photo, Json text, double lat, double lng) {
    // Longitude comes before latitude in both pairs: first the shown coordinate, then the real
    // one, set off by fixed amounts so that the two can't be confused. For 30.26, 120.15 the list
    // is 120.15, 30.26, 120.145, 30.262.
    return Json::array({id, trip, photo, text, Json::array({lng, lat, lng - 0.005, lat + 0.002})});
}

class PlacesMapTest : public mapscreentest::MapScreenStage {
protected:
    // The user is set before the push, since the request path carries the id. The region is fixed
    // afterwards, when the map exists, so that queries and clusters rest on known numbers.
    std::shared_ptr<OstraMapShowViewController> open() {
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = kUserId;
        auto screen = OstraMapShowViewController::initWithDefaultView();
        screen->userInfo = user;
        push(screen);
        (void)screen->map->setRegion({{30.25, 120.15}, {0.2, 0.2}}, false);
        return screen;
    }
    // Answers the next fetch with `answer` and waits for it.
    void fetch(const std::shared_ptr<OstraMapShowViewController>& screen, const Json& answer, int status = 200) {
        const std::string path = "/users/" + std::to_string(kUserId) + "/places/";
        api.on("GET", path, rltest::ApiFixture::Reply::json(answer, status));
        // Taken before the fetch because one test may fetch several times; an absolute count would
        // let a later call pass on an earlier request. Both conditions of the wait are needed: the
        // count shows that the request reached the server, the empty transport list that its
        // answer has come back.
        const size_t before = api.requestCount(path);
        screen->fetchPoints();
        ASSERT_TRUE(rltest::runUntil(
            [&] { return api.requestCount(path) > before && screen->accessor()->transportRequests().empty(); }));
        rltest::drain();
        // Views such as the callout's bubble get their place in layout, so it is forced here, with
        // the loop run before and after for work that either side queues.
        screen->view()->layoutIfNeeded();
        rltest::drain();
    }
    // Finds a pin by its waypoint's remote id. Annotations of another type fail the cast and pins
    // without a waypoint are passed over; null means that the id is not on the map.
    static std::shared_ptr<OstraMapAnnotationBase> pinOf(const std::shared_ptr<OstraMapShowViewController>& screen,
                                                         uint64_t remoteId) {
        for (const auto& a : screen->map->annotations()) {
            auto pin = std::dynamic_pointer_cast<OstraMapAnnotationBase>(a);
            if (pin && pin->waypoint() && pin->waypoint()->remoteId == remoteId) return pin;
        }
        return nullptr;
    }
    // The places of a small walk in Hangzhou, far enough apart not to group at this zoom.
    static Json walk() {
        // The three rows carry the three forms of a photo that count as valid: an address, null
        // and an empty string. Rows 11 and 12 share trip 501, while 13 belongs to 502.
        return {
            {"items",
             {row(11, 501, kBridgePhoto, "Broken bridge", 30.26, 120.15),
              row(12, 501, nullptr, "Tea at dusk", 30.22, 120.10), row(13, 502, "", "Temple bell", 30.24, 120.20)}}};
    }
};

}  // namespace

TEST_F(PlacesMapTest, TheFetchAsksForTheUsersPlacesAroundTheCentreWithinTheMapsHeight) {
    auto screen = open();
    // Read back from the map instead of repeating the numbers given in open(), as a map may adjust
    // a region to its shape.
    const auto region = screen->map->region();
    fetch(screen, walk());
    auto requests = api.requestsTo("/users/9007199254740993/places/");
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests.front();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.queryValue("detail"), "1");
    EXPECT_EQ(r.queryValue("point"), core::format("%@,%@", region.center.longitude, region.center.latitude))
        << "longitude first";
    // The second point lies one full latitude span north of the centre, so the radius is the map's
    // whole height, not half of it. For a span of 0.2 degrees that is about 22239 m.
    const double radius = geo::distanceBetween(
        region.center, {region.center.latitude + region.span.latitudeDelta, region.center.longitude});
    ASSERT_TRUE(r.queryValue("radius"));
    EXPECT_NEAR(std::stod(*r.queryValue("radius")), radius, 1e-6);
    // Checks the expected value itself against 111195 m per degree, so that a distance in another
    // unit could not agree with the query unnoticed.
    EXPECT_NEAR(radius, region.span.latitudeDelta * 111195, 200);
}

TEST_F(PlacesMapTest, RowsBecomePhotoOrTextPinsOfTheirWaypoints) {
    auto screen = open();
    fetch(screen, walk());
    ASSERT_EQ(screen->annotations.size(), 3u);
    auto photo = pinOf(screen, 11)->waypoint();
    EXPECT_EQ(photo->type(), OstraWaypointType::Photo);
    EXPECT_EQ(photo->travelId, 501u);
    ASSERT_TRUE(photo->image_s);
    EXPECT_EQ(photo->image_s->absoluteString(), kBridgePhoto);
    EXPECT_EQ(*photo->note, "Broken bridge");
    EXPECT_EQ(photo->coordinate(), (geo::Coordinate{30.26, 120.15}));
    // The second pair of the row lands here: 30.26 + 0.002 and 120.15 - 0.005. These are sums of
    // doubles, hence a tolerance where the shown coordinate is compared exactly.
    EXPECT_NEAR(photo->realCoordinate().latitude, 30.262, 1e-9);
    EXPECT_NEAR(photo->realCoordinate().longitude, 120.145, 1e-9);
    for (uint64_t text : {12, 13}) {
        auto w = pinOf(screen, text)->waypoint();
        EXPECT_EQ(w->type(), OstraWaypointType::Text) << text << ": null or empty photo";
        EXPECT_FALSE(w->image_s);
    }
    // Every place gets the simple pin, its tip on the place.
    auto view = screen->map->viewForAnnotation(pinOf(screen, 12));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->reuseIdentifier(), "ksajio");
    EXPECT_EQ(view->image(), ui::imageNamed("map_simplepin.png"));
    // A view is centred on its coordinate by default. Moving it up by half its height puts the
    // bottom edge, where the tip is, on the place: a picture 40 high moves up by 20.
    EXPECT_EQ(view->centerOffset().y, -view->bounds().height() / 2);
}

TEST_F(PlacesMapTest, MalformedAnswersAndRowsAreSkippedNeverAFault) {
    auto screen = open();
    // Stands beside the bad row in most cases: one pin then means that the bad row was dropped
    // without taking its neighbour along.
    const Json good = row(7, 8, nullptr, "fine", 30.25, 120.15);
    struct Case {
        const char* what;
        Json answer;
        size_t pins;
    } cases[] = {
        {"no items", Json::object(), 0},
        {"items not a list", {{"items", "many"}}, 0},
        {"a list of rows, one good", {{"items", {good}}}, 1},
        {"a row too short", {{"items", {good, Json::array({1, 2, nullptr, "a"})}}}, 1},
        {"the coordinates too short",
         {{"items", {good, Json::array({1, 2, nullptr, "a", Json::array({1, 2, 3})})}}},
         1},
        {"the coordinates not a list", {{"items", {good, Json::array({1, 2, nullptr, "a", "30,120"})}}}, 1},
        {"a coordinate as text",
         {{"items", {good, Json::array({1, 2, nullptr, "a", Json::array({"1", 2, 3, 4})})}}},
         1},
        {"an id as text", {{"items", {good, Json::array({"1", 2, nullptr, "a", Json::array({1, 2, 3, 4})})}}}, 1},
        {"a negative trip id", {{"items", {good, Json::array({1, -2, nullptr, "a", Json::array({1, 2, 3, 4})})}}}, 1},
        {"a photo that is a number", {{"items", {good, Json::array({1, 2, 5, "a", Json::array({1, 2, 3, 4})})}}}, 1},
        {"a note that is a list",
         {{"items", {good, Json::array({1, 2, nullptr, Json::array(), Json::array({1, 2, 3, 4})})}}},
         1},
        {"a row that is an object", {{"items", {good, {{"id", 1}}}}}, 1},
        {"a null note is an empty one", {{"items", {row(9, 8, nullptr, nullptr, 30.2, 120.2)}}}, 1},
        {"an answer that is a list", Json::array({good}), 0},
    };
    // All cases run on one screen, so each count also shows that the earlier pins were replaced
    // and not added to. The last case goes from one pin to none: an answer of the wrong shape with
    // status 200 empties the map, unlike a failed fetch.
    for (const auto& c : cases) {
        fetch(screen, c.answer);
        EXPECT_EQ(screen->map->annotations().size(), c.pins) << c.what;
        // The same answer goes straight through the static parser, which separates a parsing error
        // from one in the fetch or the map.
        EXPECT_EQ(OstraMapShowViewController::annotationsWithPlaces(c.answer).size(), c.pins) << c.what;
    }
}

TEST_F(PlacesMapTest, AFailedFetchChangesNothing) {
    auto screen = open();
    fetch(screen, walk());
    // A copy of the list of pins. Comparing it later compares the pin objects, so even rebuilding
    // equal pins after a failure would be noticed.
    const auto before = screen->map->annotations();
    ASSERT_EQ(before.size(), 3u);
    fetch(screen, {{"error_code", 50000}, {"prompt", "down"}}, 500);
    EXPECT_EQ(screen->map->annotations(), before);
    // The second kind of failure: the body is not JSON at all. It is registered by hand because
    // fetch() can only answer with JSON.
    api.on("GET", "/users/9007199254740993/places/", rltest::ApiFixture::Reply::text("not json", "text/html"));
    screen->fetchPoints();
    ASSERT_TRUE(rltest::runUntil([&] { return screen->accessor()->transportRequests().empty(); }));
    EXPECT_EQ(screen->map->annotations(), before);
}

TEST_F(PlacesMapTest, ARefreshKeepsTheCalloutOnTheSameWaypointOrDropsIt) {
    auto screen = open();
    fetch(screen, walk());
    screen->map->selectAnnotation(pinOf(screen, 12), false);
    ASSERT_TRUE(screen->isCalloutShown());
    // The bubble is compared and its text read next, so layout runs first to have the callout's
    // view in place.
    screen->view()->layoutIfNeeded();
    auto bubble = screen->calloutAnnotationView();
    EXPECT_EQ(screen->map->viewForAnnotation(screen->calloutAnnotation()), bubble);
    EXPECT_EQ(bubble->textField()->text(), "Tea at dusk");

    // The same waypoint comes back as a new pin: the callout follows it.
    fetch(screen, walk());
    ASSERT_TRUE(screen->isCalloutShown());
    // pinOf() finds the pin of the second answer here, so the callout must have let go of the
    // first pin and taken the new one with the same waypoint id.
    EXPECT_EQ(screen->calloutAnnotation()->selectedAnnotation(), pinOf(screen, 12));
    EXPECT_EQ(screen->calloutAnnotation()->coordinate(), (geo::Coordinate{30.22, 120.10}));

    // Gone from the answer: no callout.
    fetch(screen, {{"items", {row(11, 501, kBridgePhoto, "Broken bridge", 30.26, 120.15)}}});
    EXPECT_FALSE(screen->isCalloutShown());
    fetch(screen, walk());
    // Waypoint 12 is back in this answer, yet the callout stays closed: losing the waypoint once
    // also ends the memory of the selection.
    EXPECT_FALSE(screen->isCalloutShown()) << "not brought back later";
}

TEST_F(PlacesMapTest, ATapOnTheCalloutOpensTheTripPageAtTheWaypoint) {
    registerTripPage();
    auto screen = open();
    fetch(screen, walk());
    screen->map->selectAnnotation(pinOf(screen, 11), false);
    screen->view()->layoutIfNeeded();
    // The callout is an annotation of its own, so selecting it is what a tap on the bubble comes
    // to. The pin has to be selected first, as that creates it.
    screen->map->selectAnnotation(screen->calloutAnnotation(), false);
    rltest::advance(1);
    auto page = std::dynamic_pointer_cast<PlacesTripPage>(nav->topViewController());
    ASSERT_NE(page, nullptr);
    // Compares the waypoint objects: the page gets the very one the pin holds, not a copy with the
    // same id.
    EXPECT_EQ(page->scrollTo, pinOf(screen, 11)->waypoint());
    EXPECT_EQ(page->tripId, 501u);
}

TEST_F(PlacesMapTest, ClusterPicturesGrowWithTheirCount) {
    // The counts sit on both sides of each step: 5 and 6, 9 and 10, 19 and 20, 39 and 40. The 400
    // shows that the last picture has no upper limit.
    struct Case {
        size_t count;
        const char* image;
    } cases[] = {{1, "pin_cluster_1.png"},  {5, "pin_cluster_1.png"},  {6, "pin_cluster_2.png"},
                 {9, "pin_cluster_2.png"},  {10, "pin_cluster_3.png"}, {19, "pin_cluster_3.png"},
                 {20, "pin_cluster_4.png"}, {39, "pin_cluster_4.png"}, {40, "pin_cluster_5.png"},
                 {400, "pin_cluster_5.png"}};
    // The name is a C string, so its characters are compared; plain equality would compare
    // addresses.
    for (const auto& c : cases) EXPECT_STREQ(OstraMapShowViewController::clusterImageName(c.count), c.image) << c.count;
}

TEST_F(PlacesMapTest, CrowdedPlacesShowAsClustersWithTheirCount) {
    auto screen = open();
    Json items = Json::array();
    // Six places in one street and forty in one square, a city apart.
    for (int i = 0; i < 6; ++i) items.push_back(row(100 + i, 1, nullptr, "street", 30.30, 120.05 + i * 0.0005));
    // A grid of five latitudes by eight longitudes: i % 5 picks the row and the whole-number
    // division i / 5 the column. The last place, i = 39, has offsets 4 and 7 and lies at 30.2016,
    // 120.2528.
    for (int i = 0; i < 40; ++i)
        items.push_back(row(200 + i, 2, nullptr, "square", 30.20 + (i % 5) * 0.0004, 120.25 + (i / 5) * 0.0004));
    // About a tenth of a degree of longitude from both groups, so it stays a single pin at this
    // zoom.
    items.push_back(row(300, 3, nullptr, "alone", 30.25, 120.15));
    fetch(screen, {{"items", items}});
    std::vector<size_t> counts;
    for (const auto& a : screen->map->displayedAnnotations()) {
        auto cluster = std::dynamic_pointer_cast<geo::ClusterAnnotation>(a);
        // The displayed list mixes clusters with single pins; the lone place is skipped here and
        // takes no part in the counts.
        if (!cluster) continue;
        counts.push_back(cluster->count());
        auto view = screen->map->viewForAnnotation(cluster);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->reuseIdentifier(), "identifier");
        EXPECT_EQ(view->image(), ui::imageNamed(OstraMapShowViewController::clusterImageName(cluster->count())));
        auto label = std::dynamic_pointer_cast<ui::Label>(view->viewWithTag(1997));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), std::to_string(cluster->count()));
        EXPECT_EQ(label->frame(), view->bounds());
        EXPECT_EQ(label->textAlignment, gfx::TextAlignment::Center);
    }
    // The order in which the map lists its clusters is not part of the check, so the counts are
    // sorted before they are compared.
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<size_t>{6, 40}));
    // Drawn with the lone place's callout open: the bubble stands over its pin.
    GLogo::zoomToFitAnimated(*screen->map, false);
    auto lone = pinOf(screen, 300);
    screen->map->selectAnnotation(lone, false);
    screen->view()->layoutIfNeeded();
    rltest::advance(0.3);
    ASSERT_TRUE(screen->isCalloutShown());
    auto pinView = screen->map->viewForAnnotation(lone);
    ASSERT_NE(pinView, nullptr);
    const auto bubble = screen->calloutAnnotationView()->frame(), pin = pinView->frame();
    // y grows downwards, so the bubble is above the pin when its bottom edge is at or before the
    // pin's top edge. One point is allowed for rounding.
    EXPECT_LE(bubble.maxY(), pin.minY() + 1) << "above the pin";
    EXPECT_NEAR(bubble.midX(), pin.midX(), 4) << "centred over it";
    const auto path = pngPath("places-map.png");
    ASSERT_TRUE(app->renderScreenToPng(path).ok());
    EXPECT_GT(std::filesystem::file_size(path), 1000u);

    // A tap on a cluster zooms in on its members.
    const auto shown = screen->map->displayedAnnotations();
    auto six = std::find_if(shown.begin(), shown.end(), [](const auto& a) {
        auto c = std::dynamic_pointer_cast<geo::ClusterAnnotation>(a);
        return c && c->count() == 6;
    });
    ASSERT_NE(six, shown.end());
    const auto wide = screen->map->region().span.longitudeDelta;
    screen->map->selectAnnotation(*six, false);
    // The six places spread over 5 * 0.0005 = 0.0025 degrees, while the two groups lie about 0.2
    // apart. Fitting the members alone must therefore narrow the map far below a quarter of its
    // former span.
    EXPECT_LT(screen->map->region().span.longitudeDelta, wide / 4);
}

TEST_F(PlacesMapTest, MadeByNameItFetchesTheSignedInUsersPlacesWhenShown) {
    // Signing in comes before the screen is made, since the user is expected on it before it is
    // pushed. The reply is also ready beforehand, because showing the screen starts the fetch
    // without a call from the test.
    signIn(77);
    api.on("GET", "/users/77/places/", rltest::ApiFixture::Reply::json(walk()));
    auto screen = ui::ClassRegistry::shared().make<OstraMapShowViewController>("OstraMapShowViewController");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->userInfo->userId, 77u);
    push(screen);
    ASSERT_TRUE(rltest::runUntil([&] { return screen->annotations.size() == 3; }));
    // Waiting for three pins alone would miss a second request with the same answer, so the
    // requests are counted too.
    EXPECT_EQ(api.requestCount("/users/77/places/"), 1u);
    // The creator's pins, when given, are what the screen starts with.
    auto given = OstraMapShowViewController::initWithDefaultView();
    given->wholeWorldPins = {std::make_shared<geo::PointAnnotation>(geo::Coordinate{47.37, 8.54})};
    push(given);
    // Compares the pin objects and their order, so the map has to show the given pins themselves.
    EXPECT_EQ(given->map->annotations(), given->wholeWorldPins);
    EXPECT_EQ(given->greenbar->backgroundColor(), gfx::RGB(74, 189, 204));
}
