// Every route of the stand-in answers in the shape the app reads: the walk
// sends each case's request and reads the answer with the app's reader.
#include <set>

#include <gtest/gtest.h>

#include "tests/support/TempHome.h"
#include "tests/tools/standin/ContractCases.h"
#include "tools/roamlight-api/Http.h"

namespace standintest {

// Looks the ids up through the API, so the client must be signed in before this runs. An id of 0
// means not found; the caller asserts the ones whose search may end that way.
Seeds Seeds::find(StandIn& api, Client& demo) {
    Seeds s;
    s.api = &api;
    s.demo = &demo;
    s.openTrip = core::idValue(jsonOf(demo.get("accounts/trips/resumable/")), "trip_id");
    const Json mine = jsonOf(demo.get("users/1/trips/")), theirs = jsonOf(demo.get("users/2/trips/"));
    for (const auto& t : core::arrayValue(mine, "trips"))
        // The newest public one: the demo's friends-only and private trips have their own cases.
        if (s.finishedTrip == 0 && core::hasKey(t, "date_complete") && core::intValue(t, "privacy") == 0)
            s.finishedTrip = core::idValue(t, "id");
    // Has no guard against a later match, so the last public trip in the answer wins, unlike in
    // the loop above.
    for (const auto& t : core::arrayValue(theirs, "trips"))
        if (core::intValue(t, "privacy") == 0) s.otherTrip = core::idValue(t, "id");
    Json page = jsonOf(demo.get("trips/" + std::to_string(s.finishedTrip) + "/waypoints/"));
    // Stops taking values after the first waypoint with both a photo and a point of interest, so
    // waypoint, poi, city and photoName all describe the same one.
    for (const auto& day : core::arrayValue(page, "days"))
        for (const auto& wp : core::arrayValue(day, "waypoints"))
            if (s.waypoint == 0 && core::hasKey(wp, "photo") && core::hasKey(wp, "poi")) {
                s.waypoint = core::idValue(wp, "id");
                s.poi = core::idValue(core::objectValue(wp, "poi"), "id");
                s.city = core::idValue(core::objectValue(core::objectValue(wp, "place"), "city"), "id");
                std::string url = core::stringValue(wp, "photo");
                // Keeps what follows the last slash: "/a/b.jpg" gives "b.jpg". Without a slash,
                // npos + 1 wraps to 0 and the whole string stays.
                s.photoName = url.substr(url.rfind('/') + 1);
            }
    // at(0) throws on an empty list, which ends the test here instead of passing on an id of 0.
    s.tip = core::idValue(core::arrayValue(page, "tips").at(0), "id");
    Json other = jsonOf(demo.get("trips/" + std::to_string(s.otherTrip) + "/waypoints/"));
    s.otherWaypoint = core::idValue(core::arrayValue(core::arrayValue(other, "days").at(0), "waypoints").at(0), "id");
    s.notification = core::idValue(core::arrayValue(jsonOf(demo.get("accounts/notifications/v2/?start=0")), "notifications").at(0), "id");
    return s;
}

// Compares method and pattern as text, so a case must spell its placeholders as the router does:
// "{id}" doesn't cover "{name}". The tables are built, but no request is sent.
TEST(StandInContract, EveryRouteHasAContractCase) {
    StandIn api;
    std::set<std::pair<std::string, std::string>> covered;
    for (const auto& list : {readCases(), writeCases(), placeSearchCases(), destinationListCases(), placePageCases(), routeMapCases(), placeTipCases(), placeSubListCases(), poiPageCases()})
        for (const auto& c : list) covered.insert({c.method, c.pattern});
    for (const auto& route : api.server().router().routes())
        EXPECT_TRUE(covered.count(std::make_pair(route.method, route.pattern))) << route.method << " " << route.pattern
                                                                 << " has no case in the contract table";
}

TEST(StandInContract, EveryAnswerIsReadByTheAppsReaderWithSeededValues) {
    rltest::TempHome home;
    StandIn api;
    Client demo(api.baseUrl()), anonymous(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    Seeds seeds = Seeds::find(api, demo);
    ASSERT_NE(seeds.finishedTrip, 0u);
    ASSERT_NE(seeds.openTrip, 0u);
    ASSERT_NE(seeds.waypoint, 0u);
    ASSERT_NE(seeds.poi, 0u);

    // The order counts: the write cases end with the client signed in under another account, so
    // the lists after them can't rely on being the demo user.
    for (const auto& list : {readCases(), writeCases(), placeSearchCases(), destinationListCases(), placePageCases(), routeMapCases(), placeTipCases(), placeSubListCases(), poiPageCases()}) {
        for (const auto& c : list) {
            // Path, form and files are made right before sending, when the readers of earlier
            // cases have already put their new ids into seeds.
            std::string path = c.path(seeds);
            SCOPED_TRACE(c.method + " /" + path);
            Client& client = c.signedIn ? demo : anonymous;
            auto answer = client.send(c.method, path, c.form ? c.form(seeds) : Pairs{},
                                      c.files ? c.files(seeds) : std::vector<http::FilePart>{});
            // Ends the whole walk, as later cases build on this answer. An assertion inside c.read
            // leaves just that reader, and the walk goes on.
            ASSERT_EQ(answer.statusCode, 200) << answer.bodyText();
            if (c.read) c.read(answer, seeds);
        }
    }
}

}  // namespace standintest
