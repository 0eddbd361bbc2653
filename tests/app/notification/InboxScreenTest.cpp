// The notification inbox: paging with counts, filters, opening rows and
// what that reads, the batch of read marks sent on leaving, clearing, the
// clear strip, answers that cannot be read, and the drawn screen.
#include <filesystem>
#include <map>
#include <mutex>

#include "app/net/OstraBusinessRequest.h"
#include "app/net/OstraServicesHooks.h"
#include "app/notification/NotificationTargets.h"
#include "app/notification/OstraNotificationCell.h"
#include "app/notification/OstraReadNotificationsRequest.h"
#include "app/notification/OstraUserFeedViewController.h"
#include "app/notification/RLHistoryNotificationViewController.h"
#include "app/notification/RLNotificationSelectionDialog.h"
#include "app/notification/RLUnreadNotificationViewController.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/widgets/RLCompositeButton.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "tests/app/notification/InboxTestSupport.h"

namespace inboxtest {
namespace {

using Counts = NotificationFilter::Counts;
// The tests count page requests on this path: one for the page that open() brings, and one more
// for each next page or newly chosen filter.
constexpr const char* kPage = "/accounts/notifications/v2/";

// Fixture whose pages come from `served` and whose single reads are caught in `readSingly`, so a
// test can hold the screen's list, counts and reports against rows it knows. A test calls serve()
// before open(), because open() shows the screen and the tests look at its first page straight
// after.
class Inbox : public InboxTest {
protected:
    // The notifications the page path serves, by filter ("filter_type", 4 when absent).
    std::mutex servedMutex;
    std::map<int, std::vector<Json>> served;
    // The screen files these under its filter numbers: messages 1, comments 2, friends 3, all 4,
    // so 3 + 5 + 1 = 9. Nothing here lowers them, so each newly opened screen starts from 9 again,
    // whatever was read or cleared before.
    Json counts = {{"messages_count", 3}, {"comments_count", 5}, {"friends_count", 1}, {"all", 9}};
    // The notifications the screen reported one by one, in the order they were opened. Ids sent
    // together on leaving are not in here; batches() finds those.
    std::vector<std::shared_ptr<OstraNotificationInfo>> readSingly;

    Inbox() {
        // The hook sits on a shared object, so putting a recorder there catches what the screen
        // reports without the test having to pass anything to the screen.
        OstraServicesHooks::shared().readNotification = [this](const std::shared_ptr<OstraNotificationInfo>& n) {
            readSingly.push_back(n);
        };
    }

    // Can be called once for each filter: the handler looks `served` up when a request comes, so
    // registering it again does no harm and rows set for other filters stay. A filter never served
    // gets an empty list and "more" false.
    void serve(int filter, std::vector<Json> all) {
        {
            // The inner braces let go of the lock before the handler is registered, as the handler
            // takes the same mutex when it answers.
            std::lock_guard lock(servedMutex);
            served[filter] = std::move(all);
        }
        api.on("GET", kPage, [this](const rltest::RecordedRequest& r) {
            const int filter = std::stoi(r.queryValue("filter_type").value_or("4"));
            const size_t start = std::stoul(r.queryValue("start").value_or("0"));
            std::lock_guard lock(servedMutex);
            const auto& rows = served[filter];
            Json page = Json::array();
            // A page holds at most 20 rows. With 25 served, start 0 gives the first 20 and "more"
            // is 20 < 25, true; start 20 gives the last 5 and "more" is 40 < 25, false. Exactly 20
            // rows make one page with nothing after it.
            for (size_t i = start; i < rows.size() && i < start + 20; ++i) page.push_back(rows[i]);
            Json answer = {{"notifications", page}, {"more", start + 20 < rows.size()}};
            // Counts go out only when asked for, so after a next page, which asks with "0", the
            // screen can only show those it got with the first.
            if (r.queryValue("with_counts") == "1") answer["counts"] = counts;
            return Reply::json(answer);
        });
    }

    std::shared_ptr<RLUnreadNotificationViewController> open() {
        auto screen = RLUnreadNotificationViewController::initWithDefaultView();
        show(screen);
        return screen;
    }

