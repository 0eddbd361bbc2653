// One user's inbox: the conversation (first opening, the stored history,
// the poll, older pages, sending, date lines, keeping messages by id) and
// the notifications tab, drawn in both languages.
#include <algorithm>
#include <filesystem>
#include <mutex>

#include "app/model/OstraLocalCache.h"
#include "app/notification/OstraMessage.h"
#include "app/notification/OstraMessageCell.h"
#include "app/notification/OstraNotificationCell.h"
#include "app/notification/OstraUserFeedViewController.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "tests/app/notification/InboxTestSupport.h"
#include "tests/support/ReplyGate.h"

namespace inboxtest {
namespace {

// Runs one user's inbox screen against a fixture server that pages a small conversation, and
// checks what the screen holds, asks for, stores and lays out. A test serves a conversation, opens
// the screen and moves time by hand: rltest::advance() passes the poll interval, and a ReplyGate
// holds an answer back while the state before it is looked at. Messages are built from an id and
// an offset in seconds from kStart, so the expected ids and the since_id and before_id values can
// be worked out on paper. serveConversation() may be called again within a test to change what the
// next poll finds.
constexpr double kStart = 1401696000;

// An empty text becomes "Message <id>", so this helper cannot build a message without content. The
// sender is the other user unless kViewerId is passed.
Json messageJson(uint64_t id, double at, uint64_t sender = kSenderId, const std::string& text = "") {
    return {{"id", id},
            {"content", text.empty() ? "Message " + std::to_string(id) : text},
            {"date_added", at},
            {"sender_id", sender}};
}

class UserFeed : public InboxTest {
protected:
    // The conversation on the server, oldest first; pages as the service does.
    std::mutex conversationMutex;
    // Read by the request handler and replaced by serveConversation(), so both take
    // conversationMutex first. It must stay oldest first, as paging and oldest_id go by position.
    std::vector<Json> conversation;

    std::string messagesPath() const { return "/message/" + std::to_string(kSenderId) + "/"; }

    // The messages path answers from `all` (once `gate`, when given, opens).
    void serveConversation(std::vector<Json> all, const rltest::ReplyGate* gate = nullptr) {
        {
            // Held just for the swap and released before the handler, which takes the same mutex,
            // is registered.
            std::lock_guard lock(conversationMutex);
            conversation = std::move(all);
        }
        // Reads the member at each request instead of keeping a copy, so the answer follows the
        // conversation as it is at that moment.
        rltest::ApiFixture::Handler handler = [this](const rltest::RecordedRequest& r) {
            // A missing since_id or before_id counts as 0, which stands for no bound; messages
            // therefore need ids from 1 up.
            const uint64_t since = std::stoull(r.queryValue("since_id").value_or("0"));
            const uint64_t before = std::stoull(r.queryValue("before_id").value_or("0"));
            std::lock_guard lock(conversationMutex);
            std::vector<Json> picked;
            for (const auto& m : conversation) {
                const uint64_t id = m["id"].get<uint64_t>();
                // Both bounds are exclusive: of 32 messages since_id=30 picks 31 and 32, and of 45
                // before_id=26 picks 1 to 25.
                if ((since == 0 || id > since) && (before == 0 || id < before)) picked.push_back(m);
            }
            // Drops from the front, so a page is the newest 20 of what matched: from 1 to 25 it
            // serves 6 to 25.
            if (picked.size() > 20) picked.erase(picked.begin(), picked.end() - 20);
            Json answer = {{"items", picked}, {"sender", {{"avatar_m", "http://127.0.0.1:9/a.png"}}}};
            // The oldest of the whole conversation, not of this page. The screen needs it to know
            // whether older messages remain; an empty conversation sends none.
            if (!conversation.empty()) answer["oldest_id"] = conversation.front()["id"];
            return Reply::json(answer);
        };
        api.on("GET", messagesPath(), gate ? gate->holding(std::move(handler)) : std::move(handler));
    }
    // A conversation of `count` messages, a minute apart.
    static std::vector<Json> minutes(size_t count, uint64_t firstId = 1) {
        std::vector<Json> all;
        // minutes(3) gives ids 1, 2 and 3 at 0, 60 and 120 seconds, oldest first as
        // serveConversation() needs them.
        for (size_t i = 0; i < count; ++i) all.push_back(messageJson(firstId + i, kStart + 60.0 * i));
        return all;
    }

