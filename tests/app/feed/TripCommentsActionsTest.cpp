// What the trip comments screen does: replies and posts, likes of the trip,
// the full-page reply, removing (and a removal answered after a reload),
// the offline copy, the sign-in before acting, and the keyboard's frame.
#include <algorithm>

#include "app/feed/OstraCommentCell.h"
#include "app/feed/OstraReplyText.h"
#include "app/model/RLOfflineTripSlot.h"
#include "app/net/RLInterfaceManager.h"
#include "app/widgets/OstraProgressHUD.h"
#include "platform/core/Bundle.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Toast.h"
#include "tests/app/feed/TripCommentsTestSupport.h"

namespace commentstest {
namespace {

// Fixture for tests that drive the trip comments screen by taps and typed text, then check the
// requests the server double received, the trip's counts, and what the screen shows. Its helpers
// cover steps the tests share: typing, accepting posts, signing in on the prompt, and removing a
// row. Handlers for a path are registered before the action that calls it, and tests wait for the
// answer before checking the result. The constructor hooks the shared offline slot, so saves made
// by any screen in a test land in one list.
class TripCommentsActions : public TripCommentsTest {
protected:
    // The same constants register the handlers and count the requests, so a test waits on exactly
    // the path it answers.
    static constexpr const char* kAdd = "/comments/add/";
    static constexpr const char* kDelete = "/comments/delete/";
    static constexpr const char* kLike = "/recommendations/add/";
    static constexpr const char* kUnlike = "/recommendations/delete/";

    // One entry per save, holding the trip's reply count at that moment. A save made before the
    // count changed would therefore show the old number, and a double save would show two entries.
    std::vector<std::string> offlineSaves;

    TripCommentsActions() {
        skipDeleteHints();
        // A store that holds the trip, and records its saves.
        auto& slot = RLOfflineTripSlot::shared();
        // The trip is matched by id, so every trip object with kTripId counts as downloaded,
        // whichever instance the screen holds. A null trip counts as not downloaded.
        slot.isOfflineOfTrip = [](RLOfflineTripSlot::TripRef t) { return t && t->travelId == kTripId; };
        // The slot is shared but the block writes into this fixture, so it must not be called
        // after the test object is gone.
        slot.saveModelDictOfTrip = [this](RLOfflineTripSlot::TripRef t) {
            offlineSaves.push_back(std::to_string(t->replyCount()));
        };
    }

