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
