// One account on two devices: the edit made last wins, not the one that
// arrives last. An edit of a waypoint made before the stored one is refused
// with the stored copy; an edit changes only the fields it sends; a rename
// made before the stored one is not applied, and the answer names the kept one.
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Http.h"

namespace standintest {
namespace editorder {

constexpr double kMadeOn = 1765800000;

std::string seconds(double value) { return std::to_string(static_cast<long long>(value)); }

class StandInEditOrder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
        trip = std::to_string(core::idValue(
            jsonOf(demo.post("trips/create/",
                             {{"name", "Alps"}, {"time", seconds(kMadeOn)}, {"timezone", "Europe/Zurich"}})),
            "id"));
        ASSERT_NE(trip, "0");
        auto added = demo.post("trips/" + trip + "/add_waypoint/",
                               {{"text", "Kapell bridge"},
                                {"time", seconds(kMadeOn + 60)},
                                {"timezone", "Europe/Zurich"},
                                {"last_modified", seconds(kMadeOn + 60)},
                                {"lat", "47.0517"},
                                {"lon", "8.3076"},
                                {"privacy", "1"},
                                {"country", "CH"}});
        ASSERT_EQ(added.statusCode, 200);
        waypoint = std::to_string(core::idValue(jsonOf(added), "id"));
    }

    http::Response edit(Pairs form) { return demo.post("trips/" + trip + "/waypoints/" + waypoint + "/edit/", form); }
    Json stored() { return jsonOf(demo.get("trips/" + trip + "/waypoints/" + waypoint + "/")); }

    rltest::TempHome home;
    StandIn api;
    Client demo{api.baseUrl()};
    std::string trip, waypoint;
};

TEST_F(StandInEditOrder, AnEditMadeBeforeTheStoredOneIsRefusedWithTheStoredCopy) {
    // The tablet, online, writes at +600; the phone's offline edit of +300 arrives after it.
    ASSERT_EQ(edit({{"text", "Kapell caption from TABLET"}, {"last_modified", seconds(kMadeOn + 600)}}).statusCode,
              200);
    auto late = edit({{"text", "Kapell caption from PHONE"}, {"last_modified", seconds(kMadeOn + 300)}});
    EXPECT_EQ(late.statusCode, 409);
    const Json answer = jsonOf(late);
    EXPECT_EQ(core::intValue(answer, "error_code"), standin::kErrorNewerEditStored);
    const Json& copy = core::objectValue(answer, "waypoint");
    EXPECT_EQ(core::stringValue(copy, "text"), "Kapell caption from TABLET");
    EXPECT_EQ(core::doubleValue(copy, "last_modified"), kMadeOn + 600);
    EXPECT_EQ(core::stringValue(stored(), "text"), "Kapell caption from TABLET");

    // The same edit sent again (an answer lost on the way) and a later one are taken.
    EXPECT_EQ(edit({{"text", "Kapell caption from TABLET"}, {"last_modified", seconds(kMadeOn + 600)}}).statusCode,
              200);
    EXPECT_EQ(edit({{"text", "Kapell at dusk"}, {"last_modified", seconds(kMadeOn + 900)}}).statusCode, 200);
    EXPECT_EQ(core::stringValue(stored(), "text"), "Kapell at dusk");
}

TEST_F(StandInEditOrder, AnEditChangesOnlyTheFieldsItSends) {
    struct Case {
        const char* what;
        Pairs form;
        const char* text;
        int privacy;
        double time;
    };
    const double t = kMadeOn + 60;
    for (const Case& c : {Case{"the text alone", {{"text", "New words"}, {"last_modified", seconds(kMadeOn + 100)}},
                               "New words", 1, t},
                          Case{"the privacy alone", {{"privacy", "2"}, {"last_modified", seconds(kMadeOn + 200)}},
                               "New words", 2, t},
                          Case{"the time alone",
                               {{"time", seconds(t + 3600)}, {"last_modified", seconds(kMadeOn + 300)}},
                               "New words", 2, t + 3600}}) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(edit(c.form).statusCode, 200);
        const Json point = stored();
        EXPECT_EQ(core::stringValue(point, "text"), c.text);
        EXPECT_EQ(core::intValue(point, "privacy"), c.privacy);
        EXPECT_EQ(core::doubleValue(point, "date_added"), c.time);
        EXPECT_EQ(core::stringValue(point, "timezone"), "Europe/Zurich");
        EXPECT_EQ(core::stringValue(point, "country"), "CH");
        EXPECT_NEAR(core::doubleValue(core::objectValue(point, "location"), "latitude"), 47.0517, 1e-6);
    }
    // A new waypoint still needs its time.
    auto untimed = demo.post("trips/" + trip + "/add_waypoint/", {{"text", "No time"}});
    EXPECT_EQ(untimed.statusCode, 400);
}

TEST_F(StandInEditOrder, ARenameMadeBeforeTheStoredOneIsNotAppliedAndTheAnswerNamesTheKeptOne) {
    auto rename = [&](const std::string& name, double at) {
        return jsonOf(demo.post("trips/update/", {{"id", trip}, {"name", name}, {"last_modified", seconds(at)}}));
    };
    EXPECT_EQ(core::stringValue(rename("Alps from the tablet", kMadeOn + 600), "name"), "Alps from the tablet");
    EXPECT_EQ(core::stringValue(rename("Alps from the phone", kMadeOn + 300), "name"), "Alps from the tablet");
    EXPECT_EQ(core::stringValue(jsonOf(demo.get("trips/" + trip + "/waypoints/")), "name"), "Alps from the tablet");
    EXPECT_EQ(core::stringValue(rename("Alps, later", kMadeOn + 900), "name"), "Alps, later");
    // A rename without a time (an uploaded trip renamed at once) is taken.
    auto now = jsonOf(demo.post("trips/update/", {{"id", trip}, {"name", "Alps at once"}}));
    EXPECT_EQ(core::stringValue(now, "name"), "Alps at once");
}

}  // namespace editorder
}  // namespace standintest
