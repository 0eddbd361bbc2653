// The tablet web pages' link commands, read from their addresses.
#include <string>

#include <gtest/gtest.h>

#include "app/pad/RLPadLinkCommand.h"

namespace {

using Kind = RLPadLinkKind;

// One row of the table: a link and the seven fields its parsed command must show. What a row
// leaves out is still checked, as zero, false or empty, so a refused link may not keep half of
// what it read: "app:jump:trip:12:waypoint" expects None with trip 0, not 12.
struct LinkCase {
    const char* link;
    Kind kind;
    uint64_t trip = 0;
    uint64_t waypoint = 0;
    bool tripComment = false;
    bool waypointComment = false;
    uint64_t user = 0;
    const char* text = "";
};

class LinkCommands : public ::testing::TestWithParam<LinkCase> {};

// The checks are EXPECTs, not ASSERTs, so a wrong kind does not hide which of the other fields
// also differ.
TEST_P(LinkCommands, ReadWhatTheLinkAsks) {
    const auto& c = GetParam();
    auto command = RLPadLinkCommand::parse(c.link);
    EXPECT_EQ(command.kind, c.kind);
    EXPECT_EQ(command.tripId, c.trip);
    EXPECT_EQ(command.waypointId, c.waypoint);
    EXPECT_EQ(command.tripComment, c.tripComment);
    EXPECT_EQ(command.waypointComment, c.waypointComment);
    EXPECT_EQ(command.userId, c.user);
    EXPECT_EQ(command.text, c.text);
}

// Values fill LinkCase's members in their order, so a user id needs the four before it written
// out, as in "app:follow:2". A member added anywhere but at the end shifts these rows. An address
// after "web" may hold no further colon, while "jump:webview" and "external" keep theirs, port
// included. Percent codes are decoded: SHARE%5FOK is read as SHARE_OK.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkCommands,
    ::testing::Values(
        LinkCase{"app:jump:user:7", Kind::JumpUser, 0, 0, false, false, 7},
        LinkCase{"app:jump:trip:12", Kind::JumpTrip, 12},
        LinkCase{"app:jump:trip:12:comment", Kind::JumpTrip, 12, 0, true},
        LinkCase{"app:jump:trip:12:waypoint:34", Kind::JumpTrip, 12, 34},
        LinkCase{"app:jump:trip:12:waypoint:34:comment", Kind::JumpTrip, 12, 34, false, true},
        LinkCase{"app:jump:trip:12:waypoint:34:share", Kind::None},
        LinkCase{"app:jump:trip:12:waypoint", Kind::None},
        // Ids are positive decimal numbers only.
        LinkCase{"app:jump:trip:-12", Kind::None},
        LinkCase{"app:jump:trip:12abc", Kind::None},
        LinkCase{"app:jump:trip:0", Kind::None},
        LinkCase{"app:jump:user:abc", Kind::None},
        LinkCase{"app:jump:trip:12:waypoint:-3:comment", Kind::None},
        LinkCase{"app:message:9", Kind::Message, 0, 0, false, false, 9},
        LinkCase{"app:message:9:x", Kind::None},
        LinkCase{"app:follow:2", Kind::Follow, 0, 0, false, false, 2},
        LinkCase{"app:follow:0", Kind::None},
        LinkCase{"app:follow:2:now", Kind::None},
        LinkCase{"app:web:http://h/page", Kind::Web, 0, 0, false, false, 0, "http://h/page"},
        // A port makes one part too many.
        LinkCase{"app:web:http://h:8080/page", Kind::None},
        LinkCase{"app:jump:webview:http://h:8080/page", Kind::JumpWebview, 0, 0, false, false, 0, "http://h:8080/page"},
        LinkCase{"app:jump:webview:", Kind::None},
        LinkCase{"app:external:https://h:8443/a", Kind::External, 0, 0, false, false, 0, "https://h:8443/a"},
        LinkCase{"app:login", Kind::Login},
        LinkCase{"app:login:now", Kind::None},
        LinkCase{"app:share", Kind::Share},
        LinkCase{"app:notification:SHARE%5FOK", Kind::Notification, 0, 0, false, false, 0, "SHARE_OK"},
        LinkCase{"app:load:finish", Kind::LoadFinish},
        LinkCase{"app:alert:%7B%22en%22%3A%7B%7D%7D", Kind::Alert, 0, 0, false, false, 0, "{\"en\":{}}"},
        LinkCase{"app:dance", Kind::None},
        LinkCase{"app", Kind::None},
        LinkCase{"http://h/app:jump:user:7", Kind::None}));

// With all six parts present the kind is Refresh even when a part makes no sense, such as "trip"
// or "many"; what is missing then is the user.
TEST(LinkCommandRefresh, AlwaysStopsAndAppliesOnlyToAFollowingCountOfAnId) {
    struct Case {
        const char* link;
        // No value means nobody's count changes, which an id of 0 could not say as plainly.
        std::optional<uint64_t> user;
        // Compared only in rows that have a user.
        int64_t delta;
    };
    const Case cases[] = {
        {"app:refresh:user:7:following:-1", 7, -1},
        {"app:refresh:user:7:following:3", 7, 3},
        {"app:refresh:user:7:followers:-1", std::nullopt, 0},
        {"app:refresh:user:x:following:-1", std::nullopt, -1},
        {"app:refresh:trip:7:following:-1", std::nullopt, 0},
        {"app:refresh:user:7:following:many", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        auto command = RLPadLinkCommand::parse(c.link);
        EXPECT_EQ(command.kind, Kind::Refresh);
        EXPECT_EQ(command.refreshUserId, c.user);
        if (c.user) {
            EXPECT_EQ(command.followingDelta, c.delta);
        }
    }
    // Five parts, the count itself missing, are no refresh at all.
    EXPECT_EQ(RLPadLinkCommand::parse("app:refresh:user:7:following").kind, Kind::None);
}

// The whole first part counts, not its letters: "apps" begins with "app" and is refused, while
// "app" without a colon passes. "app:dance" passes too, though parse gives it the kind None.
TEST(LinkCommandAppLinks, AreThoseWhoseFirstPartIsApp) {
    EXPECT_TRUE(RLPadLinkCommand::isAppLink("app:dance"));
    EXPECT_TRUE(RLPadLinkCommand::isAppLink("app"));
    EXPECT_FALSE(RLPadLinkCommand::isAppLink("apps:jump:user:7"));
    EXPECT_FALSE(RLPadLinkCommand::isAppLink("http://h/app:x"));
}

}  // namespace
