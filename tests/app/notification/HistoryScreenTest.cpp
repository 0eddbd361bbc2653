// The notification history: paging by the number held, rows opening the
// sender's conversation on the right tab, and items that cannot be read.
#include "app/notification/OstraUserFeedViewController.h"
#include "app/notification/RLHistoryNotificationViewController.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Label.h"
#include "tests/app/notification/InboxTestSupport.h"

namespace inboxtest {
namespace {

// Drives the notification history screen against canned answers from the fixture server and reads
// back its list, table and navigation stack. The tests cover loading a second page, the tab a
// tapped row leads to, and items with missing or odd values. They get the screen from open(), with
// its first page already loaded, and call leave() before opening another.
constexpr const char* kGroups = "/accounts/notifications/history/group/";

// The summary is a Json so that a test can pass null or odd text. Dates follow the sender: user 3
// gets 1401696003.
Json groupJson(uint64_t from, int type, Json summary = "liked 3 of your photos") {
    return {{"from_user", userJson(from)}, {"type", type}, {"summary", summary}, {"date_added", 1401696000 + from}};
}

class History : public InboxTest {
protected:
    std::shared_ptr<RLHistoryNotificationViewController> open() {
        auto screen = RLHistoryNotificationViewController::initWithDefaultView();
        show(screen);
        return screen;
    }
};

TEST_F(History, PagesFromTheNumberHeldUntilNoMore) {
    Json first = Json::array(), second = Json::array();
    // Senders cycle through 2 to 6: i = 0 gives 2, i = 4 gives 6 and i = 5 gives 2 again.
    for (uint64_t i = 0; i < 20; ++i) first.push_back(groupJson(2 + i % 5, 4));
    for (uint64_t i = 0; i < 5; ++i) second.push_back(groupJson(3, 22));
    api.on("GET", kGroups, [&](const rltest::RecordedRequest& r) {
        // The answer depends on start alone: "0" gets 20 items with more to come, another value
        // the last 5. A total of 25 therefore means that the second request asked from a new
        // start.
        return r.queryValue("start") == "0" ? Reply::json({{"items", first}, {"more", true}})
                                            : Reply::json({{"items", second}, {"more", false}});
    });
    auto screen = open();
    ASSERT_EQ(screen->notificationList()->size(), 20u);
    EXPECT_EQ(screen->table->tableFooterView(), screen->paginator);
    EXPECT_EQ(screen->ostraTitle(), core::localized("NOTIFICATION_HISTORY_TITLE"));
    screen->paginatorTriggeredLoadNext();
    ASSERT_TRUE(rltest::runUntil([&] { return screen->notificationList()->size() == 25; }));
    ASSERT_TRUE(answered(screen));
    rltest::drain();
    const auto pages = api.requestsTo(kGroups);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].queryValue("start"), "0");
    EXPECT_EQ(pages[1].queryValue("start"), "20");
    // The second answer said more is false, so the paginator has given up its place as the footer.
    EXPECT_NE(screen->table->tableFooterView(), screen->paginator);
    EXPECT_DOUBLE_EQ(screen->table->rectForRowAtIndexPath({0, 3}).height(), 59);
}

TEST_F(History, ARowOpensTheSendersConversationOnTheTabOfItsKind) {
    api.on("GET", kGroups,
           Reply::json({{"items", Json::array({groupJson(2, 16), groupJson(3, 22)})}, {"more", false}}));
    struct Case {
        int row;
        uint64_t user;
        OstraUserFeedViewController::Tab tab;
    };
    // Type 16 leads to the private messages and 22 to the notifications; the user is the row's
    // sender, not the row number.
    const Case cases[] = {{0, 2, OstraUserFeedViewController::Tab::PrivateMessages},
                          {1, 3, OstraUserFeedViewController::Tab::Notifications}};
    for (const auto& c : cases) {
        auto screen = open();
        ASSERT_TRUE(rltest::tapRow(screen->table, {0, c.row}));
        rltest::drain();
        auto feed = std::dynamic_pointer_cast<OstraUserFeedViewController>(nav->topViewController());
        ASSERT_TRUE(feed) << c.row;
        EXPECT_EQ(feed->user()->userId, c.user);
        EXPECT_EQ(feed->tab(), c.tab);
        leave();
    }
}

TEST_F(History, ItemsThatCannotBeReadShowWhatTheyHave) {
    // Four items go in and three come out: 7 is dropped, so the last item, with its type sent as
    // text and no sender, lands at index 2. Both null and the text "<null>" become an empty
    // summary, and "<null>" for more counts as false.
    api.on("GET", kGroups,
           Reply::json({{"items", Json::array({groupJson(2, 4, nullptr), 7, groupJson(3, 4, "<null>"),
                                               Json{{"type", "16"}}})},
                        {"more", "<null>"}}));
    auto screen = open();
    const auto& list = *screen->notificationList();
    ASSERT_EQ(list.size(), 3u) << "the number is no item";
    EXPECT_EQ(list[0]->description, "");
    EXPECT_EQ(list[1]->description, "");
    EXPECT_EQ(list[2]->type, 16);
    EXPECT_FALSE(list[2]->fromUser);
    EXPECT_FALSE(screen->hasMore());
    auto cell = std::dynamic_pointer_cast<OstraHistoryNotificationCell>(screen->table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->descriptionLabel->text(), "");
    EXPECT_EQ(cell->nameLabel->text(), "user2");
    EXPECT_DOUBLE_EQ(cell->dateLabel->frame().maxX(), 282);
    // A group without a sender opens nothing.
    ASSERT_TRUE(rltest::tapRow(screen->table, {0, 2}));
    rltest::drain();
    EXPECT_EQ(nav->topViewController(), screen);

    // No "items" at all: an empty list, no footer.
    leave();
    // Takes the place of the handler set above for the same path, so the next open() gets this
    // answer.
    api.on("GET", kGroups, Reply::json({{"more", false}}));
    auto empty = open();
    EXPECT_TRUE(empty->notificationList()->empty());
}

}  // namespace
}  // namespace inboxtest
