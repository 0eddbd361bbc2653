// The user page's trip lists and its liked-photo and wished-place panes:
// row schemes, paging, twice-answered pages, tiles.
#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/category/NSDate+DateFormat.h"
#include "platform/core/Strings.h"
#include "platform/ui/Button.h"

#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/pad/RLPadPushTargets.h"
#include "app/pad/RLPadUserDetailsTitleView.h"
#include "app/pad/RLPadUserLikeWishViewControllers.h"
#include "app/pad/RLPadUserTripsViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/TableView.h"
#include "tests/app/pad/PadTestSupport.h"
#include "tests/support/Fingers.h"

namespace {

using padtest::PadTest;
using padtest::Reply;

// Ids count up from `from`, so (100, 3) gives trips 100, 101 and 102, and the name carries the
// same number. The 12 waypoints and 4 recommendations are what the tiles turn into count texts.
// The owner is user 3, an id that no list in these tests is opened for, so a tap on the avatar can
// be told from the page's own user.
Json userTripsJson(uint64_t from, int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"id", from + static_cast<uint64_t>(i)},
                        {"name", "trip" + std::to_string(from + static_cast<uint64_t>(i))},
                        {"waypoints", 12},
                        {"recommendations", 4},
                        {"user", padtest::userJson(3, "owner")}});
    return list;
}

// Each photo belongs to a different trip: (1, 2) gives photo 1 in trip 500 and photo 2 in trip
// 501. A test can therefore tell from the trip alone which photo was opened.
Json photosJson(uint64_t from, int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"id", from + static_cast<uint64_t>(i)}, {"trip_id", 500 + i}, {"photo_info", Json::object()}});
    return list;
}

// Stands in for the user page above a list. The override keeps each segue's identifier and sender
// in the order they came and does not call the base, so nothing is opened and a test can go on
// tapping the same list.
class RecordingParent : public RLViewController {
public:
    std::vector<std::pair<std::string, ui::Value>> segues;
    void performSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) override {
        segues.emplace_back(identifier, sender);
    }
};

class UserListsTest : public PadTest {
protected:
    // The user is set before the screen is shown, so the list already knows whose address to ask
    // when it appears. The object also stays in `user`, replaced at each call, so a test can hand
    // the very same pointer back to the list. On a missing scene the failure is recorded here and
    // null returned, because a fatal assertion cannot be used in a function that returns a value.
    template <class T>
    std::shared_ptr<T> open(uint64_t userId) {
        auto list = pad::makeScreen<T>();
        if (!list) {
            ADD_FAILURE() << "the scene";
            return nullptr;
        }
        user = std::make_shared<OstraUserInfo>();
        user->userId = userId;
        user->likeCount = 45;
        user->toGoCount = 7;
        list->setUser(user);
        show(list);
        return list;
    }
    // The only screen of the outer stack.
    void show(const std::shared_ptr<ui::ViewController>& screen) {
        // The first screen of a test creates the stack. A later one replaces the whole stack, so
        // the screen of the previous case does not stay underneath; the drain and the layout then
        // bring the new screen to a state where its frames can be read.
        if (!nav) {
            push(screen);
            return;
        }
        nav->setViewControllers({screen}, false);
        rltest::drain();
        window->layoutIfNeeded();
    }
    // How many tiles each row shows (the large tile is a row of one).
    static std::vector<int> rowSizes(const std::shared_ptr<RLTableViewController>& list) {
        // Asks the list itself as the data source, not the table, so rows outside the visible part
        // are counted too. With 4 trips the result is {1, 2, 1}: the large tile, a full pair, and
        // a row whose second tile is hidden or absent.
        std::vector<int> sizes;
        auto table = list->table();
        const int rows = list->numberOfRowsInSection(*table, 0);
        for (int r = 0; r < rows; ++r) {
            auto shownRow = list->cellForRowAtIndexPath(*table, ui::IndexPath::forRow(r, 0));
            if (std::dynamic_pointer_cast<RLPadUserTripsTopCell>(shownRow)) {
                sizes.push_back(1);
                continue;
            }
            auto cell = std::dynamic_pointer_cast<RLPadContainerCell>(shownRow);
            int shown = 0;
            // The test of `cell` is in the loop condition, so a row of an unexpected type ends up
            // as 0 in the result and fails the comparison instead of crashing.
            for (int i = 0; cell && i < cell->dataCount(); ++i)
                if (cell->tileAt(i) && !cell->tileAt(i)->isHidden()) ++shown;
            sizes.push_back(shown);
        }
        return sizes;
    }
    std::shared_ptr<OstraUserInfo> user;
};

