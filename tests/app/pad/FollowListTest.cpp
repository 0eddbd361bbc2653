// Tile rows and the tablet's follow lists: followings, followers, search.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/pad/RLPadUserDetailsTitleView.h"
#include "app/pad/RLPadUserFollowViewControllers.h"
#include "app/pad/RLPadUserPageViewController.h"
#include "app/pad/RLPadUserViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Settings.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"
#include "tests/app/pad/PadTestSupport.h"

namespace {

using padtest::PadTest;
using padtest::Reply;

// Ids run upwards from `from` and names repeat them, so usersJson(10, 7) gives user10 to user16
// and a test can work out which user belongs in which tile.
Json usersJson(uint64_t from, int count, int relation = 1) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const uint64_t id = from + static_cast<uint64_t>(i);
        list.push_back(padtest::userJson(id, "user" + std::to_string(id), relation));
    }
    return list;
}

// Goes through the same JSON shape as the served users, so objects built here and objects read
// from an answer carry the same fields.
std::shared_ptr<OstraUserInfo> userWithId(uint64_t id, int relation = 1) {
    return OstraUserInfo::userInfoFromDict(padtest::userJson(id, "user" + std::to_string(id), relation));
}

// A list controller that records the segues its tiles ask for.
class RecordingList : public RLViewController {
public:
    std::vector<std::pair<std::string, ui::Value>> segues;
    // Does not call the base class, so a tap leaves a record here and opens no scene.
    void performSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) override {
        segues.emplace_back(identifier, sender);
    }
};

// The nib is registered before it is loaded by class name, and loading from it gives the row its
// tiles; a row built with make_shared would have none.
std::shared_ptr<RLPadUserFollowCell> followRow() {
    RLPadUserFollowCell::registerNib();
    return ui::Nib::loadObject<RLPadUserFollowCell>(RLPadUserFollowCell::kClassName);
}

// Ids start at 100, so the item at position i can be recognised as user 100 + i.
std::vector<ui::Value> usersAsItems(int count) {
    std::vector<ui::Value> items;
    for (int i = 0; i < count; ++i) items.emplace_back(userWithId(static_cast<uint64_t>(100 + i)));
    return items;
}

class TileRowTest : public PadTest {};

TEST_F(TileRowTest, ARowShowsItsItemsInTheFirstTilesAndHidesTheRest) {
    struct Case {
        int items;
        int shown;
    };
    // The last case has more items than the row has tiles: users 100 to 102 are shown, 103 and 104
    // are left out.
    for (const auto& c : {Case{2, 2}, Case{0, 0}, Case{3, 3}, Case{5, 3}}) {
        SCOPED_TRACE(c.items);
        auto row = followRow();
        ASSERT_TRUE(row);
        row->setItems(usersAsItems(c.items));
        row->updateUI();
        for (int i = 0; i < RLPadUserFollowCell::kTilesPerRow; ++i) {
            auto tile = std::dynamic_pointer_cast<RLPadUserFollowCellCoverView>(row->tileAt(i));
            ASSERT_TRUE(tile);
            EXPECT_EQ(tile->isHidden(), i >= c.shown);
            if (i < c.shown) {
                EXPECT_EQ(tile->user()->userId, static_cast<uint64_t>(100 + i));
            }
        }
    }
}

TEST_F(TileRowTest, TheBaseRowHoldsNoTiles) {
    auto row = std::make_shared<RLPadContainerCell>(ui::TableViewCellStyle::Default, "row");
    auto tile = std::make_shared<RLPadContainerCellCoverView>(ui::Rect(0, 0, 10, 10));
    // The tag marks this view as a tile of the row, so it is the row's own count of zero, not a
    // missing tile, that keeps it empty.
    tile->tag = RLPadContainerCell::kTileTagBase;
    row->contentView()->addSubview(tile);
    row->setItems(usersAsItems(2));
    row->updateUI();
    EXPECT_EQ(row->dataCount(), 0);
    EXPECT_FALSE(tile->data.object<OstraUserInfo>()) << "nothing is shown";
}

TEST_F(TileRowTest, ATileTapAsksTheRowsControllerOrNothingWithoutOne) {
    auto row = std::make_shared<RLPadContainerCell>(ui::TableViewCellStyle::Default, "row");
    auto tile = std::make_shared<RLPadContainerCellCoverView>(ui::Rect(0, 0, 10, 10));
    row->contentView()->addSubview(tile);
    // The tile is built in code, so nothing has called awakeFromNib for it; the test does so
    // before the first tap.
    tile->awakeFromNib();
    tile->data = ui::Value(std::string("item"));
    ASSERT_TRUE(ui::sim::tap(tile)) << "the tile takes the finger";  // no controller: inert
    auto list = std::make_shared<RecordingList>();
    row->setViewController(list);
    ASSERT_TRUE(ui::sim::tap(tile));
    // Exactly one segue after two taps: the first tap, made before the row had a controller, was
    // dropped and not kept for later.
    ASSERT_EQ(list->segues.size(), 1u);
    EXPECT_EQ(list->segues[0].first, RLPadContainerCellCoverView::kDetailSegue);
    EXPECT_EQ(list->segues[0].second.get<std::string>(), "item");
}

TEST_F(TileRowTest, AFollowTileShowsTheRelation) {
    struct Case {
        int relation;
        const char* titleKey;  // nullptr: the button is hidden
        const char* mark;      // nullptr: no mark
    };
    // A mark appears for 4 and 2, the relations that show FRIEND and FOLLOWED. 1 and 0 look the
    // same, and -1 hides the button altogether.
    const Case cases[] = {
        {4, "FRIEND", "user_info_friend_friendmark"},
        {2, "FOLLOWED", "user_info_friend_followingmark"},
        {1, "FOLLOW", nullptr},
        {0, "FOLLOW", nullptr},
        {-1, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relation);
        auto row = followRow();
        row->setItems({ui::Value(userWithId(5, c.relation))});
        row->updateUI();
        auto tile = std::dynamic_pointer_cast<RLPadUserFollowCellCoverView>(row->tileAt(0));
        EXPECT_EQ(tile->relationButtonView->isHidden(), c.titleKey == nullptr);
        if (c.titleKey) {
            EXPECT_EQ(tile->relationButtonView->titleForState(ui::ControlStateNormal), core::localized(c.titleKey));
        }
        // Without a mark the image has to be null, so a mark left in the view would fail here.
        EXPECT_EQ(tile->relationMarkView->image(), c.mark ? ui::imageNamed(c.mark) : nullptr);
        EXPECT_EQ(tile->nameLabel->text(), "user5");
        EXPECT_EQ(tile->followerLabel->text(), "Followers 43");
    }
}