    // Stops before the view is loaded, so a test can look at the screen before and after that
    // step; open() goes on to show it.
    std::shared_ptr<OstraUserFeedViewController> make(bool privateMessages = true) {
        auto screen = OstraUserFeedViewController::initWithDefaultView();
        screen->setUser(OstraUserInfo::userInfoFromDict(userJson(kSenderId)));
        screen->setPrivateMessageAsDefault(privateMessages);
        return screen;
    }
    std::shared_ptr<OstraUserFeedViewController> open(bool privateMessages = true) {
        auto screen = make(privateMessages);
        show(screen);
        settle();
        return screen;
    }
    // Older pages carry before_id and polls do not. The request of the opening counts as a poll
    // too, so tests compare against an earlier count or look at the last one.
    std::vector<rltest::RecordedRequest> polls() const {
        std::vector<rltest::RecordedRequest> out;
        for (const auto& r : api.requestsTo(messagesPath()))
            if (!r.queryValue("before_id")) out.push_back(r);
        return out;
    }
    static bool hasOverlay(const std::shared_ptr<ui::View>& root) {
        bool found = false;
        root->visit([&](const std::shared_ptr<ui::View>& view) {
            // Looks at the indicator's own hidden flag; a hidden parent is not noticed.
            if (std::dynamic_pointer_cast<RLActivityIndicatorView>(view) && !view->isHidden()) found = true;
            return !found;
        });
        return found;
    }
    // Made from the same dictionaries as minutes(), so ids and dates match what the server later
    // serves for the same messages.
    static std::vector<std::shared_ptr<OstraMessage>> stored(size_t count) {
        std::vector<std::shared_ptr<OstraMessage>> out;
        for (const auto& m : minutes(count)) out.push_back(OstraMessage::messageFromDict(m));
        return out;
    }
};

TEST_F(UserFeed, AFirstOpeningShowsTheOverlayKeepsEveryMessageAndScrollsWithAnimation) {
    // The answer waits until the screen without it was looked at.
    rltest::ReplyGate gate;
    Json items = Json::array();
    for (const auto& m : minutes(20)) items.push_back(m);
    // A fixed answer that ignores since_id: a later poll would get the same twenty messages again.
    api.on("GET", messagesPath(), gate.holding(Reply::json({{"items", items}, {"oldest_id", 1}})));
    auto screen = make();
    nav->pushViewController(screen, false);
    rltest::drain();
    // The gate is still shut, so this is the screen before any answer.
    EXPECT_TRUE(hasOverlay(screen->view())) << "nothing held: the overlay";
    gate.open();
    ASSERT_TRUE(rltest::runUntil([&] { return screen->messages() && !screen->messages()->empty(); }));
    ASSERT_TRUE(answered(screen));
    rltest::drain();
    EXPECT_EQ(screen->messages()->size(), 20u) << "all later than 1970";
    EXPECT_EQ(screen->lastBottomScrollAnimated(), std::optional<bool>(true));
    EXPECT_FALSE(hasOverlay(screen->view()));
    EXPECT_TRUE(screen->isPolling());
}

TEST_F(UserFeed, AReopeningShowsTheStoredHistoryAtOnceThenThePollAddsNewerOnes) {
    auto model = OstraModel::sharedInstance();
    auto history = stored(30);
    // The cache is filled before the screen is made, because loading its view reads the history.
    model->localCache->setMessages<OstraMessage>(history, kSenderId);
    model->localCache->setOldestMessageId(Json(1), kSenderId);
    auto all = minutes(32);
    // The poll's answer waits until the stored history has been looked at.
    rltest::ReplyGate gate;
    serveConversation(all, &gate);
    auto screen = make();
    (void)screen->view();
    // The view was loaded but not shown, and no answer has come: these messages can come from the
    // cache alone.
    ASSERT_TRUE(screen->messages());
    EXPECT_EQ(screen->messages()->size(), 25u) << "the last 25 stored";
    // Of the stored ids 1 to 30 the last 25 are 6 to 30.
    EXPECT_EQ(screen->messages()->front()->remoteId, 6u);
    // Comes from the cache and is lower than the first held id 6, which tells the screen that
    // older messages exist.
    EXPECT_EQ(screen->oldestId(), std::optional<uint64_t>(1));
    nav->pushViewController(screen, false);
    rltest::drain();
    window->layoutIfNeeded();
    EXPECT_EQ(screen->lastBottomScrollAnimated(), std::optional<bool>(false)) << "at once, without animation";
    gate.open();
    // The 25 held plus 31 and 32, the two the cache did not have.
    ASSERT_TRUE(rltest::runUntil([&] { return screen->messages()->size() == 27; }));
    ASSERT_TRUE(answered(screen));
    rltest::drain();
    EXPECT_EQ(screen->messages()->back()->remoteId, 32u);
    // The newest stored id bounds the request, so the history is not fetched again.
    EXPECT_EQ(polls().back().queryValue("since_id"), "30");
    EXPECT_EQ(screen->lastBottomScrollAnimated(), std::optional<bool>(true)) << "new ones: animated";
}

TEST_F(UserFeed, TheOlderRowOffersTheRestUntilTheOldestIsHeld) {
    serveConversation(minutes(45));
    auto screen = open();
    ASSERT_EQ(screen->messages()->size(), 20u);
    auto& table = *screen->table;
    // An opened conversation is scrolled to its bottom; the older row has to be brought into view
    // and laid out before its cell is asked for.
    auto toTop = [&] {
        table.setContentOffset({0, 0});
        window->layoutIfNeeded();
    };
    toTop();
    // The first page holds 26 to 45 and the oldest id is 1, so there is more to offer. The row is
    // then 47 pt high with a background, against 20 pt and none once everything is held.
    EXPECT_TRUE(screen->offersOlderMessages());
    EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath({0, 0}).height(), 47);
    EXPECT_TRUE(table.cellForRowAtIndexPath({0, 0})->backgroundView());