    // Counts over the whole toast history, adding each comparison as 0 or 1. Toasts from earlier
    // steps of the same test count too, so an expected 1 also means the toast was not repeated.
    size_t toastsSaying(const std::string& key) const {
        size_t n = 0;
        for (const auto& t : ui::Toast::history()) n += t->text() == core::localized(key);
        return n;
    }
    // Focus comes first: the bar at rest reads ADD_COMMENT and empties when it gains focus, as the
    // keyboard test checks. The text is then inserted as typing would do, not set over what is
    // there.
    static void type(OstraTripCommentsViewController& screen, const std::string& text) {
        screen.inputView->becomeFirstResponder();
        screen.inputView->internalTextView()->insertText(text);
    }
    // "comments/add/" adds a comment of the viewer to the thread served.
    void acceptTripPosts() {
        // The lock spans both reading the size and the push, so two posts cannot get the same
        // number and the list is not read half changed. With 30 comments served, n is 30 and the
        // answer carries id 1030. A post without a comment field is stored with an empty text.
        api.on("POST", kAdd, [this](const rltest::RecordedRequest& r) {
            std::lock_guard lock(servedMutex);
            const int n = static_cast<int>(served.size());
            served.push_back(commentJson(n, kViewerId, r.formValue("comment").value_or("")));
            return Reply::json({{"id", 1000 + n}});
        });
    }
    // Finds the sign-in screen whether it was presented inside a navigation stack or on its own.
    // Returns null when nothing is presented or when the screen shown is something else.
    std::shared_ptr<LoginDouble> loginShown() {
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController());
        auto shown = stack ? stack->topViewController() : nav->presentedViewController();
        return std::dynamic_pointer_cast<LoginDouble>(shown);
    }
    // Signs in as `user` on the sign-in screen shown, and runs its block.
    void signInOnPrompt(uint64_t user) {
        auto login = loginShown();
        // A failed ASSERT leaves only this helper; the calling test goes on, and its own later
        // checks then fail as well.
        ASSERT_TRUE(login && login->loginBlock);
        // The prompt is dismissed and given a second to go before the block runs, because the
        // block may present a screen of its own. The user is set before the block too, or the
        // resumed action would find nobody signed in. The shared pointer keeps the login screen
        // alive after the dismissal.
        nav->dismissViewControllerAnimated(false);
        rltest::advance(1);
        signIn(user);
        login->loginBlock();
    }
    // Looks only at direct subviews, so a HUD over the input bar does not make the whole screen
    // count as covered, nor the other way round.
    static bool covered(const std::shared_ptr<ui::View>& view) {
        for (const auto& sub : view->subviews())
            if (std::dynamic_pointer_cast<OstraProgressHUD>(sub)) return true;
        return false;
    }
    // Goes through the cell's action and the confirmation alert. It returns once CONFIRM is
    // tapped, without waiting for the server, so callers must wait for the outcome themselves.
    void removeRow(OstraTripCommentsViewController& screen, int row) {
        auto cell = std::dynamic_pointer_cast<OstraCommentCell>(screen.table->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        screen.tableViewCellAction(*cell);
        // Exactly one visible alert is required, so that front() below is surely the removal
        // prompt and not one left from an earlier step.
        ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
        auto alert = ui::AlertView::visibleAlerts().front();
        EXPECT_EQ(alert->message, core::localized("REMOVE_COMMENT_PROMPT"));
        ASSERT_TRUE(alert->tapButtonWithTitle(core::localized("CONFIRM")));
    }
};

// ---- Replies and posts ----

TEST_F(TripCommentsActions, ARowTapStartsAReplyWithThePrefixOfItsLanguage) {
    signIn(kViewerId);
    serveTrip(thread(3));
    for (bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "Chinese" : "English");
        OstraModel::sharedInstance()->chinese = chinese;
        auto screen = openTrip();
        ASSERT_TRUE(rltest::tapRow(screen->table, {0, 1}));
        EXPECT_TRUE(ui::Keyboard::shared().isVisible());
        // Chinese puts no space between the word and the name, while English does: with the name
        // Ana the English bar reads "Reply Ana: ", with a space after the colon in both.
        const std::string expected = chinese ? core::localized("REPLY") + nameOf(kOtherId) + ": "
                                             : core::localized("REPLY") + " " + nameOf(kOtherId) + ": ";
        EXPECT_EQ(screen->inputView->text(), expected);
        EXPECT_EQ(screen->replyTargetName(), nameOf(kOtherId));
        EXPECT_EQ(screen->replyTargetId(), kOtherId);
        screen->inputView->resignFirstResponder();
        rltest::advance(1);
        EXPECT_FALSE(screen->replyTargetName()) << "cleared when the keyboard goes";
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
    }
    // The model is shared by the whole process, so the language is put back for the tests that
    // follow.
    OstraModel::sharedInstance()->chinese = false;
}

TEST_F(TripCommentsActions, BlanksOrABareReplyPrefixSendNothing) {
    signIn(kViewerId);
    serveTrip(thread(3));
    auto screen = openTrip();
    const std::string name = nameOf(kOtherId);
    // Each case must end up empty once a bare prefix and the surrounding blanks are taken away.
    // Both language forms of the prefix are tried while the screen itself keeps one language.
    const struct {
        const char* what;
        std::string text;
        bool replying;
    } cases[] = {
        {"nothing", "", false},
        {"spaces and tabs", " \t ", false},
        {"the prefix", ReplyText::prefix(name, false), true},
        {"the Chinese prefix", ReplyText::prefix(name, true), true},
        {"the prefix between blanks", "  " + ReplyText::prefix(name, false) + "\t", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.replying) {
            ASSERT_TRUE(rltest::tapRow(screen->table, {0, 1}));
            // The row tap has set the reply target and filled in the prefix; setText then replaces
            // that text with the case's own, leaving the target in place.
            screen->inputView->setText(c.text);
        } else {
            type(*screen, c.text);
        }
        ASSERT_TRUE(ui::sim::tap(screen->returnBtn));
        rltest::advance(1);
        // Requests are not cleared between cases, so zero here also covers the cases before. The
        // second that passes first gives a stray request time to show up.
        EXPECT_EQ(api.requestCount(kAdd), 0u);
        EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    }
}

TEST_F(TripCommentsActions, AReplyNamesItsUserOnlyWhileTheTextHoldsTheName) {
    signIn(kViewerId);
    serveTrip(thread(3));
    acceptTripPosts();
    auto screen = openTrip();
    const struct {
        const char* what;
        bool keepPrefix;
        std::optional<std::string> to;
        std::string sent;
    } cases[] = {
        {"the prefix kept", true, std::to_string(kOtherId), "Reply Ana: Sure, in May."},
        {"the name edited out", false, std::nullopt, "Sure, in May."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case so that the counts of 1 awaited below, for the post and for the
        // reload, belong to this case alone.
        api.clearRequests();
        ASSERT_TRUE(rltest::tapRow(screen->table, {0, 1}));
        // Only the text changes here, not the reply target set by the tap. The missing "to" field
        // then shows that the addressee depends on the name still being in the text when it is
        // sent.
        if (!c.keepPrefix) screen->inputView->setText("");
        screen->inputView->internalTextView()->insertText("Sure, in May.");
        ASSERT_TRUE(ui::sim::tap(screen->returnBtn));
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kAdd) == 1; }));
        const auto sent = api.requestsTo(kAdd).front();
        EXPECT_EQ(sent.formValue("to"), c.to);
        EXPECT_EQ(sent.formValue("type"), "0");
        EXPECT_EQ(sent.formValue("id"), std::to_string(kTripId));
        EXPECT_EQ(sent.formValue("comment"), c.sent);
        EXPECT_TRUE(sent.formValue("time"));
        // A successful post fetches the list again. The next case taps row 1, so that reload has
        // to finish first; the new comment goes to the end and leaves row 1 with the same author.
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(tripCommentsPath()) == 1; }));
        ASSERT_TRUE(answered(screen));
        settle();
    }
}