// A row as wide as the side panel widens its tiles, so a name such as
// "greta_roams" has the tile's width, not a fixed 96 pt; the avatar stays centred.
TEST_F(TileRowTest, AWideRowGivesItsTilesAndTheirNamesTheRoom) {
    for (double width : {320.0, 520.0}) {
        SCOPED_TRACE(width);
        auto row = followRow();
        row->setFrame({0, 0, width, row->frame().height()});
        row->setItems({ui::Value(userWithId(5))});
        row->updateUI();
        // Frames are read right after this, and the tiles take their new width in layout, not in
        // setFrame or updateUI.
        row->layoutIfNeeded();
        auto tile = std::dynamic_pointer_cast<RLPadUserFollowCellCoverView>(row->tileAt(0));
        ASSERT_TRUE(tile);
        const double tileWidth = tile->frame().width();
        // This floor is the stricter check for the 320 row, where the next line asks for 320 - 48
        // - 3 = 269, or about 90 a tile. For the 520 row the next line is stricter: 469, or about
        // 156 a tile.
        EXPECT_GE(tileWidth, 100);
        EXPECT_GE(3 * tileWidth, width - 4 * 12 - 3) << "the tiles take the row";
        EXPECT_DOUBLE_EQ(tile->nameLabel->frame().width(), tileWidth - 4);
        // The avatar is checked by its middle with half a point of tolerance, because centring it
        // may round to a pixel.
        EXPECT_NEAR(tile->avatarImageView->frame().midX(), tileWidth / 2, 0.5);
        EXPECT_DOUBLE_EQ(tile->relationButtonView->frame().width(), tileWidth - 20);
    }
}

TEST_F(TileRowTest, TheSignedInUsersOwnTileOpensNothing) {
    // The current user and the tile's user come from two separate calls with the same id, 5, as
    // they would come from two answers.
    OstraModel::sharedInstance()->setCurrentUserInfo(userWithId(5, 5));
    auto row = followRow();
    auto list = std::make_shared<RecordingList>();
    row->setViewController(list);
    row->setItems({ui::Value(userWithId(5)), ui::Value(userWithId(6))});
    row->updateUI();
    row->layoutIfNeeded();  // as its list lays it out
    // The own tile still takes the tap, so the finger does not fall through to a view behind it;
    // what is missing is the segue. The second tile then shows that taps do work in this very row.
    ASSERT_TRUE(ui::sim::tap(row->tileAt(0))) << "the own tile takes the finger";
    EXPECT_TRUE(list->segues.empty());
    ASSERT_TRUE(ui::sim::tap(row->tileAt(1)));
    ASSERT_EQ(list->segues.size(), 1u);
    EXPECT_EQ(list->segues[0].first, pad::kSegueToUser);
}

// Offers two ways to a list. open() pushes a list on its own, which is enough for rows, titles and
// paging. openFollowingPane() and openOwnPage() build the user page inside its holder, which tests
// need when a tap has to reach the page, its panel or the navigation stack.
class FollowListTest : public PadTest {
protected:
    template <class T = RLPadUserFollowingViewController>
    std::shared_ptr<T> open(uint64_t userId, int following = 7, int fans = 43) {
        auto list = pad::makeScreen<T>();
        if (!list) {
            ADD_FAILURE() << "the list scene";
            return nullptr;
        }
        auto user = userWithId(userId);
        // The counts are set on the user by hand and do not come from the served list, so a title
        // can show 43 over a list of 20. The user is given to the list before it is pushed, so it
        // is there when the view loads.
        user->followingCount = following;
        user->fanCount = fans;
        list->setUser(user);
        push(list);
        return list;
    }
    void serve(const std::string& path, const Json& answer, int status = 200) {
        // Serving a path again replaces its answer, and tests use this to change what the next
        // request gets in the middle of a run.
        api.on("GET", path, Reply::json(answer, status));
    }
    rltest::RecordedRequest last(const std::string& path) const {
        auto recorded = api.requestsTo(path);
        // An empty request stands in when nothing was recorded, so a missing request shows up as a
        // failed comparison and back() is not called on an empty vector.
        return recorded.empty() ? rltest::RecordedRequest{} : recorded.back();
    }
    template <class T>
    bool loaded(const std::shared_ptr<T>& list, size_t count) {
        // Looks at the users alone, not at the table, so callers drain the run loop before they
        // read rows. It is satisfied by `count` or more, and at once if the list already holds
        // that many.
        return rltest::runUntil([&] { return list->users && list->users->size() >= count; }, 10, "the users");
    }
    // User 1's page above the tabs and its following pane, opened by a finger
    // on the following count as the app opens it.
    std::shared_ptr<RLPadUserFollowingViewController> openFollowingPane() {
        // Serves the profile itself, before the page that asks for it is pushed; openOwnPage()
        // leaves that to its caller.
        serve("/users/1/", padtest::userJson(1, "user1"));
        holder = pad::makeScreen<RLPadUserPageViewController>();
        if (!holder) {
            ADD_FAILURE() << "the user page scene";
            return nullptr;
        }
        holder->setUser(userWithId(1));
        push(holder);
        settle();
        auto children = holder->childViewControllers();
        // The holder is an outer shell; the page with the counts and the side panel is its first
        // child.
        auto page = children.empty() ? nullptr : std::dynamic_pointer_cast<RLPadUserViewController>(children.front());
        if (!page) {
            ADD_FAILURE() << "the holder's page";
            return nullptr;
        }
        // The header takes fingers once the profile has loaded.
        if (!rltest::runUntil([&] { auto l = page->loadingContainerView.lock(); return !l || l->isHidden(); }, 10,
                              "the profile"))
            return nullptr;
        if (!ui::sim::tap(page->followingCountButton.lock())) {
            ADD_FAILURE() << "the following count takes no finger";
            return nullptr;
        }
        settle();
        // The panel's content may be a navigation stack, so topOf picks the screen that shows; the
        // cast gives null if that is not the following list.
        return std::dynamic_pointer_cast<RLPadUserFollowingViewController>(
            pad::topOf(page->leftPanelContentViewController.lock()));
    }
    // `me`'s own page above the tabs (in `holder`), its profile read; nullptr
    // with a failure when it does not show.
    std::shared_ptr<RLPadUserViewController> openOwnPage(const std::shared_ptr<OstraUserInfo>& me) {
        // The caller has to sign in and serve the profile first, since nothing is registered here.
        // `holder` keeps the outer screen for the test.
        holder = pad::makeScreen<RLPadUserPageViewController>();
        if (!holder) {
            ADD_FAILURE() << "the user page scene";
            return nullptr;
        }
        holder->setUser(me);
        push(holder);
        settle();
        auto children = holder->childViewControllers();
        auto page = children.empty() ? nullptr : std::dynamic_pointer_cast<RLPadUserViewController>(children.front());
        if (!page) {
            ADD_FAILURE() << "the holder's page";
            return nullptr;
        }
        // The page counts as loaded when its loading view is hidden or gone; before that the
        // header does not take taps.
        if (!rltest::runUntil([&] { auto l = page->loadingContainerView.lock(); return !l || l->isHidden(); }, 10,
                              "the profile"))
            return nullptr;
        return page;
    }
    // The page's search pane opened by its invite button, `text` searched
    // for by the keyboard and `count` users found; nullptr with a failure.
    std::shared_ptr<RLPadUserInviteViewController> searchInInvitePane(const std::shared_ptr<RLPadUserViewController>& page,
                                                                      const std::string& text, size_t count) {
        // The caller serves "/users/search/" before this call. The steps go through real taps, so
        // a button hidden under another view makes the helper fail.
        if (!ui::sim::tap(page->inviteButton.lock())) {
            ADD_FAILURE() << "the invite button takes no finger";
            return nullptr;
        }
        settle();
        auto list = std::dynamic_pointer_cast<RLPadUserInviteViewController>(
            pad::topOf(page->leftPanelContentViewController.lock()));
        if (!list) {
            ADD_FAILURE() << "the search pane is not open";
            return nullptr;
        }
        auto field = list->searchBar.lock()->searchField;
        if (!ui::sim::tap(field)) {
            ADD_FAILURE() << "the search field takes no finger";
            return nullptr;
        }
        // Typing waits until the keyboard has come up, so the text goes into a field that is
        // already being edited.
        settle(ui::Keyboard::kAnimationDuration);
        // The three steps run in this order and stop at the first that fails, so the message also
        // appears when the field refused the text or the Return.
        if (!field->insertText(text) || !field->pressReturn() || !loaded(list, count)) {
            ADD_FAILURE() << "the search found nobody";
            return nullptr;
        }
        // Lets the keyboard finish its move after Return, so callers meet the list at its final
        // place.
        settle(ui::Keyboard::kAnimationDuration);
        return list;
    }
    // The tile of the first row shown on screen.
    static std::shared_ptr<RLPadUserFollowCellCoverView> shownTile(
        const std::shared_ptr<RLPadUserFollowingViewController>& list, int index) {
        // Asks the table, which knows only rows that are laid out on screen, hence the layout
        // first and the null check on the cell. rowSizes() asks the list itself and so also
        // reaches rows that are scrolled out.
        auto table = list->table();
        table->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<RLPadUserFollowCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
        return cell ? std::dynamic_pointer_cast<RLPadUserFollowCellCoverView>(cell->tileAt(index)) : nullptr;
    }
    static std::vector<int> rowSizes(const std::shared_ptr<RLPadUserFollowingViewController>& list) {
        std::vector<int> sizes;
        auto table = list->table();
        const int rows = table->numberOfRowsInSection(0);
        for (int r = 0; r < rows; ++r) {
            // Goes straight to the list's data source, so the size of a row does not depend on how
            // many rows fit on the screen.
            auto cell = std::dynamic_pointer_cast<RLPadUserFollowCell>(
                list->cellForRowAtIndexPath(*table, ui::IndexPath::forRow(r, 0)));
            int shown = 0;
            for (int i = 0; i < RLPadUserFollowCell::kTilesPerRow; ++i)
                if (!cell->tileAt(i)->isHidden()) ++shown;
            sizes.push_back(shown);
        }
        return sizes;
    }