    ASSERT_TRUE(rltest::tapRow(screen->table, {0, 0}));
    ASSERT_TRUE(rltest::runUntil([&] { return screen->messages()->size() == 40; }));
    ASSERT_TRUE(answered(screen));
    rltest::drain();
    // The first held id was 26. Below it lie 25 messages, of which the server gives the newest 20,
    // so 6 to 25 are added and 40 are held.
    EXPECT_EQ(api.requestsTo(messagesPath()).back().queryValue("before_id"), "26");
    EXPECT_EQ(screen->messages()->front()->remoteId, 6u) << "a page holds 20";
    EXPECT_TRUE(screen->offersOlderMessages());

    ASSERT_TRUE(rltest::tapRow(screen->table, {0, 0}));
    // Below 6 just 1 to 5 are left, which makes 45 and brings in the oldest id.
    ASSERT_TRUE(rltest::runUntil([&] { return screen->messages()->size() == 45; }));
    ASSERT_TRUE(answered(screen));
    rltest::drain();
    EXPECT_FALSE(screen->offersOlderMessages());
    toTop();
    EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath({0, 0}).height(), 20);
    EXPECT_FALSE(table.cellForRowAtIndexPath({0, 0})->backgroundView());
    const size_t asked = api.requestCount(messagesPath());
    // The row is still there and can be tapped, so the screen itself must hold back the request.
    ASSERT_TRUE(rltest::tapRow(screen->table, {0, 0}));
    rltest::drain();
    EXPECT_EQ(api.requestCount(messagesPath()), asked) << "the oldest is held: nothing to ask";
}

TEST_F(UserFeed, AnOlderPageKeepsOnlyWhatIsOlderThanTheFirstHeld) {
    serveConversation(minutes(25));
    auto screen = open();
    ASSERT_EQ(screen->messages()->front()->remoteId, 6u);
    // An older page that repeats a held message and brings one dated later.
    api.on("GET", messagesPath(), [&](const rltest::RecordedRequest&) {
        // The first held message, 6, is dated kStart + 300. Messages 4 and 5 are older and are
        // added, 6 is already held, and 99 is dated far later: 20 + 2 = 22.
        return Reply::json({{"items", Json::array({messageJson(4, kStart + 180), messageJson(5, kStart + 240),
                                                   messageJson(6, kStart + 300), messageJson(99, kStart + 36000)})},
                            {"oldest_id", 1}});
    });
    screen->loadOlderMessages();
    ASSERT_TRUE(rltest::runUntil([&] { return screen->messages()->size() == 22; }));
    ASSERT_TRUE(answered(screen));
    rltest::drain();
    std::vector<uint64_t> ids;
    for (const auto& m : *screen->messages()) ids.push_back(m->remoteId);
    // The 6 stands here once, followed by 7, so the repeated message was not added a second time.
    EXPECT_EQ(std::vector<uint64_t>(ids.begin(), ids.begin() + 4), (std::vector<uint64_t>{4, 5, 6, 7}));
    EXPECT_EQ(ids.back(), 25u) << "the later one is not taken from an older page";
}

