// Route points read from their rows, their markers, the archivable route
// reference and the paged route list of a place.
#include <gtest/gtest.h>

#include "app/model/OstraPOI.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLPlaceSubitem.h"
#include "app/offline/OstraWaypoint+Route.h"
#include "app/offline/RLPlaceSubitem+Route.h"
#include "app/offline/RLRoute.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "tests/app/offline/RouteTestSupport.h"

namespace {

using routetest::Reply;

// A row lists the shown longitude and latitude, then the real pair, the note in fifth place and
// the place object in seventh. Longitude comes first, so 120.1, 30.2 is latitude 30.2. Four
// numbers are enough for a point, as the last row shows.
TEST(RoutePoints, RowsGiveShownAndRealCoordinatesNotesAndPlaces) {
    auto rows = nlohmann::json::parse(R"([
        [120.1, 30.2, 120.105, 30.198, "start here", 0, {"type": 5, "id": 1, "name": "Gate", "category": 11}],
        [120.2, 30.3, 120.2, 30.3, "", 0, null],
        [120.3],
        "not a row",
        [120.4, "30.4", 1, 2],
        [120.5, 30.5, 120.5, 30.5]
    ])");
    auto points = routes::routeLinePointsFromJSON(rows);
    // Rows one, two and six remain. The others are too short, no array at all, or hold a text
    // where a number belongs; each is dropped without giving up the rest.
    ASSERT_EQ(points.size(), 3u);  // the short and wrong-typed rows are skipped
    EXPECT_EQ(points[0]->coordinate().latitude, 30.2);
    EXPECT_EQ(points[0]->coordinate().longitude, 120.1);
    EXPECT_EQ(points[0]->realCoordinate().latitude, 30.198);
    EXPECT_EQ(points[0]->realCoordinate().longitude, 120.105);
    EXPECT_EQ(*points[0]->note, "start here");
    ASSERT_TRUE(points[0]->poi());
    EXPECT_EQ(points[0]->poi()->name, "Gate");
    EXPECT_FALSE(points[1]->hasText());
    EXPECT_FALSE(points[1]->poi());
    EXPECT_TRUE(points[0]->isStartPoint);
    EXPECT_FALSE(points[0]->isEndPoint);
    // Start and end are given out among the points that were kept, so index 2 is the end although
    // it comes from the sixth row.
    EXPECT_TRUE(points[2]->isEndPoint);
    // The same rows read as isolated points carry neither mark, since they form no line with a
    // beginning and an end.
    for (const auto& point : routes::routeIsolatedPointsFromJSON(rows))
        EXPECT_FALSE(point->isStartPoint || point->isEndPoint);
    // An object in place of the array gives an empty list and no failure.
    EXPECT_TRUE(routes::routeLinePointsFromJSON(nlohmann::json::object()).empty());
}