    // Set by openFollowingPane() and openOwnPage(); stays null in tests that use open() alone.
    std::shared_ptr<RLPadUserPageViewController> holder;
};

TEST_F(FollowListTest, SevenFollowingsMakeRowsOfThreeThreeAndOne) {
    serve("/users/1/followings/", {{"items", usersJson(10, 7)}, {"more", false}});
    auto list = open(1);
    ASSERT_TRUE(loaded(list, 7));
    rltest::drain();
    // Users 10 to 16 fill three tiles a row: 10 to 12, 13 to 15, and 16 by itself with two tiles
    // hidden.
    EXPECT_EQ(rowSizes(list), (std::vector<int>{3, 3, 1}));
    EXPECT_FALSE(list->hasMoreData());
    // The first page starts at 0; the follower test below shows the next one starting at the
    // number of users already held.
    EXPECT_EQ(last("/users/1/followings/").queryValue("start"), "0");
    auto title = list->titleView.lock();
    ASSERT_TRUE(title);
    EXPECT_FALSE(title->isHidden());
    EXPECT_EQ(title->titleLabel->text(), core::format(core::localized("PAD_USER_DETAILS_FOLLOWING_TITLE"), 7));
    EXPECT_EQ(list->heightForRowAtIndexPath(*list->table(), ui::IndexPath::forRow(0, 0)), 184);
    EXPECT_TRUE(list->nobodyLabel.lock()->isHidden()) << "a list with users says nothing of nobody";
    EXPECT_TRUE(list->findPeopleButton.lock()->isHidden());
    // The tiles spread over the row, as wide as the list is.
    window->layoutIfNeeded();
    auto shown = std::dynamic_pointer_cast<RLPadUserFollowCell>(list->table()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(shown);
    shown->layoutIfNeeded();
    // The first tile has to begin in the left third and the last has to end in the right third, so
    // tiles bunched together at one side or in the middle would fail.
    const double width = shown->bounds().width();
    EXPECT_LT(shown->tileAt(0)->frame().minX(), width / 3);
    EXPECT_GT(shown->tileAt(2)->frame().maxX(), width * 2 / 3);
}

TEST_F(FollowListTest, FollowersPageOnWithWhatIsShownAndStopOnAnEmptyPage) {
    serve("/users/1/followers/", {{"items", usersJson(100, 20)}, {"more", true}});
    auto list = open<RLPadUserFollowerViewController>(1);
    ASSERT_TRUE(loaded(list, 20));
    EXPECT_TRUE(list->hasMoreData());
    // The title takes the fan count of the user, 43, not the 20 users loaded so far.
    EXPECT_EQ(list->titleText, core::format(core::localized("PAD_USER_DETAILS_FOLLOWER_TITLE"), 43)) << "counts fans";

    // A page that adds nothing while the server still says "more" ends the list.
    serve("/users/1/followers/", {{"items", Json::array()}, {"more", true}});
    // The served answer was replaced just above, so this second request gets the empty page.
    list->loadMoreData();
    // Two waits, since hasMoreData stays true from the first page until the second answer has been
    // handled; the request count alone says only that the server was asked.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/users/1/followers/") >= 2; }, 10, "the next page"));
    ASSERT_TRUE(rltest::runUntil([&] { return !list->hasMoreData(); }, 10, "the end of the list"));
    // The offset equals the 20 users shown, so the server can continue where the list ends.
    EXPECT_EQ(last("/users/1/followers/").queryValue("start"), "20");
    EXPECT_EQ(list->users->size(), 20u);
}

TEST_F(FollowListTest, BadAnswersKeepWhatTheListShows) {
    serve("/users/1/followings/", {{"items", usersJson(10, 4)}, {"more", true}});
    auto list = open(1);
    ASSERT_TRUE(loaded(list, 4));
    struct Case {
        const char* what;
        Reply reply;
    };
    // The four answers fail at different depths: the HTTP status, the type of the whole answer,
    // the type of "items", and the id within an item. After each one the list has to hold the same
    // four users in two rows, 3 + 1.
    const Case cases[] = {
        {"a failed load", Reply::json({{"prompt", "Busy"}}, 500)},
        {"an answer that is no object", Reply::json(Json::array({1, 2}))},
        {"null items", Reply::json({{"items", nullptr}, {"more", true}})},
        {"ids that are no ids", Reply::json({{"items", Json::array({{{"id", "<null>"}, {"name", "x"}}})}, {"more", true}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        api.on("GET", "/users/1/followings/", c.reply);
        // The number of requests goes on growing from case to case, so each turn waits for one
        // more than it found.
        const size_t before = api.requestCount("/users/1/followings/");
        // As a scroll to the footer asks: the footer loads until the answer is handled.
        ASSERT_TRUE(list->paginator);
        list->paginator->beginLoading();
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/users/1/followings/") > before; }, 10, "the page"));
        // The footer stops loading when the answer has been dealt with, good or bad. Checking the
        // users before that could pass merely because nothing had happened yet.
        ASSERT_TRUE(rltest::runUntil([&] { return !list->paginator->isLoading(); }, 10, "its end"));
        rltest::drain();
        ASSERT_TRUE(list->users);
        EXPECT_EQ(list->users->size(), 4u);
        EXPECT_EQ(list->table()->numberOfRowsInSection(0), 2);
        // A bad answer may have ended the list, as an empty page does, and then the next case
        // could load nothing; paging is switched on again by hand.
        list->moreData = true;
    }
}

TEST_F(FollowListTest, ARelationChangeRedrawsThatUsersRow) {
    serve("/users/1/followings/", {{"items", usersJson(10, 7, 1)}, {"more", false}});
    auto list = open(1);
    ASSERT_TRUE(loaded(list, 7));
    rltest::drain();
    // Three rows of 184 points need 552, so a table 2000 high keeps the last row on screen, where
    // the table can return its cell.
    list->table()->setFrame(ui::Rect(0, 64, 320, 2000));
    list->table()->layoutIfNeeded();
    // Another object for user 16 with relation 2, so the list has to match by id and carry the
    // relation over to the user it holds. That user is at index 6, which is row 2, tile 0.
    auto changed = userWithId(16, 2);
    core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_USER_RELATION_CHANGED, changed);
    rltest::drain();
    EXPECT_EQ((*list->users)[6]->relation(), 2);
    auto row = std::dynamic_pointer_cast<RLPadUserFollowCell>(list->table()->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0)));
    ASSERT_TRUE(row) << "the last row is on screen";
    auto tile = std::dynamic_pointer_cast<RLPadUserFollowCellCoverView>(row->tileAt(0));
    EXPECT_EQ(tile->relationButtonView->titleForState(ui::ControlStateNormal), core::localized("FOLLOWED"));
}

TEST_F(FollowListTest, ATileOpensTheUserThroughTheListsParent) {
    serve("/users/1/followings/", {{"items", usersJson(10, 2)}, {"more", false}});
    auto list = openFollowingPane();
    ASSERT_TRUE(list);
    ASSERT_TRUE(loaded(list, 2));
    rltest::drain();
    auto tile = shownTile(list, 1);
    ASSERT_TRUE(tile) << "the first row is on screen";
    ASSERT_TRUE(ui::sim::tap(tile)) << "the tile takes the finger";
    // A full second leaves room for the push, so the top of the stack is read after the new page
    // has arrived.
    settle(1);
    auto opened = std::dynamic_pointer_cast<RLPadUserPageViewController>(nav->topViewController());
    ASSERT_TRUE(opened);
    // Both are user pages, so the type alone would also fit the page the test began with; the
    // list's second user, 11, has to be on a new one.
    ASSERT_NE(opened, holder);
    ASSERT_TRUE(opened->user);
    EXPECT_EQ(opened->user->userId, 11u);
}

TEST_F(FollowListTest, SignedOutTheRelationButtonAsksForSignIn) {
    // No test user is signed in here, so the tap on the relation button has to lead to the
    // sign-in.
    serve("/users/1/followings/", {{"items", usersJson(10, 1)}, {"more", false}});
    // The list is the user page's pane; the page sits in the holder, which hosts the panel.
    auto list = openFollowingPane();
    ASSERT_TRUE(list);
    ASSERT_TRUE(loaded(list, 1));
    rltest::drain();
    auto tile = shownTile(list, 0);
    ASSERT_TRUE(tile) << "the row is on screen";
    ASSERT_TRUE(ui::sim::tap(tile->relationButtonView)) << "the relation button takes the finger";
    settle();
    // The panel asked about is the holder's. The list itself sits in the panel of the page inside
    // the holder, so an open list does not satisfy this check.
    EXPECT_TRUE(holder->isLeftPanelShown());
    EXPECT_EQ(api.requestCount("/users/10/follow/"), 0u);
}

TEST_F(FollowListTest, TheSearchRunsOnlyForTextAndShowsWhenItFoundNobody) {
    auto list = open<RLPadUserInviteViewController>(1);
    auto bar = list->searchBar.lock();
    ASSERT_TRUE(bar);
    auto empty = list->emptyView.lock();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isHidden()) << "nothing searched yet";
    EXPECT_EQ(list->table()->numberOfRowsInSection(0), 0);

    bar->setText(" \t ");
    // Return is delivered straight to the list's delegate method, with no keyboard involved.
    list->textFieldShouldReturn(*bar->searchField);
    rltest::drain();
    // Blank text is trimmed away in the field too, and neither a request nor the "nobody" view
    // follows from it.
    EXPECT_EQ(bar->text(), "");
    EXPECT_EQ(api.requestCount("/users/search/"), 0u);
    EXPECT_TRUE(empty->isHidden());

    serve("/users/search/", {{"users", Json::array()}, {"user_count", 0}});
    bar->setText("  Nobody & co?  ");
    list->textFieldShouldReturn(*bar->searchField);
    ASSERT_TRUE(rltest::runUntil([&] { return !empty->isHidden(); }, 10, "the empty view after the answer"));
    auto request = last("/users/search/");
    // The server decodes the query to the trimmed text, while the raw address must not contain it:
    // an unescaped "&" would end the value after "Nobody ".
    EXPECT_EQ(request.queryValue("q"), "Nobody & co?") << "trimmed and sent whole";
    EXPECT_EQ(request.target.find("Nobody & co?"), std::string::npos) << "escaped in the address";
    // Still one request in all, so the blank search before it was not sent late.
    EXPECT_EQ(api.requestCount("/users/search/"), 1u);

    serve("/users/search/", {{"users", usersJson(30, 4)}, {"user_count", 4}});
    bar->setText("user");
    list->textFieldShouldReturn(*bar->searchField);
    ASSERT_TRUE(loaded(list, 4));
    rltest::drain();
    EXPECT_TRUE(empty->isHidden());
    // A search is answered in one piece, so four users make rows of 3 and 1 and nothing more is
    // offered.
    EXPECT_FALSE(list->hasMoreData());
    EXPECT_EQ(rowSizes(list), (std::vector<int>{3, 1}));
}

