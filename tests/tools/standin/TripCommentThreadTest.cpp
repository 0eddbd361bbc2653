// The seeded trip comment threads read by the app's trip comments screen: a
// trip of none (the empty row), a long one with replies naming the author
// before them and a comment by the moderator, the owner beside the thread
// (so a trip from a link can be moderated by its owner), and the demo user's
// notifications naming a waypoint comment and a trip comment removed since;
// a comment sent faster than the service takes them is refused with a
// prompt in the user's language and stays in its box.
#include <algorithm>

#include <gtest/gtest.h>

#include "app/feed/FeedClasses.h"
#include "app/feed/OstraRootCommentsViewController.h"
#include "app/feed/OstraCommentCell.h"
#include "app/feed/OstraTripCommentsViewController.h"
#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraTrip.h"
#include "app/net/OstraNetHooks.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "app/widgets/RLGrowingTextView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/http/CookieStorage.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureSimulator.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/AppAgainstStandIn.h"
#include "tools/roamlight-api/Service.h"
#include "tools/roamlight-api/Store.h"
#include "tools/roamlight-api/WriteBound.h"

namespace standintest {
namespace {

class TripCommentThread : public ::testing::Test {
protected:
    rltest::TempHome home;
    StandIn api;
    std::shared_ptr<ui::Window> window = ui::Window::create();
    std::shared_ptr<RLNavigationController> nav;

    void SetUp() override {
        pointAppAt(api);
        ui::Screen::mainScreen().usePhone();
        shell::registerShellClasses();
        registerFeedClasses();
        (void)ui::Application::sharedApplication()->launch(Json::object());
        nav = RLNavigationController::create(std::make_shared<ui::ViewController>());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        OstraModel::sharedInstance()->rootNavigationController = nav;
    }
    void TearDown() override { forgetAppPointing(); }

    standin::Item tripNamed(const std::string& name) {
        auto trips = api.server().store().withField("trip", "name", name);
        EXPECT_EQ(trips.size(), 1u) << name;
        return trips.front();
    }
    // The screen of a seeded trip as a link opens it (the id alone), pushed and loaded.
    std::shared_ptr<OstraTripCommentsViewController> openBare(uint64_t tripId) {
        auto trip = std::make_shared<OstraTrip>();
        trip->travelId = tripId;
        auto screen = OstraTripCommentsViewController::initWithDefaultView();
        screen->setTrip(trip);
        nav->pushViewController(screen, false);
        EXPECT_TRUE(rltest::runUntil([&] { return screen->isModelLoaded(); }));
        rltest::drain();
        return screen;
    }
    // The screen a notification opens, pushed and loaded.
    std::shared_ptr<OstraViewControllerBase> openNotification(const Json& entry) {
        auto screen =
            std::dynamic_pointer_cast<OstraViewControllerBase>(OstraNotificationInfo::notificationFromDict(entry)->presentViewControler());
        if (!screen) return nullptr;
        nav->pushViewController(screen, false);
        EXPECT_TRUE(rltest::runUntil([&] { return screen->isModelLoaded(); }));
        EXPECT_TRUE(rltest::runUntil([&] { return !screen->accessor() || screen->accessor()->transportRequests().empty(); }));
        rltest::drain();
        return screen;
    }
};

TEST_F(TripCommentThread, TheQuietTripShowsTheEmptyRow) {
    auto screen = openBare(tripNamed("Iceland ring road, south coast").id);
    EXPECT_TRUE(screen->comments()->empty());
    ASSERT_EQ(screen->table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(screen->table->cellForRowAtIndexPath({0, 0})->textLabel()->text(), core::localized("TRIP_COMMENTS_EMPTY"));
}

TEST_F(TripCommentThread, TheLongThreadRepliesNameTheirUserAndOneIsTheModerators) {
    const auto trip = tripNamed("Kyoto in autumn, Tokyo on the way");
    Json answer = jsonOf(Client(api.baseUrl()).get("trips/" + std::to_string(trip.id) + "/comments/?count=2147483647"));
    const Json& list = core::arrayValue(answer, "comments");
    ASSERT_EQ(list.size(), 30u);
    EXPECT_EQ(core::idValue(core::objectValue(answer, "owner"), "id"), trip.owner);
    size_t replies = 0, byModerator = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string text = core::stringValue(list[i], "comment");
        const std::string author = core::stringValue(core::objectValue(list[i], "user"), "name");
        byModerator += author == "ines";
        if (text.rfind("Reply ", 0) != 0) continue;
        ++replies;
        const Json& to = core::objectValue(list[i], "to");
        const std::string before = core::stringValue(core::objectValue(list[i - 1], "user"), "name");
        EXPECT_EQ(core::stringValue(to, "name"), before) << text;
        EXPECT_NE(text.find(before + ": "), std::string::npos) << text;
    }
    EXPECT_EQ(replies, 10u) << "every third";
    EXPECT_EQ(byModerator, 1u);

    // From a link, as the owner: the answer's owner makes every row removable.
    ASSERT_TRUE(signInAppAsDemoUser(api));
    ASSERT_EQ(trip.owner, demoUser().id);
    auto screen = openBare(trip.id);
    ASSERT_EQ(screen->comments()->size(), 30u);
    ASSERT_TRUE(screen->trip()->userInfo);
    EXPECT_EQ(screen->trip()->userInfo->userId, demoUser().id);
    for (const auto& comment : *screen->comments()) EXPECT_TRUE(screen->canDelete(*comment));
}

TEST_F(TripCommentThread, TheDemosNotificationsOpenTheirThreadsAtTheComment) {
    Client demo(api.baseUrl(), http::CookieStorage::shared());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    // The comment notifications, every page.
    Json all = Json::array();
    for (int start = 0;; start += 20) {
        Json page = jsonOf(demo.get("accounts/notifications/v2/?filter_type=2&start=" + std::to_string(start)));
        for (const auto& entry : core::arrayValue(page, "notifications")) all.push_back(entry);
        if (!core::boolValue(page, "more") || start > 2000) break;
    }
    const auto trip = tripNamed("Kyoto in autumn, Tokyo on the way");
    std::optional<Json> onWaypoint, gone;
    for (const auto& entry : all) {
        if (core::intValue(entry, "type") != 2 || core::idValue(core::objectValue(entry, "trip"), "id") != trip.id)
            continue;
        const Json& comment = core::objectValue(entry, "comment");
        if (core::hasKey(entry, "waypoint") && core::hasKey(comment, "content")) onWaypoint = entry;
        if (!core::hasKey(entry, "waypoint") && core::hasKey(comment, "id") && !core::hasKey(comment, "content"))
            gone = entry;
    }
    ASSERT_TRUE(onWaypoint) << all.dump();
    ASSERT_TRUE(gone) << all.dump();

    auto root = std::dynamic_pointer_cast<OstraRootCommentsViewController>(openNotification(*onWaypoint));
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->notificationComment) << "the waypoint's comment is found";
    EXPECT_EQ(root->notificationComment->commentId, core::idValue(core::objectValue(*onWaypoint, "comment"), "id"));
    EXPECT_FALSE(root->scrollToTargetComment);