// The first trip takes a row alone and the rest go in twos, so n trips need 1 + ceil((n - 1) / 2)
// rows: 5 trips give 1 + 2 = 3 rows, 4 trips also 3 with the last one half full. No trips give no
// row at all, not an empty large tile.
TEST_F(UserListsTest, TripRowsAreOneLargeTileThenPairs) {
    struct Case {
        int trips;
        std::vector<int> rows;
    };
    const Case cases[] = {{1, {1}}, {4, {1, 2, 1}}, {5, {1, 2, 2}}, {0, {}}};
    uint64_t id = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trips);
        ++id;  // each its own address: no cached page of another case
        api.on("GET", "/users/" + std::to_string(id) + "/trips/",
               Reply::json({{"trips", userTripsJson(100, c.trips)}, {"trip_count", c.trips}}));
        auto list = open<RLPadUserTripsViewController>(id);
        // Waits for `trips` to hold a value, not for a size, because the case of 0 trips is
        // answered with an empty list that would otherwise look like no answer. The title is part
        // of the wait as well.
        ASSERT_TRUE(rltest::runUntil([&] { return list->trips.has_value() && list->titleText != ""; }, 10, "trips"));
        rltest::drain();
        EXPECT_EQ(rowSizes(list), c.rows);
        if (c.trips > 0) {
            auto table = list->table();
            EXPECT_TRUE(std::dynamic_pointer_cast<RLPadUserTripsTopCell>(
                list->cellForRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0))));
            EXPECT_EQ(list->heightForRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0)), 317);
        }
        // The total equals the number of trips on the page in every case, so nothing is left to
        // ask for, the total of 0 included.
        EXPECT_FALSE(list->hasMoreData()) << "all loaded";
    }
}

// Every label text of a view and the views inside it, front to back.
void collectTexts(const std::shared_ptr<ui::View>& view, std::vector<std::string>& out) {
    // A hidden view ends the walk for everything inside it, so a visible label in a hidden
    // container is not collected. Texts may repeat in the result; callers only ask whether one is
    // present.
    if (!view || view->isHidden()) return;
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view); label && !label->text().empty()) out.push_back(label->text());
    if (auto button = std::dynamic_pointer_cast<ui::Button>(view))
        if (auto title = button->titleForState(ui::ControlStateNormal); title && !title->empty()) out.push_back(*title);
    for (const auto& sub : view->subviews()) collectTexts(sub, out);
}