// Found users stay within a finger's reach while the search is typed again:
// the list scrolls its last row's counts and Follow buttons above the keyboard.
TEST_F(FollowListTest, TheSearchResultsScrollAboveTheKeyboard) {
    // Signing in comes before the page is opened, so the page opens as the user's own, which the
    // helper needs for its invite button.
    auto me = signIn(1);
    serve("/users/1/", padtest::userJson(1, "user1", 5));
    serve("/users/search/", {{"users", usersJson(30, 6)}, {"user_count", 6}});
    auto page = openOwnPage(me);
    ASSERT_TRUE(page);
    auto list = searchInInvitePane(page, "user", 6);
    ASSERT_TRUE(list);
    auto field = list->searchBar.lock()->searchField;
    // The search typed again: the keyboard comes up over the two rows found.
    ASSERT_TRUE(ui::sim::tap(field));
    settle(ui::Keyboard::kAnimationDuration);
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    const double keyboardTop = ui::Keyboard::shared().frame().minY();
    auto table = list->table();
    // Six users fill two rows, so row 1 below is the last one and has a user in each of its three
    // tiles.
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    // A finger drags the list as far up as it goes.
    table->setContentOffset(table->maximumContentOffset(), false);
    // Lays out the rows for the new offset, without which the table might not yet have a cell for
    // the last row.
    table->layoutIfNeeded();
    auto row = std::dynamic_pointer_cast<RLPadUserFollowCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
    ASSERT_TRUE(row) << "the last row on screen";
    for (int i = 0; i < RLPadUserFollowCell::kTilesPerRow; ++i) {
        SCOPED_TRACE(i);
        auto tile = std::dynamic_pointer_cast<RLPadUserFollowCellCoverView>(row->tileAt(i));
        ASSERT_TRUE(tile && !tile->isHidden());
        for (const auto& part : {std::static_pointer_cast<ui::View>(tile->followingLabel),
                                 std::static_pointer_cast<ui::View>(tile->followerLabel),
                                 std::static_pointer_cast<ui::View>(tile->relationButtonView)}) {
            // Converting to a null view gives window coordinates, the same space as the keyboard's
            // frame, so the two can be compared.
            const auto shown = part->convertRectToView(part->bounds(), nullptr);
            EXPECT_LE(shown.maxY(), keyboardTop + 0.5) << part->className() << " lies under the keyboard";
        }
        // The position alone is not enough: the button must also be the view a finger would reach
        // at that point.
        EXPECT_TRUE(ui::sim::isHittable(tile->relationButtonView)) << "the Follow button takes a finger";
    }
    // The keyboard is shared across the process, so it is put away here and does not stay up for
    // whatever runs next.
    field->resignFirstResponder();
    settle(ui::Keyboard::kAnimationDuration);
}