    nav->popToRootViewControllerAnimated(false);
    rltest::drain();
    auto tripScreen = std::dynamic_pointer_cast<OstraTripCommentsViewController>(openNotification(*gone));
    ASSERT_TRUE(tripScreen);
    EXPECT_TRUE(tripScreen->fromNotificationCell);
    EXPECT_EQ(tripScreen->comments()->size(), 30u);
    EXPECT_EQ(tripScreen->targetCommentId, 0u) << "cleared";
    EXPECT_FALSE(tripScreen->notificationComment) << "removed since";
}

// A thread of thousands comes a page at a time as the user scrolls down to
// its end, each comment once and in the service's order; a notification of
// a comment deep in it pages on until the comment shows.
class TripCommentPages : public TripCommentThread {
protected:
    static constexpr int kComments = 2300;
    standin::Item trip;
    std::vector<uint64_t> stored;

    void SetUp() override {
        TripCommentThread::SetUp();
        trip = tripNamed("Iceland ring road, south coast");
        auto& store = api.server().store();
        ASSERT_EQ(store.countChildren("comment", trip.id), 0);
        store.transaction([&] {
            for (int i = 0; i < kComments; ++i)
                (void)store.insert("comment", trip.id, demoUser().id, 1.7e9 + i,
                                   {{"target_type", 0}, {"comment", "Note " + std::to_string(i)}, {"date_added", 1.7e9 + i}});
        });
        for (const auto& c : store.children("comment", trip.id)) stored.push_back(c.id);
        ASSERT_EQ(stored.size(), static_cast<size_t>(kComments));
    }
    static std::vector<uint64_t> idsOf(const OstraTripCommentsViewController& screen) {
        std::vector<uint64_t> ids;
        for (const auto& c : *screen.comments()) ids.push_back(c->commentId);
        return ids;
    }
};

TEST_F(TripCommentPages, ScrollingToTheEndBringsTheNextPageUntilTheThreadIsWhole) {
    auto screen = openBare(trip.id);
    ASSERT_EQ(screen->comments()->size(), 1000u) << "the first page";
    window->layoutIfNeeded();
    auto table = screen->table;
    while (screen->hasMoreComments()) {
        const size_t held = screen->comments()->size();
        // Near the end of what is held, then the finger pulls the last rows in.
        table->scrollToRowAtIndexPath({0, static_cast<int>(held) - 30}, ui::TableViewScrollPosition::Top, false);
        window->layoutIfNeeded();
        const auto f = table->bounds();
        ASSERT_TRUE(ui::sim::pan(table, {f.midX(), f.maxY() - 60}, {f.midX(), f.minY() + 60}));
        ASSERT_TRUE(rltest::runUntil([&] { return screen->comments()->size() > held; })) << "after " << held;
        rltest::drain();
    }
    EXPECT_EQ(idsOf(*screen), stored) << "every comment once, in order";
    // Its last row shows at the end of the table.
    table->scrollToRowAtIndexPath({0, kComments - 1}, ui::TableViewScrollPosition::Bottom, false);
    window->layoutIfNeeded();
    auto last = std::dynamic_pointer_cast<OstraCommentCell>(table->cellForRowAtIndexPath({0, kComments - 1}));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->comment()->text.value_or(""), "Note " + std::to_string(kComments - 1));
}

