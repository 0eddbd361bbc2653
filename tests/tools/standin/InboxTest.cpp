// The demo user's inbox on the stand-in: the seeded unread notifications and
// their counts per filter, reading many at once, clearing one filter, and
// the seeded conversation with mika.
#include <set>

#include <gtest/gtest.h>

#include "app/model/OstraUserInfo.h"
#include "app/notification/OstraMessage.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/notification/RLHistoryNotificationViewController.h"
#include "app/notification/RLNotificationFilter.h"
#include "app/people/OstraPassportInfo.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"

namespace standintest {
namespace {

class StandInInbox : public ::testing::Test {
protected:
    rltest::TempHome home;
    StandIn api;
    Client demo{api.baseUrl()};

    // A fatal failure here makes the test body be skipped, so no test runs signed out.
    void SetUp() override { ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200); }

    NotificationFilter::Counts counts() {
        return NotificationFilter::countsFromAnswer(
            core::objectValue(jsonOf(demo.get("accounts/notifications/v2/?start=0&with_counts=1")), "counts"));
    }
    // Every unread notification of a filter, page by page.
    std::vector<std::shared_ptr<OstraNotificationInfo>> unread(int filter) {
        std::vector<std::shared_ptr<OstraNotificationInfo>> all;
        // The next start is the number of rows already held, so no page size is assumed: with
        // pages of 20, 47 rows would be read at 0, 20 and 40. The cap of ten pages ends the loop
        // even if the server kept answering "more".
        for (size_t pages = 0; pages < 10; ++pages) {
            std::string path = "accounts/notifications/v2/?with_counts=0&start=" + std::to_string(all.size());
            // Filter 4 means all kinds and is asked for by leaving filter_type out.
            if (filter != 4) path += "&filter_type=" + std::to_string(filter);
            Json page = jsonOf(demo.get(path));
            for (const auto& item : core::arrayValue(page, "notifications"))
                all.push_back(OstraNotificationInfo::notificationFromDict(item));
            if (!core::boolValue(page, "more")) break;
        }
        return all;
    }
};

TEST_F(StandInInbox, TheUnreadOfEveryKindAreCountedPerFilter) {
    // The inbox's 45 and the two about comments of the comment threads.
    auto all = unread(4);
    ASSERT_EQ(all.size(), 47u) << "three pages";
    EXPECT_EQ(counts()[4], 47);
    std::set<int> types;
    for (const auto& n : all) types.insert(n->type);
    // Only the presence of each type is asked, not how many rows it has.
    for (int type : {1, 2, 3, 4, 5, 8, 9, 10, 11, 16, 17, 19, 20, 22, 23, 24, 25, 26})
        EXPECT_TRUE(types.count(type)) << "type " << type;
    for (int filter = 1; filter <= 3; ++filter) {
        auto rows = unread(filter);
        EXPECT_EQ(static_cast<int>(rows.size()), counts()[filter]) << filter;
        // The app's own mapping from type to filter has to agree with the rows the server chose.
        for (const auto& n : rows) EXPECT_EQ(NotificationFilter::filterTypeForNotificationType(n->type), filter);
    }
    // A fixed number, because the loop above would also pass if rows and counts were both 0.
    EXPECT_EQ(unread(1).size(), 2u);
    // What the rows of the kinds carry.
    for (const auto& n : all) {
        if (n->type == 9) {
            // The count is carried on its own and may exceed the waypoints listed with it, here 5
            // against 3.
            EXPECT_EQ(n->updatedWaypointsCount, 5);
            EXPECT_EQ(n->waypoints.size(), 3u);
        }
        if (n->type == 17 || n->type == 19) {
            // Demo's own stamp is Hong Kong, an area; the friend's a country. Each has its flag.
            ASSERT_TRUE(n->passport && n->passport->destination);
            ASSERT_TRUE(n->passport->iconUrl) << "type " << n->type;
            const std::string url = n->passport->iconUrl->absoluteString();
            // The slash ends the port, so a longer port number cannot pass as the same base.
            // Cutting it off too leaves the relative path that get() is given.
            const std::string base = api.baseUrl() + "/";
            ASSERT_EQ(url.rfind(base, 0), 0u) << url;
            auto flag = demo.get(url.substr(base.size()));
            EXPECT_EQ(flag.statusCode, 200) << url;
            EXPECT_EQ(flag.header("Content-Type").value_or(""), "image/png") << url;
        }
        if (n->type == 19) {
            EXPECT_TRUE(n->extUser);
        }
        if (n->type == 25) {
            EXPECT_TRUE(n->title && n->url);
        }
    }
}

TEST_F(StandInInbox, ReadingManyAndClearingOneFilter) {
    auto comments = unread(2);
    // Guards the two indexed reads below.
    ASSERT_GE(comments.size(), 2u);
    const auto before = counts();
    // The ids travel as one form field holding a JSON array, so ids 7 and 9 become "[7,9]".
    std::string ids = "[" + std::to_string(comments[0]->notificationId) + "," +
                      std::to_string(comments[1]->notificationId) + "]";
    ASSERT_EQ(demo.post("accounts/read_notification/", {{"ids", ids}}).statusCode, 200);
    EXPECT_EQ(counts()[2], before.at(2) - 2);
    // The refused request must also change nothing; the total checked at the end would be off if
    // it did.
    EXPECT_EQ(demo.post("accounts/read_notification/", {{"ids", "not a list"}}).statusCode, 400);

    ASSERT_EQ(demo.post("accounts/clear_notifications/", {{"filter_type", "3"}}).statusCode, 200);
    auto after = counts();
    EXPECT_EQ(after[3], 0);
    EXPECT_EQ(after[1], before.at(1)) << "other filters stay";
    // The total loses the two comments read and all that filter 3 held: from 47, with 10 in filter
    // 3, 35 would stay.
    EXPECT_EQ(after[4], before.at(4) - 2 - before.at(3));
}

TEST_F(StandInInbox, TheConversationWithMikaSpansTwoDaysInPages) {
    Json first = jsonOf(demo.get("message/2/"));
    const auto& items = core::arrayValue(first, "items");
    // The first answer is the newest page, sorted oldest to newest inside, so items[0] is where
    // the next older page joins on.
    ASSERT_EQ(items.size(), 20u);
    const double newest = core::doubleValue(items.back(), "date_added");
    double oldest = core::doubleValue(items[0], "date_added");
    size_t total = items.size();
    uint64_t before = core::idValue(items[0], "id");
    std::set<uint64_t> senders;
    for (const auto& item : items) senders.insert(OstraMessage::messageFromDict(item)->senderId);
    // The first answer names the conversation's oldest id, and paging ends once that message has
    // been reached.
    while (before != core::idValue(first, "oldest_id")) {
        Json page = jsonOf(demo.get("message/2/?before_id=" + std::to_string(before)));
        const auto& older = core::arrayValue(page, "items");
        // An empty page would leave older[0] invalid and before unmoved.
        ASSERT_FALSE(older.empty());
        total += older.size();
        before = core::idValue(older[0], "id");
        oldest = core::doubleValue(older[0], "date_added");
    }
    // 20 from the first page and 40 from the older ones. A message repeated or skipped where two
    // pages meet would change the sum.
    EXPECT_EQ(total, 60u);
    // Yesterday and today, as the seed places them by the time of day: hours
    // apart, not necessarily 24.
    EXPECT_GT(newest - oldest, 3600) << "over two days";
    // Senders are gathered from the newest page alone, so both users must appear within those 20
    // messages.
    EXPECT_EQ(senders, (std::set<uint64_t>{1, 2})) << "both write";
}

// A new user's history holds nothing until they write to someone; then the
// conversation is there, from the other user, with the latest message, on
// both sides, and demo's earlier groups name each conversation once.
TEST_F(StandInInbox, AConversationIsFoundAgainInTheHistoryOfBothSides) {
    // Signing up also signs the client in: it reads its history and sends messages with no further
    // login.
    Client newcomer(api.baseUrl());
    ASSERT_EQ(newcomer
                  .post("accounts/signup/",
                        {{"email", "nina@roamlight.test"}, {"username", "nina_w"}, {"password", "secret1"}})
                  .statusCode,
              200);
    // Reads the first page only, which is enough for a newcomer and for the newest group of anyone
    // else.
    auto history = [](Client& client) {
        Json page = jsonOf(client.get("accounts/notifications/history/group/?start=0"));
        std::vector<std::shared_ptr<OstraHistoryNotification>> groups;
        for (const auto& item : core::arrayValue(page, "items"))
            groups.push_back(OstraHistoryNotification::historyNotificationFromDict(item));
        return groups;
    };
    EXPECT_TRUE(history(newcomer).empty()) << "a new user has no history";

    // Two messages, so that the checks can tell one group per conversation from one per message,
    // and the latest text from the first.
    for (const char* text : {"Hello mika, is the ferry running?", "And the one back?"})
        ASSERT_EQ(newcomer.post("message/2/send/", {{"content", text}}).statusCode, 200);
    auto mine = history(newcomer);
    ASSERT_EQ(mine.size(), 1u) << "one group per conversation";
    ASSERT_TRUE(mine[0]->fromUser);
    EXPECT_EQ(mine[0]->fromUser->userId, 2u) << "named by the other user";
    EXPECT_EQ(mine[0]->type, 16) << "opens on the messages";
    EXPECT_EQ(mine[0]->description, "And the one back?");

    Client mika(api.baseUrl());
    ASSERT_EQ(mika.signIn("mika", "sakura-2014").statusCode, 200);
    auto theirs = history(mika);
    ASSERT_FALSE(theirs.empty());
    // A group without a user compares as an empty name and fails here instead of dereferencing
    // null.
    EXPECT_EQ(theirs[0]->fromUser ? theirs[0]->fromUser->userName : "", "nina_w") << "the newest first";
    EXPECT_EQ(theirs[0]->description, "And the one back?");

    std::set<uint64_t> messaging;
    for (size_t start = 0; start < 200; start += 20) {
        Json page = jsonOf(demo.get("accounts/notifications/history/group/?start=" + std::to_string(start)));
        for (const auto& item : core::arrayValue(page, "items")) {
            auto group = OstraHistoryNotification::historyNotificationFromDict(item);
            // Groups of other types may name the same user again, so only message groups count
            // towards duplicates.
            if (group->type != 16 || !group->fromUser) continue;
            // insert() reports false in second when the user is already in the set.
            EXPECT_TRUE(messaging.insert(group->fromUser->userId).second)
                << "two message groups from user " << group->fromUser->userId;
        }
        if (!core::boolValue(page, "more")) break;
    }
    // Without this, a history with no message groups would pass the duplicate check.
    EXPECT_TRUE(messaging.count(2)) << "demo's conversation with mika";
}

}  // namespace
}  // namespace standintest