// Following a found user moves the follower count on their tile and the
// following count of the own page beside it, without leaving the search.
TEST_F(FollowListTest, FollowingAFoundUserMovesTheCountsShownBesideIt) {
    auto me = signIn(1);
    serve("/users/1/", padtest::userJson(1, "user1", 5));
    serve("/users/search/", {{"users", usersJson(30, 2)}, {"user_count", 2}});
    // The follow is a POST to the signed-in account's followings; the counts checked below have to
    // move on this bare "ok", since the answer carries no numbers.
    api.on("POST", "/accounts/followings/", Reply::json({{"ok", true}}));
    auto page = openOwnPage(me);
    ASSERT_TRUE(page);
    auto list = searchInInvitePane(page, "user", 2);
    ASSERT_TRUE(list);
    auto tile = shownTile(list, 0);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->followerLabel->text(), "Followers 43");
    const auto following = page->followingCountButton.lock();
    ASSERT_TRUE(following);
    // The starting value, 7, comes from the served profile; together with the 43 on the tile it
    // fixes where the two counts begin.
    EXPECT_EQ(following->titleForState(ui::ControlStateNormal), "7");

    ASSERT_TRUE(ui::sim::tap(tile->relationButtonView)) << "the Follow button takes the finger";
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/followings/") == 1; }, 10, "the follow"));
    // The request being recorded does not mean that its answer is handled, so the label is awaited
    // separately; the actual text is printed if it does not change.
    EXPECT_TRUE(rltest::runUntil([&] { return tile->followerLabel->text() == "Followers 44"; }, 10,
                                 "the tile's follower count"))
        << tile->followerLabel->text();
    EXPECT_EQ(tile->relationButtonView->titleForState(ui::ControlStateNormal), core::localized("FOLLOWED"));
    // Read without a further wait: once the tile shows 44, the page beside it has to show 8
    // already.
    EXPECT_EQ(following->titleForState(ui::ControlStateNormal), "8");
    // The other tile keeps its own count.
    EXPECT_EQ(shownTile(list, 1)->followerLabel->text(), "Followers 43");
}

