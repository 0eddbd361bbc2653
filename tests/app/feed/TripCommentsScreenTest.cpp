// The trip comments screen's thread: its rows and the empty row, the owner
// read from the answer, who may remove what, the target comment of a
// notification, answers it cannot use, and the screen as drawn.
#include <filesystem>

#include "app/feed/OstraCommentCell.h"
#include "app/model/RLOfflineTripSlot.h"
#include "app/widgets/OstraProgressHUD.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "tests/app/feed/TripCommentsTestSupport.h"

namespace commentstest {
namespace {

// Each test sets what the thread's path will answer, opens the screen on the navigation stack,
// waits for its load to end, and then reads back the table, the comments held and the trip's
// owner. The answer has to be in place before the screen opens, because opening starts the load.
// The stack, the served answer and the signed-in user are shared by the rounds of a looping test,
// so such loops pop their screen and drain pending work before the next round.
class TripCommentsScreen : public TripCommentsTest {
protected:
    // Runs in the constructor, so it is in force before a test body opens a screen.
    TripCommentsScreen() { skipDeleteHints(); }

    static std::string rowText(OstraTripCommentsViewController& screen, int row) {
        auto cell = screen.table->cellForRowAtIndexPath({0, row});
        return cell && cell->textLabel() ? cell->textLabel()->text() : std::string();
    }
    // The empty row is a plain cell, so the cast gives null and the row counts as not editable,
    // the same as a row that has no cell at all.
    static bool editable(OstraTripCommentsViewController& screen, int row) {
        auto cell = std::dynamic_pointer_cast<OstraCommentCell>(screen.table->cellForRowAtIndexPath({0, row}));
        return cell && cell->editable();
    }
};

TEST_F(TripCommentsScreen, WithoutCommentsOneEmptyRowThirtyHighShows) {
    serveTrip({});
    auto screen = openTrip();
    // A loaded but empty thread holds an empty list, whereas a thread not yet loaded holds null.
    // The two look different on screen: one placeholder row here, no section at all there.
    ASSERT_TRUE(screen->comments());
    EXPECT_TRUE(screen->comments()->empty());
    auto& table = *screen->table;
    ASSERT_EQ(table.numberOfSections(), 1);
    // The placeholder is a real row of the table, so with an empty thread the row count is one
    // more than the number of comments.
    ASSERT_EQ(table.numberOfRowsInSection(0), 1);
    EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath({0, 0}).height(), OstraTripCommentsViewController::kEmptyRowHeight);
    auto cell = table.cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    EXPECT_FALSE(std::dynamic_pointer_cast<OstraCommentCell>(cell));
    EXPECT_EQ(cell->textLabel()->text(), core::localized("TRIP_COMMENTS_EMPTY"));
    EXPECT_EQ(cell->textLabel()->textAlignment, ui::TextAlignment::Center);
    EXPECT_EQ(cell->textLabel()->numberOfLines, 0);
}

TEST_F(TripCommentsScreen, BeforeTheFirstAnswerThereIsNoSection) {
    // The answer never comes while the test looks.
    api.on("GET", tripCommentsPath(), Reply::neverAnswers());
    // Built by hand because openTrip() waits for the model to be loaded, which cannot happen while
    // the answer is held back.
    auto screen = OstraTripCommentsViewController::initWithDefaultView();
    screen->setTrip(trip());
    nav->pushViewController(screen, false);
    rltest::drain();
    EXPECT_FALSE(screen->comments());
    // No section rather than the empty row: until an answer comes, the screen must not claim that
    // the thread has no comments.
    EXPECT_EQ(screen->table->numberOfSections(), 0);
    // The request is still open here, so the screen is taken off the stack and the queued work run
    // before the fixture goes away.
    nav->popViewControllerAnimated(false);
    rltest::drain();
}

TEST_F(TripCommentsScreen, RowsFollowTheServerOrderWithTheirOwnHeights) {
    // Three short comments have the ids 1000 to 1002; the long one added below has index 3 and so
    // the id 1003.
    std::vector<Json> all = thread(3);
    all.push_back(commentJson(3, kOtherId,
                              "A longer comment that wraps onto a second and a third line under the name of its "
                              "author, as long comments do."));
    serveTrip(all);
    auto screen = openTrip();
    ASSERT_EQ(screen->comments()->size(), 4u);
    auto& table = *screen->table;
    ASSERT_EQ(table.numberOfRowsInSection(0), 4);
    // Starts from where the first row really lies instead of from zero, so space above the rows
    // does not matter to the check.
    double y = table.rectForRowAtIndexPath({0, 0}).y();
    for (int row = 0; row < 4; ++row) {
        const auto& comment = *(*screen->comments())[static_cast<size_t>(row)];
        EXPECT_EQ(comment.commentId, 1000u + static_cast<unsigned>(row));
        EXPECT_EQ(comment.type, 0) << "a comment on a trip";
        const auto r = table.rectForRowAtIndexPath({0, row});
        EXPECT_DOUBLE_EQ(r.y(), y);
        // The table must take its height from the same function the cell offers; a second formula
        // would cut long texts or leave gaps.
        EXPECT_DOUBLE_EQ(r.height(), OstraCommentCell::heightForComment(comment));
        // The next row has to begin exactly where this one ends, which rules out both gaps and
        // overlaps.
        y = r.maxY();
        auto cell = std::dynamic_pointer_cast<OstraCommentCell>(table.cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        // Compares pointers: the cell shows the very object in the screen's list, not an equal
        // one.
        EXPECT_EQ(cell->comment(), (*screen->comments())[static_cast<size_t>(row)]);
    }
    EXPECT_GT(table.rectForRowAtIndexPath({0, 3}).height(), table.rectForRowAtIndexPath({0, 0}).height());
    // The first page, from the start.
    EXPECT_EQ(api.requestsTo(tripCommentsPath()).front().queryValue("start"), "0");
    EXPECT_EQ(api.requestsTo(tripCommentsPath()).front().queryValue("count"), "1000");
}

// Who may remove: the trip's owner every comment, others their own, the
// privileged any, nobody while signed out.
TEST_F(TripCommentsScreen, RemovalRightsFollowOwnerAuthorAndPrivilege) {
    // Rows: 0 and 2 by the viewer, 1 by the other user.
    const struct {
        const char* who;
        // No value means signed out, which is a different case from a signed-in stranger such as
        // user 99.
        std::optional<uint64_t> user;
        bool privileged;
        std::array<bool, 3> rows;
    } cases[] = {
        {"the trip's owner", kAuthorId, false, {true, true, true}},
        {"a commenter", kViewerId, false, {true, false, true}},
        {"the other commenter", kOtherId, false, {false, true, false}},
        {"a moderator", 99, true, {true, true, true}},
        {"a stranger", 99, false, {false, false, false}},
        {"nobody signed in", std::nullopt, false, {false, false, false}},
    };
    // Served once for the whole loop, since the thread stays the same and just the user changes.
    // Each openTrip() call makes a new trip owned by kAuthorId.
    serveTrip(thread(3));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        if (c.user)
            signIn(*c.user, c.privileged);
        else
            OstraModel::sharedInstance()->setCurrentUserInfo(nullptr);
        // The user is set before the screen opens, so the rows are built for that user. A
        // commenter, for example, gets true, false, true: rows 0 and 2 are theirs, row 1 is not.
        auto screen = openTrip();
        for (int row = 0; row < 3; ++row) EXPECT_EQ(editable(*screen, row), c.rows[static_cast<size_t>(row)]) << row;
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
    }
}

// A trip from a link holds only its id: the answer's owner makes it whole,
// so the owner may remove comments there too.
TEST_F(TripCommentsScreen, ABareTripTakesItsOwnerFromTheAnswer) {
    serveTrip(thread(2), kAuthorId);
    signIn(kAuthorId);
    // This trip has no user object at all, so the one found after the load can have come from the
    // answer alone.
    auto bare = bareTrip();
    auto screen = openTrip(bare);
    ASSERT_TRUE(bare->userInfo);
    EXPECT_EQ(bare->userInfo->userId, kAuthorId);
    EXPECT_EQ(bare->userInfo->userName, nameOf(kAuthorId));
    // The signed-in author wrote neither comment, so the right to remove them rests on owning the
    // trip. Were the owner not filled in from the answer, both rows would be locked.
    EXPECT_TRUE(editable(*screen, 0));
    EXPECT_TRUE(editable(*screen, 1));
}

TEST_F(TripCommentsScreen, AKnownOwnerTakesTheAnswersId) {
    // The answer names kOtherId while the trip was made with kAuthorId, so the two disagree on
    // purpose.
    serveTrip(thread(1), kOtherId);
    auto t = trip();
    // Keeps the user object from before the load. The id is changed inside it, so other holders of
    // the same object see the new id too.
    auto owner = t->userInfo;
    openTrip(t);
    EXPECT_EQ(t->userInfo, owner) << "the same user object";
    EXPECT_EQ(t->userInfo->userId, kOtherId);
}

// Answers the screen cannot use keep what is held (or show the empty row),
// never crash.
TEST_F(TripCommentsScreen, UnusableAnswersKeepTheListOrShowTheEmptyRow) {
    // Two damaged but usable comments: one lacks its user, the other carries the literal text
    // "<null>". Both still become rows, as the last case expects.
    Json noUser = commentJson(0, kViewerId, "x");
    noUser.erase("user");
    Json nullText = commentJson(1, kViewerId, "x");
    nullText["comment"] = "<null>";
    // An empty array is a valid answer and replaces two held comments with the empty row, giving
    // 1. Comments of the wrong type, or none at all, leave the held two in place. An array whose
    // entries are no objects counts as empty.
    const struct {
        const char* what;
        Reply reply;
        // Rows once a list of two was held, and on a first load (-1: the load
        // failed, nothing is held and no section shows).
        int rowsAfterTwo;
        int rowsFirst;
        // The owner is read independently of the comments: the first two cases have no usable
        // list, yet their owner is taken and the trip's id becomes kOtherId.
        bool ownerKept;
    } cases[] = {
        {"comments not an array", Reply::json({{"comments", {{"id", 1}}}, {"owner", userJson(kOtherId)}}), 2, 1, false},
        {"no comments at all", Reply::json({{"owner", userJson(kOtherId)}}), 2, 1, false},
        {"an array answer", Reply::json(Json::array({1, 2})), 2, 1, true},
        {"a text answer", Reply::text("<html>busy</html>"), 2, -1, true},
        {"owner missing", Reply::json({{"comments", Json::array()}}), 1, 1, true},
        {"owner not an object", Reply::json({{"comments", Json::array()}, {"owner", "Mia"}}), 1, 1, true},
        {"owner without an id", Reply::json({{"comments", Json::array()}, {"owner", {{"name", "Mia"}}}}), 1, 1, true},
        {"entries that are no objects", Reply::json({{"comments", {1, "two", nullptr}}}), 1, 1, true},
        {"a comment without user or text", Reply::json({{"comments", {noUser, nullText}}}), 2, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool heldFirst : {false, true}) {
            // A new trip for each round, because an answer may change the owner's id inside the
            // trip.
            auto t = trip();
            // The waits below compare exact request counts, so requests left from an earlier round
            // would keep them from ever matching.
            api.clearRequests();
            if (heldFirst) {
                serveTrip(thread(2));
                auto screen = openTrip(t);
                ASSERT_EQ(screen->comments()->size(), 2u);
                // Replaces the answer after the first load has finished, so the two comments are
                // already held when the unusable one arrives.
                api.on("GET", tripCommentsPath(), c.reply);
                screen->loadModel();
                // One request came from opening the screen and the second from loadModel().
                // Waiting for it first makes sure the reload has begun before its answer is
                // awaited.
                ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(tripCommentsPath()) == 2; }));
                ASSERT_TRUE(answered(screen));
                rltest::drain();
                EXPECT_EQ(screen->table->numberOfRowsInSection(0), c.rowsAfterTwo);
            } else if (c.rowsFirst < 0) {
                api.on("GET", tripCommentsPath(), c.reply);
                // openTrip() expects a loaded model, and this load fails, so the screen is pushed
                // by hand and the wait is for the request and its answer.
                auto screen = OstraTripCommentsViewController::initWithDefaultView();
                screen->setTrip(t);
                nav->pushViewController(screen, false);
                ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(tripCommentsPath()) == 1; }));
                ASSERT_TRUE(answered(screen));
                settle();
                EXPECT_FALSE(screen->comments());
                EXPECT_EQ(screen->table->numberOfSections(), 0);
                // A failed load must also take down its progress overlay, or it would stay over a
                // screen that has nothing to show.
                for (const auto& view : screen->view()->subviews())
                    EXPECT_FALSE(std::dynamic_pointer_cast<OstraProgressHUD>(view)) << "no overlay is left";
            } else {
                api.on("GET", tripCommentsPath(), c.reply);
                auto screen = openTrip(t);
                ASSERT_TRUE(screen->comments());
                EXPECT_EQ(screen->table->numberOfRowsInSection(0), c.rowsFirst);
                // Asks for the cells too, since building a cell is where a missing user or text
                // would do harm.
                for (int row = 0; row < c.rowsFirst; ++row) EXPECT_TRUE(screen->table->cellForRowAtIndexPath({0, row}));
                if (c.rowsFirst == 2) {
                    EXPECT_FALSE(screen->comments()->at(1)->text) << "\"<null>\" counts as missing";
                    // The comment without a user still gets a user object, with an empty name, so
                    // it can be read without a null check.
                    EXPECT_EQ(screen->comments()->at(0)->userInfo->userName, "");
                }
            }
            EXPECT_EQ(t->userInfo->userId, c.ownerKept ? kAuthorId : kOtherId);
            nav->popToRootViewControllerAnimated(false);
            rltest::drain();
        }
    }
}