TEST_F(UserFeed, AMessageSentInTheSameSecondAsTheNewestIsKept) {
    serveConversation({messageJson(1, kStart), messageJson(2, kStart + 10)});
    auto screen = open();
    ASSERT_EQ(screen->messages()->size(), 2u);
    // Message 3 has the same date as message 2. Taking just messages with a later date than the
    // newest held would lose it.
    serveConversation({messageJson(1, kStart), messageJson(2, kStart + 10), messageJson(3, kStart + 10, kViewerId)});
    rltest::advance(OstraUserFeedViewController::kPollSeconds);
    ASSERT_TRUE(rltest::runUntil([&] { return screen->messages()->size() == 3; }));
    EXPECT_EQ(screen->messages()->back()->remoteId, 3u);
    // Answered again, nothing is added twice.
    rltest::advance(OstraUserFeedViewController::kPollSeconds);
    settle();
    EXPECT_EQ(screen->messages()->size(), 3u);
}

TEST_F(UserFeed, SendingNeedsTextAndSendsOnceAtATime) {
    serveConversation(minutes(2));
    // The 2 in this path is kSenderId written out; the two have to agree or the send finds no
    // answer here.
    api.on("POST", "/message/2/send/", [&](const rltest::RecordedRequest& r) {
        // Echoes the text that was sent. The delay keeps the first send under way while the second
        // tap arrives.
        return Reply::json({{"items", Json::array({messageJson(3, kStart + 600, kViewerId, *r.formValue("content"))})}})
            .after(0.1);
    });
    auto screen = open();
    ASSERT_TRUE(ui::sim::tap(screen->sendBtn));
    rltest::drain();
    EXPECT_EQ(api.requestCount("/message/2/send/"), 0u) << "an empty input sends nothing";
    screen->textField->setText("On my way");
    ASSERT_TRUE(ui::sim::tap(screen->sendBtn));
    // Tapped while the first send is still unanswered; the count of one request below shows that
    // it was dropped.
    ASSERT_TRUE(ui::sim::tap(screen->sendBtn));
    EXPECT_TRUE(screen->isSending());
    ASSERT_TRUE(rltest::runUntil([&] { return screen->messages()->size() == 3; }));
    ASSERT_TRUE(answered(screen));
    EXPECT_EQ(api.requestCount("/message/2/send/"), 1u);
    const auto sent = api.requestsTo("/message/2/send/")[0];
    EXPECT_EQ(sent.formValue("content"), "On my way");
    // The newest held id goes along with the text, and the answer's items join the conversation,
    // so the sent message appears without waiting for a poll.
    EXPECT_EQ(sent.formValue("since_id"), "2");
    EXPECT_FALSE(screen->isSending());
    EXPECT_EQ(screen->textField->text(), "") << "sent: the input empties";
    EXPECT_EQ(screen->messages()->back()->content, "On my way");
}

TEST_F(UserFeed, AFailedSendKeepsTheText) {
    serveConversation(minutes(2));
    api.on("POST", "/message/2/send/", Reply::withStatus(500));
    auto screen = open();
    screen->textField->setText("Still here?");
    ASSERT_TRUE(ui::sim::tap(screen->sendBtn));
    // Sending begins within the tap itself, as the test above shows, so this wait cannot end
    // before the send has started.
    ASSERT_TRUE(rltest::runUntil([&] { return !screen->isSending(); }));
    settle();
    // The input empties on success alone, so the user can send the same words again.
    EXPECT_EQ(screen->textField->text(), "Still here?");
    EXPECT_EQ(screen->messages()->size(), 2u);
}