// The sheet that follows a follow points into the Follow button that was
// tapped, though the list laid its rows out again meanwhile, and leaves
// that user's tile (picture, name, button) in view; the search's keyboard
// goes, so it covers no part of the box; the box stands out from the tiles
// around it by its shadow.
TEST_F(FollowListTest, TheFollowSheetPointsAtTheTappedButtonAndLeavesItsTileInView) {
    auto me = signIn(1);
    serve("/users/1/", padtest::userJson(1, "user1", 5));
    serve("/users/search/", {{"users", usersJson(30, 6)}, {"user_count", 6}});
    api.on("POST", "/accounts/followings/", Reply::json({{"ok", true}}));
    auto page = openOwnPage(me);
    ASSERT_TRUE(page);
    auto list = searchInInvitePane(page, "user", 6);
    ASSERT_TRUE(list);
    auto table = list->table();
    // The second row's middle user: a row above it, a row of nobody below.
    auto cell = std::dynamic_pointer_cast<RLPadUserFollowCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
    ASSERT_TRUE(cell) << "the second row is on screen";
    auto tapped = std::dynamic_pointer_cast<RLPadUserFollowCellCoverView>(cell->tileAt(1));
    ASSERT_TRUE(tapped);
    // Users 30 to 35 fill two rows, so row 1, tile 1 is index 4, user 34. Checking it here ties
    // the later search for the tile to the right person.
    ASSERT_EQ(tapped->user()->userId, 34u);
    // Typed again: the keyboard is up when the Follow button is tapped.
    ASSERT_TRUE(ui::sim::tap(list->searchBar.lock()->searchField));
    settle(ui::Keyboard::kAnimationDuration);
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    ASSERT_TRUE(ui::sim::tap(tapped->relationButtonView)) << "the Follow button takes the finger";
    ASSERT_TRUE(rltest::runUntil([] { return !ui::ActionSheet::visibleSheets().empty(); }, 10, "the follow's sheet"));
    // The keyboard and the sheet may still be moving when the sheet is first listed; positions are
    // compared after this.
    settle(ui::Keyboard::kAnimationDuration);
    auto sheet = ui::ActionSheet::visibleSheets().back();
    EXPECT_EQ(sheet->title, core::localized("FOLLOW_SUCCEED"));

    // Where user 34's tile is now.
    std::shared_ptr<RLPadUserFollowCellCoverView> shown;
    // The tile is looked up again by user id, because a list that lays its rows out again may give
    // the tapped tile object to somebody else. Returning false ends the walk at the first match.
    window->visit([&](const std::shared_ptr<ui::View>& v) {
        auto tile = std::dynamic_pointer_cast<RLPadUserFollowCellCoverView>(v);
        if (tile && !tile->isHidden() && tile->user() && tile->user()->userId == 34u) shown = tile;
        return !shown;
    });
    ASSERT_TRUE(shown) << "the followed user's tile is on screen";
    auto inWindow = [](const std::shared_ptr<ui::View>& v) { return v->convertRectToView(v->bounds(), nullptr); };
    const ui::Rect button = inWindow(shown->relationButtonView);
    auto arrow = sheet->arrowView();
    ASSERT_TRUE(arrow) << "the box points at what was tapped";
    const ui::Rect tip = arrow->frame();
    // The middle of the arrow has to lie between the left and right edges of the button, and the
    // next check wants it touching the button's lower edge (box below) or its upper edge (box
    // above), within one point.
    EXPECT_GE(tip.midX(), button.minX());
    EXPECT_LE(tip.midX(), button.maxX());
    EXPECT_TRUE(std::abs(tip.minY() - button.maxY()) < 1 || std::abs(tip.maxY() - button.minY()) < 1)
        << "the arrow's tip is not at the button";
    const ui::Rect box = sheet->view()->frame();
    EXPECT_FALSE(ui::Keyboard::shared().isVisible()) << "the keyboard covers the box";
    // Intersecting with the window leaves a box unchanged only if it lies wholly inside.
    EXPECT_EQ(window->bounds().intersection(box), box) << "the box runs off the window";
    // The parts are checked one by one and not as a whole tile, because the arrow reaches into the
    // tile to touch the button while the box must keep clear of it.
    for (const auto& part : std::vector<std::shared_ptr<ui::View>>{shown->avatarImageView, shown->nameLabel,
                                                                   shown->relationButtonView})
        EXPECT_FALSE(box.intersects(inWindow(part))) << "the box covers the tapped user's tile";
    EXPECT_GT(sheet->view()->layer()->shadowOpacity, 0) << "no shadow sets the box off from the tiles";
    EXPECT_GT(arrow->layer()->shadowOpacity, 0);
}

// Unfollowing in the own following pane: the pane's title and the page's
// count read one less at once.
TEST_F(FollowListTest, AnUnfollowInTheOwnFollowingPaneMovesItsTitle) {
    auto me = signIn(1);
    // The profile's count is set to 2 to agree with the two users served below, so one unfollow
    // has a clear result: 1.
    Json profile = padtest::userJson(1, "user1", 5);
    profile["followings_count"] = 2;
    serve("/users/1/", profile);
    // Relation 2 makes the tiles show the Followed button; tapping it opens a sheet to confirm and
    // does not unfollow directly.
    serve("/users/1/followings/", {{"items", usersJson(10, 2, 2)}, {"more", false}});
    api.on("DELETE", "/accounts/followings/10/", Reply::json({{"ok", true}}));
    auto page = openOwnPage(me);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ui::sim::tap(page->followingCountButton.lock()));
    settle();
    auto list = std::dynamic_pointer_cast<RLPadUserFollowingViewController>(
        pad::topOf(page->leftPanelContentViewController.lock()));
    ASSERT_TRUE(list);
    ASSERT_TRUE(loaded(list, 2));
    rltest::drain();
    auto title = list->titleView.lock();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->titleLabel->text(), core::format(core::localized("PAD_USER_DETAILS_FOLLOWING_TITLE"), 2));
    auto tile = shownTile(list, 0);
    ASSERT_TRUE(tile);
    ASSERT_TRUE(ui::sim::tap(tile->relationButtonView)) << "the Followed button takes the finger";
    // Nothing is waited for, so the sheet has to appear within the tap itself.
    ASSERT_FALSE(ui::ActionSheet::visibleSheets().empty());
    auto sheet = ui::ActionSheet::visibleSheets().back();
    ASSERT_TRUE(sheet->arrowView()) << "the box points at the button";
    // at() checks the range: a sheet without a destructive button, whose index would be negative,
    // turns into a huge number here and throws instead of reading past the buttons.
    auto unfollow = sheet->buttons().at(static_cast<size_t>(sheet->destructiveButtonIndex));
    ASSERT_TRUE(unfollow);
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex), core::localized("CANCEL_FOLLOW"));
    ASSERT_TRUE(ui::sim::tap(unfollow));
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/followings/10/") == 1; }, 10, "the unfollow"));
    // The signed-in user object is the one whose count changes. The button and the title are read
    // after a drain, so whatever the change posts has run by then.
    ASSERT_TRUE(rltest::runUntil([&] { return me->followingCount == 1; }, 10, "the count"));
    rltest::drain();
    EXPECT_EQ(page->followingCountButton.lock()->titleForState(ui::ControlStateNormal), "1");
    EXPECT_EQ(title->titleLabel->text(), core::format(core::localized("PAD_USER_DETAILS_FOLLOWING_TITLE"), 1));
}