TEST_F(TripCommentsActions, APostAddsTheCommentCountsItSavesTheOfflineCopyAndReloads) {
    signIn(kViewerId);
    serveTrip(thread(30));
    acceptTripPosts();
    auto t = trip(30);
    auto screen = openTrip(t);
    type(*screen, "  Lovely light here.\t");
    ASSERT_TRUE(ui::sim::tap(screen->returnBtn));
    EXPECT_TRUE(covered(screen->inputView)) << "while the post is out";
    // The first request to this path came from opening the screen, the second from the reload
    // after the post.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(tripCommentsPath()) == 2; }));
    ASSERT_TRUE(answered(screen));
    settle();
    EXPECT_EQ(api.requestsTo(kAdd).front().formValue("comment"), "Lovely light here.") << "trimmed";
    EXPECT_EQ(t->replyCount(), 31);
    // The trip starts at 30 and the post makes it 31. A save before the count went up would read
    // "30", and a second save on reload would add another entry.
    EXPECT_EQ(offlineSaves, std::vector<std::string>{"31"}) << "the stored copy follows the count";
    EXPECT_EQ(toastsSaying("INFO_ADD_REPLY"), 1u);
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_FALSE(covered(screen->inputView));
    ASSERT_EQ(screen->comments()->size(), 31u);
    EXPECT_EQ(screen->comments()->back()->text, "Lovely light here.");
    EXPECT_FALSE(screen->scrollToBottom) << "done once";
    // The table works out its visible rows at layout, so it is forced here before they are read.
    // With 31 comments the last row has index 30.
    window->layoutIfNeeded();
    auto visible = screen->table->indexPathsForVisibleRows();
    EXPECT_NE(std::find(visible.begin(), visible.end(), ui::IndexPath{0, 30}), visible.end()) << "the last row in sight";
}

