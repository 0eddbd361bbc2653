// The runner against the stand-in as a reader meets its lists and pages:
// a list wholly given offers no more, and a web page asks only what it asks.
#include <string>

#include <gtest/gtest.h>

#include "tests/tools/runner/RunnerEndToEnd.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Server.h"
#include "tools/roamlight-api/Store.h"

using runnertest::kThroughTheTutorial;
using runnertest::RunnerEndToEnd;
using runnertest::RunnerRun;

namespace {

// A list wholly given shows no footer asking for more: a traveller who liked
// one photo, their page's likes tapped, on the phone and on the tablet.
TEST_F(RunnerEndToEnd, AWhollyLoadedListOfLikedPhotosOffersNoMore) {
    uint64_t onePhoto = 0;
    for (uint64_t id = 2; id < 200 && !onePhoto; ++id)
        if (server->store().user(id) && server->store().marksBy(standin::kLikeWaypoint, id).size() == 1) onePhoto = id;
    ASSERT_NE(onePhoto, 0u) << "a seeded traveller who liked one photo";
    struct Case {
        const char* device;
        const char* page;
        const char* loaded;  // the list's one photo, or its title counting it
    };
    const Case cases[] = {
        {"--phone", "RLUserViewController_ver2", "photo 1"},
        {"--pad", "RLPadUserPageViewController", "Liked photos (1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        RunnerRun r = run(std::string("wait \"likes\"\ntap \"likes\"\nwait \"") + c.loaded + "\"\ntree\nquit\n",
                          {c.device, "--open", c.page, "--set", "userId=" + std::to_string(onePhoto)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const size_t last = r.out.rfind("window @0");
        ASSERT_NE(last, std::string::npos) << r.out;
        const std::string list = r.out.substr(last);
        EXPECT_NE(list.find(std::string("\"") + c.loaded + "\""), std::string::npos) << list;
        EXPECT_EQ(list.find("Pull up for more"), std::string::npos) << "no footer under a list wholly given\n" << list;
        EXPECT_EQ(list.find("RLPaginator"), std::string::npos) << list;
    }
}

// The campaign page, signed out, its sign-up joined; then `rest`.
std::string campaignJoinedThen(const std::string& rest) {
    return kThroughTheTutorial +
           // The start overlay's sign-in closed: signed out at the tabs.
           "tap \"Start a trip\"\nwait \"Sign in\"\ntap \"close\"\nwait \"Deals\"\n"
           "tap \"Deals\"\nwait \"Summer on the lakes\"\ntap \"Summer on the lakes\"\nwait \"share\"\n"
           "tap \"Sign up\"\nwait \"Join\"\ntap \"Join\"\n" + rest;
}

// The name of the trip the campaign page links to.
std::string campaignTripName(standin::Server& server) {
    for (const auto& trip : server.store().ownedBy("trip", 1))
        if (core::intValue(trip.doc, "privacy") == 0) return core::stringValue(trip.doc, "name");
    return "";
}

// A trip of the campaign page opened and left twice, signed out: back on the
// page no sign-up prompt comes that the page did not ask for, and its own
// link takes the finger.
TEST_F(RunnerEndToEnd, BackOnAWebPageNoSignUpPromptComesThatThePageDidNotAskFor) {
    const std::string tripName = campaignTripName(*server);
    ASSERT_FALSE(tripName.empty()) << "the campaign's trip";
    const std::string there = "tap \"The trip of last summer\"\nwait \"" + tripName + "\"\n";
    const std::string back = "tap \"back\"\nwait \"The trip of last summer\"\n";
    RunnerRun r = run(campaignJoinedThen(there + back + there + back +
                                         "tap \"Tours\"\nwait \"3 days by the lakes\"\ntree\nquit\n"));
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(r.out.find("Sign up to keep your trips"), std::string::npos) << "no prompt the page did not ask for";
    EXPECT_NE(r.out.find("text=\"3 days by the lakes\""), std::string::npos) << r.out;
}

// Joined signed out, then signed in from the campaign's trip: the page loads
// again for the signed-in reader and still knows the join, so leaving it
// asks nothing.
TEST_F(RunnerEndToEnd, AReaderWhoJoinedLeavesTheCampaignUnaskedAfterSigningIn) {
    const std::string tripName = campaignTripName(*server);
    ASSERT_FALSE(tripName.empty()) << "the campaign's trip";
    RunnerRun r = run(campaignJoinedThen(
        "tap \"The trip of last summer\"\nwait \"" + tripName + "\"\ntap \"share\"\nwait \"User name or e-mail\"\n"
        "tap \"User name or e-mail\"\ntype \"demo\"\ntap \"Password\"\ntype \"roamlight\"\ntap \"Sign in\"\n"
        "wait \"Follow your friends\"\ntap \"back\"\nwait \"" + tripName + "\"\n"
        "tap \"back\"\nwait \"The trip of last summer\"\ntap \"back\"\nwait \"Details\"\ntree\nquit\n"));
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(r.out.find("Leave without signing up?"), std::string::npos) << "a joined reader leaves unasked";
    const std::string deals = r.out.substr(r.out.rfind("window @0"));
    EXPECT_EQ(deals.find("window @1"), std::string::npos) << "no question up\n" << deals;
    EXPECT_NE(deals.find("text=\"Deals\""), std::string::npos) << "the page left\n" << deals;
}

}  // namespace
