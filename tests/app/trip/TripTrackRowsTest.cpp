// Track rows of the trip page: the kind each row makes, its coordinates and
// dates, and the rows that cannot be read.
#include <gtest/gtest.h>

#include "app/model/OstraPOI.h"
#include "app/model/OstraWaypoint.h"
#include "app/trip/TripTrackRows.h"
#include "tests/support/TempHome.h"

namespace {

// Passes JSON rows to trackWaypointsFromRows and checks the points that come back. A row is read
// by position: id, longitude, latitude, a second longitude and latitude for the real coordinate,
// text, photo, time in seconds and category. The tests vary the text, photo and category, or spoil
// one position, while the owner supplies the trip id and name put on the points.
Json row(std::string text, std::string photo, int category = 0) {
    return Json::array({901, 121.47, 31.23, 121.46, 31.22, text, photo, 1400000000.5, category});
}

TEST(TripTrackRows, EachRowBecomesAPointOfItsKind) {
    rltest::TempHome home;
    struct Case {
        const char* name;
        Json row;
        OstraWaypointType type;
    };
    // A photo decides the kind before a text does, so a row with both is a photo.
    const Case cases[] = {
        {"empty text and photo: a track point", row("", ""), OstraWaypointType::Trackpoint},
        {"a text", row("Bund at dusk", ""), OstraWaypointType::Text},
        {"a photo", row("", "http://img.example/p.jpg"), OstraWaypointType::Photo},
        {"a photo with a text", row("Bund", "http://img.example/p.jpg"), OstraWaypointType::Photo},
    };
    TripTrackOwner owner{55, 1400000000, std::string("Shanghai")};
    for (const auto& c : cases) {
        auto points = trackWaypointsFromRows(Json::array({c.row}), owner);
        ASSERT_EQ(points.size(), 1u) << c.name;
        const auto& p = points[0];
        EXPECT_EQ(p->type(), c.type) << c.name;
        EXPECT_EQ(p->remoteId, 901u);
        EXPECT_DOUBLE_EQ(p->coordinate().latitude, 31.23) << "the third value is the latitude";
        EXPECT_DOUBLE_EQ(p->coordinate().longitude, 121.47);
        EXPECT_DOUBLE_EQ(p->realCoordinate().latitude, 31.22);
        // The half second must survive, so the time cannot be cut to whole seconds.
        EXPECT_DOUBLE_EQ(p->date->timeIntervalSince1970(), 1400000000.5);
        EXPECT_EQ(p->syncDate, p->date);
        EXPECT_EQ(p->travelId, 55u);
        EXPECT_EQ(*p->travelName, "Shanghai");
    }
    // Category 5 gives the point a place whose type is 5.
    auto withPlace = trackWaypointsFromRows(Json::array({row("", "", 5)}), owner);
    ASSERT_TRUE(withPlace[0]->poi());
    EXPECT_EQ(withPlace[0]->poi()->type, 5);
}

TEST(TripTrackRows, RowsThatCannotBeReadAreSkipped) {
    rltest::TempHome home;
    // Seven values: the time and the category are absent.
    Json shortRow = Json::array({1, 121.4, 31.2, 121.4, 31.2, "", ""});
    Json textCoordinate = row("", "");
    // A number written as text is not converted; the row is dropped.
    textCoordinate[2] = "31.2";
    Json nullTime = row("", "");
    nullTime[7] = nullptr;
    Json nullText = row("", "");
    // A null text counts as empty, unlike a null time, so this row stays as a track point.
    nullText[5] = nullptr;
    const Json rows = Json::array({row("", ""), shortRow, "not a row", nullptr, Json::object(), textCoordinate,
                                   nullTime, nullText, Json::array()});
    auto points = trackWaypointsFromRows(rows, {});
    ASSERT_EQ(points.size(), 2u) << "the first row and the one whose text is null";
    EXPECT_EQ(points[1]->type(), OstraWaypointType::Trackpoint);
    // Input that is not an array gives an empty list, not an error.
    EXPECT_TRUE(trackWaypointsFromRows(Json("rows"), {}).empty());
    EXPECT_TRUE(trackWaypointsFromRows(Json(), {}).empty());
}

}  // namespace
