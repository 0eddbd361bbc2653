// What the waypoint comments screen does: posting comments and replies,
// liking and unliking, deleting with confirmation (and who may), the
// one-time delete hints, the full-page reply, and the sign-in that comes
// first for a signed-out user.
#include <algorithm>
#include <atomic>

#include "app/feed/OstraCommentCell.h"
#include "app/feed/OstraReplyText.h"
#include "app/shell/RLTutorialManager.h"
#include "app/widgets/OstraProgressHUD.h"
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Toast.h"
#include "tests/app/feed/CommentsTestSupport.h"

namespace commentstest {
namespace {

// Drives a real comments screen through simulated taps, swipes and typing against a scripted
// service, then checks requests sent, the model and the views. Most tests sign a user in, script
// the answers with serve() and api.on(), open the screen, act, and wait with runUntil() before
// checking. The thread sits in table section 2, where row 0 is the count line, so comment i is at
// row i + 1. The constructor turns the delete hints off before the test body runs; a test about
// hints must turn them back on before it opens the screen.
class CommentsActions : public CommentsTest {
protected:
    // The hints have tests of their own.
    CommentsActions() { skipDeleteHints(); }

    // Each path is used both to script an answer with api.on() and to look requests up afterwards
    // with requestCount() or requestsTo(), so one constant keeps the two in step.
    static constexpr const char* kAdd = "/comments/add/";
    static constexpr const char* kDelete = "/comments/delete/";
    static constexpr const char* kLike = "/recommendations/add/";
    static constexpr const char* kUnlike = "/recommendations/delete/";