// A list that holds nobody says so rather than showing a blank pane; the own following list
// says where people are found.
TEST_F(FollowListTest, AnEmptyListSaysItHoldsNobody) {
    signIn(1);
    enum class Kind { Following, Followers };
    struct Case {
        const char* name;
        Kind kind;
        uint64_t userId;
        std::string text;
        bool findsPeople;
    };
    // Four combinations of list and owner. The signed-in user is 1, so user 7 stands for somebody
    // else and their name goes into the text; the button to find people belongs to the own
    // following list alone.
    const Case cases[] = {
        {"own following", Kind::Following, 1, core::localized("PAD_USER_FOLLOWING_NOBODY_OWN"), true},
        {"another's following", Kind::Following, 7, core::format(core::localized("PAD_USER_FOLLOWING_NOBODY"), "user7"),
         false},
        {"own followers", Kind::Followers, 1, core::localized("PAD_USER_FOLLOWER_NOBODY_OWN"), false},
        {"another's followers", Kind::Followers, 7, core::format(core::localized("PAD_USER_FOLLOWER_NOBODY"), "user7"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = "/users/" + std::to_string(c.userId);
        serve(base + "/followings/", {{"items", Json::array()}, {"more", false}});
        serve(base + "/followers/", {{"items", Json::array()}, {"more", false}});
        // Both counts are passed as 0, so the title agrees with the empty answers instead of
        // showing the helper's defaults of 7 and 43.
        auto list = c.kind == Kind::Following ? open(c.userId, 0, 0) : open<RLPadUserFollowerViewController>(c.userId, 0, 0);
        ASSERT_TRUE(list);
        auto label = list->nobodyLabel.lock();
        auto find = list->findPeopleButton.lock();
        ASSERT_TRUE(label && find);
        // The line must wait for the answer, since an empty list and a list still loading hold the
        // same number of users.
        ASSERT_TRUE(rltest::runUntil([&] { return !label->isHidden(); }, 10, "the line saying the list holds nobody"));
        // The text has just been set, so the label and the button get their final places here,
        // before their frames are compared.
        window->layoutIfNeeded();
        EXPECT_EQ(label->text(), c.text);
        // Under the title, inside the pane.
        auto title = list->titleView.lock();
        ASSERT_TRUE(title);
        EXPECT_GE(label->frame().minY(), title->frame().maxY());
        EXPECT_LE(label->frame().maxX(), list->view()->bounds().width());
        EXPECT_EQ(find->isHidden(), !c.findsPeople);
        if (c.findsPeople) {
            EXPECT_EQ(find->titleForState(ui::ControlStateNormal), core::localized("PAD_USER_INVITE"));
            // From top to bottom the order is title, line, button; each one starts where the one
            // above it has ended, or lower.
            EXPECT_GE(find->frame().minY(), label->frame().maxY());
            EXPECT_TRUE(ui::sim::isHittable(find));
        }
        // Kind and user id go into the name, so the four cases write four different pictures.
        renderPng(list->view(), std::string("follow_nobody_") + (c.kind == Kind::Following ? "following_" : "followers_") +
                                    std::to_string(c.userId) + ".png");
        nav = nullptr;  // the next list on a stack of its own
        rltest::drain();
    }
}

TEST_F(FollowListTest, FindFriendsUnderTheOwnEmptyFollowingListOpensTheSearch) {
    auto me = signIn(1);
    Json profile = padtest::userJson(1, "user1", 5);
    // The count on the page is made 0 to match the empty list, so the tap below falls on a button
    // that reads as it would for such a user.
    profile["followings_count"] = 0;
    serve("/users/1/", profile);
    serve("/users/1/followings/", {{"items", Json::array()}, {"more", false}});
    auto page = openOwnPage(me);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ui::sim::tap(page->followingCountButton.lock()));
    settle();
    auto list = std::dynamic_pointer_cast<RLPadUserFollowingViewController>(
        pad::topOf(page->leftPanelContentViewController.lock()));
    ASSERT_TRUE(list);
    auto find = list->findPeopleButton.lock();
    ASSERT_TRUE(find);
    ASSERT_TRUE(rltest::runUntil([&] { return !find->isHidden(); }, 10, "Find friends"));
    // Showing the button may move the layout; the tap is made once that is done.
    settle();
    ASSERT_TRUE(ui::sim::tap(find)) << "Find friends takes the finger";
    settle();
    // The panel's content is read again: the tap replaces what the pane shows, and `list` still
    // refers to the screen before it.
    auto search = std::dynamic_pointer_cast<RLPadUserInviteViewController>(
        pad::topOf(page->leftPanelContentViewController.lock()));
    ASSERT_TRUE(search) << "the pane shows the search";
    EXPECT_TRUE(page->isLeftPanelShown());
    auto bar = search->searchBar.lock();
    ASSERT_TRUE(bar);
    // The new screen has to be usable at once, so the field must be within reach of a finger and
    // not just present.
    EXPECT_TRUE(ui::sim::isHittable(bar->searchField));
    // The search pane, before any search, says nothing of nobody.
    EXPECT_TRUE(search->nobodyLabel.lock()->isHidden());
    EXPECT_TRUE(search->findPeopleButton.lock()->isHidden());
}

TEST_F(FollowListTest, TheSearchFieldSitsBesideItsIconOrCentredWhenIdle) {
    auto list = open<RLPadUserInviteViewController>(1);
    auto bar = list->searchBar.lock();
    // Idle and filled are two layouts. Idle, the field starts at 0 and the icon floats somewhere
    // between 15 and the middle; with text the icon moves to 15 and the field starts at 42, to its
    // right.
    EXPECT_EQ(bar->searchField->frame().x(), 0);
    EXPECT_LT(bar->iconView->frame().x(), bar->bounds().width() / 2);
    EXPECT_GT(bar->iconView->frame().x(), 15);
    // The idle placeholder, centred as the field draws it, starts beside the icon, not under it.
    const double drawn = gfx::TextMeasurer::current().lineWidth(bar->searchField->placeholder, *bar->searchField->font());
    const auto text = bar->searchField->textRectForBounds(bar->searchField->bounds());
    EXPECT_LE(bar->iconView->frame().maxX(), bar->searchField->frame().x() + text.x() + (text.width() - drawn) / 2);
    // Setting text in code is enough to switch the layout; no tap or keyboard is needed.
    bar->setText("x");
    EXPECT_EQ(bar->searchField->frame().x(), 42);
    EXPECT_EQ(bar->iconView->frame().x(), 15);
}

// The search pane is never an empty page: before a search, and under one
// that found nobody, it shows the travellers suggested to the user under
// their caption, right below the search field; a search with results shows
// those alone; without suggestions it says how to search.
TEST_F(FollowListTest, FindFriendsSuggestsTravellersBeforeASearchAndWhenItFoundNobody) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // Set before anything is built, so the screens of this turn take their texts in the
        // language; the caption's length, and with it the layout below, differs between the two.
        core::setPreferredLanguages({language});
        auto me = signIn(1);
        serve("/users/1/", padtest::userJson(1, "user1", 5));
        // Suggested users are 40 to 43 and found users start at 30, so the name on the first tile
        // tells which of the two lists is on screen. Each suggestion wraps its user and has no
        // latest trip.
        Json suggested = Json::array();
        for (const Json& user : usersJson(40, 4)) suggested.push_back({{"user", user}, {"latest_trip", nullptr}});
        serve("/accounts/recommended_users/guide/", {{"items", suggested}});
        auto page = openOwnPage(me);
        ASSERT_TRUE(page);
        ASSERT_TRUE(ui::sim::tap(page->inviteButton.lock())) << "Find friends takes the finger";
        settle();
        auto list = std::dynamic_pointer_cast<RLPadUserInviteViewController>(
            pad::topOf(page->leftPanelContentViewController.lock()));
        ASSERT_TRUE(list);
        auto table = list->table();
        auto caption = list->suggestionsLabel.lock();
        auto bar = list->searchBar.lock();
        ASSERT_TRUE(caption && bar);
        auto inWindow = [](const std::shared_ptr<ui::View>& v) { return v->convertRectToView(v->bounds(), nullptr); };
        // What shows under the field: the caption, then the suggested tiles.
        auto expectSuggestions = [&](const char* captionKey) {
            // The suggestions themselves, not any two rows: an answer of the
            // page read before them may fill the table first on a busy machine.
            ASSERT_TRUE(rltest::runUntil(
                [&] {
                    // Four suggestions make two rows. The row count, the first name and the
                    // caption have to agree at the same moment before the wait ends.
                    auto first = table->numberOfRowsInSection(0) == 2 ? shownTile(list, 0) : nullptr;
                    return first && first->nameLabel->text() == "user40" && !caption->isHidden();
                },
                10, "the suggestions"));
            settle();
            EXPECT_FALSE(caption->isHidden());
            EXPECT_EQ(caption->text(), core::localized(captionKey));
            // The caption must be at least as tall as its text needs at this width, or a wrapped
            // last line would be cut off.
            EXPECT_GE(caption->frame().height(), caption->sizeThatFits({caption->frame().width(), 1e4}).height);
            const auto under = inWindow(caption);
            EXPECT_GE(under.minY(), inWindow(bar).maxY());
            // Bounds the gap from above, which also catches a caption left at its place while the
            // list was scrolled.
            EXPECT_LE(under.minY() - inWindow(bar).maxY(), 80) << "a gap under the search field";
            auto tile = shownTile(list, 0);
            ASSERT_TRUE(tile && !tile->isHidden());
            EXPECT_EQ(tile->nameLabel->text(), "user40");
            EXPECT_GE(inWindow(tile).minY(), under.maxY()) << "the tiles below their caption";
        };
        expectSuggestions("PAD_USER_INVITE_SUGGESTED");
        EXPECT_TRUE(list->emptyView.lock()->isHidden());
        renderPng(window, std::string("pad_find_friends_") + language + ".png");

        auto field = bar->searchField;
        serve("/users/search/", {{"users", Json::array()}, {"user_count", 0}});
        ASSERT_TRUE(ui::sim::tap(field));
        settle(ui::Keyboard::kAnimationDuration);
        ASSERT_TRUE(field->insertText("nobody") && field->pressReturn());
        // The empty view is awaited first, because suggestions from before the search would
        // satisfy the next check on their own.
        ASSERT_TRUE(rltest::runUntil([&] { return !list->emptyView.lock()->isHidden(); }, 10, "nobody found"));
        expectSuggestions("PAD_USER_INVITE_SUGGESTED");
        // From top to bottom: the field, the line saying nobody was found, the caption, the tiles.
        EXPECT_LE(inWindow(list->emptyView.lock()).maxY(), inWindow(caption).minY()) << "nobody found, over the caption";
        renderPng(window, std::string("pad_find_friends_nobody_") + language + ".png");

        // Twelve users make four rows, enough for the list to scroll further down.
        serve("/users/search/", {{"users", usersJson(30, 12)}, {"user_count", 12}});
        ASSERT_TRUE(ui::sim::tap(field));
        settle(ui::Keyboard::kAnimationDuration);
        // Clears the earlier search first, or the typed text would join it and search for
        // "nobodyuser".
        field->setText("");
        ASSERT_TRUE(field->insertText("user") && field->pressReturn());
        ASSERT_TRUE(loaded(list, 12));
        settle();
        EXPECT_TRUE(caption->isHidden()) << "results alone";
        EXPECT_TRUE(list->emptyView.lock()->isHidden());
        EXPECT_EQ(shownTile(list, 0)->nameLabel->text(), "user30");

        // The results scrolled up by a finger, then the search deleted as the
        // keyboard deletes, without Return: the suggestions at once, from
        // their caption on, and still after Return.
        ASSERT_TRUE(ui::sim::tap(field));
        settle(ui::Keyboard::kAnimationDuration);
        const auto middle = table->bounds().midY();
        // Drags up by 200 points around the middle of the table, with the keyboard up, so the
        // results leave their top position.
        ASSERT_TRUE(ui::sim::pan(table, {200, middle + 100}, {200, middle - 100}));
        settle(1);
        ASSERT_GT(table->contentOffset().y, 0) << "the results scrolled";
        // Removes the text as an edit over its whole range, counted in UTF-16 units, and not with
        // setText, so the list is told of it as it is when somebody types.
        ASSERT_TRUE(field->replaceText({0, ui::utf16Length(field->text())}, ""));
        // No Return has been pressed yet: emptying the field alone has to bring the suggestions
        // back, and scrolled to the top, since the caption is expected close under the field
        // again.
        expectSuggestions("PAD_USER_INVITE_SUGGESTED");
        EXPECT_TRUE(list->emptyView.lock()->isHidden());
        // Return on an empty field must change nothing and must not start a search.
        ASSERT_TRUE(field->pressReturn());
        expectSuggestions("PAD_USER_INVITE_SUGGESTED");
    }
    // The language is a setting of the whole process, so it goes back to English for the tests
    // that follow.
    core::setPreferredLanguages({"en"});
}