TEST_F(UserListsTest, TripTilesShowTheStartDateTheLengthAndCountsInTheirForms) {
    // 2 June 2014 at noon in the device's zone, far enough back for any relative text to show.
    const double june2 = 1401710400;
    Json trips = Json::array();
    // The three shapes cover the forms of a count: one (1 day, 1 moment, 1 favourite), many (3
    // days, 12 moments, 4 favourites) and zero (0 favourites). Three trips fill the large tile and
    // one pair, so rows 0 and 1 below show them all.
    const struct { int days, waypoints, bookmarks; } shape[] = {{1, 1, 1}, {3, 12, 4}, {2, 36, 0}};
    for (int i = 0; i < 3; ++i)
        trips.push_back({{"id", 700 + i}, {"name", "trip" + std::to_string(i)}, {"date_added", june2},
                         {"day_count", shape[i].days}, {"waypoints", shape[i].waypoints},
                         {"recommendations", shape[i].bookmarks}, {"user", padtest::userJson(3, "owner")}});
    api.on("GET", "/users/41/trips/", Reply::json({{"trips", trips}, {"trip_count", 3}}));
    auto list = open<RLPadUserTripsViewController>(41);
    ASSERT_TRUE(rltest::runUntil([&] { return list->trips && list->trips->size() == 3; }, 10, "trips"));
    rltest::drain();
    auto table = list->table();
    std::vector<std::string> texts;
    collectTexts(list->cellForRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0)), texts);
    collectTexts(list->cellForRowAtIndexPath(*table, ui::IndexPath::forRow(1, 0)), texts);
    auto has = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    // The expected day goes through the same formatter and the device's zone, so the check does
    // not depend on where the test runs.
    const std::string day = DateFormat::stringWithDateFormat(core::Date(june2), "yyyy.MM.dd");
    for (const char* text : {"1 day", "3 days"}) EXPECT_TRUE(has(text)) << text << " in " << core::join(texts, " | ");
    EXPECT_TRUE(has(day)) << core::join(texts, " | ");
    for (const char* count : {"1 moment", "12 moments", "36 moments", "1 favourite", "4 favourites", "0 favourites"})
        EXPECT_TRUE(has(count)) << count << " in " << core::join(texts, " | ");
    // Looks for words of a relative time and for a clock time such as 12:00. The expected date is
    // written with dots, so it cannot match the colon pattern; a match means that a tile shows
    // more than the day.
    const std::regex relative("ago|minute|hour|[0-9]{2}:[0-9]{2}");
    for (const auto& text : texts) EXPECT_FALSE(std::regex_search(text, relative)) << text;
}

// Favourites have no large tile: three trips make a full row of two and a row of one, where the
// trips list would make {1, 2}.
TEST_F(UserListsTest, FavouritesMakeRowsOfTwoWithTheirCounts) {
    api.on("GET", "/users/7/recommendations/",
           Reply::json({{"recommendations", userTripsJson(200, 3)}, {"recommendation_count", 3}}));
    auto list = open<RLPadUserFavViewController>(7);
    ASSERT_TRUE(rltest::runUntil([&] { return list->trips && list->trips->size() == 3; }, 10, "favourites"));
    rltest::drain();
    EXPECT_EQ(rowSizes(list), (std::vector<int>{2, 1}));
    auto table = list->table();
    auto row = std::dynamic_pointer_cast<RLPadUserFavCell>(list->cellForRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0)));
    auto tile = std::dynamic_pointer_cast<RLPadUserFavCellCoverView>(row->tileAt(0));
    ASSERT_TRUE(tile && tile->tripFavoritesLabel);
    // The 4 is the trip's own `recommendations` from its JSON, while the title below counts the 3
    // favourites of the list. Different numbers keep the two from being mistaken for each other.
    EXPECT_EQ(tile->tripFavoritesLabel->text(), "4 favourites");
    // The gap of 24 is measured from the right edge of the first count, so the second one must
    // move when the text before it grows or shrinks.
    EXPECT_EQ(tile->favCount->frame().x(), tile->waypointCount->frame().maxX() + 24);
    auto title = list->titleView.lock();
    EXPECT_FALSE(title->isHidden());
    EXPECT_EQ(title->title, core::format(core::localized("PAD_USER_DETAILS_FAV_TITLE"), 3));
}

