// Who may read a trip: every read of a trip's content answers the same for
// the same viewer, and lists show the trip exactly when its reads answer.
// Public: anyone; friends only: the owner and the owner's friends; private:
// the owner alone. The others get 404, as for a trip that is not there.
#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Http.h"

namespace standintest {
namespace {

std::string idText(uint64_t v) { return std::to_string(v); }

struct TripFixture {
    uint64_t trip = 0, waypoint = 0;
};

// A trip of the signed-in owner with some of everything a read shows.
TripFixture makeTrip(Client& owner, int privacy) {
    TripFixture t;
    t.trip = core::idValue(jsonOf(owner.post("trips/create/", {{"name", "Privacy " + std::to_string(privacy)},
                                                               {"time", "1500000000"},
                                                               {"privacy", std::to_string(privacy)}})),
                           "id");
    const std::string base = "trips/" + std::to_string(t.trip);
    t.waypoint = core::idValue(jsonOf(owner.post(base + "/add_waypoint/", {{"time", "1500000100"},
                                                                           {"timezone", "Europe/Zurich"},
                                                                           {"text", "Seen by whom?"},
                                                                           {"lat", "46.95"},
                                                                           {"lon", "7.44"}})),
                               "id");
    EXPECT_EQ(owner.post(base + "/add_trackpoints/",
                         {{"trackpoints", R"([{"lat":46.95,"lng":7.44,"time":1500000050}])"}})
                  .statusCode,
              200);
    EXPECT_EQ(owner.post(base + "/flights/", {{"flight", "LX318"}, {"departure_date", "2017-07-14"}}).statusCode, 200);
    EXPECT_EQ(owner.post(base + "/hotels/", {{"check_in_date", "2017-07-14"}, {"check_out_date", "2017-07-15"}}).statusCode,
              200);
    EXPECT_EQ(owner.post("comments/add/", {{"id", std::to_string(t.trip)}, {"type", "0"}, {"comment", "Mine"}}).statusCode,
              200);
    return t;
}

using PathOf = std::function<std::string(const TripFixture&)>;

// Every read of one trip, by the route's pattern.
const std::map<std::string, PathOf>& tripReads() {
    static const std::map<std::string, PathOf> reads = {
        {"trips/{id}/", [](const TripFixture& t) { return "trips/" + idText(t.trip) + "/"; }},
        {"trips/{id}/waypoints/", [](const TripFixture& t) { return "trips/" + idText(t.trip) + "/waypoints/"; }},
        {"trips/{id}/waypoints/{id}/",
         [](const TripFixture& t) { return "trips/" + idText(t.trip) + "/waypoints/" + idText(t.waypoint) + "/"; }},
        {"trips/{id}/waypoints/{id}/replies/",
         [](const TripFixture& t) { return "trips/" + idText(t.trip) + "/waypoints/" + idText(t.waypoint) + "/replies/"; }},
        {"trips/{id}/trackpoints/", [](const TripFixture& t) { return "trips/" + idText(t.trip) + "/trackpoints/"; }},
        {"trips/{id}/covered_places", [](const TripFixture& t) { return "trips/" + idText(t.trip) + "/covered_places"; }},
        {"trips/{id}/last_modified/", [](const TripFixture& t) { return "trips/" + idText(t.trip) + "/last_modified/"; }},
        {"trips/{id}/comments/", [](const TripFixture& t) { return "trips/" + idText(t.trip) + "/comments/"; }},
        {"trips/{id}/flights/", [](const TripFixture& t) { return "trips/" + idText(t.trip) + "/flights/"; }},
        {"trips/{id}/hotels/", [](const TripFixture& t) { return "trips/" + idText(t.trip) + "/hotels/"; }},
        {"trips/{id}/schedule/", [](const TripFixture& t) { return "trips/" + idText(t.trip) + "/schedule/"; }},
    };
    return reads;
}

// Whether a list answer names the trip (or, for places, holds its waypoint).
bool mentions(const Json& answer, uint64_t value) {
    if (answer.is_array() || answer.is_object()) {
        for (const auto& item : answer)
            if (mentions(item, value)) return true;
        return false;
    }
    return answer.is_number_unsigned() && answer.get<uint64_t>() == value;
}

TEST(StandInVisibility, EveryReadOfATripAnswersAsItsPrivacySays) {
    rltest::TempHome home;
    StandIn api;
    const auto users = seedUsers();
    const SeedUser owner = users.at(0), friendOfOwner = users.at(1), stranger = users.at(3);
    Client ownerClient(api.baseUrl());
    ASSERT_EQ(ownerClient.signIn(owner.name, owner.password).statusCode, 200);

    // The table holds every read of a trip the stand-in has.
    for (const auto& route : api.server().router().routes()) {
        if (route.method != "GET" || route.pattern.rfind("trips/{id}", 0) != 0) continue;
        // Not a read of the trip: its owner's link, tested with the shares.
        if (route.pattern == "trips/{id}/private_url/") continue;
        EXPECT_TRUE(tripReads().count(route.pattern)) << route.pattern << " is not checked for privacy";
    }

    Client anonymous(api.baseUrl()), friendClient(api.baseUrl()), strangerClient(api.baseUrl());
    ASSERT_EQ(friendClient.signIn(friendOfOwner.name, friendOfOwner.password).statusCode, 200);
    ASSERT_EQ(strangerClient.signIn(stranger.name, stranger.password).statusCode, 200);
    // The seed makes the second user the owner's friend, and the fourth no friend.
    ASSERT_EQ(core::intValue(jsonOf(ownerClient.get("users/" + idText(friendOfOwner.id) + "/")), "relationship"), 4);
    ASSERT_NE(core::intValue(jsonOf(ownerClient.get("users/" + idText(stranger.id) + "/")), "relationship"), 4);

    struct Viewer {
        const char* who;
        Client* client;
        bool friendOfOwner, isOwner;
    };
    const std::vector<Viewer> viewers = {{"anonymous", &anonymous, false, false},
                                         {"another user", &strangerClient, false, false},
                                         {"a friend", &friendClient, true, false},
                                         {"the owner", &ownerClient, false, true}};
    const char* const privacyNames[] = {"public", "friends only", "private"};
    for (int privacy = 0; privacy <= 2; ++privacy) {
        const TripFixture trip = makeTrip(ownerClient, privacy);
        ASSERT_NE(trip.trip, 0u);
        ASSERT_NE(trip.waypoint, 0u);
        for (const auto& viewer : viewers) {
            SCOPED_TRACE(std::string(privacyNames[privacy]) + " trip, " + viewer.who);
            const bool readable = privacy == 0 || viewer.isOwner || (privacy == 1 && viewer.friendOfOwner);
            for (const auto& [pattern, path] : tripReads()) {
                auto answer = viewer.client->get(path(trip));
                EXPECT_EQ(answer.statusCode, readable ? 200 : 404) << pattern << ": " << answer.bodyText().substr(0, 200);
            }
            // Lists of the owner's trips and places show it on the same terms.
            EXPECT_EQ(mentions(jsonOf(viewer.client->get("users/" + idText(owner.id) + "/trips/")), trip.trip), readable);
            EXPECT_EQ(mentions(jsonOf(viewer.client->get("users/" + idText(owner.id) +
                                                        "/places/?point=7.44,46.95&radius=100&detail=1")),
                               trip.waypoint),
                      readable);
        }
    }
}

}  // namespace
}  // namespace standintest