TEST_F(TripCommentsActions, NewCommentAddedCountsAndSavesOnlyADownloadedTrip) {
    serveTrip(thread(2));
    for (bool downloaded : {true, false}) {
        SCOPED_TRACE(downloaded ? "downloaded" : "not downloaded");
        offlineSaves.clear();
        // Replaces the fixture's rule for this pass, before the screen opens, so the same trip id
        // is downloaded in one pass and not in the other.
        RLOfflineTripSlot::shared().isOfflineOfTrip = [downloaded](RLOfflineTripSlot::TripRef) { return downloaded; };
        auto t = trip(2);
        auto screen = openTrip(t);
        auto added = std::make_shared<OstraCommentInfo>();
        added->commentId = 77;
        // Called directly, without a post, so the count, the list and the scroll flag are seen as
        // the call itself leaves them. The count goes from 2 to 3 either way; only the save
        // depends on the download.
        screen->newCommentAdded(added);
        EXPECT_EQ(t->replyCount(), 3);
        EXPECT_EQ(screen->comments()->back(), added);
        EXPECT_TRUE(screen->scrollToBottom);
        EXPECT_EQ(offlineSaves.size(), downloaded ? 1u : 0u);
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
    }
}

TEST_F(TripCommentsActions, AFailedPostKeepsTheTextAndTheList) {
    signIn(kViewerId);
    serveTrip(thread(3));
    api.on("POST", kAdd, Reply::json({{"error_code", 40001}, {"prompt", "Too fast"}}, 400));
    auto t = trip(3);
    auto screen = openTrip(t);
    type(*screen, "Again?");
    ASSERT_TRUE(ui::sim::tap(screen->returnBtn));
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kAdd) == 1; }));
    ASSERT_TRUE(answered(screen));
    settle();
    // The text stays so that the user can send it again, and the HUD has to be gone or the bar
    // could not be used.
    EXPECT_EQ(screen->inputView->text(), "Again?");
    EXPECT_FALSE(covered(screen->inputView));
    EXPECT_EQ(screen->comments()->size(), 3u);
    EXPECT_EQ(t->replyCount(), 3);
    EXPECT_EQ(toastsSaying("INFO_ADD_REPLY"), 0u);
    ASSERT_FALSE(ui::AlertView::visibleAlerts().empty());
    EXPECT_EQ(ui::AlertView::visibleAlerts().front()->title, core::localized("ERROR_ADD_COMMENT_FAIL"));
}

// ---- The like ----

TEST_F(TripCommentsActions, LikeThenUnlikeSendsAddThenDeleteAndTheCountComesBack) {
    signIn(kViewerId);
    serveTrip({});
    api.on("POST", kLike, Reply::json({{"ok", true}}));
    api.on("POST", kUnlike, Reply::json({{"ok", true}}));
    auto t = trip(0, 3, false);
    auto screen = openTrip(t);
    const struct {
        const char* path;
        bool liked;
        int count;
        const char* toast;
        const char* label;
    } steps[] = {{kLike, true, 4, "INFO_BOOKMARK", "喜欢"}, {kUnlike, false, 3, "INFO_CANCEL_BOOKMARK", "取消"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.path);
        ui::sim::tap(screen->likeBtn);
        // Checked straight after the tap, before an answer is handled. A like covers the whole
        // view, whereas a post covers only the input bar.
        EXPECT_TRUE(covered(screen->view()));
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(s.path) == 1; }));
        ASSERT_TRUE(answered(screen));
        settle();
        const auto sent = api.requestsTo(s.path).front();
        EXPECT_EQ(sent.formValue("id"), std::to_string(kTripId));
        EXPECT_EQ(sent.formValue("type"), "0");
        EXPECT_EQ(t->isRecommended(), s.liked);
        EXPECT_EQ(t->recommenCount(), s.count);
        EXPECT_EQ(screen->likeBtn->isSelected(), s.liked);
        EXPECT_EQ(toastsSaying(s.toast), 1u);
        EXPECT_FALSE(covered(screen->view()));
        const auto events = outside::Analytics::events("喜欢旅程");
        ASSERT_FALSE(events.empty());
        // The last event is compared because the first step's event is still in the list when the
        // second step looks.
        EXPECT_EQ(events.back().label, s.label);
    }
}

