// Shares to the networks: the "share_to" list, the links it needs, what is
// kept of each share (path, fields, photo size), and the private link of a
// friends-only trip.
#include <gtest/gtest.h>

#include "platform/core/Digest.h"
#include "platform/core/Json.h"
#include "tests/support/ImageSamples.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"

namespace standintest {
namespace {

class StandInSharing : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so the tests can rely on the
        // session and the linked network.
        ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
        // Sina Weibo linked, Tencent Weibo not.
        ASSERT_EQ(demo.post("accounts/sso/sina/connect/", {{"access_token", "sina-share"}, {"expire_at", "1500000000"}})
                      .statusCode,
                  200);
    }
    Json shares() { return core::arrayValue(jsonOf(demo.get("accounts/share_to_sns/log/")), "shares"); }
    // A trip of the demo user with this privacy.
    uint64_t demoTrip(int privacy) {
        // Looks at one page of at most 100 trips of user 1; a matching trip beyond that page would
        // not be found.
        const Json trips = core::arrayValue(jsonOf(demo.get("users/1/trips/?start=0&count=100")), "trips");
        for (const auto& trip : trips)
            if (core::intValue(trip, "privacy") == privacy) return static_cast<uint64_t>(core::intValue(trip, "id"));
        return 0;
    }

    // Members are built in this order: the client's initializer reads the server's address, so the
    // server must come before it.
    rltest::TempHome home;
    StandIn api;
    Client demo{api.baseUrl()};
};

struct ShareToCase {
    const char* shareTo;
    int status;
    // Compared only when the share is accepted; refused cases leave it empty.
    std::vector<std::string> kept;
};

TEST_F(StandInSharing, TheListNeedsALinkedNetworkForEveryName) {
    // Empty names are dropped, so "sina," keeps just sina, while "," has no name left and is
    // refused. One unlinked name refuses the whole list: "sina,tencent" stores nothing, not even
    // for sina.
    for (const auto& c : std::vector<ShareToCase>{{"sina,", 200, {"sina"}},
                                                  {",sina", 200, {"sina"}},
                                                  {"sina,tencent", 400, {}},
                                                  {",", 400, {}},
                                                  {"", 400, {}}}) {
        SCOPED_TRACE(c.shareTo);
        // The cases share one server, so the log grows: 0 and 1 before the accepted ones, then 2
        // for the rest.
        const size_t before = shares().size();
        auto answer = demo.post("accounts/share_to_sns/trip/",
                                {{"share_to", c.shareTo}, {"text", "Hi"}, {"trip_id", std::to_string(demoTrip(0))}});
        EXPECT_EQ(answer.statusCode, c.status) << answer.bodyText();
        const Json log = shares();
        ASSERT_EQ(log.size(), before + (c.status == 200 ? 1 : 0));
        if (c.status != 200) continue;
        EXPECT_EQ(core::stringValue(log.back(), "path"), "accounts/share_to_sns/trip/");
        EXPECT_EQ(log.back()["share_to"], Json(c.kept));
        EXPECT_EQ(core::stringValue(log.back()["fields"], "text"), "Hi");
    }
}

TEST_F(StandInSharing, APhotoIsKeptWithItsSize) {
    // Width and height differ, so swapping them in the record would fail the test.
    const std::string jpeg = rltest::sampleJpeg(320, 480);
    auto answer = demo.send("POST", "accounts/share_to_sns/",
                            {{"share_to", "sina"}, {"text", "Map"}, {"trip_id", std::to_string(demoTrip(0))}},
                            {http::FilePart{"photo", "photo.jpg", "image/jpeg", core::Data(jpeg.begin(), jpeg.end())}});
    ASSERT_EQ(answer.statusCode, 200) << answer.bodyText();
    const Json log = shares();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["photo"], (Json{{"width", 320}, {"height", 480}}));
    // A part that is no picture is refused.
    EXPECT_EQ(demo.send("POST", "accounts/share_to_sns/", {{"share_to", "sina"}},
                        {http::FilePart{"photo", "photo.jpg", "image/jpeg", core::Data{1, 2, 3}}})
                  .statusCode,
              400);
}

TEST_F(StandInSharing, OnlyTheOwnerOfAFriendsOnlyTripGetsItsPrivateLink) {
    const uint64_t friendsOnly = demoTrip(1), privateTrip = demoTrip(2), publicTrip = demoTrip(0);
    ASSERT_NE(friendsOnly, 0u);
    ASSERT_NE(privateTrip, 0u);
    auto answer = demo.get("trips/" + std::to_string(friendsOnly) + "/private_url/");
    ASSERT_EQ(answer.statusCode, 200) << answer.bodyText();
    // The key is the MD5 of the owner's id, the trip's id and a fixed suffix; for trip 12 the
    // hashed text starts with "112". The leading "1" must match user=1 in the link.
    const std::string key = core::md5Hex("1" + std::to_string(friendsOnly) + "h3#w!Zq&m");
    EXPECT_EQ(core::stringValue(jsonOf(answer), "url"),
              api.baseUrl() + "/trips/" + std::to_string(friendsOnly) + "/?user=1&key=" + key);
    EXPECT_EQ(demo.get("trips/" + std::to_string(privateTrip) + "/private_url/").statusCode, 403);
    EXPECT_EQ(demo.get("trips/" + std::to_string(publicTrip) + "/private_url/").statusCode, 403);
    Client other(api.baseUrl());
    ASSERT_EQ(other.signIn(seedUsers()[1].name, seedUsers()[1].password).statusCode, 200);
    EXPECT_EQ(other.get("trips/" + std::to_string(friendsOnly) + "/private_url/").statusCode, 403);
    EXPECT_EQ(demo.get("downloads/").statusCode, 200);
}

}  // namespace
}  // namespace standintest