    // Opens the row at that place in the list as it stands now; an unread row leaves the list when
    // opened, so the next one moves up to its index. A failed ASSERT ends only this helper, not
    // the test that called it.
    static void select(const std::shared_ptr<RLUnreadNotificationViewController>& screen, size_t index) {
        ASSERT_TRUE(rltest::tapRow(screen->table, {0, static_cast<int>(index)}));
        rltest::drain();
    }

    // The read requests that carry an "ids" field, in the order the fixture recorded them. A
    // request to the same path without that field is not counted as a batch.
    std::vector<rltest::RecordedRequest> batches() const {
        std::vector<rltest::RecordedRequest> out;
        for (const auto& r : api.requestsTo("/accounts/read_notification/"))
            if (r.formValue("ids")) out.push_back(r);
        return out;
    }
};

std::vector<Json> rows(std::initializer_list<std::pair<uint64_t, int>> idsAndTypes) {
    std::vector<Json> out;
    for (auto [id, type] : idsAndTypes) out.push_back(notificationJson(id, type));
    return out;
}

TEST_F(Inbox, PagesAskForCountsFirstAndFromTheNumberHeldAfter) {
    std::vector<Json> all;
    for (uint64_t id = 1; id <= 25; ++id) all.push_back(notificationJson(id, 3, {{"trip", {{"id", 5}, {"name", "T"}}}}));
    serve(4, all);
    auto screen = open();
    ASSERT_EQ(screen->notifications()->size(), 20u);
    EXPECT_TRUE(screen->hasMore());
    EXPECT_EQ(screen->table->tableFooterView(), screen->paginator) << "more: the load-more footer";
    ASSERT_TRUE(screen->typeCounts());
    EXPECT_EQ(*screen->typeCounts(), (Counts{{1, 3}, {2, 5}, {3, 1}, {4, 9}}));

    // The next page starts at the number of rows held: 20 are listed, so it asks for start 20 and
    // the 5 that come make 25. With "more" now false the load-more footer has to go.
    screen->paginatorTriggeredLoadNext();
    ASSERT_TRUE(rltest::runUntil([&] { return screen->notifications()->size() == 25; }));
    ASSERT_TRUE(answered(screen));
    rltest::drain();
    EXPECT_FALSE(screen->hasMore());
    EXPECT_NE(screen->table->tableFooterView(), screen->paginator);
    const auto pages = api.requestsTo(kPage);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].queryValue("start"), "0");
    EXPECT_EQ(pages[0].queryValue("with_counts"), "1");
    EXPECT_FALSE(pages[0].queryValue("filter_type")) << "all: no filter";
    EXPECT_EQ(pages[1].queryValue("start"), "20");
    EXPECT_EQ(pages[1].queryValue("with_counts"), "0");
}

TEST_F(Inbox, AnotherFilterStartsAgainWithItsTitleAndTheSameFilterOnlyCloses) {
    // The two lists differ in length, so the single row found after the switch shows that filter
    // 2's page replaced the first list and was not added to it.
    serve(4, rows({{1, 2}, {2, 4}}));
    serve(2, rows({{1, 2}}));
    auto screen = open();
    auto title = std::dynamic_pointer_cast<ui::Label>(screen->titleView->viewWithTag(10));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), core::localized("NOTIFICATION_UNREAD_TITLE_ALL"));

    ASSERT_TRUE(ui::sim::tap(screen->titleView));
    EXPECT_TRUE(screen->titleView->isSelected());
    // The menu opens and closes over time, so the clock is moved on by its whole transition before
    // the test looks for the dialog, and again after the choice before it checks that the title is
    // no longer selected.
    rltest::advance(RLBaseDialog::kTransitionDuration);
    ASSERT_EQ(RLBaseDialog::dialogInView(screen->view()), screen->typeSelector);
    screen->view()->window()->layoutIfNeeded();
    ASSERT_TRUE(ui::sim::tap(screen->typeSelector->buttonForFilter(2)));
    rltest::advance(RLBaseDialog::kTransitionDuration);
    EXPECT_FALSE(screen->titleView->isSelected()) << "the menu closed";
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kPage) == 2; }));
    ASSERT_TRUE(answered(screen));
    rltest::drain();
    EXPECT_EQ(screen->currentType(), 2);
    EXPECT_EQ(title->text(), core::localized("NOTIFICATION_UNREAD_TITLE_COMMENT"));
    EXPECT_EQ(screen->notifications()->size(), 1u);
    const auto second = api.requestsTo(kPage).back();
    EXPECT_EQ(second.queryValue("filter_type"), "2");
    EXPECT_EQ(second.queryValue("start"), "0");
    EXPECT_EQ(second.queryValue("with_counts"), "1");

    screen->loadModelType(2);
    rltest::drain();
    EXPECT_EQ(api.requestCount(kPage), 2u) << "the filter on show asks nothing";
}