    // Counts over the toast history, so a toast that has already faded still counts. The text must
    // equal the whole localized string, not merely contain it.
    size_t toastsSaying(const std::string& key) const {
        size_t n = 0;
        for (const auto& t : ui::Toast::history()) n += t->text() == core::localized(key);
        return n;
    }
    // Types into the reply bar as a finger would (the keyboard opens first).
    static void type(OstraCommentsViewController& screen, const std::string& text) {
        // Focus has to come first: at rest the input's own text is the ADD_COMMENT wording, which
        // must not end up in what is typed. insertText() then adds at the caret as a key press
        // would, where setText() would replace everything.
        screen.inputView->becomeFirstResponder();
        screen.inputView->internalTextView()->insertText(text);
    }
    // Opens a row's delete button with a swipe; false when the row ignores it.
    bool swipeOpen(OstraCommentsViewController& screen, int row) {
        // The table hands out cells for rows on screen, so the row is scrolled into view and laid
        // out before its cell is asked for. Without this a row further down could yield no cell
        // and look like one that ignores swipes.
        screen.table->scrollToRowAtIndexPath({2, row}, ui::TableViewScrollPosition::Middle, false);
        window->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<OstraCommentCell>(screen.table->cellForRowAtIndexPath({2, row}));
        if (!cell) return false;
        // The comment object is kept apart from the cell because the open state is held in both,
        // and the cell may be replaced while the swipe is handled.
        auto comment = cell->comment();
        ui::sim::swipe(cell, ui::SwipeDirectionLeft);
        rltest::drain();
        window->layoutIfNeeded();
        // The cell is looked up again instead of reusing the swiped one, since the table may show
        // another by now. The row counts as open when the comment and the cell on screen agree.
        auto shown = std::dynamic_pointer_cast<OstraCommentCell>(screen.table->cellForRowAtIndexPath({2, row}));
        return comment->inEditing && shown && shown->inEditing();
    }
};

// ---- Posting ----

TEST_F(CommentsActions, BlanksOrABareReplyPrefixSendNothingAndCloseTheKeyboard) {
    signIn(kViewerId);
    serve(thread(3));
    auto screen = open();
    const std::string name = nameOf(kOtherId);
    // The cases run one after another on a single screen, so each also relies on the one before
    // having put the input back to rest. "Reply Ana:" is written out by hand and holds as long as
    // nameOf(kOtherId) is Ana.
    const struct {
        const char* what;
        std::string text;
        bool replying;
    } cases[] = {
        {"nothing", "", false},
        {"spaces and tabs", "  \t  ", false},
        {"the prefix as it came", ReplyText::prefix(name, false), true},
        {"the prefix without its blank", "Reply Ana:", true},
        {"the Chinese prefix", ReplyText::prefix(name, true), true},
        {"the prefix between blanks", "\t" + ReplyText::prefix(name, false) + "   ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reply cases start from a row tap, which sets the reply target and fills in the
        // prefix; setText() then replaces that prefix with the variant under test. The other cases
        // have no target.
        if (c.replying) {
            // A tap on the other user's comment (row 2) answers it.
            ASSERT_TRUE(rltest::tapRow(screen->table, {2, 2}));
            ASSERT_EQ(screen->replyTargetName(), name);
            screen->inputView->setText(c.text);
        } else {
            type(*screen, c.text);
        }
        ASSERT_TRUE(ui::Keyboard::shared().isVisible());
        ASSERT_TRUE(ui::sim::tap(screen->returnBtn));
        rltest::advance(1);
        // The request log is not cleared between cases, so zero here covers the earlier cases as
        // well.
        EXPECT_EQ(api.requestCount(kAdd), 0u);
        EXPECT_FALSE(ui::Keyboard::shared().isVisible());
        // The resting wording is the input's actual text, so this also shows that the blanks or
        // the leftover prefix were thrown away.
        EXPECT_EQ(screen->inputView->text(), core::localized("ADD_COMMENT"));
    }
}

TEST_F(CommentsActions, AReplyNamesItsUserOnlyWhileTheTextHoldsTheName) {
    signIn(kViewerId);
    serve(thread(3));
    api.on("POST", kAdd, Reply::json({{"id", 5001}}));
    auto screen = open();
    // Both cases tap the same row. With the prefix kept, the text becomes "Reply Ana: " plus
    // "Sure, in May." and the form's "to" field carries the other user's id. With it removed, the
    // same words go out as a plain comment without a "to" field.
    const struct {
        const char* what;
        std::string typed;  // after the prefix the row tap put in
        bool keepPrefix;
        std::optional<std::string> to;
        std::string sent;
    } cases[] = {
        {"an answer after the prefix", "Sure, in May.", true, std::to_string(kOtherId), "Reply Ana: Sure, in May."},
        {"the name edited out", "Sure, in May.", false, std::nullopt, "Sure, in May."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the log lets the waits below count from zero. Otherwise the second case would
        // start with one add request and earlier thread fetches already logged, and would go on
        // before its own had happened.
        api.clearRequests();
        ASSERT_TRUE(rltest::tapRow(screen->table, {2, 2}));
        // The text alone is emptied after the tap; nothing here cancels the reply explicitly.
        // Leaving out the addressee therefore has to follow from the name being absent from the
        // text.
        if (!c.keepPrefix) screen->inputView->setText("");
        screen->inputView->internalTextView()->insertText(c.typed);
        ASSERT_TRUE(ui::sim::tap(screen->returnBtn));
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kAdd) == 1; }));
        const auto sent = api.requestsTo(kAdd).front();
        EXPECT_EQ(sent.formValue("to"), c.to);
        EXPECT_EQ(sent.formValue("type"), "1");
        EXPECT_EQ(sent.formValue("id"), std::to_string(kWaypointId)) << "the id whole, above 32 bits";
        EXPECT_EQ(sent.formValue("comment"), c.sent);
        // The fetch that follows the post must be seen to start and then be answered before the
        // next case taps a row, or a late answer could change the list under that tap.
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(repliesPath()) > 0; })) << "the thread again";
        ASSERT_TRUE(answered(screen));
        settle();
    }
}

