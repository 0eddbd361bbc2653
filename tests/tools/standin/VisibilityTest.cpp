// Who may read a trip: every read of a trip's content answers the same for
// the same viewer, and lists show the trip exactly when its reads answer.
// Public: anyone; friends only: the owner and the owner's friends; private:
// the owner alone. The others get 404, as for a trip that is not there.
#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Http.h"
#include "tools/roamlight-api/Server.h"
#include "tools/roamlight-api/Service.h"

namespace standintest {
namespace {

std::string idText(uint64_t v) { return std::to_string(v); }

// Both ids start at 0, which the tests treat as "not created".
struct TripFixture {
    uint64_t trip = 0, waypoint = 0;
};

// A trip of the signed-in owner with some of everything a read shows.
TripFixture makeTrip(Client& owner, int privacy) {
    // The helper returns a value, so it can only use EXPECT: googletest's ASSERT macros need a
    // function returning void. A failed step is recorded and the rest still runs, which is why
    // callers that depend on the ids check them for 0 themselves.
    TripFixture t;
    t.trip = core::idValue(jsonOf(owner.post("trips/create/", {{"name", "Privacy " + std::to_string(privacy)},
                                                               {"time", "1500000000"},
                                                               {"privacy", std::to_string(privacy)}})),
                           "id");
    const std::string base = "trips/" + std::to_string(t.trip);
    // The times fit together: the trip starts at 1500000000, which is 14 July 2017, 02:40 UTC, the
    // trackpoint follows after 50 seconds and this waypoint after 100. The flight and hotel dates
    // below begin on that same day. Other tests place their waypoints later than 1500000100.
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
    // The keys must equal the router's pattern text to the letter, including the missing slash at
    // the end of covered_places, since the test looks routes up here by that text. The map is
    // built on the first call and lives until the program ends, so the returned reference stays
    // valid.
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
    // Iterating over a JSON object yields its values, so keys play no part and a match may lie at
    // any depth. An empty list or object gives false.
    if (answer.is_array() || answer.is_object()) {
        for (const auto& item : answer)
            if (mentions(item, value)) return true;
        return false;
    }
    // Non-negative whole numbers parsed from JSON text are stored as unsigned, so ids qualify. The
    // same number written as a string or with a decimal point doesn't match.
    return answer.is_number_unsigned() && answer.get<uint64_t>() == value;
}

// Goes through three privacies, four viewers and eleven reads, which makes 132 status checks, plus
// two list checks for each pair of privacy and viewer. The expected result comes from one rule,
// worked out once per pair and applied to every read and both lists.
TEST(StandInVisibility, EveryReadOfATripAnswersAsItsPrivacySays) {
    // Built before the server and therefore destroyed after it, as C++ destroys locals in reverse
    // order. The clients come later still because they need the server's base URL.
    rltest::TempHome home;
    StandIn api;
    const auto users = seedUsers();
    // The positions in the seed matter: index 1 has to be a friend of index 0, and index 3 must
    // not be. The relationship checks further down confirm this before anything relies on it.
    const SeedUser owner = users.at(0), friendOfOwner = users.at(1), stranger = users.at(3);
    Client ownerClient(api.baseUrl());
    ASSERT_EQ(ownerClient.signIn(owner.name, owner.password).statusCode, 200);

    // The table holds every read of a trip the stand-in has.
    for (const auto& route : api.server().router().routes()) {
        // rfind with start position 0 can only match at the beginning, so this keeps the GET
        // routes whose pattern starts with trips/{id}.
        if (route.method != "GET" || route.pattern.rfind("trips/{id}", 0) != 0) continue;
        // Not a read of the trip: its owner's link, tested with the shares.
        if (route.pattern == "trips/{id}/private_url/") continue;
        // A new GET route under a trip fails here until it gets an entry in tripReads, which also
        // puts it through the privacy checks below. EXPECT lets the loop go on, so one run names
        // all the routes that lack an entry.
        EXPECT_TRUE(tripReads().count(route.pattern)) << route.pattern << " is not checked for privacy";
    }

    Client anonymous(api.baseUrl()), friendClient(api.baseUrl()), strangerClient(api.baseUrl());
    ASSERT_EQ(friendClient.signIn(friendOfOwner.name, friendOfOwner.password).statusCode, 200);
    ASSERT_EQ(strangerClient.signIn(stranger.name, stranger.password).statusCode, 200);
    // The seed makes the second user the owner's friend, and the fourth no friend.
    ASSERT_EQ(core::intValue(jsonOf(ownerClient.get("users/" + idText(friendOfOwner.id) + "/")), "relationship"), 4);
    ASSERT_NE(core::intValue(jsonOf(ownerClient.get("users/" + idText(stranger.id) + "/")), "relationship"), 4);

    // Holds a plain pointer to a client declared earlier in the test, so the client outlives the
    // table. For the owner, friendOfOwner is false because isOwner alone grants access.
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
        // With an id of 0 the paths would lead to a trip that isn't there, and the 404 expected
        // for excluded viewers would prove nothing.
        ASSERT_NE(trip.trip, 0u);
        ASSERT_NE(trip.waypoint, 0u);
        for (const auto& viewer : viewers) {
            SCOPED_TRACE(std::string(privacyNames[privacy]) + " trip, " + viewer.who);
            // For privacy 1 the friend gets false or false or (true and true), so 200 is expected,
            // while the stranger and the anonymous reader end with false and 404. For privacy 2
            // only isOwner can make this true.
            const bool readable = privacy == 0 || viewer.isOwner || (privacy == 1 && viewer.friendOfOwner);
            for (const auto& [pattern, path] : tripReads()) {
                auto answer = viewer.client->get(path(trip));
                // The body is cut to 200 characters to keep the failure message readable.
                EXPECT_EQ(answer.statusCode, readable ? 200 : 404) << pattern << ": " << answer.bodyText().substr(0, 200);
            }
            // Lists of the owner's trips and places show it on the same terms.
            EXPECT_EQ(mentions(jsonOf(viewer.client->get("users/" + idText(owner.id) + "/trips/")), trip.trip), readable);
            // The point is given as longitude, then latitude, and is exactly where makeTrip puts
            // its waypoint. The trips of all three rounds have a waypoint there, so the search
            // goes by the waypoint's id and not by whether the list is empty.
            EXPECT_EQ(mentions(jsonOf(viewer.client->get("users/" + idText(owner.id) +
                                                        "/places/?point=7.44,46.95&radius=100&detail=1")),
                               trip.waypoint),
                      readable);
        }
    }
}


// Whether an answer holds this text anywhere.
bool holdsText(const Json& answer, const std::string& text) {
    // The whole string value has to be equal; a longer string containing the text doesn't count.
    // That lets short country codes be looked up without matching inside other words.
    if (answer.is_string()) return answer.get<std::string>() == text;
    if (answer.is_array() || answer.is_object())
        for (const auto& item : answer)
            if (holdsText(item, text)) return true;
    // Numbers, booleans and null end up here, as do lists and objects in which nothing matched.
    return false;
}

// The seeded point of interest tips are written on here.
uint64_t somePoi(StandIn& api) {
    // Reads the server's store directly instead of going through a route. The type 5 looked for
    // here is the same number the tests send as target_type and use in the destination/place/5/
    // path.
    auto pois = api.server().service().store.children("place", 0);
    for (const auto& place : pois)
        if (core::intValue(place.doc, "type") == 5) return place.id;
    // Callers must check for 0 before building a path or a tip from the result.
    return 0;
}

// For each non-public privacy the owner writes a tip in a trip, sees it listed, and deletes the
// trip. After that no reader, the owner included, may find the text in any of the three places
// where tips are read.
TEST(StandInVisibility, ATripsTipsGoWithItAndStayHiddenFromOthers) {
    rltest::TempHome home;
    StandIn api;
    const auto users = seedUsers();
    const SeedUser owner = users.at(0), stranger = users.at(3);
    Client ownerClient(api.baseUrl()), strangerClient(api.baseUrl()), anonymous(api.baseUrl());
    ASSERT_EQ(ownerClient.signIn(owner.name, owner.password).statusCode, 200);
    ASSERT_EQ(strangerClient.signIn(stranger.name, stranger.password).statusCode, 200);
    const uint64_t poi = somePoi(api);
    ASSERT_NE(poi, 0u);

    for (int privacy : {1, 2}) {
        SCOPED_TRACE("privacy " + std::to_string(privacy));
        const TripFixture trip = makeTrip(ownerClient, privacy);
        // The text differs per round, so a tip from the first round can't be mistaken for the
        // second one's.
        const std::string content = "Kept to the trip's readers, privacy " + std::to_string(privacy);
        const uint64_t tip = core::idValue(
            jsonOf(ownerClient.post("tips/add/", {{"trip_id", idText(trip.trip)},
                                                  {"target_type", "5"},
                                                  {"target_id", idText(poi)},
                                                  {"rating", "4"},
                                                  {"content", content}})),
            "id");
        ASSERT_NE(tip, 0u);
        const std::vector<std::string> tipReads = {"destination/place/5/" + idText(poi) + "/tips/",
                                                   "users/" + idText(owner.id) + "/tips/",
                                                   "place/pois/" + idText(poi) + "/"};
        // Shows that the tip was really stored and listed. Without this, the checks after the
        // deletion would also pass for a tip that never existed.
        ASSERT_TRUE(holdsText(jsonOf(ownerClient.get(tipReads[1])), content));
        ASSERT_EQ(ownerClient.post("trips/delete/", {{"id", idText(trip.trip)}}).statusCode, 200);

        for (Client* reader : {&anonymous, &strangerClient, &ownerClient})
            for (const auto& path : tipReads) EXPECT_FALSE(holdsText(jsonOf(reader->get(path)), content)) << path;
        // The tip's own id must stop working too, not just its place in the lists: liking it
        // answers as if it weren't there.
        EXPECT_EQ(strangerClient.post("tips/" + idText(tip) + "/liked/").statusCode, 404);
    }
}

// Here no trip is created at all, so there is no privacy to consult and the tip's writer is the
// only one who may still read it.
TEST(StandInVisibility, APartLeftBehindByARemovedTripIsItsWritersAlone) {
    rltest::TempHome home;
    StandIn api;
    const auto users = seedUsers();
    const SeedUser owner = users.at(0), stranger = users.at(3);
    const uint64_t poi = somePoi(api);
    ASSERT_NE(poi, 0u);
    // As data kept from before trips took their tips along: a tip whose trip is gone.
    const std::string content = "Written in a trip removed long ago";
    // The tip goes straight into the store because it has to refer to a trip that doesn't exist;
    // 987654 is that trip's id. The poi_id ties it to a real place, so the place's list of tips
    // has a reason to consider it.
    api.server().service().store.insert("tip", 987654, owner.id, 1500000000,
                                        Json{{"content", content}, {"rating", 3}, {"poi_id", poi}});
    Client ownerClient(api.baseUrl()), strangerClient(api.baseUrl()), anonymous(api.baseUrl());
    ASSERT_EQ(ownerClient.signIn(owner.name, owner.password).statusCode, 200);
    ASSERT_EQ(strangerClient.signIn(stranger.name, stranger.password).statusCode, 200);
    const std::string tips = "users/" + idText(owner.id) + "/tips/";
    EXPECT_TRUE(holdsText(jsonOf(ownerClient.get(tips)), content));
    EXPECT_FALSE(holdsText(jsonOf(strangerClient.get(tips)), content));
    EXPECT_FALSE(holdsText(jsonOf(anonymous.get(tips)), content));
    EXPECT_FALSE(holdsText(jsonOf(anonymous.get("destination/place/5/" + idText(poi) + "/tips/")), content));
}

// What a user's and a trip's counts and sums answer to one reader.
struct Figures {
    // The order of these fields is also the order of the values in figuresOf's return statement,
    // so both must change together. They stay Json so that an absent value can be held and
    // compared as null.
    Json passports, mileage, tripMileage, countriesCount, countryNames, achievementMileage;
    // Compares every field, so a new field is automatically part of the before-and-after checks.
    bool operator==(const Figures&) const = default;
};

Figures figuresOf(Client& reader, uint64_t user, uint64_t trip) {
    const Json profile = jsonOf(reader.get("users/" + idText(user) + "/"));
    const Json achievement = jsonOf(reader.get("users/" + idText(user) + "/achievement/"));
    const Json page = jsonOf(reader.get("trips/" + idText(trip) + "/waypoints/"));
    // A key missing from an answer becomes null, and two nulls compare equal. Calling
    // get<double>() on such a null throws, so the tests that read numbers also demand that they
    // are there.
    return {core::arrayValue(profile, "passports"), profile.value("mileage", Json()), page.value("mileage", Json()),
            achievement.value("countries_count", Json()), achievement.value("country_names", Json()),
            achievement.value("mileage", Json())};
}

// Works by snapshots: each reader's figures are taken, the owner adds something, and the figures
// are taken again. They must stay identical for readers who may not see the addition and grow for
// those who may.
TEST(StandInVisibility, CountsAndSumsAreMadeOfWhatTheReaderMaySee) {
    rltest::TempHome home;
    StandIn api;
    const auto users = seedUsers();
    const SeedUser owner = users.at(0), friendOfOwner = users.at(1), stranger = users.at(3);
    Client ownerClient(api.baseUrl()), friendClient(api.baseUrl()), strangerClient(api.baseUrl()),
        anonymous(api.baseUrl());
    ASSERT_EQ(ownerClient.signIn(owner.name, owner.password).statusCode, 200);
    ASSERT_EQ(friendClient.signIn(friendOfOwner.name, friendOfOwner.password).statusCode, 200);
    ASSERT_EQ(strangerClient.signIn(stranger.name, stranger.password).statusCode, 200);
    // Created before the first snapshots, so that Bern is already in every baseline and later
    // differences come from the far-away additions alone.
    const TripFixture bern = makeTrip(ownerClient, 0);
    const std::string bernBase = "trips/" + idText(bern.trip) + "/";

    struct Reader {
        const char* who;
        Client* client;
        bool seesFriends;
    };
    const std::vector<Reader> readers = {
        {"anonymous", &anonymous, false}, {"another user", &strangerClient, false}, {"a friend", &friendClient, true}};
    // Keyed by the reader's name. Later lookups such as "a friend" must match the table's
    // spelling, because operator[] would otherwise quietly add an empty entry.
    std::map<std::string, Figures> before;
    for (const auto& r : readers) before[r.who] = figuresOf(*r.client, owner.id, bern.trip);
    const Figures ownerBefore = figuresOf(ownerClient, owner.id, bern.trip);

    // Far from Bern: a waypoint for friends in the public trip, then a
    // private one, then a private trip.
    auto addFarAway = [&](const std::string& base, int privacy, const char* time, const char* lat, const char* lon,
                          const char* country) {
        // Returns the status so that each call can be wrapped in ASSERT_EQ in the test body, where
        // a failure ends the test.
        return ownerClient
            .post(base + "add_waypoint/", {{"time", time},
                                           {"timezone", "UTC"},
                                           {"text", "Far away"},
                                           {"lat", lat},
                                           {"lon", lon},
                                           {"country", country},
                                           {"privacy", std::to_string(privacy)}})
            .statusCode;
    };
    ASSERT_EQ(addFarAway(bernBase, 1, "1500000300", "-41.29", "174.78", "NZ"), 200);
    std::map<std::string, Figures> friendsOnly;
    for (const auto& r : readers) {
        SCOPED_TRACE(std::string("friends-only waypoint, ") + r.who);
        friendsOnly[r.who] = figuresOf(*r.client, owner.id, bern.trip);
        const Figures& now = friendsOnly[r.who];
        if (!r.seesFriends) {
            EXPECT_EQ(now, before[r.who]);
        } else {
            EXPECT_TRUE(holdsText(now.passports, "NZ"));
            // Bern to Wellington is roughly 18,800 km along the great circle, so passing 18,000
            // shows that the friend's sum includes this leg.
            EXPECT_GT(now.tripMileage.get<double>(), 18000);
        }
    }
    // Posted after the New Zealand waypoint but dated before it: 1500000200 lies between Bern's
    // 1500000100 and 1500000300. In time order the owner's way therefore runs Bern, Buenos Aires,
    // Wellington.
    ASSERT_EQ(addFarAway(bernBase, 2, "1500000200", "-34.60", "-58.38", "AR"), 200);
    const uint64_t privateTrip = makeTrip(ownerClient, 2).trip;
    // The waypoint itself has privacy 0, but its trip is private. It must stay out of other
    // readers' figures all the same, so the trip's privacy has to hold for the parts within it.
    ASSERT_EQ(addFarAway("trips/" + idText(privateTrip) + "/", 0, "1500000400", "-33.45", "-70.67", "CL"), 200);
    for (const auto& r : readers) {
        SCOPED_TRACE(std::string("private waypoint and trip, ") + r.who);
        // Compared with the snapshot taken after the friends-only waypoint, not the first one,
        // because the friend's figures have rightly grown since then.
        EXPECT_EQ(figuresOf(*r.client, owner.id, bern.trip), friendsOnly[r.who]);
    }
    // The owner sees all of it: the new stamps, and the way by Buenos Aires.
    const Figures ownerNow = figuresOf(ownerClient, owner.id, bern.trip);
    for (const char* code : {"NZ", "AR", "CL"}) {
        EXPECT_TRUE(holdsText(ownerNow.passports, code)) << code;
        EXPECT_FALSE(holdsText(ownerBefore.passports, code)) << code;
    }
    // Exactly three more, for NZ, AR and CL. The private trip's own waypoint in Bern adds none, as
    // the baseline already has one at the same spot.
    EXPECT_EQ(ownerNow.countriesCount.get<int>(), ownerBefore.countriesCount.get<int>() + 3);
    // By way of Buenos Aires the distance is about 11,200 + 10,000 = 21,200 km against the
    // friend's 18,800, which leaves a good 2,000 km and clears the margin of 1000.
    EXPECT_GT(ownerNow.tripMileage.get<double>(), friendsOnly["a friend"].tripMileage.get<double>() + 1000);
    EXPECT_GT(ownerNow.mileage.get<double>(), friendsOnly["a friend"].mileage.get<double>() + 1000);
}

// A stamp that moved for everyone would tell readers that something hidden was added. The test
// adds one waypoint per privacy to a public trip and checks after each which readers' stamps
// moved.
TEST(StandInVisibility, ATripsChangeStampsMoveOnlyForReadersWhoMaySeeTheChange) {
    rltest::TempHome home;
    StandIn api;
    const auto users = seedUsers();
    const SeedUser owner = users.at(0), friendOfOwner = users.at(1), stranger = users.at(3);
    Client ownerClient(api.baseUrl()), friendClient(api.baseUrl()), strangerClient(api.baseUrl()),
        anonymous(api.baseUrl());
    ASSERT_EQ(ownerClient.signIn(owner.name, owner.password).statusCode, 200);
    ASSERT_EQ(friendClient.signIn(friendOfOwner.name, friendOfOwner.password).statusCode, 200);
    ASSERT_EQ(strangerClient.signIn(stranger.name, stranger.password).statusCode, 200);
    const TripFixture trip = makeTrip(ownerClient, 0);
    const std::string base = "trips/" + idText(trip.trip) + "/";
    struct Reader {
        const char* who;
        Client* client;
        int sees;  // the most private waypoint privacy it may see
    };
    const std::vector<Reader> readers = {{"anonymous", &anonymous, 0},
                                         {"another user", &strangerClient, 0},
                                         {"a friend", &friendClient, 1},
                                         {"the owner", &ownerClient, 2}};
    // Also expects both stamps in the answer to be equal on every read, so the callers need to
    // follow only one of them.
    auto stampsOf = [&](Client& client) {
        const Json stamps = jsonOf(client.get(base + "last_modified/"));
        EXPECT_EQ(core::doubleValue(stamps, "last_modified"), core::doubleValue(stamps, "trivial_last_modified"));
        return core::doubleValue(stamps, "last_modified");
    };
    std::map<std::string, double> seen;
    for (const auto& r : readers) seen[r.who] = stampsOf(*r.client);
    // Starts with the most private, so the circle of readers grows: privacy 2 moves only the
    // owner's stamp, 1 the friend's as well, and 0 everyone's.
    for (int privacy : {2, 1, 0}) {
        SCOPED_TRACE("a waypoint of privacy " + std::to_string(privacy));
        // Has to come before the post. If the clock stood still, the new waypoint could carry the
        // same time as the last change, and the stamp wouldn't be greater.
        rltest::advance(60);  // the stand-in's clock is the test's
        ASSERT_EQ(ownerClient
                      .post(base + "add_waypoint/", {{"time", std::to_string(1500000200 + privacy)},
                                                     {"timezone", "Europe/Zurich"},
                                                     {"text", "Written later"},
                                                     {"privacy", std::to_string(privacy)},
                                                     {"lat", "46.95"},
                                                     {"lon", "7.44"}})
                      .statusCode,
                  200);
        for (const auto& r : readers) {
            SCOPED_TRACE(r.who);
            const double now = stampsOf(*r.client);
            // The friend, with sees = 1, shows both cases: unchanged after the waypoint of privacy
            // 2, since 2 <= 1 is false, and moved after those of privacy 1 and 0.
            if (privacy <= r.sees)
                EXPECT_GT(now, seen[r.who]) << "a change it may see moves its stamp";
            else
                EXPECT_EQ(now, seen[r.who]) << "a change it may not see leaves its stamp";
            // Each round is measured against the one before it, so an earlier move can't pass for
            // a new one.
            seen[r.who] = now;
        }
    }
}

}  // namespace
}  // namespace standintest
