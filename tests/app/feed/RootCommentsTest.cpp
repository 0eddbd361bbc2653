// The waypoint comments opened from a notification, a link or a page: the
// one scroll to the target comment, the trip button, and the full-page
// reply to the target's author.
#include "app/feed/OstraRootCommentsViewController.h"
#include "app/widgets/ScreenByName.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/NavigationItem.h"
#include "tests/app/feed/CommentsTestSupport.h"

namespace commentstest {
namespace {

// Opens the root comments screen on a served thread and follows what a load does with
// targetCommentId and scrollToTargetComment. The thread has to be served and both fields set
// before the push, since the first load already reads them. A load at the top looks for the
// target, leaves it in notificationComment when found and clears the flag either way; the
// full-page reply then takes its addressee from there. openRoot() returns once that first load has
// been answered, reload() repeats the load on the same screen, and replyPage() fetches the form
// presented over it.
class RootComments : public CommentsTest {
protected:
    RootComments() { skipDeleteHints(); }

    std::shared_ptr<OstraRootCommentsViewController> openRoot(uint64_t target, bool scroll = true) {
        auto screen = OstraRootCommentsViewController::initWithDefaultView();
        screen->setWaypoint(waypoint());
        screen->targetCommentId = target;
        screen->scrollToTargetComment = scroll;
        // The target and the flag are in place by now; set after the push, they could miss the
        // first load.
        nav->pushViewController(screen, false);
        rltest::drain();
        window->layoutIfNeeded();
        EXPECT_TRUE(rltest::runUntil([&] { return screen->isModelLoaded(); }));
        EXPECT_TRUE(answered(screen));
        rltest::drain();
        return screen;
    }
    static double rowTop(OstraRootCommentsViewController& screen, size_t index) {
        // The content offset at which this comment's row stands at the top of the list.
        // indexPathOfComment() turns the comment's index into its place in the table.
        return screen.table->rectForRowAtIndexPath(OstraCommentsViewController::indexPathOfComment(index)).y();
    }
    void reload(OstraRootCommentsViewController& screen) {
        // The model is already loaded, so isModelLoaded() can't tell when a reload is done.
        // Counting the requests beforehand lets the wait end on the new one.
        const size_t before = api.requestCount(repliesPath());
        screen.loadModel();
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(repliesPath()) == before + 1; }));
        ASSERT_TRUE(answered(std::static_pointer_cast<OstraViewControllerBase>(screen.shared_from_this())));
        rltest::drain();
    }
    std::shared_ptr<OstraTravelItemAddCommentPageController> replyPage() {
        // Null when nothing is presented, when it isn't a navigation stack, or when another screen
        // is on top. Tests use this to check that the form is not open.
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController());
        return stack ? std::dynamic_pointer_cast<OstraTravelItemAddCommentPageController>(stack->topViewController())
                     : nullptr;
    }
};