TEST_F(TripCommentsActions, AFailedLikeChangesNothing) {
    signIn(kViewerId);
    serveTrip({});
    api.on("POST", kLike, Reply::withStatus(500));
    auto t = trip(0, 3, false);
    auto screen = openTrip(t);
    ui::sim::tap(screen->likeBtn);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kLike) == 1; }));
    ASSERT_TRUE(answered(screen));
    settle();
    // Checked only after the refusal was handled, so this holds for a screen that waits for the
    // answer as well as for one that changes first and rolls back.
    EXPECT_FALSE(t->isRecommended());
    EXPECT_EQ(t->recommenCount(), 3);
    EXPECT_FALSE(screen->likeBtn->isSelected());
    EXPECT_FALSE(covered(screen->view()));
    EXPECT_EQ(toastsSaying("INFO_BOOKMARK"), 0u);
}

// ---- Removing ----

TEST_F(TripCommentsActions, RemovingTheLastCommentBringsTheEmptyRowBack) {
    signIn(kAuthorId);
    serveTrip(thread(2));
    api.on("POST", kDelete, Reply::json({{"ok", true}}));
    auto t = trip(2);
    auto screen = openTrip(t);
    for (int left = 1; left >= 0; --left) {
        // Row 0 is removed both times, since the remaining comment moves up. Waiting for the list
        // to shrink keeps the second removal from starting while the first is still out.
        removeRow(*screen, 0);
        ASSERT_TRUE(rltest::runUntil([&] { return screen->comments()->size() == static_cast<size_t>(left); }));
        rltest::drain();
    }
    EXPECT_EQ(api.requestCount(kDelete), 2u);
    EXPECT_EQ(t->replyCount(), 0);
    // The extra parentheses keep the preprocessor from taking the comma inside the braces as a
    // separator between macro arguments.
    EXPECT_EQ(offlineSaves, (std::vector<std::string>{"1", "0"}));
    // No comments are left, yet the table has one row: the one carrying the empty text, which is a
    // plain cell and not a comment.
    ASSERT_EQ(screen->table->numberOfRowsInSection(0), 1);
    auto cell = screen->table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), core::localized("TRIP_COMMENTS_EMPTY"));
}