TEST_F(CommentsActions, APostShowsTheToastFetchesTheThreadAgainAndScrollsToTheNewComment) {
    signIn(kViewerId);
    serve(thread(30));
    acceptPosts();
    auto screen = open();
    // The fetches made by opening are taken as a baseline, so the later check of pages + 1 means
    // exactly one fetch caused by the post.
    const size_t pages = api.requestCount(repliesPath());
    type(*screen, "  Lovely light here.\t");
    ASSERT_TRUE(ui::sim::tap(screen->returnBtn));
    // The input is covered while the post is out.
    EXPECT_FALSE(screen->inputView->subviews().empty());
    // The screen gets its 31st comment from the fetched thread, so waiting for the size covers
    // both the post and the fetch after it.
    ASSERT_TRUE(rltest::runUntil([&] { return screen->comments()->size() == 31; }));
    ASSERT_TRUE(answered(screen));
    settle();
    rltest::advance(1);
    EXPECT_EQ(api.requestsTo(kAdd).front().formValue("comment"), "Lovely light here.") << "sent trimmed";
    EXPECT_EQ(api.requestCount(repliesPath()), pages + 1);
    EXPECT_EQ(toastsSaying("INFO_ADD_REPLY"), 1u);
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_FALSE(screen->scrollToBottom) << "done once";
    // The newest comment's row is in sight at the end of the list.
    window->layoutIfNeeded();
    // Comments are numbered from zero: with 30 before the post, the new one has index 30, the last
    // of 31. Its row number is one higher because of the count line.
    const auto last = OstraCommentsViewController::indexPathOfComment(30);
    auto visible = screen->table->indexPathsForVisibleRows();
    EXPECT_NE(std::find(visible.begin(), visible.end(), last), visible.end());
    EXPECT_EQ(screen->comments()->back()->text, "Lovely light here.");
    // Nothing covers the input any more.
    for (const auto& view : screen->inputView->subviews())
        EXPECT_FALSE(std::dynamic_pointer_cast<OstraProgressHUD>(view));
}

TEST_F(CommentsActions, AFailedPostUncoversTheInputAndChangesNothingElse) {
    signIn(kViewerId);
    serve(thread(3));
    // The refusal carries an error body as well as status 400. The alert is checked by its title
    // alone, so the service's prompt text is not pinned down here.
    api.on("POST", kAdd, Reply::json({{"error_code", 40001}, {"prompt", "Too fast"}}, 400));
    auto screen = open();
    type(*screen, "Again?");
    ASSERT_TRUE(ui::sim::tap(screen->returnBtn));
    // Seeing the request arrive is not enough, because the screen has yet to handle the answer.
    // The two waits after it let the failure path finish before the input and the alert are looked
    // at.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kAdd) == 1; }));
    ASSERT_TRUE(answered(screen));
    settle();
    for (const auto& view : screen->inputView->subviews())
        EXPECT_FALSE(std::dynamic_pointer_cast<OstraProgressHUD>(view));
    EXPECT_EQ(screen->comments()->size(), 3u);
    EXPECT_EQ(toastsSaying("INFO_ADD_REPLY"), 0u);
    ASSERT_FALSE(ui::AlertView::visibleAlerts().empty());
    EXPECT_EQ(ui::AlertView::visibleAlerts().front()->title, core::localized("ERROR_ADD_COMMENT_FAIL"));
}

// ---- Like and unlike ----