TEST_F(TripCommentPages, ATargetOnTheThirdPageIsFoundAndShown) {
    const uint64_t target = stored[2100];
    auto t = std::make_shared<OstraTrip>();
    t->travelId = trip.id;
    auto screen = OstraTripCommentsViewController::initWithDefaultView();
    screen->setTrip(t);
    screen->targetCommentId = target;
    screen->fromNotificationCell = true;
    nav->pushViewController(screen, false);
    ASSERT_TRUE(rltest::runUntil([&] { return screen->targetCommentId == 0; })) << "looked for to the end";
    rltest::drain();
    ASSERT_TRUE(screen->notificationComment);
    EXPECT_EQ(screen->notificationComment->commentId, target);
    EXPECT_EQ(screen->comments()->size(), static_cast<size_t>(kComments));
    window->layoutIfNeeded();
    bool shown = false;
    for (const auto& cell : screen->table->visibleCells())
        if (auto row = std::dynamic_pointer_cast<OstraCommentCell>(cell); row && row->comment()->commentId == target)
            shown = true;
    EXPECT_TRUE(shown) << "its row on screen";
}

// The phone's comment box against a service that takes one comment now and
// the next only in a while: the second is refused, the user reads why in
// the language of the app, and what they wrote stays in the box to send later.
class TripCommentTooFast : public TripCommentThread, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        core::setPreferredLanguages({GetParam()});
        TripCommentThread::SetUp();
        OstraNetHooks::shared().showAlert = OstraNetHooks::defaults().showAlert;  // the alert the user reads
        api.server().service().texts = std::make_shared<standin::WriteBound>(0.001, 1);
    }
    void TearDown() override {
        TripCommentThread::TearDown();
        core::setPreferredLanguages({"en"});
    }
};

TEST_P(TripCommentTooFast, TheSecondCommentIsRefusedWithWhyAndStaysInItsBox) {
    ASSERT_TRUE(signInAppAsDemoUser(api));
    const auto trip = tripNamed("California coast, Highway 1");
    auto screen = openBare(trip.id);
    const size_t before = screen->comments()->size();
    const std::string texts[] = {"What a coast!", "And the light at dusk"};
    for (const auto& text : texts) {
        screen->inputView->becomeFirstResponder();
        screen->inputView->internalTextView()->insertText(text);
        const size_t alerts = ui::AlertView::visibleAlerts().size();
        ASSERT_TRUE(ui::sim::tap(screen->returnBtn)) << "the send button takes the finger";
        if (&text == &texts[0]) {
            ASSERT_TRUE(rltest::runUntil([&] { return screen->comments()->size() == before + 1; }));
            continue;
        }
        ASSERT_TRUE(rltest::runUntil([&] { return ui::AlertView::visibleAlerts().size() == alerts + 1; }));
        const auto alert = ui::AlertView::visibleAlerts().back();
        const std::string prompt = alert->message.value_or("");
        if (std::string(GetParam()) == "zh-Hans") {
            EXPECT_EQ(prompt.rfind("你写得太快了，请 ", 0), 0u) << prompt;
        } else {
            EXPECT_EQ(prompt.rfind("You are writing too fast. Wait ", 0), 0u) << prompt;
        }
        EXPECT_EQ(alert->title, core::localized("ERROR_ADD_COMMENT_FAIL"));
        rltest::drain();
        EXPECT_EQ(screen->inputView->text(), text) << "what was written stays";
        EXPECT_EQ(screen->comments()->size(), before + 1);
    }
    EXPECT_EQ(api.server().store().countChildren("comment", trip.id), static_cast<int>(before) + 1);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, TripCommentTooFast, ::testing::Values("en", "zh-Hans"));

}  // namespace
}  // namespace standintest