// An answered pane without items says what it lacks (and, on the own page,
// where its items come from) under its title, instead of a blank pane; a pane
// with items says nothing of it.
TEST_F(UserListsTest, AnEmptyPaneSaysWhatItLacks) {
    // Being signed in as user 1 makes the page of user 1 the own one and that of user 7 another's.
    // The cases below pair the two ids with each pane, as each pane words its note differently for
    // the two.
    signIn(1);
    enum class Pane { Favourites, Likes, Wishes };
    struct Case {
        const char* name;
        Pane pane;
        uint64_t userId;
        const char* key;
    };
    const Case cases[] = {
        {"own favourites", Pane::Favourites, 1, "FAVOURITE_TRIPS_EMPTY_OWN"},
        {"another's favourites", Pane::Favourites, 7, "FAVOURITE_TRIPS_EMPTY"},
        {"own liked photos", Pane::Likes, 1, "LIKED_PHOTOS_EMPTY_OWN"},
        {"another's liked photos", Pane::Likes, 7, "LIKED_PHOTOS_EMPTY"},
        {"own wishes", Pane::Wishes, 1, "PAD_WISHED_PLACES_EMPTY_OWN"},
        {"another's wishes", Pane::Wishes, 7, "WISHED_PLACES_EMPTY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = "/users/" + std::to_string(c.userId);
        // All three addresses are answered for the user whichever pane is opened, each with no
        // items and in its own form of "no more": a count of 0, a null cursor, or `more` false.
        api.on("GET", base + "/recommendations/",
               Reply::json({{"recommendations", Json::array()}, {"recommendation_count", 0}}));
        api.on("GET", base + "/photos/liked/", Reply::json({{"items", Json::array()}, {"last_modified", nullptr}}));
        api.on("GET", base + "/wish_to_go/", Reply::json({{"items", Json::array()}, {"more", false}}));
        // The panes keep their note and title under different members and as weak pointers. They
        // are locked into these shared ones so that the checks below are written once and the
        // views stay alive after the local `list` goes out of scope.
        std::shared_ptr<ui::Label> note;
        std::shared_ptr<ui::View> title;
        std::shared_ptr<ui::View> root;
        if (c.pane == Pane::Favourites) {
            auto list = open<RLPadUserFavViewController>(c.userId);
            ASSERT_TRUE(list);
            note = list->paneNote.lock();
            title = list->titleView.lock();
            root = list->view();
        } else {
            std::shared_ptr<RLPadUserPaneListController> list;
            if (c.pane == Pane::Likes)
                list = open<RLPadUserLikeViewController>(c.userId);
            else
                list = open<RLPadUserWishViewController>(c.userId);
            ASSERT_TRUE(list);
            note = list->emptyNote.lock();
            title = list->titleView.lock();
            root = list->view();
        }
        ASSERT_TRUE(note && title) << "a blank pane says nothing";
        // The note has to start hidden and appear only with the answer, so its becoming visible is
        // also the sign that the empty answer was handled. Its frame is read only after the layout
        // that follows.
        ASSERT_TRUE(rltest::runUntil([&] { return !note->isHidden(); }, 10, "the note of the empty pane"));
        window->layoutIfNeeded();
        EXPECT_EQ(note->text(), core::localized(c.key));
        EXPECT_GE(note->frame().minY(), title->frame().maxY()) << "under the title";
        EXPECT_LE(note->frame().maxX(), root->bounds().width());
        // Asks which height the text needs at the width it was given. If that is more than the
        // label has, the last lines would be cut off.
        EXPECT_LE(note->sizeThatFits({note->frame().width(), 0}).height, note->frame().height()) << "whole";
    }
    // A pane with items says nothing of an empty list.
    api.on("GET", "/users/7/recommendations/",
           Reply::json({{"recommendations", userTripsJson(200, 2)}, {"recommendation_count", 2}}));
    // The cases above left user 7 with an empty answer, so the new one with two trips has to be
    // registered before this list opens. The note must still exist here, only hidden.
    auto full = open<RLPadUserFavViewController>(7);
    ASSERT_TRUE(rltest::runUntil([&] { return full->trips && full->trips->size() == 2; }, 10, "favourites"));
    rltest::drain();
    ASSERT_TRUE(full->paneNote.lock());
    EXPECT_TRUE(full->paneNote.lock()->isHidden());
}

// The total stays 10 throughout, so only the pages change: 3 trips, 3 more, then none. The list
// asks with `start` equal to the number it shows, so the second request carries 3, and the empty
// third page has to end the paging at 6 of 10; otherwise the list would ask for the same page
// again and again.
TEST_F(UserListsTest, PagesAskFromWhatIsShownAndStopAtTheTotalOrAnEmptyPage) {
    api.onSequence("GET", "/users/7/trips/",
                   {Reply::json({{"trips", userTripsJson(100, 3)}, {"trip_count", 10}}),
                    Reply::json({{"trips", userTripsJson(103, 3)}, {"trip_count", 10}}),
                    Reply::json({{"trips", Json::array()}, {"trip_count", 10}})});
    auto list = open<RLPadUserTripsViewController>(7);
    ASSERT_TRUE(rltest::runUntil([&] { return list->trips && list->trips->size() == 3; }, 10, "page 1"));
    EXPECT_TRUE(list->hasMoreData());
    list->loadMoreData();
    ASSERT_TRUE(rltest::runUntil([&] { return list->trips->size() == 6; }, 10, "page 2"));
    EXPECT_EQ(api.requestsTo("/users/7/trips/").back().queryValue("start"), "3");
    EXPECT_TRUE(list->hasMoreData());
    // The number of requests is noted before the call, so the wait below ends on the third page's
    // request and not on one that was already recorded.
    const size_t asked = api.requestsTo("/users/7/trips/").size();
    list->loadMoreData();
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestsTo("/users/7/trips/").size() > asked; }, 10, "page 3"));
    // A request is recorded before its answer has been handled, so the end of the list needs a
    // wait of its own.
    EXPECT_TRUE(rltest::runUntil([&] { return !list->hasMoreData(); }, 10, "the end"))
        << "a page that adds nothing ends the list though the total says 10";
    EXPECT_EQ(list->trips->size(), 6u);
}