TEST_F(TripCommentsActions, AFailedRemovalKeepsTheRow) {
    signIn(kAuthorId);
    serveTrip(thread(2));
    api.on("POST", kDelete, Reply::json({{"error_code", 40300}, {"prompt", "No"}}, 403));
    auto t = trip(2);
    auto screen = openTrip(t);
    removeRow(*screen, 1);
    // An operation leaves the client's list only after its blocks ran.
    ASSERT_TRUE(rltest::runUntil(
        [&] { return api.requestCount(kDelete) == 1 && RLInterfaceManager::shared()->operations().empty(); }, 10,
        "the refused removal"));
    settle();
    rltest::advance(1);
    EXPECT_EQ(screen->comments()->size(), 2u);
    EXPECT_EQ(screen->table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(t->replyCount(), 2);
    EXPECT_TRUE(offlineSaves.empty());
}

// A removal answered after the list was fetched again finds its comment by
// id; one the new list no longer holds removes no row.
TEST_F(TripCommentsActions, ARemovalAnsweredAfterAReloadFindsItsCommentById) {
    signIn(kAuthorId);
    serveTrip(thread(4));
    auto t = trip(4);
    auto screen = openTrip(t);
    // A copy has the same id but another address, as happens when a reload replaces the objects
    // while a removal is out. Looking it up by pointer would find nothing.
    auto copy = std::make_shared<OstraCommentInfo>(*(*screen->comments())[2]);  // not an object held
    screen->comment(copy, true);
    ASSERT_EQ(screen->comments()->size(), 3u);
    for (const auto& held : *screen->comments()) EXPECT_NE(held->commentId, copy->commentId);
    EXPECT_EQ(screen->table->numberOfRowsInSection(0), 3);
    copy->commentId = 999;
    // No comment in the thread has id 999, so the list stays at 3 while the trip's count still
    // drops: 4 to 3 for the first removal, then 3 to 2 for this one.
    screen->comment(copy, true);
    EXPECT_EQ(screen->comments()->size(), 3u);
    EXPECT_EQ(screen->table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(t->replyCount(), 2) << "both removals happened on the server";
}

TEST_F(TripCommentsActions, OpeningADeleteButtonClosesTheOthers) {
    signIn(kAuthorId);
    serveTrip(thread(3));
    auto screen = openTrip();
    (*screen->comments())[0]->inEditing = true;
    auto cell = std::dynamic_pointer_cast<OstraCommentCell>(screen->table->cellForRowAtIndexPath({0, 2}));
    ASSERT_TRUE(cell);
    (*screen->comments())[2]->inEditing = true;
    // Rows 0 and 2 are both marked open by hand. The call must close row 0 and spare the row of
    // the cell passed in.
    screen->tableViewCellEnterEdit(*cell);
    EXPECT_FALSE((*screen->comments())[0]->inEditing);
    EXPECT_TRUE((*screen->comments())[2]->inEditing);
    // A tap anywhere then only closes it.
    ASSERT_TRUE(rltest::tapRow(screen->table, {0, 1}));
    EXPECT_FALSE((*screen->comments())[2]->inEditing);
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

// ---- Signed out ----

TEST_F(TripCommentsActions, SignedOutEveryActionAsksForASignInThenActsOnce) {
    serveTrip(thread(2));
    acceptTripPosts();
    api.on("POST", kLike, Reply::json({{"ok", true}}));
    auto t = trip(2);
    auto screen = openTrip(t);

    // The like.
    ASSERT_TRUE(ui::sim::tap(screen->likeBtn));
    rltest::advance(1);
    // A second passes without a request, which shows that the tap waits for the sign-in.
    EXPECT_EQ(api.requestCount(kLike), 0u);
    signInOnPrompt(kViewerId);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kLike) == 1; }));
    ASSERT_TRUE(answered(screen));
    settle();

    // A reply by row tap: no keyboard until a user is signed in, then the reply.
    OstraModel::sharedInstance()->setCurrentUserInfo(nullptr);
    ASSERT_TRUE(rltest::tapRow(screen->table, {0, 1}));
    rltest::advance(1);
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    // The target is not set either while signed out; the whole reply start is held back and runs
    // from the login block.
    EXPECT_FALSE(screen->replyTargetName());
    signInOnPrompt(kViewerId);
    rltest::drain();
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(screen->replyTargetId(), kOtherId);

    // Sending: what was written goes once, with its addressee, after the sign-in.
    screen->inputView->internalTextView()->insertText("See you there.");
    // Signing out after the text is written makes the send itself ask for a sign-in. The text and
    // its addressee must survive the prompt and the dismissal to be sent below.
    OstraModel::sharedInstance()->setCurrentUserInfo(nullptr);
    ASSERT_TRUE(ui::sim::tap(screen->returnBtn));
    rltest::advance(1);
    EXPECT_EQ(api.requestCount(kAdd), 0u);
    signInOnPrompt(kViewerId);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kAdd) == 1; }));
    ASSERT_TRUE(answered(screen));
    settle();
    const auto sent = api.requestsTo(kAdd).front();
    EXPECT_EQ(sent.formValue("comment"), ReplyText::prefix(nameOf(kOtherId), false) + "See you there.");
    EXPECT_EQ(sent.formValue("to"), std::to_string(kOtherId));
    // Two more seconds leave room for a duplicate, such as the login block and the first tap both
    // sending.
    rltest::advance(2);
    EXPECT_EQ(api.requestCount(kAdd), 1u) << "once";

    // The full-page reply, a second after the sign-in.
    OstraModel::sharedInstance()->setCurrentUserInfo(nullptr);
    ASSERT_TRUE(ui::sim::tap(viewLabelled(screen->replyView, "write comment")));
    rltest::advance(1);
    signInOnPrompt(kViewerId);
    // Time counts from the login block, which ran at the end of the sign-in helper. At 0.5 s
    // nothing is presented yet; at 1.5 s the one-second delay is over and the page is up.
    rltest::advance(0.5);
    EXPECT_FALSE(nav->presentedViewController());
    rltest::advance(1);
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController());
    ASSERT_TRUE(stack);
    auto page = std::dynamic_pointer_cast<OstraTravelItemAddCommentPageController>(stack->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->type, 0);
    EXPECT_EQ(page->remoteId, kTripId);
    EXPECT_FALSE(page->toUserName) << "not opened from a notification";
    EXPECT_FALSE(stack->navigationBar()->translucent);
}