TEST(RoutePoints, MarkersFollowEndStartCategoryThenPhotoOrText) {
    // Wraps a single row in an array and reads it as an isolated point, so that no start or end
    // mark hides the marker being tested.
    auto point = [](const char* row) {
        auto points = routes::routeIsolatedPointsFromJSON(nlohmann::json::parse(std::string("[") + row + "]"));
        EXPECT_EQ(points.size(), 1u);
        return points.at(0);
    };
    struct Case {
        const char* row;
        std::optional<std::string> marker;
    };
    // A category with a pin of its own decides the marker. Category 2 has none, so its note gives
    // "map_text", and a point with neither place nor note has no marker at all.
    const Case cases[] = {
        {R"([1, 2, 1, 2, "", 0, {"type": 5, "id": 1, "category": 1}])", "pin_car.png"},
        {R"([1, 2, 1, 2, "", 0, {"type": 5, "id": 1, "category": 5}])", "pin_restaurant"},
        {R"([1, 2, 1, 2, "", 0, {"type": 5, "id": 1, "category": 6}])", "pin_shoping"},
        {R"([1, 2, 1, 2, "", 0, {"type": 5, "id": 1, "category": 10}])", "pin_hotel"},
        {R"([1, 2, 1, 2, "", 0, {"type": 5, "id": 1, "category": 21}])", "pin_relaxation.png"},
        {R"([1, 2, 1, 2, "", 0, {"type": 5, "id": 1, "category": 1000}])", "pin_unknow.png"},
        {R"([1, 2, 1, 2, "a note", 0, {"type": 5, "id": 1, "category": 2}])", "map_text"},
        {R"([1, 2, 1, 2, "a note", 0, null])", "map_text"},
        {R"([1, 2, 1, 2, "", 0, null])", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        auto p = point(c.row);
        EXPECT_EQ(routes::markerImageName(*p), c.marker);
    }
    // A line of one point is both start and end. The end marker wins over the start and over
    // category 5, which gave "pin_restaurant" above.
    auto line = routes::routeLinePointsFromJSON(nlohmann::json::parse(R"([[1, 2, 1, 2, "", 0, {"type": 5, "id": 1, "category": 5}]])"));
    ASSERT_EQ(line.size(), 1u);
    EXPECT_TRUE(line[0]->isStartPoint && line[0]->isEndPoint);
    EXPECT_EQ(routes::markerImageName(*line[0]), "map_endpoint");
    auto two = routes::routeLinePointsFromJSON(nlohmann::json::parse(R"([[1, 2, 1, 2], [3, 4, 3, 4]])"));
    EXPECT_EQ(routes::markerImageName(*two[0]), "map_flag");
    // The name alone is not enough: the image behind it must load too, for a name with ".png" as
    // well as one without.
    EXPECT_TRUE(routes::markerImage(*two[0]));
    EXPECT_TRUE(routes::markerImage(*point(R"([1, 2, 1, 2, "", 0, {"type": 5, "id": 1, "category": 1}])")));
}

TEST(RoutePoints, SettingThePointsObjectFillsAndNullClearsTheLists) {
    OstraPlaceRoute route;
    routes::setPoiDict(route, nlohmann::json::parse(R"({"line": [[1, 2, 1, 2], [3, 4, 3, 4]], "isolated": [[5, 6, 5, 6]]})"));
    EXPECT_EQ(route.linePoints.size(), 2u);
    EXPECT_EQ(route.isolatedPoints.size(), 1u);
    routes::setPoiDict(route, nullptr);
    EXPECT_TRUE(route.linePoints.empty());
    EXPECT_TRUE(route.isolatedPoints.empty());
}

TEST(RLRouteTest, IdsBeyondThirtyTwoBitsSurviveReadingCopyingAndArchiving) {
    rltest::TempHome home;
    // 8589934597 is 2 to the 33rd plus 5, so an id squeezed into 32 bits at some step would come
    // back as 5. The id is tried both as a number and as text, and has to give the same value.
    for (const char* text : {R"({"name": "Coast", "id": 8589934597})", R"({"name": "Coast", "id": "8589934597"})"}) {
        auto route = RLRoute::routeFromDict(nlohmann::json::parse(text));
        EXPECT_EQ(route->routeId, 8589934597ull);
        auto copy = route->copy();
        EXPECT_EQ(copy->name, "Coast");
        EXPECT_EQ(copy->routeId, 8589934597ull);
        core::KeyedArchiver archiver;
        archiver.encodeObject(route, "root");
        auto data = archiver.encodedData();
        ASSERT_TRUE(data);
        auto back = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<RLRoute>(data.value());
        ASSERT_TRUE(back);
        // Two checks, because the outer one tells that unarchiving succeeded and the inner one
        // that it produced an object.
        ASSERT_TRUE(back.value());
        EXPECT_EQ(back.value()->routeId, 8589934597ull);
        EXPECT_EQ(back.value()->name, "Coast");
    }
    EXPECT_EQ(RLRoute().routeId, 0u);
}

TEST(RouteList, PagesOfRouteMapsAppendUntilTheCursorEnds) {
    rltest::TempHome home;
    rltest::ApiFixture server;
    setOstraAPIBase(server.baseUrl());
    server.on("GET", "/destination/place/3/12/route_maps/", [](const rltest::RecordedRequest& request) {
        // The first request has to send "start=0" itself; a request without the parameter would
        // get the second page.
        if (request.queryValue("start") == "0")
            return Reply::json({{"items", {{{"id", 1}, {"name", "A"}, {"map_url", "http://m/1.mbtiles"}},
                                           {{"id", 2}, {"name", "B"}, {"type", 3}}}},
                                {"next_start", 10}});
        // The last page mixes a route with a plain string, which must be skipped, and ends the
        // list with a null cursor.
        return Reply::json({{"items", {{{"id", 3}, {"name", "C"}}, "junk"}}, {"next_start", nullptr}});
    });
    auto place = OstraPlace::placeFromDict(nlohmann::json::parse(R"({"type": 3, "id": 12, "name": "Suzhou"})"));
    auto subitem = std::make_shared<RLPlaceSubitem>();
    subitem->setPlace(place);
    // Both pages go through the same subitem: the cursor stored by the first load is what the
    // second one sends. A null cursor is stored as 0. No failure callback is given, so a failed
    // load would show up as a wait that runs out.
    for (int page = 0; page < 2; ++page) {
        bool done = false;
        routes::loadRouteListOnSucceed(*subitem, [&] { done = true; }, nullptr);
        ASSERT_TRUE(rltest::runUntil([&] { return done; }));
        EXPECT_TRUE(subitem->loaded);
        EXPECT_EQ(subitem->nextStart, page == 0 ? 10 : 0);
    }
    // Two routes from the first page and one from the second: the second load appends and does not
    // replace.
    ASSERT_EQ(subitem->list.size(), 3u);
    // The entry with type 3 must be a route too, so the type in a row does not decide its class
    // here.
    for (const auto& entry : subitem->list) EXPECT_TRUE(std::dynamic_pointer_cast<OstraPlaceRoute>(entry));
    EXPECT_EQ(server.requests()[1].queryValue("start"), "10");

    server.on("GET", "/destination/place/3/12/route_maps/", Reply::withStatus(500, "{}"));
    // The cursor ended at 0 above, so it is set by hand to stand for a list with a further page.
    // After the failure both the cursor and the three entries must be as before.
    subitem->nextStart = 10;
    bool failed = false;
    routes::loadRouteListOnSucceed(*subitem, nullptr, [&] { failed = true; });
    ASSERT_TRUE(rltest::runUntil([&] { return failed; }));
    EXPECT_EQ(subitem->list.size(), 3u);
    EXPECT_EQ(subitem->nextStart, 10);
}

}  // namespace
