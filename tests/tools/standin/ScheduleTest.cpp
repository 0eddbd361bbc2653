// A trip's itinerary by day as the stand-in works it out: read with the app's
// own reader, what the owner adds shows on its day, a trip with nothing to
// show answers an empty list, and others' private trips stay hidden.
#include <map>

#include <gtest/gtest.h>

#include "app/model/OstraJourneyDay.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"

namespace standintest {
namespace {

uint64_t tripNamed(Client& client, uint64_t user, const std::string& name) {
    const Json trips = jsonOf(client.get("users/" + std::to_string(user) + "/trips/"));
    for (const auto& t : core::arrayValue(trips, "trips"))
        if (core::stringValue(t, "name") == name) return core::idValue(t, "id");
    return 0;
}

TEST(StandInSchedule, ATripWithNothingPlannedAnswersAnEmptyListToItsOwnerOnly) {
    rltest::TempHome home;
    StandIn api;
    Client noor(api.baseUrl());
    ASSERT_EQ(noor.signIn("noor", "sahara-dunes").statusCode, 200);
    const uint64_t rainy = tripNamed(noor, 8, "A rainy day, nothing planned");
    ASSERT_NE(rainy, 0u);
    auto answer = noor.get("trips/" + std::to_string(rainy) + "/schedule/");
    ASSERT_EQ(answer.statusCode, 200);
    EXPECT_EQ(jsonOf(answer), Json::array());
    Client stranger(api.baseUrl());
    EXPECT_EQ(stranger.get("trips/" + std::to_string(rainy) + "/schedule/").statusCode, 404);
}

TEST(StandInSchedule, AStayAddedByTheOwnerShowsOnEveryNight) {
    rltest::TempHome home;
    StandIn api;
    Client demo(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    const uint64_t swiss = tripNamed(demo, 1, "Swiss rails and lakes");
    ASSERT_NE(swiss, 0u);
    const std::string path = "trips/" + std::to_string(swiss) + "/schedule/";
    OstraTrip before;
    before.setItineraryWithJSON(jsonOf(demo.get(path)));
    ASSERT_EQ(demo.post("trips/" + std::to_string(swiss) + "/hotels/",
                        {{"check_in_date", "2014-06-05"}, {"check_out_date", "2014-06-07"}, {"fee", "95"},
                         {"currency", "EUR"}, {"hotel_id", "0"}})
                  .statusCode,
              200);
    OstraTrip after;
    after.setItineraryWithJSON(jsonOf(demo.get(path)));
    int nights = 0;
    for (const auto& day : after.itineraries)
        for (const auto& stay : day->unlocatedSleeps) nights += stay->price.value_or("") == "95" ? 1 : 0;
    EXPECT_EQ(nights, 2);
    EXPECT_GE(after.itineraries.size(), before.itineraries.size());
}

// A hotel the owner's moment was given (the app's moments carry no city)
// and then stayed at that night is one row of that day: the stay with its
// price, not the hotel again beside it.
TEST(StandInSchedule, AHotelWithItsStayIsOneRowOfItsDay) {
    rltest::TempHome home;
    StandIn api;
    Client demo(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    const uint64_t swiss = tripNamed(demo, 1, "Swiss rails and lakes");
    ASSERT_NE(swiss, 0u);
    const std::string trip = "trips/" + std::to_string(swiss) + "/";
    demo.headers = {{"Accept-Language", "en"}};  // the names as the rows below read them
    uint64_t hotel = 0;
    // Held here: the range-for keeps only the last temporary alive, not the
    // answer the items are read from.
    const Json found = jsonOf(demo.get("place/pois/?keyword=Hotel%20Central%20Luzern&category=10&count=20"));
    for (const auto& item : core::arrayValue(found, "items"))
        if (core::stringValue(item, "name") == "Hotel Central Luzern") hotel = core::idValue(item, "id");
    ASSERT_NE(hotel, 0u);
    // 2014-06-05 19:00 in Zürich, at the hotel.
    ASSERT_EQ(demo.post(trip + "add_waypoint/", {{"time", "1401987600"},
                                                 {"timezone", "Europe/Zurich"},
                                                 {"lat", "47.0504"},
                                                 {"lon", "8.3059"},
                                                 {"text", "Back at the hotel"},
                                                 {"poi_id", std::to_string(hotel)}})
                  .statusCode,
              200);
    auto rowsThatDay = [&] {
        std::vector<std::string> rows;
        auto place = [&](const Json& poi) {
            if (core::stringValue(poi, "name") == "Hotel Central Luzern") rows.push_back("place");
        };
        auto stay = [&](const Json& h) {
            if (h.contains("hotel") && core::stringValue(h["hotel"], "name") == "Hotel Central Luzern")
                rows.push_back("stay " + core::stringValue(h, "fee"));
        };
        for (const auto& day : jsonOf(demo.get(trip + "schedule/"))) {
            if (core::stringValue(day, "date") != "2014-06-05") continue;
            for (const auto& city : core::arrayValue(day, "places")) {
                for (const auto& poi : core::arrayValue(city, "pois")) place(poi);
                for (const auto& h : core::arrayValue(city, "hotels")) stay(h);
            }
            for (const auto& poi : core::arrayValue(day, "noloc_pois")) place(poi);
            for (const auto& h : core::arrayValue(day, "noloc_hotels")) stay(h);
        }
        return rows;
    };
    EXPECT_EQ(rowsThatDay(), std::vector<std::string>{"place"}) << "the moment's hotel, no stay yet";
    ASSERT_EQ(demo.post(trip + "hotels/", {{"check_in_date", "2014-06-05"},
                                           {"check_out_date", "2014-06-06"},
                                           {"fee", "210"},
                                           {"currency", "CHF"},
                                           {"hotel_id", std::to_string(hotel)}})
                  .statusCode,
              200);
    EXPECT_EQ(rowsThatDay(), std::vector<std::string>{"stay 210"});
}

// The itinerary's day N is the trip page's day N (the footprint links of the
// itinerary are matched by it), and a flight out the day before the start
// shows on the first day.
TEST(StandInSchedule, DaysAreNumberedFromTheTripsStartAsOnItsPage) {
    rltest::TempHome home;
    StandIn api;
    Client demo(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    const uint64_t swiss = tripNamed(demo, 1, "Swiss rails and lakes");
    ASSERT_NE(swiss, 0u);
    const Json page = jsonOf(demo.get("trips/" + std::to_string(swiss) + "/waypoints/"));
    std::map<std::string, int> pageDays;
    for (const auto& day : core::arrayValue(page, "days"))
        pageDays[core::stringValue(day, "date")] = static_cast<int>(core::intValue(day, "day"));
    ASSERT_FALSE(pageDays.empty());
    const Json schedule = jsonOf(demo.get("trips/" + std::to_string(swiss) + "/schedule/"));
    ASSERT_FALSE(schedule.empty());
    int matched = 0;
    std::vector<std::string> firstDayFlights;
    for (const auto& day : schedule) {
        const std::string date = core::stringValue(day, "date");
        const int index = static_cast<int>(core::intValue(day, "days"));
        EXPECT_GE(index, 1) << date;
        if (auto found = pageDays.find(date); found != pageDays.end()) {
            EXPECT_EQ(index, found->second) << date;
            ++matched;
        }
        if (index == 1)
            for (const auto& f : core::arrayValue(day, "flights")) firstDayFlights.push_back(core::stringValue(f, "flight"));
    }
    EXPECT_EQ(matched, static_cast<int>(pageDays.size())) << "every day of the page has its itinerary day";
    EXPECT_EQ(firstDayFlights, std::vector<std::string>{"LX189"});
    EXPECT_EQ(core::stringValue(schedule[0], "date"), pageDays.begin()->first);
}

}  // namespace
}  // namespace standintest