// ---- The target comment ----

TEST_F(TripCommentsScreen, ATargetFoundScrollsToItsRowOnceAndIsKeptOnlyFromANotification) {
    // Forty rows make the list long enough for row 10 to reach the top. Ids start at 1000, so
    // target 1010 is row 10.
    serveTrip(thread(40));
    for (bool fromNotification : {true, false}) {
        SCOPED_TRACE(fromNotification ? "from a notification" : "from elsewhere");
        // This setup runs after the trip is set and before the screen is pushed, so the target is
        // known when the load's answer arrives.
        auto screen = openTrip(trip(), [&](OstraTripCommentsViewController& s) {
            s.targetCommentId = 1010;
            s.fromNotificationCell = fromNotification;
        });
        const auto row = screen->table->rectForRowAtIndexPath({0, 10});
        // The offset leaves room for the top inset: with an inset of 9, a row at 600 gives an
        // offset of 591.
        EXPECT_DOUBLE_EQ(screen->table->contentOffset().y, row.y() - screen->table->contentInset().top)
            << "the row at the top";
        // Zero stands for no target. Clearing it is what keeps the next load from scrolling again.
        EXPECT_EQ(screen->targetCommentId, 0u);
        if (fromNotification) {
            ASSERT_TRUE(screen->notificationComment);
            EXPECT_EQ(screen->notificationComment->commentId, 1010u);
        } else {
            EXPECT_FALSE(screen->notificationComment);
        }
        // Once: a later load leaves the list where the user put it.
        screen->table->setContentOffset({0, 0});
        // Requests add up over both rounds, so the wait counts on from here and not from a fixed
        // number.
        const size_t before = api.requestCount(tripCommentsPath());
        screen->loadModel();
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(tripCommentsPath()) == before + 1; }));
        ASSERT_TRUE(answered(screen));
        rltest::drain();
        EXPECT_DOUBLE_EQ(screen->table->contentOffset().y, 0);
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
    }
}