TEST_F(UserFeed, AMessageShowsItsDateAfterMoreThanFiveMinutes) {
    serveConversation({messageJson(1, kStart), messageJson(2, kStart + 300), messageJson(3, kStart + 601),
                       messageJson(4, kStart + 602, kViewerId)});
    auto screen = open();
    ASSERT_EQ(screen->messages()->size(), 4u);
    // The first message has none before it and shows its date. The second comes exactly 300
    // seconds later, which is not more than five minutes; the third comes 301 seconds after that
    // and the fourth 1 second later.
    const bool expected[] = {true, false, true, false};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(screen->showsDate(i), expected[i]) << i;
        // Section 0 holds the older row, so message i is row i of section 1.
        auto cell = std::dynamic_pointer_cast<OstraMessageCell>(
            screen->table->cellForRowAtIndexPath({1, static_cast<int>(i)}));
        ASSERT_TRUE(cell) << i;
        EXPECT_EQ(cell->dateLabel->isHidden(), !expected[i]) << i;
        // The date line takes 22 pt above the bubble; without it the content starts at the top of
        // the cell.
        EXPECT_DOUBLE_EQ(cell->mainView->frame().y(), expected[i] ? 22 : 0) << i;
        // The row height has to be worked out with the same date flag as the cell, or the content
        // and its row would differ by the date line.
        EXPECT_DOUBLE_EQ(screen->table->rectForRowAtIndexPath({1, static_cast<int>(i)}).height(),
                         OstraMessageCell::heightForMessage(*(*screen->messages())[i], expected[i]));
    }
    // The other user's bubble on the left, the viewer's own on the right.
    auto theirs = std::dynamic_pointer_cast<OstraMessageCell>(screen->table->cellForRowAtIndexPath({1, 0}));
    auto mine = std::dynamic_pointer_cast<OstraMessageCell>(screen->table->cellForRowAtIndexPath({1, 3}));
    EXPECT_DOUBLE_EQ(theirs->avatar->frame().x(), 15);
    EXPECT_DOUBLE_EQ(theirs->bubble->frame().x(), 57);
    EXPECT_DOUBLE_EQ(mine->avatar->frame().x(), 269);
    // The left bubble starts at a fixed x, while the right one is placed from its label, with 16
    // pt before the text.
    EXPECT_DOUBLE_EQ(mine->bubble->frame().x(), mine->contentLabel->frame().x() - 16);
    EXPECT_LE(mine->bubble->frame().width(), 211);
    // Either bubble's picture stretches only between its corners, 7 pt round:
    // stretched at a corner, the body comes out lower than its rounded ends.
    for (const auto& cell : {theirs, mine}) {
        ASSERT_TRUE(cell->bubble->image());
        const auto& caps = cell->bubble->image()->capInsets();
        EXPECT_GE(std::min({caps.left, caps.right, caps.top, caps.bottom}), 7) << (cell == mine ? "mine" : "theirs");
    }
}

TEST_F(UserFeed, ThePollRunsEveryTenSecondsWhileShownOnly) {
    serveConversation(minutes(3));
    auto screen = open();
    // Opening has already asked at least once, so the polls are counted from here.
    const size_t before = polls().size();
    rltest::advance(OstraUserFeedViewController::kPollSeconds);
    ASSERT_TRUE(rltest::runUntil([&] { return polls().size() == before + 1; }));
    settle();
    leave();
    EXPECT_FALSE(screen->isPolling());
    // Counted after leaving. Had the timer gone on, the three intervals below would add polls.
    const size_t after = polls().size();
    rltest::advance(3 * OstraUserFeedViewController::kPollSeconds);
    settle();
    EXPECT_EQ(polls().size(), after);
}