// Found at offset 0: its row to the top, kept as the comment answered, the
// flag cleared. Not found (deleted, or beyond the first page): the flag
// cleared, nothing scrolled, nobody answered.
TEST_F(RootComments, TheTargetIsLookedForOnceFromTheTop) {
    serve(thread(80));  // the first page holds 50
    const struct {
        const char* what;
        uint64_t target;
        // Index in the thread: ids run from 1000, so 1030 is comment 30. Comment 70 is in the
        // thread of 80 but not among the first 50.
        std::optional<size_t> found;
    } cases[] = {
        {"on the first page", 1030, 30},
        {"deleted meanwhile", 999999, std::nullopt},
        {"beyond the first page", 1070, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = openRoot(c.target);
        // Holds for all three cases: a target that isn't found is given up, so a later load can't
        // make the list jump.
        EXPECT_FALSE(screen->scrollToTargetComment);
        if (c.found) {
            ASSERT_TRUE(screen->notificationComment);
            EXPECT_EQ(screen->notificationComment->commentId, c.target);
            EXPECT_DOUBLE_EQ(screen->table->contentOffset().y, rowTop(*screen, *c.found));
        } else {
            EXPECT_FALSE(screen->notificationComment);
            EXPECT_DOUBLE_EQ(screen->table->contentOffset().y, 0);
        }
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
    }
}

TEST_F(RootComments, AScrolledListKeepsTheTargetForALoadAtTheTop) {
    serve(thread(40));
    // Opened with the flag off, so the first load leaves the target alone and the test can set the
    // flag at a moment of its choosing.
    auto screen = openRoot(1020, false);
    // The user has scrolled when the target is set and a page arrives.
    screen->scrollToTargetComment = true;
    // Five points are enough to count as scrolled. The load must then leave the user's place
    // alone.
    screen->table->setContentOffset({0, 5});
    reload(*screen);
    ASSERT_DOUBLE_EQ(screen->table->contentOffset().y, 5);
    EXPECT_TRUE(screen->scrollToTargetComment) << "kept for a later load";
    EXPECT_FALSE(screen->notificationComment);
    screen->table->setContentOffset({0, 0});
    // The same load as before, but now from offset 0: this time the search runs and the flag is
    // used up.
    reload(*screen);
    EXPECT_FALSE(screen->scrollToTargetComment);
    ASSERT_TRUE(screen->notificationComment);
    EXPECT_EQ(screen->notificationComment->commentId, 1020u);
    EXPECT_DOUBLE_EQ(screen->table->contentOffset().y, rowTop(*screen, 20));
}

TEST_F(RootComments, WithoutTheFlagNothingIsLookedFor) {
    serve(thread(40));
    // The target is a comment the first page does hold, so only the flag being off keeps it from
    // being found.
    auto screen = openRoot(1030, false);
    EXPECT_FALSE(screen->notificationComment);
    EXPECT_DOUBLE_EQ(screen->table->contentOffset().y, 0);
}

TEST_F(RootComments, TheFullPageReplyAnswersTheTargetsAuthorAfterASignIn) {
    serve(thread(10));
    // The first id is in the thread of ten and the second is not, which gives a reply with an
    // addressee and one without.
    for (uint64_t target : {uint64_t{1003}, uint64_t{999999}}) {
        SCOPED_TRACE(target);
        // The round before has signed in, so each round signs out again; otherwise the second
        // would skip the sign-in screen.
        OstraModel::sharedInstance()->setCurrentUserInfo(nullptr);
        auto screen = openRoot(target);
        // Signed out: the sign-in screen first (kept, unlike the opened form).
        ASSERT_TRUE(ui::sim::tap(viewLabelled(screen->replyView, "write comment")));
        rltest::advance(1);
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController());
        // Accepts the sign-in screen either inside a navigation stack or presented by itself.
        auto login = std::dynamic_pointer_cast<LoginDouble>(stack ? stack->topViewController()
                                                                  : nav->presentedViewController());
        // loginBlock holds what is to happen after the sign-in; without it the tap on the reply
        // field would be lost.
        ASSERT_TRUE(login && login->loginBlock);
        EXPECT_FALSE(replyPage());
        nav->dismissViewControllerAnimated(false);
        rltest::advance(1);
        // The user must be set before the block runs, because the block opens the form for whoever
        // is signed in.
        signIn(kViewerId);
        login->loginBlock();
        rltest::advance(2);
        auto page = replyPage();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->remoteId, kWaypointId);
        EXPECT_EQ(page->type, 1);
        if (target == 1003) {
            // Comment 1003 was written by kOtherId, so the form is addressed to that user and not
            // to the waypoint's author by default.
            EXPECT_EQ(page->toUserName, nameOf(kOtherId));
            EXPECT_EQ(page->toUserId, kOtherId);
        } else {
            EXPECT_FALSE(page->toUserName) << "a deleted target answers nobody";
        }
        nav->dismissViewControllerAnimated(false);
        rltest::advance(1);
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
    }
}

TEST_F(RootComments, TheTripButtonOpensTheTripAtTheWaypoint) {
    fakescreens::registerStandIn<fakescreens::FakeScreen<61>>("OstraTripViewController");
    serve(thread(2));
    auto screen = openRoot(0, false);
    auto right = screen->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(right && right->customView);
    EXPECT_EQ(right->customView->accessibilityLabel, "trip");
    ASSERT_TRUE(ui::sim::tap(right->customView));
    rltest::advance(1);
    auto page = std::dynamic_pointer_cast<fakescreens::FakeScreenBase>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->number<uint64_t>("tripId"), kTripId);
    // The waypoint goes along as an object, so that the trip screen can scroll to it.
    auto point = page->object<OstraWaypoint>("waypointScrollTo");
    ASSERT_TRUE(point);
    EXPECT_EQ(point->remoteId, kWaypointId);
}

TEST_F(RootComments, OpenedByNameItTakesTheNotificationsKeys) {
    serve(thread(5));
    // Built from its class name and a set of keys, the way a notification opens it, with no setter
    // called by the test.
    auto screen = std::dynamic_pointer_cast<OstraRootCommentsViewController>(
        ScreenByName::make(OstraRootCommentsViewController::kClassName,
                           {{"scrollToTargetComment", ui::Value(true)},
                            {"waypoint", ui::Value(waypoint())},
                            {"targetCommentId", ui::Value(uint64_t{1002})}},
                           "test"));
    ASSERT_TRUE(screen);
    // The flag is read before the push, because the first load clears it.
    EXPECT_TRUE(screen->scrollToTargetComment);
    EXPECT_EQ(screen->targetCommentId, 1002u);
    ASSERT_TRUE(screen->waypoint());
    nav->pushViewController(screen, false);
    ASSERT_TRUE(rltest::runUntil([&] { return screen->isModelLoaded(); }));
    ASSERT_TRUE(answered(screen));
    rltest::drain();
    ASSERT_TRUE(screen->notificationComment);
    // Id 1002 is the third of the five comments, so the keys alone are enough for the search to
    // find it.
    EXPECT_EQ(screen->notificationComment->commentId, 1002u);
}

}  // namespace
}  // namespace commentstest