TEST_F(Inbox, APageOfAFilterLeftMeanwhileNeverEntersTheNewList) {
    serve(4, rows({{1, 4}}));
    serve(1, rows({{9, 16}}));
    auto screen = open();
    // Filter 2 answers late; filter 1 is chosen before it does.
    api.on("GET", kPage, [this](const rltest::RecordedRequest& r) {
        const std::string filter = r.queryValue("filter_type").value_or("4");
        Json answer = {{"more", false}, {"counts", counts}};
        answer["notifications"] = filter == "1" ? Json::array({notificationJson(9, 16)})
                                                : Json::array({notificationJson(5, 2), notificationJson(6, 2)});
        // Only filter 2 is held back, and its rows 5 and 6 share no id with filter 1's row 9. If
        // the late page got in, both the size and the first id would give it away.
        return filter == "2" ? Reply::json(answer).after(0.3) : Reply::json(answer);
    });
    screen->loadModelType(2);
    screen->loadModelType(1);
    ASSERT_TRUE(rltest::runUntil([&] { return !screen->notifications()->empty(); }));
    ASSERT_TRUE(answered(screen));
    // The checks wait until after this, since a late page of filter 2 could only spoil the list
    // once filter 1's row is already there.
    settle();
    EXPECT_EQ(screen->currentType(), 1);
    ASSERT_EQ(screen->notifications()->size(), 1u);
    EXPECT_EQ(screen->notifications()->front()->notificationId, 9u);
}

// The waypoint comments a row opens, as the app's older screen it is; it
// stands in whatever another suite registered under its name.
class InboxCommentsStandIn : public OstraViewControllerBase, public ui::UndefinedKeyReceiver {
public:
    std::string className() const override { return "InboxCommentsStandIn"; }
    bool setValueForUndefinedKey(const std::string&, const ui::Value&) override { return true; }
};

