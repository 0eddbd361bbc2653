// The seeded comment thread read by the app's waypoint comments screen: two
// pages of replies (at most 50 each, from "start"), replies that name their
// user, an author of a 30-letter name, the waypoints of nine likers and of
// none; and the moderator, whose user dictionary lets her delete any
// comment, which others cannot.
#include <algorithm>

#include <gtest/gtest.h>

#include "app/feed/FeedClasses.h"
#include "app/feed/OstraCommentsViewController.h"
#include "app/feed/OstraLikeViewController.h"
#include "app/model/OstraCommentInfo.h"
#include "app/net/OstraBusinessRequest.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "platform/http/CookieStorage.h"
#include "platform/ui/Application.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/AppAgainstStandIn.h"
#include "tools/roamlight-api/Store.h"

namespace standintest {
namespace {

// The app's screens and the server run in one process, so a test can act through the screen and
// then look straight into the store. The members are destroyed in reverse order: the window and
// the controllers go before the server, and the temporary home goes last.
class CommentThread : public ::testing::Test {
protected:
    rltest::TempHome home;
    StandIn api;
    std::shared_ptr<ui::Window> window = ui::Window::create();
    std::shared_ptr<RLNavigationController> nav;
    std::vector<standin::Item> waypoints;

    void SetUp() override {
        // Comes before launch, so that whatever the app sends from there on goes to this server.
        pointAppAt(api);
        ui::Screen::mainScreen().usePhone();
        shell::registerShellClasses();
        registerFeedClasses();
        (void)ui::Application::sharedApplication()->launch(Json::object());
        nav = RLNavigationController::create(std::make_shared<ui::ViewController>());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        OstraModel::sharedInstance()->rootNavigationController = nav;
        // The name must match exactly one trip, since front() is taken from the result. A fatal
        // failure in SetUp keeps the test body from running on missing data.
        auto trips = api.server().store().withField("trip", "name", "California coast, Highway 1");
        ASSERT_EQ(trips.size(), 1u);
        // The order of this list matters to the tests: the first waypoint has the long thread, the
        // second the nine likers, and the last has neither comments nor likes.
        waypoints = api.server().store().children("waypoint", trips.front().id);
        // With fewer than three, the first, second and last would not be three different
        // waypoints.
        ASSERT_GE(waypoints.size(), 3u);
    }
    // Runs before the members are destroyed, so the app lets go of the server while it still
    // exists.
    void TearDown() override { forgetAppPointing(); }