TEST_F(TripCommentsActions, TheFullPageReplyAnswersTheNotificationsComment) {
    signIn(kViewerId);
    serveTrip(thread(4));
    auto screen = openTrip(trip(), [](OstraTripCommentsViewController& s) {
        // Comment 1001 is by kOtherId, and the checks on the addressee below rely on that. The
        // reply takes its user from this comment, with no row tapped.
        s.targetCommentId = 1001;
        s.fromNotificationCell = true;
    });
    ASSERT_TRUE(screen->notificationComment);
    ASSERT_TRUE(ui::sim::tap(viewLabelled(screen->view(), "write comment")));
    rltest::advance(1);
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController());
    ASSERT_TRUE(stack);
    auto page = std::dynamic_pointer_cast<OstraTravelItemAddCommentPageController>(stack->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->toUserName, nameOf(kOtherId));
    EXPECT_EQ(page->toUserId, kOtherId);
    EXPECT_EQ(page->type, 0);
}

TEST_F(TripCommentsActions, TheTripButtonOpensTheTripPage) {
    fakescreens::registerStandIn<fakescreens::FakeScreen<60>>("OstraTripViewController");
    serveTrip(thread(1));
    auto screen = openTrip(trip(), [](OstraTripCommentsViewController& s) { s.fromNotificationCell = true; });
    auto right = screen->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(right && right->customView);
    ASSERT_TRUE(ui::sim::tap(right->customView));
    rltest::advance(1);
    auto page = std::dynamic_pointer_cast<fakescreens::FakeScreenBase>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->number<uint64_t>("tripId"), kTripId);
}

// ---- The keyboard ----

TEST_F(TripCommentsActions, TheKeyboardShrinksTheViewFromThisScreensOwnRestingFrame) {
    signIn(kViewerId);
    serveTrip(thread(3));
    auto firstScreen = openTrip();
    // Taken before the keyboard shows, as the value the view must return to exactly once it is
    // gone.
    const ui::Rect firstFrame = firstScreen->view()->frame();
    firstScreen->inputView->becomeFirstResponder();
    rltest::advance(1);
    EXPECT_TRUE(firstScreen->likeBtn->isHidden());
    EXPECT_FALSE(firstScreen->returnBtn->isHidden());
    EXPECT_EQ(firstScreen->inputView->text(), "");
    EXPECT_LT(firstScreen->view()->frame().height(), firstFrame.height());
    firstScreen->inputView->resignFirstResponder();
    rltest::advance(1);
    EXPECT_EQ(firstScreen->view()->frame(), firstFrame);
    EXPECT_FALSE(firstScreen->likeBtn->isHidden());
    EXPECT_EQ(firstScreen->inputView->text(), core::localized("ADD_COMMENT"));

    // Another screen laid out otherwise keeps its own frame.
    auto second = OstraTripCommentsViewController::initWithDefaultView();
    second->setTrip(trip());
    auto stack = RLNavigationController::create(second);
    firstScreen->presentViewController(stack, false);
    rltest::advance(1);
    ASSERT_TRUE(rltest::runUntil([&] { return second->isModelLoaded(); }));
    // Set by hand to differ from the first screen's frame; it ends at 84 + 484 = 568.
    const ui::Rect secondFrame = {0, 84, 320, 484};
    second->view()->setFrame(secondFrame);
    second->inputView->becomeFirstResponder();
    rltest::advance(1);
    ASSERT_TRUE(second->restingFrame());
    EXPECT_EQ(*second->restingFrame(), secondFrame);
    second->inputView->resignFirstResponder();
    rltest::advance(1);
    EXPECT_EQ(second->view()->frame(), secondFrame);
    // The first screen still holds its own value after the second went through a full keyboard
    // cycle. A resting frame shared between screens would have been overwritten with the second
    // one's.
    EXPECT_EQ(*firstScreen->restingFrame(), firstFrame);
}

}  // namespace
}  // namespace commentstest
