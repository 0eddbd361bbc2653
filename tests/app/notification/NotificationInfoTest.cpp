// The notification reader: inbox entries and push payloads, what takes
// precedence, missing values, 64-bit ids, and the screen, segue and read
// rules by type.
#include <set>

#include <gtest/gtest.h>

#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/people/OstraPassportInfo.h"
#include "app/shell/RLWebViewController.h"
#include "tests/app/shell/FakeScreens.h"
#include "tests/support/TempHome.h"

namespace {

using fakescreens::FakeScreenBase;
using Info = OstraNotificationInfo;

// Large on purpose: cut to 32 bits this value would become 1, which still looks like a valid id,
// so a test that compares against it catches a reader that narrows ids anywhere on the way. It
// also stays exact in a double, which holds whole numbers up to 2^53.
constexpr uint64_t kBig = 1099511627777ull;  // 2^40 + 1

// The tests feed JSON straight to the two readers, notificationFromDict for inbox entries and
// broadcastNotificationFromDict for pushes, and then check either the fields or what the result
// derives from them: a screen, a segue or the read rule. No window or server is involved.
class NotificationInfo : public ::testing::Test {
protected:
    // Screens are looked up by class name in a shared registry, so the names have to be registered
    // before a test asks for a screen. The web page is the real class, because
    // ScreensAreHandedWhatTheyShow casts to it and reads its url().
    void SetUp() override {
        fakescreens::registerFakeScreens();
        RLWebViewController::registerClass();
    }
    // Gives a missing screen the text "nil", so the case tables can list "no screen" beside class
    // names and compare both in the same way.
    static std::string screenClass(const std::shared_ptr<ui::ViewController>& screen) {
        return screen ? ui::ClassRegistry::shared().classNameOf(screen) : std::string("nil");
    }
    // Built before SetUp and destroyed after the test body. gtest makes a new fixture object for
    // each test, so no test sees files another one left in its home.
    rltest::TempHome home;
};

TEST_F(NotificationInfo, AnInboxEntryReadsItsFields) {
    // Numbers come as numbers and as texts ("8", "1", the big id), since the reader has to accept
    // both. The waypoint count, 3, differs from the two items listed, so the checks can tell which
    // of the two a field was read from.
    Json dict = {{"id", std::to_string(kBig)},
                 {"type", "8"},
                 {"title", "New stops"},
                 {"from_user", {{"id", 9}, {"name", "mika"}}},
                 {"ext_user", {{"id", 10}}},
                 {"trip", {{"id", 12}, {"name", "Kyoto"}}},
                 {"comment", {{"id", kBig}, {"content", "Lovely"}}},
                 {"read", "1"},
                 {"passport", {{"name", "Japan"}}},
                 {"date_added", 1400000000.5},
                 {"waypoints",
                  {{"count", "3"},
                   {"items",
                    {{{"id", 1}, {"trip_id", 12}, {"photo_s", "http://p/1.jpg"}},
                     {{"id", 2}, {"trip_id", 12}, {"photo_s", "http://p/2.jpg"}}}}}}};
    auto n = Info::notificationFromDict(dict);
    EXPECT_TRUE(n->individualNotification);
    EXPECT_EQ(n->notificationId, kBig);
    EXPECT_EQ(n->type, 8);
    EXPECT_EQ(n->title, "New stops");
    EXPECT_EQ(n->fromUser->userId, 9u);
    EXPECT_EQ(n->extUser->userId, 10u);
    EXPECT_EQ(n->tripInfo->travelId, 12u);
    EXPECT_EQ(n->commentId, kBig);
    EXPECT_EQ(n->comment, "Lovely");
    EXPECT_TRUE(n->read);
    ASSERT_TRUE(n->passport);
    // Half a second is exact in binary, so plain equality holds here and shows that the fraction
    // of date_added is kept.
    EXPECT_EQ(n->date->timeIntervalSince1970(), 1400000000.5);
    // ASSERT, because the checks below index element 1 and would read past the end of a shorter
    // list.
    ASSERT_EQ(n->waypoints.size(), 2u);
    // The count comes from the answer's "count" and not from the size of the list: 3 here, with
    // two waypoints delivered.
    EXPECT_EQ(n->updatedWaypointsCount, 3);
    EXPECT_EQ(n->waypoints[1]->remoteId, 2u);
    EXPECT_EQ(n->waypoints[1]->travelId, 12u);
    // The entry carries only photo_s, yet all three sizes must give an address: the small photo
    // stands in for the medium one and the 320 one.
    for (const auto& url : {n->waypoints[1]->image_s, n->waypoints[1]->image_m, n->waypoints[1]->image_w320()})
        EXPECT_EQ(url->absoluteString(), "http://p/2.jpg");
}

TEST_F(NotificationInfo, MessagesTakePrecedenceInOrder) {
    struct Case {
        const char* what;
        Json dict;
        std::optional<std::string> message;
    };
    // The order is system message, then private message, then plain message. Each row adds one
    // stronger source to the one before it, and a private message that is null counts as missing,
    // so "hi" shows through again.
    const std::vector<Case> cases = {
        {"plain", {{"message", "hi"}}, "hi"},
        {"private over plain", {{"message", "hi"}, {"private_message", {{"content", "pm"}}}}, "pm"},
        {"system over both",
         {{"message", "hi"}, {"private_message", {{"content", "pm"}}}, {"system_message", {{"content", "sys"}}}},
         "sys"},
        {"null private message", {{"message", "hi"}, {"private_message", nullptr}}, "hi"},
        {"none", Json::object(), std::nullopt},
    };
    // The message is an optional, so the "none" row expects nullopt, which is not equal to an
    // empty text.
    for (const auto& c : cases) EXPECT_EQ(Info::notificationFromDict(c.dict)->message, c.message) << c.what;
}

TEST_F(NotificationInfo, MissingValuesAreAbsentAlike) {
    // A missing value arrives either as JSON null or as the text "<null>". Both must read as
    // absent; otherwise "<null>" could turn up as a title or be taken for an address.
    for (const Json& missing : {Json(nullptr), Json("<null>")}) {
        auto n = Info::notificationFromDict({{"id", 4},
                                             {"ext_user", missing},
                                             {"trip", missing},
                                             {"waypoint", missing},
                                             {"comment", missing},
                                             {"title", missing},
                                             {"passport", missing},
                                             {"url", missing}});
        EXPECT_FALSE(n->extUser);
        EXPECT_FALSE(n->tripInfo);
        EXPECT_FALSE(n->waypointInfo);
        // Ids have no separate absent state: 0 stands for "no comment".
        EXPECT_EQ(n->commentId, 0u);
        EXPECT_FALSE(n->title);
        EXPECT_FALSE(n->passport);
        EXPECT_FALSE(n->url);
    }
    // Wrong types and no dictionary at all: the defaults, never a failure.
    for (const Json& odd : {Json::array({1, 2}), Json("text"), Json(nullptr), Json(3.5),
                            Json{{"id", {1}}, {"type", {{"a", 1}}}, {"waypoints", Json::array()}, {"trip", "x"}}}) {
        // The result is used without a null check, because the inbox reader returns an object even
        // for an array, a text or a number. That differs from the push reader, which returns null
        // when it finds no target.
        auto n = Info::notificationFromDict(odd);
        EXPECT_EQ(n->notificationId, 0u);
        EXPECT_EQ(n->type, 0);
        EXPECT_TRUE(n->waypoints.empty());
        EXPECT_FALSE(n->tripInfo);
        // Without date_added the date is the epoch and not null, so code that reads the date needs
        // no check for it.
        EXPECT_EQ(n->date->timeIntervalSince1970(), 0);
    }
}

TEST_F(NotificationInfo, SystemMessagesBringTheirOwnTargetsAndAddresses) {
    // The entry and its system message both carry an address, and the one in the system message
    // must win. Destination, trip and user are given only inside the system message, so finding
    // them on the notification shows they were lifted out of it.
    auto n = Info::notificationFromDict({{"url", "http://top/"},
                                         {"system_message",
                                          {{"content", "Autumn"},
                                           {"dest", {{"id", 3}, {"type", 3}, {"name", "Kyoto"}}},
                                           {"trip", {{"id", 12}}},
                                           {"user", {{"id", 9}}},
                                           {"url", "http://sys/"},
                                           {"cover", "http://sys/cover.jpg"}}}});
    ASSERT_TRUE(n->destination);
    EXPECT_EQ(n->tripInfo->travelId, 12u);
    EXPECT_EQ(n->user->userId, 9u);
    EXPECT_EQ(n->url->absoluteString(), "http://sys/");
    EXPECT_EQ(n->coverUrl->absoluteString(), "http://sys/cover.jpg");
    // An empty address in the system message sets none; the entry's own is not read then.
    for (const Json& empty : {Json(""), Json("<null>"), Json(nullptr)}) {
        auto e = Info::notificationFromDict(
            {{"url", "http://top/"}, {"system_message", {{"url", empty}, {"cover", empty}}}});
        // The outer address is still there in this entry. The check fails if the reader falls back
        // to it when the system message has the key but no usable value.
        EXPECT_FALSE(e->url);
        EXPECT_FALSE(e->coverUrl);
    }
    // Without a system message the entry's own address is used, so the rule above depends on the
    // system message being there.
    EXPECT_EQ(Info::notificationFromDict({{"url", "http://top/"}})->url->absoluteString(), "http://top/");
}

TEST_F(NotificationInfo, AWaypointWithoutAuthorTakesTheWhole64BitUserId) {
    // The id is given as a number and as a text, because each form takes its own way through the
    // number conversion and either could lose the upper bits.
    for (const Json& userId : {Json(kBig), Json(std::to_string(kBig))}) {
        auto n = Info::notificationFromDict({{"waypoint", {{"id", 5}, {"trip_id", 12}, {"user_id", userId}}}});
        ASSERT_TRUE(n->waypointInfo);
        // The entry names no author, so the reader has to create a user that holds only this id.
        // Without it the waypoint would have nobody to show as its writer.
        ASSERT_TRUE(n->waypointInfo->userInfo);
        EXPECT_EQ(n->waypointInfo->userInfo->userId, kBig);
    }
    // An author of its own stays.
    auto n = Info::notificationFromDict({{"waypoint", {{"id", 5}, {"user", {{"id", 7}}}, {"user_id", 8}}}});
    // 7 and not 8: user_id fills a gap and never overwrites an author the waypoint brings along.
    EXPECT_EQ(n->waypointInfo->userInfo->userId, 7u);
}

TEST_F(NotificationInfo, PushPayloadsPointToOneThing) {
    struct Case {
        const char* what;
        Json payload;
        const char* expected;  // "trip", "user", "destination", "url" or "nil"
    };
    // Trip outranks user when a payload has both. A push names its destination with the short keys
    // "t" and "i", where an inbox entry uses "type" and "id". Payloads without a usable target
    // must give null, and an address that is empty, null or "<null>" counts as no target.
    const std::vector<Case> cases = {
        {"trip and user: the trip", {{"trip_id", std::to_string(kBig)}, {"user_id", 9}}, "trip"},
        {"user", {{"user_id", 9}, {"aps", {{"alert", "x"}}}}, "user"},
        {"destination", {{"destination", {{"t", 3}, {"i", 7}}}}, "destination"},
        {"address", {{"html_url", "http://example.com/p"}}, "url"},
        {"empty address", {{"html_url", ""}}, "nil"},
        {"null address", {{"html_url", nullptr}}, "nil"},
        {"<null> address", {{"html_url", "<null>"}}, "nil"},
        {"nothing it knows", {{"aps", {{"alert", "x"}}}}, "nil"},
        {"not a dictionary", Json::array({1}), "nil"},
    };
    for (const auto& c : cases) {
        auto n = Info::broadcastNotificationFromDict(c.payload);
        // The chain tests the trip first, so the row with a trip and a user reports "trip" whether
        // or not the user was filled in as well. "url" is what remains for a notification that has
        // none of the other three.
        std::string got = !n ? "nil" : n->tripInfo ? "trip" : n->user ? "user" : n->destination ? "destination" : "url";
        EXPECT_EQ(got, c.expected) << c.what;
        if (n) {
            // Pushes are told from inbox entries by this flag and have no type of their own. Their
            // target therefore has to be found from the fields that are set, as
            // TabletSeguesByTypeAndForPushes checks.
            EXPECT_FALSE(n->individualNotification);
            EXPECT_EQ(n->type, 0);
        }
    }
    EXPECT_EQ(Info::broadcastNotificationFromDict({{"trip_id", std::to_string(kBig)}})->tripInfo->travelId, kBig);
}

TEST_F(NotificationInfo, PhoneScreensByType) {
    Json user = {{"id", 9}};
    Json trip = {{"id", 12}};
    Json waypoint = {{"id", 5}, {"trip_id", 14}};
    struct Case {
        int type;
        Json extra;
        const char* screen;
    };
    // Type 20 tries its targets in a fixed order: destination, trip, address, user. The four rows
    // drop the strongest one each time: with trip and address the trip page opens, with address
    // and user the web page, with the user alone the profile. The "nil" rows show that a known
    // type without its target gives no screen, and that an address does not help type 26.
    const std::vector<Case> cases = {
        {7, Json::object(), "RLUserViewController"},
        {24, Json::object(), "RLUserViewController"},
        {3, {{"trip", trip}}, "OstraTripViewController"},
        {9, {{"waypoint", waypoint}}, "OstraTripViewController"},
        {4, {{"waypoint", waypoint}}, "OstraRootCommentsViewController"},
        {1, {{"waypoint", waypoint}, {"comment", {{"id", 77}}}}, "OstraRootCommentsViewController"},
        {2, {{"trip", trip}, {"comment", {{"id", 77}}}}, "OstraTripCommentsViewController"},
        {16, Json::object(), "OstraUserFeedViewController"},
        {17,
         {{"passport", {{"name", "Japan"}, {"destination", {{"id", 1}, {"type", 1}}}}}},
         "RLDestinationPlaceViewController"},
        {18, {{"trip", trip}}, "OstraTripCommentsViewController"},
        {20,
         {{"system_message", {{"dest", {{"id", 3}, {"type", 3}}}, {"trip", trip}}}},
         "RLDestinationPlaceViewController"},
        {20, {{"system_message", {{"trip", trip}, {"url", "http://x/"}}}}, "OstraTripViewController"},
        {20, {{"system_message", {{"url", "http://x/"}, {"user", user}}}}, "RLWebViewController"},
        {20, {{"system_message", {{"user", user}}}}, "RLUserViewController"},
        {25, {{"url", "http://x/"}}, "RLWebViewController"},
        // Types without a screen, and targets that are missing.
        {0, Json::object(), "nil"},
        {6, Json::object(), "nil"},
        {12, Json::object(), "nil"},
        {21, Json::object(), "nil"},
        {26, {{"url", "http://x/"}}, "nil"},
        {1, Json::object(), "nil"},
        {4, {{"trip", trip}}, "nil"},
        {3, Json::object(), "nil"},
        {18, Json::object(), "nil"},
        {20, {{"system_message", {{"content", "hello"}}}}, "nil"},
        {25, Json::object(), "nil"},
    };
    for (const auto& c : cases) {
        Json dict = c.extra;
        dict["type"] = c.type;
        // Every case gets a sender with an id, so rows such as 7 and 16 need nothing in their
        // extra. For the "nil" rows this shows that a sender alone does not make a screen for
        // those types.
        dict["from_user"] = user;
        auto screen = Info::notificationFromDict(dict)->presentViewControler();
        EXPECT_EQ(screenClass(screen), c.screen) << c.type << " " << c.extra.dump();
    }
    // Users without an id are no target.
    EXPECT_FALSE(Info::notificationFromDict({{"type", 7}})->presentViewControler());
    EXPECT_FALSE(Info::notificationFromDict({{"type", 16}, {"from_user", {{"name", "x"}}}})->presentViewControler());
}

TEST_F(NotificationInfo, ScreensAreHandedWhatTheyShow) {
    // The registered screens record what they are handed under property names, and number and
    // object read it back by name. If the class were not one of them, the cast would give null and
    // the ASSERT would stop the test.
    auto waypointPage = std::dynamic_pointer_cast<FakeScreenBase>(
        Info::notificationFromDict({{"type", 9}, {"waypoint", {{"id", 5}, {"trip_id", kBig}}}})
            ->presentViewControler());
    ASSERT_TRUE(waypointPage);
    EXPECT_EQ(waypointPage->number<uint64_t>("tripId"), kBig);
    // The page receives the waypoint itself to scroll to, while the trip is passed as a bare id
    // taken from the waypoint's trip_id.
    EXPECT_EQ(waypointPage->object<OstraWaypoint>("waypointScrollTo")->remoteId, 5u);

    auto comments = std::dynamic_pointer_cast<FakeScreenBase>(
        Info::notificationFromDict({{"type", 11}, {"waypoint", {{"id", 5}}}, {"comment", {{"id", kBig}}}})
            ->presentViewControler());
    EXPECT_EQ(comments->number<bool>("scrollToTargetComment"), true);
    // The target comment must keep its whole 64-bit id: a shortened one would match no comment on
    // the page and there would be nothing to scroll to.
    EXPECT_EQ(comments->number<uint64_t>("targetCommentId"), kBig);

    auto tripComments = std::dynamic_pointer_cast<FakeScreenBase>(
        Info::notificationFromDict({{"type", 18}, {"trip", {{"id", 12}}}, {"comment", {{"id", 3}}}})
            ->presentViewControler());
    EXPECT_EQ(tripComments->number<bool>("fromNotificationCell"), true);
    EXPECT_EQ(tripComments->object<OstraTrip>("trip")->travelId, 12u);

    auto feed = std::dynamic_pointer_cast<FakeScreenBase>(
        Info::notificationFromDict({{"type", 16}, {"from_user", {{"id", 9}}}})->presentViewControler());
    // Type 16 opens the sender's feed with private messages in front, which sets it apart from the
    // types that open a plain profile.
    EXPECT_EQ(feed->number<bool>("privateMessageAsDefault"), true);
    EXPECT_EQ(feed->object<OstraUserInfo>("user")->userId, 9u);

    auto web = std::dynamic_pointer_cast<RLWebViewController>(
        Info::notificationFromDict({{"type", 25}, {"url", "http://x/y"}})->presentViewControler());
    ASSERT_TRUE(web);
    EXPECT_EQ(web->url(), "http://x/y");
}

TEST_F(NotificationInfo, TabletSeguesByTypeAndForPushes) {
    Json user = {{"id", 9}};
    Json trip = {{"id", 12}};
    struct Case {
        int type;
        Json extra;
        std::optional<std::string> segue;
    };
    // A destination has no segue, and type 20 does not go on to the trip when it finds one:
    // destination with trip gives nullopt, the trip alone gives kSegueToTrip. After that an
    // address outranks a user, as on the phone. Type 17 has a phone screen for its passport's
    // destination but no segue.
    const std::vector<Case> inbox = {
        {2, {{"trip", trip}}, Info::kSegueToTrip},
        {10, {{"waypoint", {{"id", 5}}}}, Info::kSegueToTrip},
        {1, Json::object(), std::nullopt},  // no trip to open
        {13, Json::object(), Info::kSegueToUser},
        {16, Json::object(), Info::kSegueToUserPM},
        {25, {{"url", "http://x/"}}, Info::kSegueToUserWeb},
        {25, Json::object(), std::nullopt},
        {17, Json::object(), std::nullopt},
        {19, Json::object(), std::nullopt},
        {20, {{"system_message", {{"dest", {{"id", 3}, {"type", 3}}}, {"trip", trip}}}}, std::nullopt},
        {20, {{"system_message", {{"trip", trip}}}}, Info::kSegueToTrip},
        {20, {{"system_message", {{"url", "http://x/"}, {"user", user}}}}, Info::kSegueToUserWeb},
        {20, {{"system_message", {{"user", user}}}}, Info::kSegueToUser},
        {6, {{"trip", trip}}, std::nullopt},
    };
    for (const auto& c : inbox) {
        Json dict = c.extra;
        dict["type"] = c.type;
        dict["from_user"] = user;
        EXPECT_EQ(Info::notificationFromDict(dict)->presentedSegueIdentifier(), c.segue)
            << c.type << " " << c.extra.dump();
    }
    struct Push {
        Json payload;
        std::optional<std::string> segue;
    };
    // A push has type 0, so its segue can only follow from the target it carries. The destination
    // row expects nullopt, in line with the inbox entries above.
    for (const auto& p : {Push{{{"trip_id", 1}}, Info::kSegueToTrip}, Push{{{"user_id", 1}}, Info::kSegueToUser},
                          Push{{{"destination", {{"t", 3}, {"i", 1}}}}, std::nullopt},
                          Push{{{"html_url", "http://x/"}}, Info::kSegueToUserWeb}})
        EXPECT_EQ(Info::broadcastNotificationFromDict(p.payload)->presentedSegueIdentifier(), p.segue)
            << p.payload.dump();
}

TEST_F(NotificationInfo, WhichTypesAreMarkedReadWhenShown) {
    const std::set<int> markedWhenOpened = {1, 2, 8, 9, 11, 16, 18, 20, 22, 23, 24, 25};
    // The range runs past both ends of the listed types, from -3 to 30, so it also fixes the
    // default: a type that is not in the set is marked read as soon as it is shown. A type added
    // to the set in the app has to be added here too.
    for (int type = -3; type <= 30; ++type) {
        auto n = Info::notificationFromDict({{"type", type}});
        EXPECT_EQ(n->shouldMarkAsReadOnDisplay(), !markedWhenOpened.count(type)) << type;
    }
}

TEST_F(NotificationInfo, EqualByIdAlone) {
    auto a = Info::notificationFromDict({{"id", kBig}, {"type", 3}, {"message", "one"}});
    // The same id written as a text, with another type and message. The two must still be equal,
    // which means neither the form of the id nor the content takes part.
    auto b = Info::notificationFromDict({{"id", std::to_string(kBig)}, {"type", 7}, {"message", "two"}});
    auto c = Info::notificationFromDict({{"id", 5}});
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_TRUE(a->isEqual(a));
    EXPECT_FALSE(a->isEqual(c));
    // Comparing with nothing is allowed and gives false.
    EXPECT_FALSE(a->isEqual(nullptr));
}

}  // namespace