TEST_F(CommentsActions, LikingAndUnlikingMoveTheCountAndReportTheEvent) {
    signIn(kViewerId);
    // The service's like, as the replies answer reports it.
    auto liked = std::make_shared<std::atomic<bool>>(false);
    // The answer follows the flag that the like and unlike handlers set, so the fetch after each
    // action agrees with it. A fixed answer would report the old state and undo what the button
    // had just shown. The handlers hold copies of the shared pointer, which keeps the flag alive
    // as long as they are.
    api.on("GET", repliesPath(), [liked](const rltest::RecordedRequest&) {
        Json answer = repliesJson({}, 0, 50, *liked ? 1 : 0);
        answer["recommended"] = liked->load();
        return Reply::json(answer);
    });
    api.on("POST", kLike, [liked](const rltest::RecordedRequest&) {
        *liked = true;
        return Reply::json({{"ok", true}});
    });
    api.on("POST", kUnlike, [liked](const rltest::RecordedRequest&) {
        *liked = false;
        return Reply::json({{"ok", true}});
    });
    auto point = waypoint();
    auto screen = open(point);
    ASSERT_EQ(point->likeCount(), 0);

    ui::sim::tap(screen->likeBtn);
    ASSERT_TRUE(rltest::runUntil([&] { return point->isRecommended(); }));
    EXPECT_EQ(point->likeCount(), 1);
    EXPECT_TRUE(screen->likeBtn->isSelected());
    const auto likeSent = api.requestsTo(kLike).front();
    EXPECT_EQ(likeSent.formValue("id"), std::to_string(kWaypointId));
    EXPECT_EQ(likeSent.formValue("type"), "1");
    // The first fetch came from opening, the second from the like. It is waited out before the
    // count is changed by hand, so that no answer on its way can write over the value set below.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(repliesPath()) == 2; }));
    ASSERT_TRUE(answered(screen));
    settle();

    // Unliking while the count reads none leaves none.
    point->setLikeCount(0);
    ui::sim::tap(screen->likeBtn);
    ASSERT_TRUE(rltest::runUntil([&] { return !point->isRecommended(); }));
    EXPECT_EQ(point->likeCount(), 0);
    EXPECT_FALSE(screen->likeBtn->isSelected());
    EXPECT_EQ(api.requestCount(kUnlike), 1u);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(repliesPath()) == 3; }));
    ASSERT_TRUE(answered(screen));
    settle();

    // Two events for two actions, in the order they happened: the like's label first, then the
    // unlike's. Both share one event name and differ by label.
    auto events = outside::Analytics::events("喜欢足迹");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].label, "喜欢");
    EXPECT_EQ(events[1].label, "取消");
    // Each success fetched the thread again; no overlay is left.
    EXPECT_EQ(api.requestCount(repliesPath()), 3u);
    for (const auto& view : screen->view()->subviews()) EXPECT_FALSE(std::dynamic_pointer_cast<OstraProgressHUD>(view));
}

TEST_F(CommentsActions, AFailedLikePutsTheButtonBack) {
    signIn(kViewerId);
    serve({});
    // A bare status 500 has no body to read, so the button, the recommended flag and the count
    // must end up unchanged on the status alone.
    api.on("POST", kLike, Reply::withStatus(500));
    auto point = waypoint();
    auto screen = open(point);
    ui::sim::tap(screen->likeBtn);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kLike) == 1; }));
    ASSERT_TRUE(answered(screen));
    settle();
    EXPECT_FALSE(screen->likeBtn->isSelected());
    EXPECT_FALSE(point->isRecommended());
    EXPECT_EQ(point->likeCount(), 0);
    EXPECT_FALSE(screen->processIndicator->isAnimating());
}

// A next page gives way to nothing but an earlier page: a like in flight
// still lands.
TEST_F(CommentsActions, LoadingMoreLeavesALikeInFlightAlone) {
    signIn(kViewerId);
    serve(thread(64));
    // The 0.3 second delay keeps the like unanswered while loadMore() runs. An immediate answer
    // could land first and the two requests would never overlap.
    api.on("POST", kLike, Reply::json({{"ok", true}}).after(0.3));
    auto point = waypoint();
    auto screen = open(point);
    ASSERT_TRUE(ui::sim::tap(screen->likeBtn));
    // The like must have reached the service before the next page is asked for; this wait fixes
    // that order.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kLike) == 1; }));
    screen->loadMore();
    ASSERT_TRUE(rltest::runUntil([&] { return point->isRecommended(); }));
    // Both results are required: the like took effect, and the page loaded beside it filled the
    // list to all 64 comments.
    ASSERT_TRUE(rltest::runUntil([&] { return screen->comments()->size() == 64; }));
    EXPECT_TRUE(screen->likeBtn->isSelected());
}

// ---- Deleting ----