TEST_F(UserListsTest, AnAnswerGivenTwiceReplacesAndTheUserDecidesWhatIsKept) {
    api.on("GET", "/users/7/trips/", Reply::json({{"trips", userTripsJson(100, 2)}, {"trip_count", 2}}));
    auto list = open<RLPadUserTripsViewController>(7);
    ASSERT_TRUE(rltest::runUntil([&] { return list->trips && list->trips->size() == 2; }, 10, "trips"));
    // The cached answer and the fresh one both arrive: still two.
    list->reloadData();
    // This may hold at once, since the old two trips can still be there. The settle that follows
    // gives the repeated answers time to arrive; if they were appended, the size would be 4 or
    // more.
    ASSERT_TRUE(rltest::runUntil([&] { return list->trips && list->trips->size() == 2; }, 10, "again"));
    settle();
    EXPECT_EQ(list->trips->size(), 2u);
    list->setUser(user);
    EXPECT_EQ(list->trips->size(), 2u) << "the same object keeps the trips";
    // A different object counts as another user: `trips` goes back to having no value, not to an
    // empty list, so the pane is again one that has not been answered, and its title is hidden.
    list->setUser(std::make_shared<OstraUserInfo>());
    EXPECT_FALSE(list->trips) << "another user empties";
    EXPECT_TRUE(list->titleView.lock()->isHidden());
}