TEST_F(Inbox, OpeningAnUnreadRowReadsItAndLowersItsFilterAndAll) {
    // The name is freed first because it may already be registered. The factory calls
    // prepareSetting() itself before it hands the screen over.
    ui::ClassRegistry::shared().unregisterClass("OstraRootCommentsViewController");
    ui::ClassRegistry::shared().registerClass<InboxCommentsStandIn, OstraViewControllerBase>(
        "OstraRootCommentsViewController", [] {
            auto screen = std::make_shared<InboxCommentsStandIn>();
            screen->prepareSetting();
            return screen;
        });
    struct Case {
        int type;
        Counts after;
    };
    // From 3, 5, 1 and 9: type 2 belongs to comments, so 5 becomes 4 and all becomes 8; type 16
    // belongs to messages, so 3 becomes 2 and all 8. Type 4 has no filter of its own here, so only
    // all goes down.
    const Case cases[] = {
        {2, {{1, 3}, {2, 4}, {3, 1}, {4, 8}}},
        {16, {{1, 2}, {2, 5}, {3, 1}, {4, 8}}},
        {4, {{1, 3}, {2, 5}, {3, 1}, {4, 8}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The three cases share one fixture, so the record is emptied to let each case expect
        // exactly one single read.
        readSingly.clear();
        // The second row is there to be left over: when the first is opened and goes, id 2 must be
        // the only one listed.
        serve(4, {notificationJson(1, c.type, {{"waypoint", {{"id", 11}, {"trip_id", 5}, {"text", "x"}}}}),
                  notificationJson(2, 3)});
        auto screen = open();
        select(screen, 0);
        EXPECT_EQ(*screen->typeCounts(), c.after);
        ASSERT_EQ(readSingly.size(), 1u);
        EXPECT_EQ(readSingly[0]->notificationId, 1u);
        ASSERT_EQ(screen->notifications()->size(), 1u) << "the read row leaves the list";
        EXPECT_EQ(screen->notifications()->front()->notificationId, 2u);
        EXPECT_NE(nav->topViewController(), screen) << "its target opened";
        leave();
    }
}

TEST_F(Inbox, ARowReadAlreadyOpensItsTargetAndChangesNothing) {
    // The row comes marked as read, so opening it must not report it again, take it off the list
    // or lower a count; only the way to its target is the same as for an unread row.
    serve(4, {notificationJson(1, 16, {{"read", true}})});
    auto screen = open();
    select(screen, 0);
    EXPECT_TRUE(readSingly.empty());
    EXPECT_EQ(screen->notifications()->size(), 1u);
    EXPECT_EQ(*screen->typeCounts(), (Counts{{1, 3}, {2, 5}, {3, 1}, {4, 9}}));
    auto feed = std::dynamic_pointer_cast<OstraUserFeedViewController>(nav->topViewController());
    ASSERT_TRUE(feed) << "a message opens the conversation with its sender";
    EXPECT_EQ(feed->user()->userId, kSenderId);
    EXPECT_EQ(feed->tab(), OstraUserFeedViewController::Tab::PrivateMessages);
    // The flag tells that the screen was covered by one it opened itself. The history test below
    // shows what hangs on it: no batch goes out then, and the flag is down again once the screen
    // is back.
    EXPECT_TRUE(screen->pushToOtherView());
    EXPECT_FALSE(outside::Analytics::events("阅读消息").empty()) << "the read event is still reported";
}

TEST_F(Inbox, UnknownTypesOpenTheStorePageAndPassportsNothingAndShowNoArrow) {
    const Json stamp = {{"passport", {{"name", "Japan"}, {"code", "JP"}}}};
    serve(4, {notificationJson(1, 30), notificationJson(2, 17, stamp), notificationJson(3, 19, stamp),
              notificationJson(4, 16)});
    auto screen = open();
    window->layoutIfNeeded();
    // Only a row whose tap leads somewhere shows the arrow.
    const std::pair<int, bool> arrows[] = {{0, true}, {1, false}, {2, false}, {3, true}};
    for (const auto& [row, shown] : arrows) {
        SCOPED_TRACE(row);
        auto cell = std::dynamic_pointer_cast<OstraNotificationCellBase>(screen->table->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(!cell->accessory->isHidden(), shown);
    }
    // Each row opened here is unread and leaves the list, so index 0 is id 1, then id 2, then id
    // 3. Id 4 is never tapped and is the one row left at the end.
    select(screen, 0);
    const auto& opened = ui::Application::sharedApplication()->openedURLs();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), NotificationTargets::kStorePageURL);
    select(screen, 0);  // the passport, now first
    EXPECT_EQ(nav->topViewController(), screen) << "nothing opened";
    select(screen, 0);  // a friend's passport
    EXPECT_EQ(nav->topViewController(), screen) << "nothing opened";
    ASSERT_EQ(readSingly.size(), 3u);
    EXPECT_EQ(readSingly[1]->notificationId, 2u) << "marked read all the same";
    EXPECT_EQ(readSingly[2]->notificationId, 3u);
    EXPECT_EQ(screen->notifications()->size(), 1u);
}

TEST_F(Inbox, LeavingSendsTheRowsSeenOnceAndNeverTheirIdsAgain) {
    api.on("POST", "/accounts/read_notification/", Reply::json({{"ok", true}}));
    serve(4, rows({{1, 4}, {2, 4}, {3, 4}}));
    // Three ids are sent, so the count must go from 10 to 7. Starting well above three keeps this
    // apart from the case where the count stops at zero.
    OstraModel::sharedInstance()->setNotification_count(10);
    auto screen = open();
    ASSERT_EQ(screen->pendingReadIds(), (std::vector<uint64_t>{1, 2, 3})) << "likes are read by being seen";
    leave();
    // Waits for the count and not just for the request, because the lowered count is the last
    // thing the batch is expected to bring about.
    ASSERT_TRUE(rltest::runUntil([&] { return OstraModel::sharedInstance()->notification_count() == 7; }));
    ASSERT_EQ(batches().size(), 1u);
    EXPECT_EQ(batches()[0].formValue("ids"), "[1,2,3]");
    EXPECT_TRUE(screen->pendingReadIds().empty());

    // Shown and left again: nothing more to send, and the count stays.
    show(screen);
    // The same screen object is shown and left a second time, not a new one from open(), because
    // the rule is about what a screen remembers of the ids it has sent.
    leave();
    // A second batch would need time to go out. Without this pause the count of one would hold
    // even if another were on its way.
    settle();
    EXPECT_EQ(batches().size(), 1u);
    EXPECT_EQ(OstraModel::sharedInstance()->notification_count(), 7u);
}

TEST_F(Inbox, ARowReadSinglyIsNeverInTheBatch) {
    api.on("POST", "/accounts/read_notification/", Reply::json({{"ok", true}}));
    // Both rows are likes, so both ids would be due on leaving. Opening the first reports it
    // singly, which must take it out of the batch and leave "[2]".
    serve(4, rows({{1, 4}, {2, 4}}));
    auto screen = open();
    select(screen, 0);  // a like: a placeholder of the comments screen opens
    leave();
    ASSERT_TRUE(rltest::runUntil([&] { return batches().size() == 1; }));
    EXPECT_EQ(batches()[0].formValue("ids"), "[2]");
}

TEST_F(Inbox, BackFromTheHistoryTheNextDepartureSendsTheBatch) {
    api.on("POST", "/accounts/read_notification/", Reply::json({{"ok", true}}));
    // The history gets a valid empty answer, so the only thing this test watches is whether the
    // inbox sends its batch.
    api.on("GET", "/accounts/notifications/history/group/", Reply::json({{"items", Json::array()}, {"more", false}}));
    serve(4, rows({{1, 4}}));
    auto screen = open();
    screen->checkHistoryNotifications();
    finishTransitions();
    ASSERT_TRUE(std::dynamic_pointer_cast<RLHistoryNotificationViewController>(nav->topViewController()));
    settle();
    EXPECT_TRUE(batches().empty()) << "covered by its own push: nothing sent";
    (void)nav->popViewControllerAnimated(false);
    finishTransitions();
    ASSERT_EQ(nav->topViewController(), screen);
    // The flag has to be down by now, so that the next departure counts as a real one and id 1,
    // held over while the history was on top, is sent.
    EXPECT_FALSE(screen->pushToOtherView());
    leave();
    ASSERT_TRUE(rltest::runUntil([&] { return batches().size() == 1; }));
    EXPECT_EQ(batches()[0].formValue("ids"), "[1]");
}

TEST_F(Inbox, ABatchLargerThanTheCountLeavesZero) {
    api.on("POST", "/accounts/read_notification/", Reply::json({{"ok", true}}));
    // Five ids against a count of 2 would give 2 - 5 = -3, which an unsigned count would turn into
    // a huge number; the count has to stop at zero instead. The request is used directly here,
    // without a screen.
    OstraModel::sharedInstance()->setNotification_count(2);
    auto request = OstraBusinessRequest::create<OstraReadNotificationsRequest>();
    bool done = false;
    // Set before the request starts, so the answer cannot come first. It writes to a local by
    // reference, which is why the test waits for `done` before it goes on.
    request->onSucceeded = [&](const std::vector<uint64_t>&) { done = true; };
    request->readNotifications({1, 2, 3, 4, 5});
    request.reset();  // the registry keeps it
    ASSERT_TRUE(rltest::runUntil([&] { return done; }));
    EXPECT_EQ(OstraModel::sharedInstance()->notification_count(), 0u);
    EXPECT_EQ(api.lastRequest().formValue("ids"), "[1,2,3,4,5]");
}

TEST_F(Inbox, ClearingAFilterTakesItsCountOffAllAndClearingAllZeroesEverything) {
    api.on("POST", "/accounts/clear_notifications/", Reply::json({{"ok", true}}));
    api.on("GET", "/accounts/notifications/v2/count/", Reply::json({{"notification_count", 0}}));
    serve(4, rows({{1, 2}, {2, 4}}));
    serve(2, rows({{1, 2}}));
    struct Case {
        int filter;
        Counts after;
        std::optional<std::string> filterField;
    };
    // Clearing comments takes their 5 off all, 9 - 5 = 4, and leaves messages and friends alone.
    // Clearing all sets the four counts to zero and sends no "filter_type", just as the page
    // request for all has none.
    const Case cases[] = {
        {2, {{1, 3}, {2, 0}, {3, 1}, {4, 4}}, "2"},
        {4, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        // Both cases wait for exact numbers of requests, so what the case before recorded has to
        // go first.
        api.clearRequests();
        auto screen = open();
        // open() already shows filter 4, so only another filter needs a second page request before
        // the clear.
        if (c.filter != 4) {
            screen->loadModelType(c.filter);
            // The filter's page is prepared off the main loop before the screen
            // lists it: wait until it was asked for, so its answer cannot land
            // after the clear's.
            ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kPage) == 2; }));
            ASSERT_TRUE(answered(screen));
            rltest::drain();
        }
        ASSERT_FALSE(screen->removeButton->isHidden());
        // The tap only brings up the question; the clear request is expected after CONFIRM, which
        // is why the alert is checked first.
        ASSERT_TRUE(ui::sim::tap(screen->removeButton));
        ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
        EXPECT_EQ(ui::AlertView::visibleAlerts().front()->message, core::localized("CLEAR_ALL_PROMPT"));
        ASSERT_TRUE(ui::AlertView::visibleAlerts().front()->tapButtonWithTitle(core::localized("CONFIRM")));
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/clear_notifications/") == 1; }));
        ASSERT_TRUE(answered(screen));
        rltest::drain();
        EXPECT_EQ(*screen->typeCounts(), c.after);
        EXPECT_EQ(api.requestsTo("/accounts/clear_notifications/")[0].formValue("filter_type"), c.filterField);
        EXPECT_TRUE(screen->notifications()->empty());
        EXPECT_TRUE(screen->removeButton->isHidden());
        EXPECT_FALSE(screen->hasMore());
        leave();
    }
}

