// A new user's achievements, as the Me tab and the profile pages read them:
// the cities of the first trip (named by the geocoder in either language, or
// reached through a point of interest), their been-here pins, the first
// trip's date (its first moment, not the day it was made) and the likes of
// the user's photos apart from the bookmarks of the user's trips.
#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"

namespace standintest {
namespace {

constexpr double kDecember7 = 1796634000;  // 2026-12-07 10:00 in Zürich
constexpr double kDecember16 = 1797411600;  // 2026-12-16 10:00 in Zürich, when the trip was made

TEST(StandInNewUserAchievements, CitiesPinsTheFirstTripsDateAndLikesApartFromBookmarks) {
    rltest::TempHome home;
    StandIn api;
    Client newcomer(api.baseUrl());
    const auto made = newcomer.post(
        "accounts/signup/", {{"email", "walker@roamlight.test"}, {"username", "walker"}, {"password", "secret1"}});
    ASSERT_EQ(made.statusCode, 200) << made.bodyText();
    const std::string user = std::to_string(core::idValue(jsonOf(made), "id"));

    const std::string trip = std::to_string(core::idValue(
        jsonOf(newcomer.post("trips/create/", {{"name", "Lakes"},
                                               {"time", std::to_string(static_cast<long long>(kDecember16))},
                                               {"timezone", "Europe/Zurich"}})),
        "id"));
    ASSERT_NE(trip, "0");
    struct Moment {
        const char* city;  // as the app sends it
        double lat, lng;
        double time;
    };
    // Luzern as the geocoder names it in English, Zürich as a Chinese reader's geocoder does,
    // then a text with no place at all.
    const Moment moments[] = {{"Luzern", 47.0517, 8.3075, kDecember7},
                              {"Luzern", 47.0504, 8.3059, kDecember7 + 3600},
                              {"苏黎世", 47.3717, 8.5423, kDecember7 + 3 * 86400},
                              {"", 0, 0, kDecember7 + 4 * 86400}};
    std::string firstPhoto;
    for (const Moment& m : moments) {
        Pairs form = {{"text", "A note"},
                      {"time", std::to_string(static_cast<long long>(m.time))},
                      {"timezone", "Europe/Zurich"}};
        if (*m.city) {
            form.push_back({"city", m.city});
            form.push_back({"lat", std::to_string(m.lat)});
            form.push_back({"lon", std::to_string(m.lng)});
        }
        const auto answer = newcomer.post("trips/" + trip + "/add_waypoint/", form);
        ASSERT_EQ(answer.statusCode, 200) << answer.bodyText();
        if (firstPhoto.empty()) firstPhoto = std::to_string(core::idValue(jsonOf(answer), "id"));
    }
    // Another traveller bookmarks the trip and likes one of its moments.
    Client demo(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    ASSERT_EQ(demo.post("recommendations/add/", {{"id", trip}, {"type", "0"}}).statusCode, 200);
    ASSERT_EQ(demo.post("recommendations/add/", {{"id", firstPhoto}, {"type", "1"}}).statusCode, 200);

    for (const bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "read in Chinese" : "read in English");
        Client reader(api.baseUrl());
        reader.headers = {{"Accept-Language", chinese ? "zh-Hans;q=1" : "en;q=1"}};
        const Json answer = jsonOf(reader.get("users/" + user + "/achievement/"));
        EXPECT_EQ(core::intValue(answer, "cities_count"), 2);
        EXPECT_EQ(core::arrayValue(answer, "city_names"),
                  chinese ? Json::array({"卢塞恩", "苏黎世"}) : Json::array({"Luzern", "Zürich"}));
        const Json& been = core::arrayValue(core::objectValue(answer, "map_pin_points"), "been");
        ASSERT_EQ(been.size(), 2u);
        EXPECT_NEAR(been[0][0].get<double>(), 47.05, 0.01);  // [latitude, longitude]
        EXPECT_NEAR(been[0][1].get<double>(), 8.31, 0.01);
        EXPECT_NEAR(been[1][0].get<double>(), 47.38, 0.01);
        EXPECT_EQ(core::doubleValue(answer, "first_trip"), kDecember7) << "the first moment, not the day it was made";
        EXPECT_EQ(core::intValue(answer, "been_recommended_count"), 1) << "the trip's bookmark";
        EXPECT_EQ(core::intValue(answer, "been_liked_count"), 1) << "the photo's like, not the bookmark again";
        // The tablet's profile map has the same two pins.
        EXPECT_EQ(core::arrayValue(jsonOf(reader.get("users/" + user + "/places/")), "items").size(), 2u);
    }
}

}  // namespace
}  // namespace standintest