TEST_F(CommentsActions, OnlyTheWaypointsAuthorTheCommentsAuthorAndModeratorsMayOpenARow) {
    // The moderator and "someone else" share user id 99 and differ only in the privileged flag, so
    // the flag alone accounts for the different rights. The commenter may open rows 1 and 3, their
    // own, but not row 2.
    const struct {
        const char* who;
        std::optional<uint64_t> user;
        bool privileged;
        std::vector<bool> editable;  // rows 1 to 3: by the viewer, the other user, the viewer
    } cases[] = {
        {"nobody signed in", std::nullopt, false, {false, false, false}},
        {"the waypoint's author", kAuthorId, false, {true, true, true}},
        {"a commenter", kViewerId, false, {true, false, true}},
        {"someone else", 99, false, {false, false, false}},
        {"a moderator", 99, true, {true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        // The previous case's user is removed first. The signed-out case never calls signIn(), so
        // it depends on this reset if the cases are reordered.
        OstraModel::sharedInstance()->setCurrentUserInfo(nullptr);
        if (c.user) signIn(*c.user, c.privileged);
        serve(thread(3));
        auto screen = open();
        for (int row = 1; row <= 3; ++row) {
            auto cell = std::dynamic_pointer_cast<OstraCommentCell>(screen->table->cellForRowAtIndexPath({2, row}));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->editable(), c.editable[static_cast<size_t>(row - 1)]) << "row " << row;
            // The editable flag and the gesture are checked separately: a row could report the
            // right flag and still open, or stay shut, when swiped.
            const bool opened = swipeOpen(*screen, row);
            EXPECT_EQ(opened, c.editable[static_cast<size_t>(row - 1)]) << "row " << row;
            // A tap closes it again (and does nothing else).
            if (opened) {
                ASSERT_TRUE(rltest::tapRow(screen->table, {2, row}));
            }
        }
        // Going back to the root drops this case's screen, so the next open() builds a new one
        // whose cells are set up for the next user.
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(CommentsActions, AConfirmedDeleteDropsTheCommentItsRowAndOneFromTheCounts) {
    signIn(kViewerId);
    serve(thread(4));
    api.on("POST", kDelete, Reply::json({{"ok", true}}));
    auto point = waypoint();
    auto screen = open(point);
    ASSERT_EQ(point->replyCount(), 4);
    // Row 3 is comment index 2, written by the viewer, so a plain commenter is allowed to delete
    // it.
    ASSERT_TRUE(swipeOpen(*screen, 3));
    auto cell = std::dynamic_pointer_cast<OstraCommentCell>(screen->table->cellForRowAtIndexPath({2, 3}));
    // The comment is held from here on because its id and identity are needed after it has left
    // the list, when its row shows another comment.
    const auto doomed = cell->comment();

    // Cancel first: nothing goes.
    ui::sim::tap(cell->deleteButton);
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    auto alert = ui::AlertView::visibleAlerts().front();
    EXPECT_EQ(alert->title, core::localized("ALERT_DEFAULT_TITLE"));
    EXPECT_EQ(alert->message, core::localized("REMOVE_COMMENT_PROMPT"));
    ASSERT_TRUE(alert->tapButtonWithTitle(core::localized("CANCEL")));
    rltest::drain();
    EXPECT_EQ(api.requestCount(kDelete), 0u);

    // The same button is tapped again without a new swipe, so cancelling has to leave the row open
    // and the comment in place.
    ui::sim::tap(cell->deleteButton);
    ASSERT_TRUE(ui::AlertView::visibleAlerts().front()->tapButtonWithTitle(core::localized("CONFIRM")));
    ASSERT_TRUE(rltest::runUntil([&] { return screen->comments()->size() == 3; }));
    EXPECT_EQ(api.requestsTo(kDelete).front().formValue("id"), std::to_string(doomed->commentId));
    EXPECT_EQ(screen->commentsCount(), 3);
    EXPECT_EQ(point->replyCount(), 3);
    // The list holds shared pointers, so this compares object identity: the very object that was
    // shown is gone, not just one with equal text.
    EXPECT_EQ(std::count(screen->comments()->begin(), screen->comments()->end(), doomed), 0);
    // Three comments plus the count line make four rows. The table's row count has to drop
    // together with the list.
    EXPECT_EQ(screen->table->numberOfRowsInSection(2), 4);
    window->layoutIfNeeded();
    auto line = screen->table->cellForRowAtIndexPath({2, 0});
    ASSERT_TRUE(line);
    // The count line is reached by position: the number is the first subview of the cell's content
    // view, so adding a view before it would break this check. The expected text includes a
    // trailing blank.
    auto number = std::dynamic_pointer_cast<ui::Label>(line->contentView()->subviews().front());
    EXPECT_EQ(number->text(), "3 ") << "the count line was drawn again";
    // The rows after it moved up.
    auto moved = std::dynamic_pointer_cast<OstraCommentCell>(screen->table->cellForRowAtIndexPath({2, 3}));
    // Row 3 showed index 2 before the delete. The comment that was at index 3, with id 1003, has
    // moved up into it.
    EXPECT_EQ(moved->comment()->commentId, 1003u);
}

// A delete that answers after the thread was fetched again finds its
// comment among the new objects by id; one the new list lacks only reloads.
TEST_F(CommentsActions, ADeleteAnsweredAfterARefetchFindsItsCommentById) {
    signIn(kViewerId);
    serve(thread(4));
    auto screen = open();
    // The copy has the same id but a different address from the object in the list, as after a
    // fetch that rebuilt the comments. A search by pointer would miss it.
    auto removed = std::make_shared<OstraCommentInfo>(*(*screen->comments())[2]);  // not an object held

    // The delete's completion is called directly with its result, true for success, which gives
    // the late answer without having to time a real request. No delete request is sent in this
    // test.
    screen->comment(removed, true);
    EXPECT_EQ(screen->comments()->size(), 3u);
    EXPECT_EQ(screen->commentsCount(), 3);
    EXPECT_EQ(screen->table->numberOfRowsInSection(2), 4);
    EXPECT_TRUE(screen->table->reports().empty()) << "the row deleted was the comment's";

    // Gone from the list fetched meanwhile, and from its count: nothing more goes.
    removed->commentId = 999;
    screen->comment(removed, true);
    EXPECT_EQ(screen->comments()->size(), 3u);
    EXPECT_EQ(screen->commentsCount(), 3);
    EXPECT_EQ(screen->table->numberOfRowsInSection(2), 4);
    EXPECT_TRUE(screen->table->reports().empty()) << "no row of a missing index was deleted";

    // A failed delete changes nothing.
    screen->comment((*screen->comments())[0], false);
    EXPECT_EQ(screen->comments()->size(), 3u);
}

// ---- The one-time delete hints ----

TEST_F(CommentsActions, EachDeleteHintShowsOnceAroundTheOpenRow) {
    // Undoes the fixture constructor's setting. It has to come before open(), since the hint
    // appears during the first load.
    skipDeleteHints(false);
    signIn(kViewerId);
    serve(thread(6));
    auto screen = open();
    auto manager = RLTutorialManager::shared();
    auto overlay = screen->tutorialView();
    ASSERT_TRUE(overlay) << "the commenter's first own comment";
    // The key is already set while the hint is still up, so being shown is what uses it up, not
    // being dismissed. The waypoint author's key stays clear because each kind is remembered
    // separately.
    EXPECT_TRUE(
        core::UserDefaults::standardUserDefaults()->boolForKey(OstraCommentsViewController::kCommentAuthorHintKey));
    EXPECT_FALSE(
        core::UserDefaults::standardUserDefaults()->boolForKey(OstraCommentsViewController::kWaypointAuthorHintKey));
    EXPECT_EQ(overlay->window(), manager->overlayWindow()) << "in the manager's own window";
    const auto& held = *screen->comments();
    EXPECT_TRUE(held[0]->inEditing) << "comment 0 is the viewer's";
    // The hole: the row widened by 4 above and 6 below, on screen under the bars.
    ui::Rect r = screen->table->rectForRowAtIndexPath({2, 1});
    // Moving the top up by 4 and adding 10 to the height leaves 6 below the row: a row at y 100
    // with height 50 becomes 96 to 156.
    r = {r.x(), r.y() - 4, r.width(), r.height() + 10};
    // Turns a position in the table's content into one on screen: the scrolled distance comes off
    // and the 64 points above the table are added.
    const double y0 = r.y() - screen->table->contentOffset().y + 64;
    const auto parts = overlay->subviews();
    ASSERT_EQ(parts.size(), 5u);
    // The overlay's pieces are stacked around the hole, which is parts[2]. With y0 at 200 the top
    // piece is 80 high, the next starts at 80 and the hole at 200. With y0 at 100 the top piece
    // would come out at -20, so its height stops at zero, while the next piece still starts at
    // -20.
    EXPECT_DOUBLE_EQ(parts[0]->frame().height(), std::max(0.0, y0 - 120));
    EXPECT_DOUBLE_EQ(parts[1]->frame().y(), y0 - 120);
    EXPECT_DOUBLE_EQ(parts[2]->frame().y(), y0);
    EXPECT_DOUBLE_EQ(parts[2]->frame().height(), r.height());
    EXPECT_DOUBLE_EQ(parts[3]->frame().y(), y0 + r.height());
    EXPECT_DOUBLE_EQ(overlay->frame().width(), 320);
    // Its button takes it away.
    ASSERT_TRUE(ui::sim::tap(parts[4]));
    rltest::advance(1);
    EXPECT_FALSE(manager->overlayWindow());

    // Never again for that kind, on this screen or another.
    screen->needReload = true;
    screen->loadModel();
    ASSERT_TRUE(rltest::runUntil([&] { return screen->isModelLoaded(); }));
    settle();
    EXPECT_FALSE(manager->overlayWindow());
    nav->popToRootViewControllerAnimated(false);
    settle();
    auto again = open();
    EXPECT_FALSE(again->tutorialView());

    // The waypoint's author has a hint of their own, once.
    signIn(kAuthorId);
    nav->popToRootViewControllerAnimated(false);
    settle();
    auto authors = open();
    ASSERT_TRUE(authors->tutorialView());
    EXPECT_TRUE(
        core::UserDefaults::standardUserDefaults()->boolForKey(OstraCommentsViewController::kWaypointAuthorHintKey));
    EXPECT_TRUE((*authors->comments())[0]->inEditing) << "the author's hint is on the first comment";
}

TEST_F(CommentsActions, AHintPutsOffTheFirstLoadsScrollToTheNextLoad) {
    skipDeleteHints(false);
    signIn(kViewerId);
    serve(thread(30));
    // The callback sets the flag on the screen before its first load, so that load has both a hint
    // to show and a scroll to make.
    auto screen = open(waypoint(), [](OstraCommentsViewController& s) { s.scrollToBottom = true; });
    ASSERT_TRUE(screen->tutorialView());
    EXPECT_TRUE(screen->scrollToBottom) << "kept for the next completed load";
    // The viewer's hint was used up by the first load, so this one has no overlay in the way. The
    // postponed scroll can run and clear its flag.
    screen->needReload = true;
    screen->loadModel();
    ASSERT_TRUE(rltest::runUntil([&] { return screen->isModelLoaded(); }));
    settle();
    EXPECT_FALSE(screen->scrollToBottom);
}

// ---- Signing in first ----

TEST_F(CommentsActions, SignedOutLikeAndFullPageReplyAskForASignInThenRunOnce) {
    serve(thread(2));
    api.on("POST", kLike, Reply::json({{"ok", true}}));
    auto screen = open();
    // Finds the sign-in screen whether it is presented on its own or inside a navigation
    // controller. The result is null when something else, or nothing, is presented.
    auto loginShown = [&]() -> std::shared_ptr<LoginDouble> {
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController());
        auto shown = stack ? stack->topViewController() : nav->presentedViewController();
        return std::dynamic_pointer_cast<LoginDouble>(shown);
    };

    ASSERT_TRUE(ui::sim::tap(screen->likeBtn));
    rltest::advance(1);
    auto login = loginShown();
    ASSERT_TRUE(login);
    // The block holds the action that was put off. The test plays the sign-in screen's part: it
    // dismisses the screen, signs the user in, then runs the block, which needs a current user by
    // then.
    ASSERT_TRUE(login->loginBlock);
    EXPECT_EQ(api.requestCount(kLike), 0u);
    nav->dismissViewControllerAnimated(false);
    rltest::advance(1);
    signIn(kViewerId);
    login->loginBlock();
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kLike) == 1; }));
    ASSERT_TRUE(answered(screen));
    settle();
    // Checked again after everything has settled, so a second like sent late would show up here.
    EXPECT_EQ(api.requestCount(kLike), 1u);

    // Signing out again makes the reply button ask for a sign-in of its own instead of profiting
    // from the one before.
    OstraModel::sharedInstance()->setCurrentUserInfo(nullptr);
    ASSERT_TRUE(ui::sim::tap(viewLabelled(screen->replyView, "write comment")));
    rltest::advance(1);
    login = loginShown();
    ASSERT_TRUE(login);
    nav->dismissViewControllerAnimated(false);
    rltest::advance(1);
    signIn(kViewerId);
    login->loginBlock();
    // The editor opens a second after the block runs. The checks lie on either side of that:
    // nothing at 0.5 seconds, the page at 1.5.
    rltest::advance(0.5);
    EXPECT_FALSE(nav->presentedViewController()) << "a second after the sign-in";
    rltest::advance(1);
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController());
    ASSERT_TRUE(stack);
    auto page = std::dynamic_pointer_cast<OstraTravelItemAddCommentPageController>(stack->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->remoteId, kWaypointId);
    EXPECT_EQ(page->type, 1);
    EXPECT_FALSE(stack->navigationBar()->translucent);

    // Signed out, a row tap only opens the sign-in screen.
    stack->dismissViewControllerAnimated(false);
    nav->dismissViewControllerAnimated(false);
    rltest::advance(1);
    // Signed out once more, the tap must leave no trace behind the sign-in screen: no keyboard and
    // no reply target that a later post could pick up.
    OstraModel::sharedInstance()->setCurrentUserInfo(nullptr);
    ASSERT_TRUE(rltest::tapRow(screen->table, {2, 1}));
    rltest::advance(1);
    EXPECT_TRUE(loginShown());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_FALSE(screen->replyTargetName());
}

