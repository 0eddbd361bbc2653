// The runner against the stand-in as a reader meets its lists and pages:
// a list wholly given offers no more, and a web page asks only what it asks.
#include <filesystem>
#include <string>
#include <vector>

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
    // A traveller who liked nothing yet likes one photo of a public trip.
    auto& store = server->store();
    uint64_t photo = 0;
    for (const auto& w : store.children("waypoint", 110014))
        if (!photo && !core::stringValue(w.doc, "photo_key").empty()) photo = w.id;
    ASSERT_NE(photo, 0u) << "a photo of the public trip 110014";
    uint64_t onePhoto = 0;
    for (uint64_t id = 2; id < 200 && !onePhoto; ++id)
        if (store.user(id) && store.marksBy(standin::kLikeWaypoint, id).empty()) onePhoto = id;
    ASSERT_NE(onePhoto, 0u) << "a seeded traveller who liked nothing";
    ASSERT_TRUE(store.mark(standin::kLikeWaypoint, onePhoto, std::to_string(photo), true));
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

// How each device reaches the campaign page, signed out, and joins its
// sign-up; how it leaves a trip, and signs in from a page or a trip of it.
struct Device {
    const char* name;
    std::vector<std::string> arguments;
    std::string toCampaign;  // ends on the page, joined
    std::string tripBack;    // the trip page's way back
    std::string signIn;      // from the campaign's trip page (phone) or the page itself (tablet)
    std::string followLink;  // a link of the page followed, to what it opens
    std::string followed;    // what the link opened shows
};

std::vector<Device> devices(const std::string& tripName) {
    return {
        {"phone",
         {},
         kThroughTheTutorial +
             // The start overlay's sign-in closed: signed out at the tabs.
             "tap \"Start a trip\"\nwait \"Sign in\"\ntap \"close\"\nwait \"Deals\"\n"
             "tap \"Deals\"\nwait \"Summer on the lakes\"\ntap \"Summer on the lakes\"\nwait \"share\"\n"
             "tap \"Sign up\"\nwait \"Join\"\ntap \"Join\"\n",
         "tap \"back\"\n",
         "tap \"The trip of last summer\"\nwait \"" + tripName + "\"\ntap \"share\"\nwait \"User name or e-mail\"\n"
         "tap \"User name or e-mail\"\ntype \"demo\"\ntap \"Password\"\ntype \"roamlight\"\ntap \"Sign in\"\n"
         "wait \"Follow your friends\"\ntap \"back\"\nwait \"" + tripName + "\"\ntap \"back\"\n",
         // The page's tours, whose title picker names them.
         "tap \"Tours\"\nwait \"3 days by the lakes\"\n", "text=\"3 days by the lakes\""},
        {"tablet",
         {"--pad"},
         "wait \"trips\"\ntap \"products\"\nwait \"Summer on the lakes\"\ntap \"Summer on the lakes\"\nwait \"share\"\n"
         "tap \"Sign up\"\nwait \"Join\"\ntap \"Join\"\n",
         // The trip page's side bar: its first button goes back.
         "tap 0/0/2/0\n",
         // The page's share opens the sign-in panel; its fields are named by
         // their placeholders, its button by position (its title says "Sign in" too).
         "wait 1\ntap \"share\"\nwait \"User name\"\ntap \"User name\"\ntype \"demo\"\ntap \"Password\"\n"
         "type \"roamlight\"\ntap 0/0/3/0/0/8\n"
         // The demo's unfinished trip is offered once signed in.
         "wait \"Not now\"\ntap \"Not now\"\n",
         // The page's guide, whose page opens over it.
         "tap \"Our guide\"\nwait \"mika\"\n", "text=\"mika\""},
    };
}

// The name of the trip the campaign page links to.
std::string campaignTripName(standin::Server& server) {
    for (const auto& trip : server.store().ownedBy("trip", 1))
        if (core::intValue(trip.doc, "privacy") == 0) return core::stringValue(trip.doc, "name");
    return "";
}

// A trip of the campaign page opened and left twice, signed out: back on the
// page no sign-up prompt comes that the page did not ask for, and its own
// link takes the finger; on the phone and on the tablet.
TEST_F(RunnerEndToEnd, BackOnAWebPageNoSignUpPromptComesThatThePageDidNotAskFor) {
    const std::string tripName = campaignTripName(*server);
    ASSERT_FALSE(tripName.empty()) << "the campaign's trip";
    for (const auto& device : devices(tripName)) {
        SCOPED_TRACE(device.name);
        std::filesystem::remove_all(home.root() / "app");  // each device's first launch
        const std::string there = "tap \"The trip of last summer\"\nwait \"" + tripName + "\"\n";
        const std::string back = device.tripBack + "wait \"The trip of last summer\"\n";
        RunnerRun r = run(device.toCampaign + there + back + there + back + device.followLink + "tree\nquit\n",
                          device.arguments);
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        EXPECT_EQ(r.out.find("Sign up to keep your trips"), std::string::npos) << "no prompt the page did not ask for";
        EXPECT_NE(r.out.find(device.followed), std::string::npos) << r.out;
    }
}

// Joined signed out, then signed in: the page loads again for the signed-in
// reader and still knows the join, so leaving it asks nothing; on the phone
// and on the tablet.
TEST_F(RunnerEndToEnd, AReaderWhoJoinedLeavesTheCampaignUnaskedAfterSigningIn) {
    const std::string tripName = campaignTripName(*server);
    ASSERT_FALSE(tripName.empty()) << "the campaign's trip";
    for (const auto& device : devices(tripName)) {
        SCOPED_TRACE(device.name);
        std::filesystem::remove_all(home.root() / "app");  // each device's first launch
        RunnerRun r = run(device.toCampaign + device.signIn +
                              "wait \"The trip of last summer\"\ntap \"back\"\nwait \"Details\"\ntree\nquit\n",
                          device.arguments);
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        EXPECT_EQ(r.out.find("Leave without signing up?"), std::string::npos) << "a joined reader leaves unasked";
        const std::string left = r.out.substr(r.out.rfind("window @0"));
        EXPECT_EQ(left.find("window @1"), std::string::npos) << "no question up\n" << left;
        // The deals under it, the campaign gone.
        EXPECT_NE(left.find("/tp/list/\""), std::string::npos) << "the page left\n" << left;
        EXPECT_EQ(left.find("/pages/campaign/"), std::string::npos) << "the page left\n" << left;
    }
}

}  // namespace
