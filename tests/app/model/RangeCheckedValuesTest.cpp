// Answers with fields of the wrong type or out of their range of meaning:
// the readers of places, points of interest, hotels, trips, waypoints,
// reviews, comments and users take such a field as missing, as they take an
// absent one, so nothing like "Phone: 1e+308", "-1 km", "Time needed:
// 18446744073709551615", "-1 been here" or "0 days" is ever shown.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLModelValues.h"
#include "app/model/RLReview.h"
#include "tests/support/TempHome.h"

namespace {

class RangeCheckedValues : public ::testing::Test {
protected:
    rltest::TempHome home;
};

TEST_F(RangeCheckedValues, NumbersOutsideTheirRangeAndNumbersInTextFieldsReadAsMissing) {
    // One JSON value and what four readers make of it; an empty optional means the reader takes
    // the value as missing.
    struct Case {
        const char* value;                // JSON
        std::optional<double> number;     // numberIn(value, -10, 10)
        std::optional<std::string> text;  // textOf
        std::optional<int> count;         // countIn
        std::optional<std::string> key;   // keyTextFromValue
    };
    // The readers differ on purpose. 12.7 is above the limit of 10 given to numberIn, counts as 12
    // with its fraction cut, and is no key because it is not whole. -1 is a number and a key but
    // no count. 2147483647 is the last count an int holds; one more leaves only the key.
    const Case cases[] = {
        {"3", 3, std::nullopt, 3, "3"},
        {"-2.5", -2.5, std::nullopt, std::nullopt, std::nullopt},
        {"12.7", std::nullopt, std::nullopt, 12, std::nullopt},
        {"\"7\"", 7, "7", 7, "7"},
        {"\" 7\"", 7, " 7", 7, " 7"},
        {"\"7 km\"", std::nullopt, "7 km", std::nullopt, "7 km"},
        {"\"12abc\"", std::nullopt, "12abc", std::nullopt, "12abc"},
        {"\"\"", std::nullopt, "", std::nullopt, ""},
        {"11", std::nullopt, std::nullopt, 11, "11"},
        {"-1", -1, std::nullopt, std::nullopt, "-1"},
        {"2147483647", std::nullopt, std::nullopt, 2147483647, "2147483647"},
        {"2147483648", std::nullopt, std::nullopt, std::nullopt, "2147483648"},
        {"18446744073709551615", std::nullopt, std::nullopt, std::nullopt, "18446744073709551615"},
        {"1e308", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"\"1e308\"", std::nullopt, "1e308", std::nullopt, "1e308"},
        {"\"nan\"", std::nullopt, "nan", std::nullopt, "nan"},
        {"true", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"\"<null>\"", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"[1]", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"{\"a\": 1}", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // textOf and countOf look the member up by name, while numberIn and keyTextFromValue are
        // given the value itself, so each value is wrapped in an object first.
        const Json dict = {{"v", Json::parse(c.value)}};
        EXPECT_EQ(RLModelValues::numberIn(&dict["v"], -10, 10), c.number);
        EXPECT_EQ(RLModelValues::textOf(dict, "v"), c.text);
        EXPECT_EQ(RLModelValues::countOf(dict, "v"), c.count);
        EXPECT_EQ(RLModelValues::keyTextFromValue(core::field(dict, "v")), c.key);
    }
    // 2^64 - 1 lies above INT64_MAX, the widest upper limit a signed 64-bit range can have. It
    // must be refused and not wrap round to a signed value.
    const Json big = 18446744073709551615ull;
    EXPECT_FALSE(RLModelValues::wholeIn(&big, 0, INT64_MAX));
    // A part of a day is cut off, not rounded: 2.9 gives 2 days, not 3.
    const Json days = 2.9;
    EXPECT_EQ(RLModelValues::tripDaysOf(&days), 2);
}

TEST_F(RangeCheckedValues, DatesAndCoordinatesOutsideTheirRangeReadAsMissing) {
    // Each value is read twice, once as a date in seconds and once as both halves of a coordinate,
    // since the same number can be sound for one and wrong for the other.
    struct Case {
        const char* what;
        Json value;
        bool date;        // dateFromNumber
        bool coordinate;  // as a latitude and a longitude
    };
    // 46.95 passes both ways: 46.95 seconds after the start of 1970, and a point on Earth. 91 is a
    // fine date and would do as a longitude, but a latitude ends at 90, so the pair fails. 1e13
    // seconds is over 300,000 years, far past the year 9999, and -1e12 is some 31,700 years before
    // 1970. A text must be a number to its end, so "1400000000abc" is not cut down to its digits.
    const Case cases[] = {
        {"seconds", 1400000000, true, false},
        {"seconds as a text", "1400000000.5", true, false},
        {"a coordinate", 46.95, true, true},
        {"before 1970", -86400 * 365, true, false},
        {"beyond the year 9999", 1e13, false, false},
        {"before the year 1", -1e12, false, false},
        {"a text with a number in front", "1400000000abc", false, false},
        {"a boolean", true, false, false},
        {"the largest unsigned number", 18446744073709551615ull, false, false},
        {"beyond the poles", 91, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RLModelValues::dateFromNumber(&c.value).has_value(), c.date);
        // The value to fall back on is a coordinate that no row spells, so getting anything else
        // back proves that the row's own value was read.
        const geo::Coordinate bad{-1, -1};
        const auto read = RLModelValues::coordinateOf(Json{{"lat", c.value}, {"lng", c.value}}, "lat", "lng", bad);
        EXPECT_EQ(read != bad, c.coordinate);
    }
    // An absent member reads as 0, a null one makes the coordinate invalid.
    const geo::Coordinate bad{-1, -1};
    EXPECT_EQ(RLModelValues::coordinateOf(Json{{"lat", 10}}, "lat", "lng", bad), (geo::Coordinate{10, 0}));
    EXPECT_EQ(RLModelValues::coordinateOf(Json{{"lat", 10}, {"lng", nullptr}}, "lat", "lng", bad), bad);
}

TEST_F(RangeCheckedValues, TheReadersShowNothingForAWrongValue) {
    // One wrong value, put into many fields of every reader below in turn. The expectations are
    // worked out from the kind of value, so a new row needs no columns of its own, but it has to
    // fit the conditions below.
    struct Case {
        const char* what;
        Json wrong;
    };
    // "many" is the one text, so text fields are filled in that row alone. Zero is no wrong count,
    // but it fits because each count below is expected to be 0. 4294967296 is 2^32, whose low 32
    // bits are all 0, and the unsigned maximum would turn into -1 if it were cast to a signed
    // number.
    const Case cases[] = {
        {"a huge number", 1e308},
        {"the largest unsigned number", 18446744073709551615ull},
        {"a number beyond 32 bits", 4294967296ll},
        {"a negative number", -1},
        {"zero", 0},
        {"a text", "many"},
        {"a boolean", true},
        {"an object", Json::object()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto poi = OstraPOI::poiDetailFromDict(
            {{"type", 5}, {"id", 3}, {"name", "Tea house"}, {"tel", c.wrong}, {"opening_time", c.wrong}, {"distance", c.wrong}});
        // True for the "many" row only; the text fields of all the readers are checked against it.
        const bool text = c.wrong.is_string();
        EXPECT_EQ(poi->tel.has_value(), text) << "a phone is a text";
        EXPECT_EQ(poi->openTime.has_value(), text) << "opening hours are a text";
        // Only the zero row passes: 4294967296, the unsigned maximum and 1e308 are all beyond 1e6,
        // -1 is below 0, and the rest are not numbers. A missing distance is held as a value below
        // 0, which is why the sign alone tells the two apart.
        const bool distance = c.wrong.is_number() && c.wrong.get<double>() >= 0 && c.wrong.get<double>() < 1e6;
        EXPECT_EQ(poi->distanceInKM >= 0, distance) << "a distance is never below 0 nor beyond the Earth";

        auto hotel = OstraHotelInfo::hotelFromDict(Json{{"type", 5}, {"id", 4}, {"tel", c.wrong}});
        ASSERT_TRUE(hotel);
        EXPECT_EQ(hotel->tel.has_value(), text);

        // Three days by its dates: a wrong count leaves the dates to say.
        auto trip = OstraTrip::travelInfoFromDict(Json{{"id", 9},
                                                       {"date_added", 1400000000},
                                                       {"first_timezone", "Asia/Shanghai"},
                                                       {"date_complete", 1400000000 + 3 * 86400},
                                                       {"day_count", c.wrong},
                                                       {"mileage", c.wrong}});
        ASSERT_TRUE(trip);
        // The zero row expects 3 as well, so a day count of 0 does not override the dates: the two
        // are 3 * 86400 seconds apart, which makes 3 days.
        EXPECT_EQ(trip->duration(), 3);
        EXPECT_GE(trip->mileage, 0);

        auto user = OstraUserInfo::userInfoFromDict(Json{{"id", 5}, {"mileage", c.wrong}});
        ASSERT_TRUE(user);
        // A user's mileage is a text ready to show, so the test searches it: a minus sign would
        // mean a negative number got through, and an "e" an exponent as in "1e+308" or the word
        // "true".
        EXPECT_EQ(user->mileage.find('-'), std::string::npos) << user->mileage;
        EXPECT_EQ(user->mileage.find('e'), std::string::npos) << user->mileage;

        // Texts are texts, and counts whole numbers from 0: a wrong one is
        // missing (none, or the count 0), never its digits or a negative count.
        auto page = OstraPOI::poiDetailFromDict({{"type", 5}, {"id", 3}, {"name", c.wrong}, {"address", c.wrong},
                                                 {"fee", c.wrong}, {"currency", c.wrong}, {"arrival_type", c.wrong},
                                                 {"time_consuming", c.wrong}, {"website", c.wrong},
                                                 {"comments_count", c.wrong}, {"rating_users", c.wrong},
                                                 {"tips_count", c.wrong}, {"rating", c.wrong},
                                                 {"nearby", {{"nearby_pois_count", c.wrong}}}});
        // The name is a plain string, so a missing one is empty, while the fields in the loop
        // below are optionals and have no value at all.
        EXPECT_EQ(page->name, text ? c.wrong.get<std::string>() : "");
        // Pointers to the members let one loop check six fields; the message prints the text that
        // got through, if there is one.
        for (const auto* field : {&page->address, &page->fee, &page->currency, &page->arriveBy, &page->spendTime,
                                  &page->website})
            EXPECT_EQ(field->has_value(), text) << field->value_or("");
        // The counts and the rating hold 0 when missing, so all eight rows expect the same,
        // whether the value was refused or was 0 itself. The nearby count sits one level deeper in
        // the answer, under "nearby".
        EXPECT_EQ(page->commentCount, 0);
        EXPECT_EQ(page->ratingCount, 0);
        EXPECT_EQ(page->reviewCount, 0);
        EXPECT_EQ(page->neadbyPOICount, 0);
        EXPECT_EQ(page->rating, 0);

        auto city = OstraPlace::placeDetailFromDict({{"type", 3}, {"id", 7}, {"visited_count", c.wrong},
                                                     {"wish_to_go_count", c.wrong}, {"photo_count", c.wrong},
                                                     {"waypoints", c.wrong}, {"description", c.wrong}});
        // A place may come back null, and the lines below would follow that pointer.
        ASSERT_TRUE(city);
        EXPECT_EQ(city->visitedCount, 0) << "never \"-1 been here\"";
        EXPECT_EQ(city->wishCount, 0);
        EXPECT_EQ(city->photoCount, 0);
        EXPECT_EQ(city->countOfIncludedWaypoints, 0);
        EXPECT_EQ(city->descriptionStr, text ? c.wrong.get<std::string>() : "");

        auto traveller = OstraUserInfo::userInfoFromDict(Json{{"id", 5}, {"name", c.wrong}, {"bio", c.wrong},
                                                              {"friends", c.wrong}, {"followers_count", c.wrong},
                                                              {"trips", c.wrong}, {"likes", c.wrong}});
        // As with the name of a point of interest, a missing name or bio is an empty string here,
        // not an absent value.
        EXPECT_EQ(traveller->userName, text ? c.wrong.get<std::string>() : "");
        EXPECT_EQ(traveller->bio, text ? c.wrong.get<std::string>() : "");
        for (int count : {traveller->friendsCount, traveller->fanCount, traveller->tripsCount, traveller->likeCount})
            EXPECT_EQ(count, 0);

        auto waypoint = OstraWaypoint::waypointFromDict(Json{{"id", 8}, {"text", c.wrong}, {"comments", c.wrong},
                                                             {"recommendations", c.wrong}, {"city", c.wrong}});
        // The note is read from "text". Note and city are optionals, so a wrong value must leave
        // them without one, not with an empty string.
        EXPECT_EQ(waypoint->note.has_value(), text);
        EXPECT_EQ(waypoint->city.has_value(), text);
        EXPECT_EQ(waypoint->replyCount(), 0);
        EXPECT_EQ(waypoint->likeCount(), 0);

        auto review = RLReview::createWithData(Json{{"id", 2}, {"content", c.wrong}, {"rating", c.wrong},
                                                    {"liked_count", c.wrong}});
        EXPECT_EQ(review->text.has_value(), text);
        EXPECT_EQ(review->rating, 0);
        EXPECT_EQ(review->likedCount, 0);

        auto counted = OstraTrip::travelInfoFromDict(Json{{"id", 9}, {"name", c.wrong}, {"summary", c.wrong},
                                                          {"view_count", c.wrong}, {"comment_count", c.wrong},
                                                          {"liked_count", c.wrong}, {"waypoints", c.wrong}});
        // The same rules for a trip's other fields: name and summary are absent unless they are
        // texts, and the four counts stay at 0.
        EXPECT_EQ(counted->name().has_value(), text);
        EXPECT_EQ(counted->summary.has_value(), text);
        EXPECT_EQ(counted->viewCount(), 0);
        EXPECT_EQ(counted->replyCount(), 0);
        EXPECT_EQ(counted->likeTripCount, 0);
        EXPECT_EQ(counted->waypointsCount, 0);

        auto comment = OstraCommentInfo::commentInfoFromDict(Json{{"id", 1}, {"comment", c.wrong}, {"date_added", c.wrong}});
        EXPECT_EQ(comment->text.has_value(), text);
        // Seconds within the years 1 to 9999 are a date, whatever the comment's text.
        EXPECT_EQ(comment->date.has_value(), c.wrong.is_number() && std::fabs(c.wrong.get<double>()) < 2.5e11);
    }
    // Sound values still read.
    auto poi = OstraPOI::poiDetailFromDict({{"type", 5}, {"id", 3}, {"tel", "0571 8888"}, {"opening_time", "9-21"},
                                            {"distance", 2.5}});
    EXPECT_EQ(poi->tel, "0571 8888");
    EXPECT_EQ(poi->openTime, "9-21");
    EXPECT_FLOAT_EQ(poi->distanceInKM, 2.5f);
    auto trip = OstraTrip::travelInfoFromDict(Json{{"id", 9}, {"day_count", 12}, {"mileage", 340}});
    EXPECT_EQ(trip->duration(), 12);
    EXPECT_EQ(trip->mileage, 340);
    // The two looser forms a count may take: the digits as a text, and a floating-point number
    // with a whole value, here 3.0.
    auto city = OstraPlace::placeFromDict(Json{{"type", 3}, {"id", 7}, {"visited_count", "12"}, {"wish_to_go_count", 3.0}});
    ASSERT_TRUE(city);
    EXPECT_EQ(city->visitedCount, 12) << "a count may come as a numeric text";
    EXPECT_EQ(city->wishCount, 3);
    auto page = OstraPOI::poiDetailFromDict({{"type", 5}, {"id", 3}, {"time_consuming", "2 hours"}, {"rating", 4.5}});
    EXPECT_EQ(page->spendTime, "2 hours");
    // A rating keeps its fraction, unlike a count, which would cut 4.5 to 4.
    EXPECT_FLOAT_EQ(page->rating, 4.5f);
}

// A trip the server sends without dates or a day count has lasted a day
// on every page that shows its length, as one of a single day has; the
// stored count keeps its meaning.
TEST_F(RangeCheckedValues, APageShowsATripOfADayAtLeast) {
    struct Case {
        const char* what;
        Json dict;
        int duration;
        int shown;
    };
    // The running trip has no end date and the one-day trip ends 3600 seconds after it starts, so
    // both have a stored length of 0 and show 1. A count of -3 is dropped as missing and neither
    // kept nor made positive. A count of 4 shows unchanged.
    const Case cases[] = {
        {"an empty trip answer", Json{{"id", 9}}, 0, 1},
        {"a running trip", Json{{"id", 9}, {"date_added", 1400000000}}, 0, 1},
        {"a trip of one calendar day", Json{{"id", 9}, {"date_added", 1400000000}, {"date_complete", 1400003600}}, 0, 1},
        {"a count of days", Json{{"id", 9}, {"day_count", 4}}, 4, 4},
        {"a wrong count", Json{{"id", 9}, {"day_count", -3}}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto trip = OstraTrip::travelInfoFromDict(c.dict);
        ASSERT_TRUE(trip);
        // Both are checked so that the lower limit of 1 stays in daysShown(): raised in
        // duration(), the first would fail.
        EXPECT_EQ(trip->duration(), c.duration);
        EXPECT_EQ(trip->daysShown(), c.shown);
    }
}

}  // namespace