TEST_F(Inbox, CancellingTheClearSendsNothing) {
    serve(4, rows({{1, 2}}));
    auto screen = open();
    ASSERT_TRUE(ui::sim::tap(screen->removeButton));
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    ASSERT_TRUE(ui::AlertView::visibleAlerts().front()->tapButtonWithTitle(core::localized("CANCEL")));
    // Gives a request sent by mistake the time to arrive, since zero requests right after the tap
    // would prove little.
    settle();
    EXPECT_EQ(api.requestCount("/accounts/clear_notifications/"), 0u);
    EXPECT_EQ(screen->notifications()->size(), 1u);
}

TEST_F(Inbox, WithoutRowsTheClearStripGoesAndTheListReachesTheBottom) {
    serve(4, rows({{1, 2}}));
    auto screen = open();
    // Taken while the strip still shows. Opening the only row empties the list, the strip hides,
    // and the table must grow by exactly the strip's height.
    const double withStrip = screen->table->frame().height();
    EXPECT_FALSE(screen->removeButton->isHidden());
    EXPECT_DOUBLE_EQ(screen->table->frame().maxY(), screen->removeButton->frame().y());
    select(screen, 0);
    EXPECT_TRUE(screen->removeButton->isHidden());
    EXPECT_DOUBLE_EQ(screen->table->frame().height(), withStrip + RLUnreadNotificationViewController::kClearStripHeight);
}

