// Answers with fields of the wrong type or out of their range of meaning:
// the readers of places, points of interest, hotels, trips and users take
// such a field as missing, as they take an absent one, so nothing like
// "Phone: 1e+308", "-1 km" or "0 days" is ever shown.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLModelValues.h"
#include "tests/support/TempHome.h"

namespace {

class RangeCheckedValues : public ::testing::Test {
protected:
    rltest::TempHome home;
};

TEST_F(RangeCheckedValues, NumbersOutsideTheirRangeAndNumbersInTextFieldsReadAsMissing) {
    struct Case {
        const char* value;  // JSON
        std::optional<double> number;  // numberIn(value, -10, 10)
        std::optional<std::string> text;  // textFieldOf
    };
    const Case cases[] = {
        {"3", 3, std::nullopt},
        {"-2.5", -2.5, std::nullopt},
        {"\"7\"", 7, "7"},
        {"\" 7\"", 7, " 7"},
        {"\"7 km\"", std::nullopt, "7 km"},
        {"\"\"", std::nullopt, ""},
        {"11", std::nullopt, std::nullopt},
        {"1e308", std::nullopt, std::nullopt},
        {"\"1e308\"", std::nullopt, "1e308"},
        {"\"nan\"", std::nullopt, "nan"},
        {"true", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
        {"\"<null>\"", std::nullopt, std::nullopt},
        {"[1]", std::nullopt, std::nullopt},
        {"{\"a\": 1}", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const Json dict = {{"v", Json::parse(c.value)}};
        EXPECT_EQ(RLModelValues::numberIn(&dict["v"], -10, 10), c.number);
        EXPECT_EQ(RLModelValues::textFieldOf(dict, "v"), c.text);
    }
    const Json big = 18446744073709551615ull;
    EXPECT_FALSE(RLModelValues::wholeIn(&big, 0, INT64_MAX));
    const Json days = 2.9;
    EXPECT_EQ(RLModelValues::tripDaysOf(&days), 2);
}

TEST_F(RangeCheckedValues, TheReadersShowNothingForAWrongValue) {
    struct Case {
        const char* what;
        Json wrong;
    };
    const Case cases[] = {
        {"a huge number", 1e308},
        {"a negative number", -1},
        {"zero", 0},
        {"a text", "many"},
        {"an object", Json::object()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto poi = OstraPOI::poiDetailFromDict(
            {{"type", 5}, {"id", 3}, {"name", "Tea house"}, {"tel", c.wrong}, {"opening_time", c.wrong}, {"distance", c.wrong}});
        const bool text = c.wrong.is_string();
        EXPECT_EQ(poi->tel.has_value(), text) << "a phone is a text";
        EXPECT_EQ(poi->openTime.has_value(), text) << "opening hours are a text";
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
        EXPECT_EQ(trip->duration(), 3);
        EXPECT_GE(trip->mileage, 0);

        auto user = OstraUserInfo::userInfoFromDict(Json{{"id", 5}, {"mileage", c.wrong}});
        ASSERT_TRUE(user);
        EXPECT_EQ(user->mileage.find('-'), std::string::npos) << user->mileage;
        EXPECT_EQ(user->mileage.find('e'), std::string::npos) << user->mileage;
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
}

}  // namespace
