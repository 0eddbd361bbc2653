// The user row and the follow lists against the fixture server: which key
// the users come from, the empty pictures, failed pages, row heights, the
// load-more row by tap and by drag, and the profile a tap opens.
#include <filesystem>

#include "app/net/OstraHTTPAccessor.h"
#include "app/people/OstraUserCell.h"
#include "app/people/OstraUserListController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "tests/app/people/PeopleListTestSupport.h"
#include "tests/support/ViewTexts.h"

namespace peopletest {
namespace {

// Tests register their answers on `api` before they call open(), because pushing the list is what
// makes it ask for its first page. Tests that open several lists in a loop pop back to the root at
// the end of each round, so no list is left under the next one.
class FollowList : public PeopleListTest {
protected:
    // The user and the type are set before the push, so the list already has both when it appears
    // and builds its request. Pass false for `waitForPage` when the first page is meant to fail:
    // isModelLoaded() then stays false and the wait would run out.
    std::shared_ptr<OstraUserListController> open(uint64_t userId, int type, bool waitForPage = true) {
        auto list = OstraUserListController::initWithDefaultView();
        list->userinfo = user(userId);
        list->type = type;
        push(list);
        if (waitForPage) {
            // EXPECT is used here since gtest's ASSERT macros return without a value and do not
            // compile in a function that returns the list.
            EXPECT_TRUE(rltest::runUntil([&] { return list->isModelLoaded(); }, 10, "the first page"));
            rltest::drain();
            // Layout is forced after the page is in, so tests can read rows and frames at once.
            window->layoutIfNeeded();
        }
        return list;
    }
    // Pages of the followers of user 5 by their "start".
    void servePages(Json first, Json second) {
        // The two pages are captured by value because the handler runs after servePages() has
        // returned. A request with any "start" gets the second page, so tests check the number
        // sent through starts().
        api.on("GET", "/users/5/followers", [first, second](const rltest::RecordedRequest& r) {
            return Reply::json(r.queryValue("start") ? second : first);
        });
    }
    // Keeps order and duplicates, so a comparison also proves where each user stands. `userList`
    // must not be null.
    static std::vector<uint64_t> ids(const OstraUserListController& list) {
        std::vector<uint64_t> out;
        for (const auto& u : *list.userList) out.push_back(u->userId);
        return out;
    }
};

// The row is used on its own, without a list or a server answer, so its frames depend on the 320
// point width and kHeight alone.
TEST_F(FollowList, TheRowShowsAvatarNameAndBioInItsFrames) {
    auto row = OstraUserCell::create("row");
    row->setFrame({0, 0, 320, OstraUserCell::kHeight});
    auto shown = user(8);
    row->setUser(shown);
    EXPECT_EQ(row->userName->text(), "user8");
    EXPECT_EQ(row->userDescription->text(), "Bio of 8");
    // The avatar ends at 15 + 44 = 59 and the texts start at 75, a gap of 16. They end at 75 + 220
    // = 295, which leaves 25 points at the right of a 320 wide row.
    EXPECT_EQ(row->avatar->frame(), ui::Rect(15, 12.5, 44, 44));
    EXPECT_EQ(row->userName->frame(), ui::Rect(75, 18, 220, 23));
    EXPECT_EQ(row->userDescription->frame(), ui::Rect(75, 40, 220, 17));
    EXPECT_EQ(row->userDescription->fit, ui::LabelFit::MayShortenContent) << "a long bio ends in an ellipsis";
    EXPECT_EQ(row->userDescription->lineBreakMode, ui::LineBreakMode::TruncateTail);
    EXPECT_TRUE(row->avatar->image()) << "the placeholder while the avatar cannot load";
    EXPECT_FALSE(row->editable()) << "no list of users offers the swipe-revealed button";
    EXPECT_TRUE(row->accessoryView());
    // Another user replaces every text; none empties the row.
    row->setUser(OstraUserInfo::userInfoFromDict(Json{{"id", 9}, {"name", "Ada"}}));
    EXPECT_EQ(row->userName->text(), "Ada");
    // The dictionary has no bio, so the earlier "Bio of 8" must be cleared and not left standing.
    // A reused row would otherwise show one user's bio under another's name.
    EXPECT_EQ(row->userDescription->text(), "");
    row->setUser(nullptr);
    EXPECT_EQ(row->userName->text(), "");
}

// A malformed answer still counts as a loaded page here: open() waits for isModelLoaded() in every
// case, including the ones that yield no users.
TEST_F(FollowList, UsersComeFromFriendsBeforeItemsAndBadAnswersGiveAnEmptyList) {
    struct Case {
        const char* what;
        Json answer;
        std::vector<uint64_t> ids;
    };
    // "friends" wins when it holds a list, and a null there falls back to "items". In the case
    // with mixed entries 1, null and "x" are skipped and user 4 is kept, so one bad entry does not
    // cost the whole page.
    const Case cases[] = {
        {"friends and items", {{"friends", users(1, 2)}, {"items", users(10, 3)}}, {1, 2}},
        {"items only", {{"items", users(10, 3)}}, {10, 11, 12}},
        {"friends null", {{"friends", nullptr}, {"items", users(10, 1)}}, {10}},
        {"items of a wrong type", {{"items", "many"}}, {}},
        {"entries that are no users", {{"items", {1, nullptr, "x", userJson(4)}}}, {4}},
        {"no list at all", {{"more", true}}, {}},
        {"not an object", Json::array({userJson(1)}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same path is registered again in each round, so the test relies on the newest answer
        // replacing the one before.
        api.on("GET", "/users/5/followers", Reply::json(c.answer));
        auto list = open(5, OstraUserListController::kFollowers);
        EXPECT_EQ(ids(*list), c.ids);
        // No load-more row under an empty list, whatever "more" says.
        EXPECT_EQ(list->table->numberOfRowsInSection(0),
                  c.ids.empty() ? 0 : static_cast<int>(c.ids.size()) + (list->more ? 1 : 0));
        EXPECT_EQ(c.ids.empty(), list->table->backgroundView() != nullptr) << "the empty picture";
        (void)nav->popToRootViewControllerAnimated(false);
        // Time moves on after the pop so that the next round pushes onto a settled stack.
        rltest::advance(1);
    }
}

// Signing in as user 5 makes that user's lists the own ones, while user 6 stands for anybody else.
// Path, title, picture and note are checked together because they all follow from the user and the
// type.
TEST_F(FollowList, AnEmptyFirstPageShowsTheTypesPictureForTheOwnOrAnotherUsersList) {
    signIn(5);
    struct Case {
        uint64_t userId;
        int type;
        const char* path;
        const char* title;
        const char* image;
        const char* note;  // what the empty list says under its picture (another's by name)
    };
    // The last case passes a bare 7 as the type and expects the followings path, title, picture
    // and note, the same as the second case.
    const Case cases[] = {
        {5, OstraUserListController::kFollowings, "/users/5/followings", "FOLLOWINGS_LIST", "userinfo_nofollowings",
         "PAD_USER_FOLLOWING_NOBODY_OWN"},
        {6, OstraUserListController::kFollowings, "/users/6/followings", "FOLLOWINGS_LIST",
         "userinfo_nofollowings_other", "PAD_USER_FOLLOWING_NOBODY"},
        {5, OstraUserListController::kFollowers, "/users/5/followers", "FOLLOWERS_LIST", "userinfo_nofollowers",
         "PAD_USER_FOLLOWER_NOBODY_OWN"},
        {6, OstraUserListController::kFollowers, "/users/6/followers", "FOLLOWERS_LIST", "userinfo_nofollowers_other",
         "PAD_USER_FOLLOWER_NOBODY"},
        {6, 7, "/users/6/followings", "FOLLOWINGS_LIST", "userinfo_nofollowings_other", "PAD_USER_FOLLOWING_NOBODY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        api.on("GET", c.path, Reply::json({{"items", Json::array()}, {"more", false}}));
        auto list = open(c.userId, c.type);
        EXPECT_EQ(api.lastRequest().path, c.path);
        EXPECT_EQ(api.lastRequest().query, "") << "the first page is the bare path";
        EXPECT_EQ(list->ostraTitle(), core::localized(c.title));
        EXPECT_EQ(list->noUserImageName, c.image);
        EXPECT_EQ(list->table->numberOfRowsInSection(0), 0);
        ASSERT_TRUE(list->table->backgroundView());
        // The own note is used as it stands, while the other one is a format that takes the user's
        // name, "user6" for user 6.
        const std::string note = c.userId == 5 ? core::localized(c.note) : core::format(core::localized(c.note), "user6");
        // Comparing the whole vector also proves that the picture carries no second text.
        EXPECT_EQ(rltest::textsIn(list->table->backgroundView()), std::vector<std::string>{note}) << "it says why";
        EXPECT_FALSE(list->table->scrollEnabled);
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

// The first answer is a 500 and the second a good page, so the request count tells whether the
// list asked again.
TEST_F(FollowList, AFailedFirstPageShowsNothingAndIsAskedAgainOnTheNextAppearance) {
    api.onSequence("GET", "/users/5/followers",
                   {Reply::json({{"prompt", "Busy"}, {"error_code", 40011}}, 500),
                    Reply::json({{"items", users(1, 2)}, {"more", false}})});
    auto list = open(5, OstraUserListController::kFollowers, false);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/users/5/followers") == 1; }));
    // The count reaches 1 when the server receives the request, which is before the list has its
    // answer. Waiting until the accessor holds no running request, and then draining, makes sure
    // the failure has been handled before the checks.
    ASSERT_TRUE(rltest::runUntil([&] { return list->accessor() && list->accessor()->transportRequests().empty(); }));
    rltest::drain();
    EXPECT_FALSE(list->isModelLoaded());
    EXPECT_EQ(list->table->numberOfRowsInSection(0), 0);
    // This separates a failure from an empty answer: with an empty page the background view is
    // set.
    EXPECT_FALSE(list->table->backgroundView()) << "no empty picture for a page that failed";
    EXPECT_FALSE(list->moreCell->isLoading());

    // Coming back to the list is the trigger for the retry; nothing is tapped or dragged.
    coverAndReturn();
    ASSERT_TRUE(rltest::runUntil([&] { return list->isModelLoaded(); }, 10, "the page asked again"));
    EXPECT_EQ(api.requestCount("/users/5/followers"), 2u);
    EXPECT_EQ(ids(*list), (std::vector<uint64_t>{1, 2}));

    coverAndReturn();
    EXPECT_EQ(api.requestCount("/users/5/followers"), 2u) << "a loaded list does not ask again";
}

// With three users and no further page the rows are 60, 60 and 69 high. With "more" they are 60,
// 60, 60 and 40, so the extra 9 points belong to a last row that shows a user.
TEST_F(FollowList, TheLastRowIsTallerWithoutALoadMoreRowWhichIsFortyHigh) {
    for (bool more : {false, true}) {
        SCOPED_TRACE(more);
        api.on("GET", "/users/5/followers", Reply::json({{"items", users(1, 3)}, {"more", more}}));
        auto list = open(5, OstraUserListController::kFollowers);
        auto& table = *list->table;
        ASSERT_EQ(table.numberOfRowsInSection(0), more ? 4 : 3);
        EXPECT_EQ(table.rectForRowAtIndexPath({0, 0}).height(), 60);
        EXPECT_EQ(table.rectForRowAtIndexPath({0, 2}).height(), more ? 60 : 69);
        if (more) {
            EXPECT_EQ(table.rectForRowAtIndexPath({0, 3}).height(), 40);
            // The load-more row is the list's own `moreCell` object, which is why other tests can
            // read its loading state directly.
            EXPECT_EQ(cellAt(table, 3), list->moreCell);
        }
        auto row = std::dynamic_pointer_cast<OstraUserCell>(cellAt(table, 1));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->user()->userId, 2u);
        // The identifier is compared as it stands, so renaming it in the list means changing it
        // here too.
        EXPECT_EQ(row->reuseIdentifier(), "tafdasf");
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

// The first page holds 12 users so that the list has an end to be dragged past.
TEST_F(FollowList, DraggingPastTheEndLoadsTheNextPageOnlyFromOnePointOn) {
    servePages({{"items", users(1, 12)}, {"more", true}}, {{"items", users(12, 3)}, {"more", false}});
    auto list = open(5, OstraUserListController::kFollowers);
    dragPastEnd(*list->table, 0.5);
    // Draining gives a wrongly started request the chance to reach the server before it is
    // counted.
    rltest::drain();
    EXPECT_EQ(api.requestCount("/users/5/followers"), 1u) << "half a point past the end loads nothing";

    dragPastEnd(*list->table, 30);
    // Checked straight after the drag, before the loop runs on and the answer can stop the row
    // again.
    EXPECT_TRUE(list->moreCell->isLoading());
    ASSERT_TRUE(rltest::runUntil([&] { return list->userList->size() == 15; }));
    // "-" marks the first request, which has no "start". The second sends 12, the number of users
    // held.
    EXPECT_EQ(starts(api.requestsTo("/users/5/followers")), (std::vector<std::string>{"-", "12"}));
    // The server repeated user 12: it shows twice, after the users held.
    EXPECT_EQ(list->userList->at(11)->userId, 12u);
    // Index 11 ends the first page (1 to 12) and index 12 begins the second (12 to 14). No user is
    // dropped, so 12 + 3 gives 15.
    EXPECT_EQ(list->userList->at(12)->userId, 12u);
    EXPECT_FALSE(list->more);
    EXPECT_FALSE(list->moreCell->isLoading());
    EXPECT_EQ(list->table->numberOfRowsInSection(0), 15);
}

TEST_F(FollowList, TwoQuickTapsOnTheLoadMoreRowAskOnce) {
    api.on("GET", "/users/5/followers", [](const rltest::RecordedRequest& r) {
        if (!r.queryValue("start")) return Reply::json({{"items", users(1, 3)}, {"more", true}});
        // The delay keeps the first request under way while the second tap lands. With an
        // immediate answer the test could not tell whether the second tap was ignored.
        return Reply::json({{"items", users(4, 2)}, {"more", false}}).after(0.2);
    });
    auto list = open(5, OstraUserListController::kFollowers);
    auto more = cellAt(*list->table, 3);
    ASSERT_EQ(more, list->moreCell);
    ASSERT_TRUE(ui::sim::tap(more));
    // The tap itself still succeeds, so it is the list and not the row's touch handling that has
    // to refuse the second request.
    ASSERT_TRUE(ui::sim::tap(more));
    ASSERT_TRUE(rltest::runUntil([&] { return list->userList->size() == 5; }));
    // One request without "start" and one with 3, the users held; a second load would add another
    // "3".
    EXPECT_EQ(starts(api.requestsTo("/users/5/followers")), (std::vector<std::string>{"-", "3"}));
    EXPECT_EQ(list->table->numberOfRowsInSection(0), 5);
}

// The next page is dropped without any HTTP answer, unlike the failed first page, which gets a 500
// with a body.
TEST_F(FollowList, AFailedNextPageStopsTheRowAndKeepsTheUsers) {
    api.on("GET", "/users/5/followers", [](const rltest::RecordedRequest& r) {
        if (!r.queryValue("start")) return Reply::json({{"items", users(1, 3)}, {"more", true}});
        return Reply::dropped();
    });
    auto list = open(5, OstraUserListController::kFollowers);
    ASSERT_TRUE(ui::sim::tap(cellAt(*list->table, 3)));
    // Both conditions are needed, since the server can count the request while the row is still
    // loading. At least two is accepted, so a dropped request that is sent again does not break
    // the test.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/users/5/followers") >= 2 && !list->moreCell->isLoading(); }));
    EXPECT_EQ(list->userList->size(), 3u);
    EXPECT_TRUE(list->more) << "the row stays to try again";
    EXPECT_EQ(list->table->numberOfRowsInSection(0), 4);
}

// The second row is tapped, so a list that passed on its first user would be noticed.
TEST_F(FollowList, TappingAUserOpensTheProfileWithThatUser) {
    api.on("GET", "/users/5/followings", Reply::json({{"friends", users(1, 2)}, {"more", false}}));
    auto list = open(5, OstraUserListController::kFollowings);
    ASSERT_TRUE(ui::sim::tap(cellAt(*list->table, 1)));
    auto profile = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->className(), "FakeScreen60");
    // The profile receives the user object itself under "userInfo", not just an id.
    auto shown = profile->values["userInfo"].object<OstraUserInfo>();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->userId, 2u);
}

TEST_F(FollowList, TheListDrawsInBothLanguages) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // The language is set before the list is opened, so the title and the rows are built in
        // it.
        core::setPreferredLanguages({language});
        api.on("GET", "/users/5/followers", Reply::json({{"items", users(1, 4)}, {"more", true}}));
        auto list = open(5, OstraUserListController::kFollowers);
        EXPECT_EQ(nav->topViewController(), list);
        // The titles are written out here, so a missing translation shows, which a comparison
        // through core::localized() would hide. std::string is needed because == on two char
        // pointers compares addresses.
        EXPECT_EQ(list->ostraTitle(), std::string(language) == "en" ? "Followers" : "粉丝");
        const auto png = home.root() / (std::string("followers_") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        // The size only rules out an empty picture; what is drawn is not compared.
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        EXPECT_EQ(list->table->frame().width(), 320);
        // Row 4 is the load-more row, so its lower edge is 4 * 60 + 40 = 280. The last user row
        // keeps 60 because another row follows it.
        EXPECT_EQ(list->table->rectForRowAtIndexPath({0, 4}).maxY(), 4 * 60 + 40);
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

}  // namespace
}  // namespace peopletest