TEST_F(TripCommentsScreen, ATargetRemovedMeanwhileScrollsNothingAndIsCleared) {
    serveTrip(thread(40));
    auto screen = openTrip(trip(), [](OstraTripCommentsViewController& s) {
        // The served ids run from 1000 to 1039, so this one is not in the thread.
        s.targetCommentId = 999999;
        s.fromNotificationCell = true;
    });
    // Cleared although nothing was found, so a later load does not go on looking for it.
    EXPECT_EQ(screen->targetCommentId, 0u);
    EXPECT_FALSE(screen->notificationComment);
    // At rest the offset may be zero or negative by the top inset, so both are accepted.
    EXPECT_LE(screen->table->contentOffset().y, 0) << "still at the top";
}

// ---- By name, and drawn ----

TEST_F(TripCommentsScreen, OpenedByNameFromANotificationItShowsTheTripButton) {
    serveTrip(thread(2));
    // The factory returns a general screen, hence the cast. The id is wrapped as uint64_t
    // explicitly, because a bare 1001 would be an int.
    auto screen = std::dynamic_pointer_cast<OstraTripCommentsViewController>(ScreenByName::make(
        OstraTripCommentsViewController::kClassName,
        {{"targetCommentId", ui::Value(uint64_t{1001})}, {"fromNotificationCell", ui::Value(true)}, {"trip", ui::Value(trip())}},
        "test"));
    ASSERT_TRUE(screen);
    // Checked before the push, since the load sets the target back to zero once it has been
    // handled.
    EXPECT_EQ(screen->targetCommentId, 1001u);
    EXPECT_TRUE(screen->fromNotificationCell);
    ASSERT_TRUE(screen->trip());
    nav->pushViewController(screen, false);
    ASSERT_TRUE(rltest::runUntil([&] { return screen->isModelLoaded(); }));
    auto right = screen->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(right && right->customView);
    EXPECT_EQ(right->customView->accessibilityLabel, "trip");
    ASSERT_TRUE(screen->notificationComment);
    EXPECT_EQ(screen->notificationComment->commentId, 1001u);

    // Opened from the trip page, the right slot keeps the base's button.
    nav->popToRootViewControllerAnimated(false);
    auto plain = openTrip();
    auto slot = plain->navigationItem()->rightBarButtonItem();
    // The slot may be empty or hold another button; the check rules out just the one labelled
    // "trip".
    EXPECT_FALSE(slot && slot->customView && slot->customView->accessibilityLabel == "trip");
}