TEST_F(CommentsActions, ACommentFromTheFullPageEditorIsFetchedWithTheThreadOnReturn) {
    signIn(kViewerId);
    serve(thread(2));
    acceptPosts();
    auto screen = open();
    ASSERT_TRUE(ui::sim::tap(viewLabelled(screen->view(), "write comment")));
    rltest::advance(1);
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController());
    ASSERT_TRUE(stack);
    auto page = std::dynamic_pointer_cast<OstraTravelItemAddCommentPageController>(stack->topViewController());
    ASSERT_TRUE(page);
    page->textView->insertText("A longer word on the lake.");
    ASSERT_TRUE(ui::sim::tap(page->okButton));
    // The end of posting is waited for first. The time advanced after it lets the editor's
    // dismissal finish before the check that nothing is presented.
    ASSERT_TRUE(rltest::runUntil([&] { return !page->isPosting(); }));
    rltest::advance(1);
    EXPECT_FALSE(nav->presentedViewController());
    // The size is part of the condition because isModelLoaded() may still be true from the first
    // load. The third comment can come only from the fetch made on return.
    ASSERT_TRUE(rltest::runUntil([&] { return screen->isModelLoaded() && screen->comments()->size() == 3; }));
    settle();
    EXPECT_EQ(screen->comments()->back()->text, "A longer word on the lake.");
    EXPECT_FALSE(screen->scrollToBottom) << "scrolled to it on that load";
}

}  // namespace
}  // namespace commentstest