// Builds the containment by hand instead of using `open`, because the segues have to reach a
// parent that records them. The user is set first and `loadData` is called last, when the list
// already sits in its parent and on the screen.
TEST_F(UserListsTest, TileTapsGoToTheUserPage) {
    api.on("GET", "/users/7/trips/", Reply::json({{"trips", userTripsJson(100, 3)}, {"trip_count", 3}}));
    auto parent = std::make_shared<RecordingParent>();
    auto list = pad::makeScreen<RLPadUserTripsViewController>();
    auto owner = std::make_shared<OstraUserInfo>();
    owner->userId = 7;
    list->setUser(owner);
    parent->addChildViewController(list);
    push(parent);
    parent->view()->addSubview(list->view());
    list->didMoveToParentViewController(parent);
    list->loadData();
    ASSERT_TRUE(rltest::runUntil([&] { return list->trips && list->trips->size() == 3; }, 10, "trips"));
    auto table = list->table();
    // The rows are taken from the table this time, so that the taps land on views that are really
    // on the screen; the layout has to run first to put them there.
    table->layoutIfNeeded();
    auto row = std::dynamic_pointer_cast<RLPadContainerCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
    ASSERT_TRUE(row);
    // Row 0 holds trip 100 and row 1 holds 101 and 102, so the tile at index 1 of row 1 stands for
    // the third trip.
    auto tile = std::dynamic_pointer_cast<RLPadUserTripsContainerCellCoverView>(row->tileAt(1));
    ASSERT_TRUE(tile);
    ASSERT_TRUE(ui::sim::tap(tile));
    ASSERT_TRUE(ui::sim::tap(tile->userAvatarImageView));
    ASSERT_TRUE(rltest::tapRow(table, ui::IndexPath::forRow(0, 0)));
    // Three taps must give exactly three segues. A fourth would mean that the tap on the avatar
    // also opened the trip of the tile around it.
    ASSERT_EQ(parent->segues.size(), 3u);
    EXPECT_EQ(parent->segues[0].first, pad::kSegueToTrip);
    EXPECT_EQ(parent->segues[0].second.object<RLPadTripTarget>()->trip->travelId, 102u);
    EXPECT_EQ(parent->segues[1].first, pad::kSegueToUser);
    EXPECT_EQ(parent->segues[1].second.object<OstraUserInfo>()->userId, 3u);
    EXPECT_EQ(parent->segues[2].second.object<RLPadTripTarget>()->trip->travelId, 100u) << "row 0 opens the first trip";
}

TEST_F(UserListsTest, LikesPageByTheirCursorUntilItIsNull) {
    struct Case {
        const char* name;
        Json cursor;
        bool more;
    };
    // Only a real cursor promises another page. Null, the text "<null>" and a missing key each
    // mean the end.
    const Case cases[] = {{"a number", 1700000000.5, true},
                          {"null", nullptr, false},
                          {"<null>", "<null>", false},
                          {"missing", Json(), false}};
    uint64_t id = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        const std::string path = "/users/" + std::to_string(id) + "/photos/liked/";
        Json answer{{"items", photosJson(1, 4)}};
        // A missing cursor and a null one are the same null value in the table, so the name
        // decides: for "null" the key is written with a null, for "missing" it is left out of the
        // answer.
        if (!c.cursor.is_null() || std::string(c.name) == "null") answer["last_modified"] = c.cursor;
        api.on("GET", path, Reply::json(answer));
        auto list = open<RLPadUserLikeViewController>(id);
        ASSERT_TRUE(rltest::runUntil([&] { return list->waypoints && list->waypoints->size() == 4; }, 10, "likes"));
        rltest::drain();
        EXPECT_EQ(list->hasMoreData(), c.more);
        // Liked photos go three to a row, so four give a full row and a row of one.
        EXPECT_EQ(rowSizes(list), (std::vector<int>{3, 1}));
        EXPECT_TRUE(api.requestsTo(path).front().queryValue("last_modified").value_or("").empty())
            << "the first page has no cursor";
    }
}