    // The screen of a seeded waypoint, pushed and loaded.
    std::shared_ptr<OstraCommentsViewController> open(const standin::Item& point) {
        // Fetched without signing in, so the waypoint must be visible to anyone. For waypoint 34
        // of trip 12 the path is "trips/12/waypoints/34/".
        Json answer =
            jsonOf(Client(api.baseUrl())
                       .get("trips/" + std::to_string(point.parent) + "/waypoints/" + std::to_string(point.id) + "/"));
        auto screen = OstraCommentsViewController::initWithDefaultView();
        screen->setWaypoint(OstraWaypoint::waypointFromDict(answer));
        nav->pushViewController(screen, false);
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(rltest::runUntil([&] { return screen->isModelLoaded(); }));
        rltest::drain();
        return screen;
    }
    // Signs the app in as a seeded user (the shared cookies) with the user
    // dictionary of the sign-in answer.
    void signInApp(const std::string& name, const std::string& password) {
        Client app(api.baseUrl(), http::CookieStorage::shared());
        auto answer = app.signIn(name, password);
        // Leaves only this helper and not the test that called it, so the caller has to check the
        // signed-in user itself.
        ASSERT_EQ(answer.statusCode, 200);
        OstraModel::sharedInstance()->setCurrentUserInfo(OstraUserInfo::userInfoFromDict(jsonOf(answer)));
    }
};

TEST_F(CommentThread, TheLongThreadComesInTwoPagesWithRepliesNamingTheirUsers) {
    auto screen = open(waypoints.front());
    ASSERT_EQ(screen->comments()->size(), 50u);
    EXPECT_EQ(screen->commentsCount(), 64);
    // Fifty comments, the load-more row and one row that is there even without comments: the empty
    // waypoint in the next test still has 1.
    EXPECT_EQ(screen->table->numberOfRowsInSection(2), 52) << "with the load-more row";
    screen->loadMore();
    ASSERT_TRUE(rltest::runUntil([&] { return screen->comments()->size() == 64; }));
    const auto& held = *screen->comments();
    size_t replies = 0, longNames = 0;
    for (size_t i = 0; i < held.size(); ++i) {
        if (i > 0) {
            EXPECT_LE(held[i - 1]->date, held[i]->date) << "oldest first";
        }
        const std::string text = held[i]->text.value_or("");
        if (text.rfind("Reply ", 0) == 0) {
            ++replies;
            // A reply must name the user of the comment just before it: after one by "ana" the
            // text has to contain "ana: ". This relies on the first comment of the thread not
            // being a reply.
            EXPECT_NE(text.find(held[i - 1]->userInfo->userName + ": "), std::string::npos) << text;
        }
        // Adds 1 for a match and 0 otherwise. The size is in bytes, which equals letters for plain
        // ASCII names.
        longNames += held[i]->userInfo->userName.size() == 30;
    }
    EXPECT_EQ(replies, 16u) << "every fourth";
    EXPECT_GT(longNames, 0u);
    // The thread's waypoint kept its photo.
    EXPECT_TRUE(screen->waypoint()->hasPhoto());
}

TEST_F(CommentThread, OneWaypointHasNineLikersAndTheLastNoCommentsNorLikes) {
    auto liked = open(waypoints[1]);
    EXPECT_EQ(liked->likeViewController()->likeCount(), 9);
    EXPECT_EQ(liked->likeViewController()->users().size(), 9u);
    // Back to the empty root first, so the second screen is not stacked on the one just checked.
    nav->popToRootViewControllerAnimated(false);
    rltest::advance(1);
    auto quiet = open(waypoints.back());
    EXPECT_TRUE(quiet->comments()->empty());
    EXPECT_EQ(quiet->commentsCount(), 0);
    EXPECT_EQ(quiet->likeViewController()->likeCount(), 0);
    EXPECT_EQ(quiet->table->numberOfRowsInSection(2), 1);
}

TEST_F(CommentThread, TheModeratorMayDeleteAnyCommentAndOthersOnlyTheirs) {
    const auto first = waypoints.front();
    auto thread = api.server().store().children("comment", first.id);
    ASSERT_FALSE(thread.empty());
    // Someone who neither wrote it nor owns the waypoint is refused.
    uint64_t author = thread.front().owner;
    auto others = seedUsers();
    // Passes over the comment's author, the waypoint's owner and the moderator, so the 403 below
    // can only come from having no right to the comment.
    const auto stranger = std::find_if(others.begin(), others.end(), [&](const SeedUser& u) {
        return u.id != author && u.id != first.owner && u.name != "ines";
    });
    ASSERT_NE(stranger, others.end());
    Client strangerClient(api.baseUrl());
    ASSERT_EQ(strangerClient.signIn(stranger->name, stranger->password).statusCode, 200);
    EXPECT_EQ(strangerClient.post("comments/delete/", {{"id", std::to_string(thread.front().id)}}).statusCode, 403);

    // The moderator's own user says so, so every row opens for her.
    signInApp("ines", "moderate-kindly");
    ASSERT_TRUE(OstraModel::sharedInstance()->currentUserInfo()->privilegeDeleteComments);
    auto screen = open(first);
    for (const auto& comment : *screen->comments()) EXPECT_TRUE(screen->canDelete(*comment));
    // Copied out of the list, because its id is still needed after the screen has removed it.
    auto doomed = screen->comments()->front();
    ASSERT_NE(doomed->userInfo->userId, OstraModel::sharedInstance()->currentUserInfo()->userId);
    auto request = OstraBusinessRequest::create<OstraRemoveCommentBusinessRequest>();
    // The screen is told of the result as the request's delegate, and that is how its count gets
    // from 64 to 63.
    request->setDelegate(std::static_pointer_cast<OstraRemoveCommentBusinessRequestDelegate>(screen));
    request->removeComment(doomed);
    ASSERT_TRUE(rltest::runUntil([&] { return screen->commentsCount() == 63; }));
    // The count shows only what the screen believes; the store shows that the comment is really
    // gone.
    EXPECT_FALSE(api.server().store().item("comment", doomed->commentId));
}

}  // namespace
}  // namespace standintest