TEST_F(TripCommentsScreen, TheScreenDrawsItsTitleRowsAndBarInBothLanguages) {
    std::vector<Json> all = thread(3);
    all.push_back(commentJson(3, kOtherId, "Reply Leo: the northern route, with a long climb before the pass."));
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        const bool chinese = std::string(language) == "zh-Hans";
        // The preferred language and the model's flag are separate settings, so both are set, and
        // before the screen opens, to keep its texts and title in step.
        core::setPreferredLanguages({language});
        OstraModel::sharedInstance()->chinese = chinese;
        signIn(kViewerId);
        serveTrip(all);
        auto screen = openTrip();
        // Chinese joins the two words without a space and uses the singular key; English puts a
        // space between them and uses the plural key.
        EXPECT_EQ(screen->navigationItem()->title(),
                  chinese ? core::localized("TRIP") + core::localized("COMMENT")
                          : core::localized("TRIP") + " " + core::localized("COMMENTS"));
        const auto png = home.root() / (std::string("trip_comments_") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        // The pixels are not compared. The size just rules out an image file with next to nothing
        // in it.
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        // The bar on the bottom edge, the list above it with its insets.
        const auto view = screen->view()->bounds();
        const auto bar = screen->replyView->frame();
        EXPECT_DOUBLE_EQ(bar.maxY(), view.height());
        EXPECT_DOUBLE_EQ(bar.height(), 46);
        // The list ends where the bar begins, so the last row is not hidden: in a view 480 high
        // the bar starts at 434 and the list stops there.
        EXPECT_DOUBLE_EQ(screen->table->frame().maxY(), bar.y());
        EXPECT_DOUBLE_EQ(screen->table->contentInset().top, 9);
        EXPECT_DOUBLE_EQ(screen->table->contentInset().bottom, 15);
        EXPECT_FALSE(screen->likeBtn->isHidden());
        EXPECT_TRUE(screen->returnBtn->isHidden());
        // The prompt is the input's actual text, so reading the input before anything is typed
        // gives this wording and not an empty string.
        EXPECT_EQ(screen->inputView->text(), core::localized("ADD_COMMENT"));
        // Rows side by side down the list, inside the view's width.
        for (int row = 0; row < 4; ++row) {
            auto cell = screen->table->cellForRowAtIndexPath({0, row});
            ASSERT_TRUE(cell);
            EXPECT_LE(cell->frame().maxX(), view.width());
        }
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
    }
    // Both settings outlive the test, so they are put back to English for the tests that follow.
    core::setPreferredLanguages({"en"});
    OstraModel::sharedInstance()->chinese = false;
}

TEST_F(TripCommentsScreen, TheEmptyThreadDrawn) {
    serveTrip({});
    auto screen = openTrip();
    const auto png = home.root() / "trip_comments_empty.png";
    ASSERT_TRUE(ui::renderToPng(window, png).ok());
    auto cell = screen->table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    const auto label = cell->textLabel()->frame();
    // Centred alignment works inside the label's own frame, so the label must span the row; one as
    // narrow as its text would sit wherever its frame starts.
    EXPECT_GT(label.width(), 200) << "centred across the row";
    EXPECT_GT(cell->frame().height(), 0);
}

}  // namespace
}  // namespace commentstest