TEST_F(UserListsTest, ALikedPhotoOpensItsTripAtThatPhotoAndAnEmptyPageEndsTheLikes) {
    api.onSequence("GET", "/users/7/photos/liked/",
                   {Reply::json({{"items", photosJson(1, 2)}, {"last_modified", 99}}),
                    Reply::json({{"items", Json::array()}, {"last_modified", 98}})});
    auto list = open<RLPadUserLikeViewController>(7);
    ASSERT_TRUE(rltest::runUntil([&] { return list->waypoints && list->waypoints->size() == 2; }, 10, "likes"));
    EXPECT_TRUE(list->hasMoreData());
    list->loadMoreData();
    // This wait only shows that the second page was asked for. Its cursor must be the 99 of the
    // first answer.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestsTo("/users/7/photos/liked/").size() == 2; }, 10, "page 2"));
    EXPECT_EQ(api.requestsTo("/users/7/photos/liked/").back().queryValue("last_modified"), "99");
    EXPECT_TRUE(rltest::runUntil([&] { return !list->hasMoreData(); }, 10, "the end"))
        << "an empty page ends the list whatever its cursor";

    auto parent = std::make_shared<RecordingParent>();
    list->table()->layoutIfNeeded();
    auto row = std::dynamic_pointer_cast<RLPadContainerCell>(
        list->table()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(row);
    // The list is alone on the stack here, so the row is given the recording parent directly as
    // the controller its tiles report to.
    row->setViewController(parent);
    ASSERT_TRUE(ui::sim::tap(row->tileAt(1)));
    ASSERT_EQ(parent->segues.size(), 1u);
    EXPECT_EQ(parent->segues[0].first, pad::kSegueToTrip);
    auto target = parent->segues[0].second.object<RLPadTripTarget>();
    ASSERT_TRUE(target && target->trip && target->waypoint);
    // Compares the pointers, not the ids: the target must carry the list's own waypoint object.
    EXPECT_EQ(target->waypoint, (*list->waypoints)[1]);
    EXPECT_EQ(target->trip->travelId, target->waypoint->travelId);
}

// The two places differ in everything a tile can lack: the first has a cover address and a
// country, the second has neither but a name too long for one line. The cover's address answers
// with text that is no picture, so the load finishes and decoding fails.
TEST_F(UserListsTest, WishTilesShowTheirPlaceAndCoverAndOpenNothing) {
    const std::string cover = api.baseUrl() + "/img/cover.png";
    api.on("GET", "/img/cover.png", Reply::raw(std::string("not a picture")));
    Json items = Json::array();
    items.push_back({{"id", 1}, {"name", "Kyoto"}, {"type", 3}, {"cover", cover}, {"visited_count", 5},
                     {"wish_to_go_count", 9}, {"country", {{"id", 2}, {"name", "Japan"}, {"type", 1}}}});
    // A name of two lines.
    items.push_back({{"id", 3}, {"name", "Nowhere in particular along the old salt road"}, {"type", 3}});
    api.on("GET", "/users/7/wish_to_go/", Reply::json({{"items", items}, {"more", true}}));
    auto list = open<RLPadUserWishViewController>(7);
    ASSERT_TRUE(rltest::runUntil([&] { return list->places && list->places->size() == 2; }, 10, "wishes"));
    auto table = list->table();
    table->layoutIfNeeded();
    auto row = std::dynamic_pointer_cast<RLPadContainerCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(row);
    auto withCover = std::dynamic_pointer_cast<RLPadUserWishCellCoverView>(row->tileAt(0));
    auto without = std::dynamic_pointer_cast<RLPadUserWishCellCoverView>(row->tileAt(1));
    ASSERT_TRUE(withCover && without);
    // Without a cover: the placeholder at once.
    EXPECT_FALSE(without->coverContainerView.lock()->isHidden());
    // No request is needed for a place without a cover, so the placeholder is checked without
    // waiting.
    EXPECT_EQ(without->coverImageView.lock()->image(), ui::imageNamed("place_holder_big.png"));
    EXPECT_TRUE(without->placeSeparator.lock()->isHidden()) << "no parent place";
    without->layoutIfNeeded();
    EXPECT_GT(without->placeNameLabel.lock()->frame().height(), 20) << "the name takes two lines";
    // The information part grows upwards with the second line of the name, so the cover above it
    // has to give way; otherwise the two would overlap.
    EXPECT_LE(without->coverContainerView.lock()->frame().maxY(), without->infoContainerView.lock()->frame().minY())
        << "and the cover ends where it begins";
    // With one: hidden until the picture has an answer; a broken one gives the placeholder.
    if (!withCover->coverContainerView.lock()->isHidden()) SUCCEED() << "answered from the cache already";
    // The container is shown only once the load has ended, well or badly. The failed one gives the
    // same placeholder as a place without a cover, so the tile does not stay blank.
    ASSERT_TRUE(rltest::runUntil([&] { return !withCover->coverContainerView.lock()->isHidden(); }, 10, "the cover"));
    EXPECT_EQ(withCover->coverImageView.lock()->image(), ui::imageNamed("place_holder_big.png"));
    EXPECT_EQ(withCover->placeNameLabel.lock()->text(), "Kyoto");
    EXPECT_FALSE(withCover->placeSeparator.lock()->isHidden());
    EXPECT_EQ(withCover->beenCount.lock()->titleForState(ui::ControlStateNormal),
              "5 been here");
    EXPECT_EQ(withCover->wishCount.lock()->frame().x(), withCover->beenCount.lock()->frame().maxX() + 24);
    EXPECT_TRUE(list->hasMoreData());
    // Tapping opens nothing.
    auto parent = std::make_shared<RecordingParent>();
    row->setViewController(parent);
    // The tap itself must be delivered to the tile, which is why its result is asserted; only then
    // does an empty list of segues say something.
    ASSERT_TRUE(ui::sim::tap(withCover));
    EXPECT_TRUE(parent->segues.empty());
}

// Uses a single row from its nib, without a list, so the test alone decides when the tile changes
// its place. The first cover takes a second to answer, which leaves time to reuse the tile in
// between.
TEST_F(UserListsTest, ALateCoverDoesNotLandInATileShowingAnotherPlace) {
    const std::string slow = api.baseUrl() + "/img/slow.png";
    api.on("GET", "/img/slow.png", Reply::raw(std::string("x")).after(1.0));
    RLPadUserWishCell::registerNib();
    auto row = ui::Nib::loadObject<RLPadUserWishCell>(RLPadUserWishCell::kClassName);
    ASSERT_TRUE(row);
    auto first = OstraPlace::placeFromDict(Json{{"id", 1}, {"name", "A"}, {"type", 3}, {"cover", slow}});
    auto second = OstraPlace::placeFromDict(Json{{"id", 2}, {"name", "B"}, {"type", 3}});
    row->setItems({ui::Value(first)});
    row->updateUI();
    auto tile = std::dynamic_pointer_cast<RLPadUserWishCellCoverView>(row->tileAt(0));
    EXPECT_TRUE(tile->coverContainerView.lock()->isHidden());
    // The first picture is on its way (the reuse would cancel it before it left, on a busy machine)...
    ASSERT_TRUE(rltest::runUntil([&] { return !api.requestsTo("/img/slow.png").empty(); }, 10, "asked"));
    // ...and the tile is reused for a place without a cover before it answers.
    row->setItems({ui::Value(second)});
    row->updateUI();
    auto placeholder = ui::imageNamed("place_holder_big.png");
    EXPECT_EQ(tile->coverImageView.lock()->image(), placeholder);
    // Real time for the first picture's answer (a second after it was asked) to arrive.
    static_cast<void>(core::RunLoop::main().runUntil([] { return false; }, 1.5));
    settle();
    EXPECT_EQ(tile->coverImageView.lock()->image(), placeholder);
    EXPECT_EQ(tile->placeNameLabel.lock()->text(), "B");
}

}  // namespace
