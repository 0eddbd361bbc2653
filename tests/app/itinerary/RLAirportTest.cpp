// Airports: reading, copies and archives (which keep no time zone).
#include <gtest/gtest.h>

#include <string>

#include "app/itinerary/RLAirport.h"
#include "app/itinerary/RLFlightPath.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "tests/support/TempHome.h"

namespace {

// The fixture holds a home object that is built anew for each test, so two tests do not share one.
class RLAirportTest : public ::testing::Test {
protected:
    rltest::TempHome home;
};

TEST_F(RLAirportTest, ReadsAnAirportObject) {
    struct Case {
        const char* json;
        std::string name, iata, city;
        uint64_t id;
        std::optional<std::string> zone;
    };
    // The second id is 2^53 + 1, which a double would round to 9007199254740992, so the text has
    // to be read as an integer. An unknown zone name gives no zone. Wrong types, the text "<null>"
    // and roots that are not objects give an airport with empty fields and id 0, not a null
    // pointer.
    const Case cases[] = {
        {R"({"name": "Pudong", "iata": "PVG", "city_name": "Shanghai", "id": 31, "timezone": "Asia/Shanghai"})",
         "Pudong", "PVG", "Shanghai", 31, "Asia/Shanghai"},
        {R"({"id": "9007199254740993", "timezone": "Atlantis/Nowhere"})", "", "", "", 9007199254740993ULL,
         std::nullopt},
        {R"({"name": null, "iata": "<null>", "city_name": 7, "id": null, "timezone": ""})", "", "", "", 0,
         std::nullopt},
        {R"({})", "", "", "", 0, std::nullopt},
        {R"(null)", "", "", "", 0, std::nullopt},
        {R"(["PVG"])", "", "", "", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto airport = RLAirport::airportFromDict(Json::parse(c.json));
        ASSERT_TRUE(airport);
        EXPECT_EQ(airport->name, c.name);
        EXPECT_EQ(airport->iata, c.iata);
        EXPECT_EQ(airport->cityName, c.city);
        EXPECT_EQ(airport->airportId, c.id);
        // Comparing optional names makes a missing zone and a wrongly named one both fail, without
        // dereferencing an empty timeZone.
        EXPECT_EQ(airport->timeZone ? std::optional<std::string>(airport->timeZone->name()) : std::nullopt, c.zone);
    }
    EXPECT_TRUE(RLAirport::airportFromDict(nullptr));
}

TEST_F(RLAirportTest, CopiesAndArchivesKeepEverythingButTheTimeZone) {
    auto airport = RLAirport::airportFromDict(Json::parse(
        R"({"name": "Gonggar", "iata": "LXA", "city_name": "Lhasa", "id": 18446744073709551615,
            "timezone": "Asia/Shanghai"})"));
    // The source must have a zone here, or the check below that the copies have none would prove
    // nothing.
    ASSERT_TRUE(airport->timeZone);

    auto copy = airport->copy();
    // This compares pointers: the copy has to be another object.
    ASSERT_NE(copy, airport);
    auto data = core::KeyedArchiver::archivedDataWithRootObject(airport);
    ASSERT_TRUE(data.ok());
    auto back = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<RLAirport>(*data);
    ASSERT_TRUE(back.ok());
    // The copy and the unarchived airport pass through the same checks. The id is the largest
    // uint64_t, so a detour through a signed or floating type would change it.
    for (const auto& kept : {copy, *back}) {
        EXPECT_EQ(kept->name, "Gonggar");
        EXPECT_EQ(kept->iata, "LXA");
        EXPECT_EQ(kept->cityName, "Lhasa");
        EXPECT_EQ(kept->airportId, 18446744073709551615ULL);
        EXPECT_FALSE(kept->timeZone);
    }
}

TEST_F(RLAirportTest, LegDescriptionJoinsTheCities) {
    // The airports get a city name and nothing else, so the description can depend on no other
    // airport field.
    RLFlightPath path;
    path.departureAirport = std::make_shared<RLAirport>();
    path.departureAirport->cityName = "Chengdu";
    path.arrivalAirport = std::make_shared<RLAirport>();
    path.arrivalAirport->cityName = "Lhasa";
    EXPECT_EQ(path.description(), "Chengdu-Lhasa");
}

}  // namespace