TEST_F(Inbox, AnswersThatCannotBeReadKeepOrEmptyTheList) {
    struct Case {
        const char* what;
        Json answer;
        size_t rows;
        Counts counts;
    };
    // Only entries that are objects become rows, so of 1, "x", null and a notification one row is
    // left. A counts object naming only "all" gives zero for the other filters. An answer that is
    // itself an array is not read at all, though it holds a good notification.
    const Case cases[] = {
        {"no notifications", Json{{"more", false}}, 0, {}},
        {"entries that are not objects",
         Json{{"notifications", Json::array({1, "x", nullptr, notificationJson(4, 4)})},
              {"counts", {{"all", 1}}}},
         1,
         {{1, 0}, {2, 0}, {3, 0}, {4, 1}}},
        {"notifications not a list", Json{{"notifications", "<null>"}, {"counts", "<null>"}}, 0, {}},
        {"an array", Json::array({notificationJson(1, 2)}), 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        api.on("GET", kPage, Reply::json(c.answer));
        auto screen = open();
        EXPECT_EQ(screen->notifications()->size(), c.rows);
        // An empty expectation stands for no counts at all, which is not the same as four counts
        // of zero: without a readable counts object the screen must hold none.
        if (c.counts.empty())
            EXPECT_FALSE(screen->typeCounts());
        else
            EXPECT_EQ(*screen->typeCounts(), c.counts);
        leave();
    }
}

TEST_F(Inbox, AFailedNextPageKeepsTheRowsAndTheFooter) {
    std::vector<Json> all;
    // One row more than a page, so the first page says there is more and a next page can be asked
    // for.
    for (uint64_t id = 1; id <= 21; ++id) all.push_back(notificationJson(id, 22));
    serve(4, all);
    auto screen = open();
    ASSERT_EQ(screen->notifications()->size(), 20u);
    api.on("GET", kPage, Reply::withStatus(500));
    screen->paginatorTriggeredLoadNext();
    // A failed page changes nothing on the screen that could be waited for, so the test waits for
    // the second request itself and then for its answer.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kPage) == 2; }));
    ASSERT_TRUE(answered(screen));
    rltest::drain();
    EXPECT_EQ(screen->notifications()->size(), 20u);
    EXPECT_TRUE(screen->hasMore());
    EXPECT_EQ(*screen->typeCounts(), (Counts{{1, 3}, {2, 5}, {3, 1}, {4, 9}}));
}

TEST_F(Inbox, TheScreenDrawsItsRowsTitleAndClearStripInBothLanguages) {
    std::vector<Json> all = {notificationJson(1, 2, {{"comment", {{"id", 3}, {"content", "Lovely bay"}}},
                                                     {"waypoint", {{"id", 11}, {"trip_id", 5}, {"text", "Bay"}}}}),
                             notificationJson(2, 22, {{"from_user", userJson(3, 1)}}),
                             notificationJson(3, 16, {{"message", "See you in Lhasa"}}),
                             notificationJson(4, 26)};
    serve(4, all);
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        // The model keeps its own language flag beside the preferred languages, so both are set
        // before the screen is made.
        OstraModel::sharedInstance()->chinese = std::string(language) == "zh-Hans";
        auto screen = open();
        const auto png = home.root() / (std::string("inbox_") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        // The size only shows that a picture of some substance was written; the layout is checked
        // by the frames below.
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        EXPECT_EQ(nav->navigationBar()->topItem()->titleView(), screen->titleView);
        EXPECT_EQ(screen->removeButton->titleForState(ui::ControlStateNormal), core::localized("CLEAR_ALL"));
        auto& table = *screen->table;
        // Follows the bottom edge of the row before: each row must begin exactly there, with no
        // gap or overlap, and be as tall as the cell class works out for its notification.
        double y = 0;
        for (int row = 0; row < 4; ++row) {
            const auto r = table.rectForRowAtIndexPath({0, row});
            EXPECT_DOUBLE_EQ(r.y(), y);
            EXPECT_DOUBLE_EQ(r.height(),
                             OstraNotificationCellBase::heightForNotification(*(*screen->notifications())[row]));
            y = r.maxY();
        }
        EXPECT_DOUBLE_EQ(screen->removeButton->frame().maxY(), screen->view()->bounds().height());
        leave();
    }
    // The setting reaches beyond this test and the last pass leaves it at "zh-Hans", so English is
    // put back for the tests that come after.
    core::setPreferredLanguages({"en"});
}

}  // namespace
}  // namespace inboxtest