TEST_F(UserFeed, TheNotificationsTabPagesWithALoadMoreRow) {
    const std::string path = "/accounts/notifications/users/" + std::to_string(kSenderId) + "/";
    api.on("GET", path, [&](const rltest::RecordedRequest& r) {
        // start is the number of notifications already held: 0 at first, then 3.
        const bool first = r.queryValue("start") == "0";
        Json items = Json::array();
        for (uint64_t i = 0; i < (first ? 3u : 1u); ++i) items.push_back(notificationJson(first ? 1 + i : 9, 4));
        // A string among the objects has to be skipped. If it were counted, the first page would
        // hold 4 and the next request would say start=4.
        items.push_back("not a notification");
        return Reply::json({{"notifications", items}, {"more", first}});
    });
    // Not needed until the switch to the conversation at the end of the test.
    serveConversation(minutes(1));
    auto screen = open(false);
    ASSERT_TRUE(screen->notifications());
    ASSERT_EQ(screen->notifications()->size(), 3u);
    auto& table = *screen->table;
    // Three notifications and the load-more row.
    ASSERT_EQ(table.numberOfRowsInSection(0), 4);
    // The notifications here are built alike, so the height of the last one serves for the others.
    const double normal = OstraNotificationCellBase::heightForNotification(*screen->notifications()->back());
    EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath({0, 2}).height(), normal - 10) << "tucked under the more row";
    EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath({0, 1}).height(), normal);
    EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath({0, 3}).height(), 40);
    EXPECT_TRUE(screen->bottomBar->isHidden());

    ASSERT_TRUE(rltest::tapRow(screen->table, {0, 3}));
    ASSERT_TRUE(rltest::runUntil([&] { return screen->notifications()->size() == 4; }));
    ASSERT_TRUE(answered(screen));
    rltest::drain();
    EXPECT_EQ(api.requestsTo(path).back().queryValue("start"), "3");
    EXPECT_EQ(table.numberOfRowsInSection(0), 4) << "no more: no load-more row";
    // Row 3 was the 40 pt load-more row before. Now it is the last notification, at full height
    // because no row follows to cover its end.
    EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath({0, 3}).height(),
                     OstraNotificationCellBase::heightForNotification(*screen->notifications()->back()));

    // Switching tabs shows the input bar and the conversation.
    screen->changeToPM();
    ASSERT_TRUE(rltest::runUntil([&] { return screen->messages() && !screen->messages()->empty(); }));
    EXPECT_FALSE(screen->bottomBar->isHidden());
    EXPECT_EQ(screen->tab(), OstraUserFeedViewController::Tab::PrivateMessages);
    // The older row and the messages are sections of their own.
    EXPECT_EQ(table.numberOfSections(), 2);
}

TEST_F(UserFeed, BackStoresTheConversationAndItsOldestId) {
    serveConversation(minutes(30));
    auto screen = open();
    auto back = screen->navigationItem()->leftBarButtonItem();
    // The bar item is drawn by its custom view, so that is what takes the tap.
    ASSERT_TRUE(back && ui::sim::tap(back->customView));
    rltest::drain();
    auto model = OstraModel::sharedInstance();
    auto history = model->localCache->messageHistoryWithUserId<OstraMessage>(kSenderId);
    ASSERT_TRUE(history);
    // Back stores what the screen held, 11 to 30, and not the thirty on the server.
    EXPECT_EQ(history->size(), 20u);
    EXPECT_EQ(history->back()->remoteId, 30u);
    // The server's oldest id and not the first held one, 11. Storing 11 would make a reopened
    // screen believe that nothing older exists.
    EXPECT_EQ(model->localCache->oldestMessageIdWithUserId(kSenderId), Json(1));
}

TEST_F(UserFeed, TheConversationDrawsInBothLanguages) {
    serveConversation({messageJson(1, kStart, kSenderId, "Are you still in Hangzhou next week?"),
                       messageJson(2, kStart + 60, kViewerId, "Yes, until Tuesday. Lingyin is next."),
                       messageJson(3, kStart + 4000, kSenderId, "好的，到时候见！")});
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // Set before the screen is built, since the texts are checked on the new screen; the model
        // keeps a flag of its own, which has to agree.
        core::setPreferredLanguages({language});
        OstraModel::sharedInstance()->chinese = std::string(language) == "zh-Hans";
        auto screen = open();
        const auto png = home.root() / (std::string("conversation_") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        EXPECT_EQ(screen->ostraTitle(), "user2");
        EXPECT_EQ(screen->sendBtn->titleForState(ui::ControlStateNormal), core::localized("SEND"));
        // The input bar ends at the bottom of the view and the table ends where the bar begins, so
        // the last message is neither covered nor cut off from the bar by a gap.
        EXPECT_DOUBLE_EQ(screen->bottomBar->frame().maxY(), screen->view()->bounds().height());
        EXPECT_DOUBLE_EQ(screen->table->frame().maxY(), screen->bottomBar->frame().y());
        // The next language opens a screen of its own, so this one has to be gone first.
        leave();
    }
    // The preferred languages outlive the screen, so they are set back to English at the end.
    core::setPreferredLanguages({"en"});
}

}  // namespace
}  // namespace inboxtest