TEST_F(FollowListTest, FindFriendsWithoutSuggestionsSaysHowToSearch) {
    auto me = signIn(1);
    serve("/users/1/", padtest::userJson(1, "user1", 5));
    // The suggestions fail with a server error, so the pane has to fall back on its hint without a
    // retry from the user.
    serve("/accounts/recommended_users/guide/", {{"prompt", "Not now"}}, 500);
    auto page = openOwnPage(me);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ui::sim::tap(page->inviteButton.lock())) << "Find friends takes the finger";
    settle();
    auto list = std::dynamic_pointer_cast<RLPadUserInviteViewController>(
        pad::topOf(page->leftPanelContentViewController.lock()));
    ASSERT_TRUE(list);
    // The optional is filled even after a failure, which tells "answered, with nobody" from "not
    // answered yet"; the caption is checked only after that.
    ASSERT_TRUE(rltest::runUntil([&] { return list->suggestions.has_value(); }, 10, "the suggestions' answer"));
    settle();
    auto caption = list->suggestionsLabel.lock();
    EXPECT_FALSE(caption->isHidden());
    EXPECT_EQ(caption->text(), core::localized("PAD_USER_INVITE_HINT"));
    // No rows at all: the hint stands in the caption's place and the table stays empty.
    EXPECT_EQ(list->table()->numberOfRowsInSection(0), 0);
}

}  // namespace
