// The likes tab and the liked photos against the fixture server: the tab's
// children and their keys, rows of three, paging by "last_modified", the
// photos kept across pages, and the photo browser opened on the tapped
// photo and paging on through the same list.
#include <cctype>
#include <filesystem>

#include "app/feed/OstraPhotoWallCell.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/people/OstraTravelListController.h"
#include "app/people/RLUserLikeViewController.h"
#include "app/people/RLUserLikesTabViewController.h"
#include "app/photo/GVPhoto.h"
#include "app/shell/RLWebViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "tests/app/people/PeopleListTestSupport.h"
#include "tests/app/shell/FakeScreens.h"

namespace peopletest {
namespace {

// The address for user 5, whom open() shows by default. Tests with another user have to register
// that user's address themselves.
constexpr const char* kLikesPath = "/users/5/photos/liked/";

// A liked waypoint: a photo unless `photo` is false (a text).
Json likedJson(uint64_t id, bool photo = true) {
    Json w = {{"id", id},
              {"trip_id", 42},
              {"trip_name", "Trip of " + std::to_string(id)},
              {"text", "Note " + std::to_string(id)},
              {"date_added", 1401696000},
              {"timezone", "UTC"},
              {"user", userJson(7, "Mia")}};
    // A text has no "photo" key at all, rather than one holding null. The picture's name contains
    // the id, so no two waypoints of different ids share an address.
    if (photo) w["photo"] = unreachable("p" + std::to_string(id) + ".jpg");
    return w;
}
// Photos with ids in a row: liked(10, 2) gives 10 and 11. Tests choose distant starts for the
// first and second page so that the order of ids shows which page each came from.
Json liked(uint64_t from, int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(likedJson(from + static_cast<uint64_t>(i)));
    return list;
}

// The texts of the labels under `view`, joined.
std::string wordsOf(const std::shared_ptr<ui::View>& view) {
    std::string words;
    // A missing view gives an empty text, so a test can compare the words of a table's background
    // without first checking that there is one.
    if (!view) return words;
    // Walks through the whole tree and not just the direct children; returning true lets the walk
    // go on.
    view->visit([&](const std::shared_ptr<ui::View>& v) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(v)) words += label->text();
        return true;
    });
    return words;
}

class Likes : public PeopleListTest {
protected:
    // The user is set before the push because the address asked for contains the id. It waits
    // until the first page has been read, so it cannot be used where that page is meant to fail.
    std::shared_ptr<RLUserLikeViewController> open(uint64_t userId = 5) {
        auto screen = RLUserLikeViewController::initWithDefaultView();
        screen->userinfo = user(userId);
        push(screen);
        EXPECT_TRUE(rltest::runUntil([&] { return screen->isModelLoaded(); }, 10, "the first page"));
        rltest::drain();
        window->layoutIfNeeded();
        return screen;
    }
    // The first page, then the page after the cursor 77.
    void servePages(Json first, Json second) {
        // The page is chosen by whether a cursor is present, not by its value, so each further
        // request would get the second page again. Both answers are copied into the handler, which
        // outlives this call.
        api.on("GET", kLikesPath, [first, second](const rltest::RecordedRequest& r) {
            return Reply::json(r.queryValue("last_modified") ? second : first);
        });
    }
    void loadMore(const std::shared_ptr<RLUserLikeViewController>& screen) {
        const size_t before = api.requestCount(kLikesPath);
        screen->paginatorTriggeredLoadNext();
        // Two conditions: a new request was made, and none of the screen's requests is still open.
        // The second alone would be true before the request started, the first alone before its
        // answer had been added to the list.
        ASSERT_TRUE(rltest::runUntil([&] {
            return api.requestCount(kLikesPath) > before && screen->accessor()->transportRequests().empty();
        }));
        rltest::drain();
        window->layoutIfNeeded();
    }
    // Needs a list that has been read, as it follows `waypoints` without checking that there is
    // one.
    static std::vector<uint64_t> ids(const RLUserLikeViewController& screen) {
        std::vector<uint64_t> out;
        for (const auto& w : *screen.waypoints) out.push_back(w->remoteId);
        return out;
    }
    std::shared_ptr<GVPhotoBrowser> shownBrowser() {
        rltest::advance(1);
        rltest::drain();
        // The browser is presented inside a navigation controller of its own, so it is looked for
        // at the top of that stack. Null means that nothing was presented, or that something else
        // was.
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController());
        return stack ? std::dynamic_pointer_cast<GVPhotoBrowser>(stack->topViewController()) : nullptr;
    }
};

TEST_F(Likes, PhotosShowThreeToARowOfOneHundredAndEightPoints) {
    // Four photos at three to a row: the first row is full and the second holds waypoint 4 alone.
    servePages({{"items", liked(1, 4)}}, Json::object());
    auto screen = open();
    // The whole query is compared, so the first request must not carry a cursor.
    EXPECT_EQ(api.lastRequest().query, "gallery_mode=1");
    auto& table = *screen->tableview;
    ASSERT_EQ(table.numberOfRowsInSection(0), 2);
    EXPECT_EQ(table.rectForRowAtIndexPath({0, 1}).height(), 108);
    auto first = std::dynamic_pointer_cast<OstraPhotoWallCell2>(cellAt(table, 0));
    auto second = std::dynamic_pointer_cast<OstraPhotoWallCell2>(cellAt(table, 1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->waypoints().size(), 3u);
    ASSERT_EQ(second->waypoints().size(), 1u);
    EXPECT_EQ(second->waypoints()[0]->remoteId, 4u);
    EXPECT_FALSE(table.backgroundView());
    EXPECT_EQ(screen->ostraTitle(), core::localized("LIKE"));
}

TEST_F(Likes, TheCursorDecidesTheFooterAndTheNextPagesPath) {
    struct Case {
        const char* what;
        Json cursor;
        bool more;
    };
    // Numbers, and texts that begin as numbers, lead to a next page. A missing key, null,
    // "<null>", zero and a text without a number all mean that the list is complete.
    const Case cases[] = {
        {"a number", 77, true},
        {"a text of a number", "77.5", true},
        {"missing", Json(), false},
        {"null", nullptr, false},
        {"the null text", "<null>", false},
        {"zero", 0, false},
        {"no number", "soon", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json first = {{"items", liked(1, 3)}};
        // Json() and nullptr are the same null value, so the case's name has to decide whether the
        // key is left out or sent with a null.
        if (!c.cursor.is_null() || std::string(c.what) == "null") first["last_modified"] = c.cursor;
        servePages(first, {{"items", liked(10, 2)}});
        auto screen = open();
        EXPECT_EQ(screen->hasMoreData(), c.more);
        // The paginator serves as the table's footer exactly while there is more to load.
        EXPECT_EQ(screen->tableview->tableFooterView() == screen->paginator, c.more);
        if (c.more) {
            loadMore(screen);
            // The cursor goes back as it came: the number 77 as "77", and the text "77.5" with its
            // fraction kept.
            EXPECT_EQ(api.lastRequest().queryValue("last_modified"), c.cursor.is_number() ? "77" : "77.5");
            EXPECT_EQ(api.lastRequest().queryValue("gallery_mode"), "1");
            // The second page is added behind the first, so 1, 2, 3 are followed by 10 and 11.
            EXPECT_EQ(ids(*screen), (std::vector<uint64_t>{1, 2, 3, 10, 11}));
            EXPECT_FALSE(screen->hasMoreData()) << "the second page has no cursor";
            EXPECT_NE(screen->tableview->tableFooterView(), screen->paginator);
        }
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

TEST_F(Likes, TwoPhotosHeldStayWhenTheNextPageArrives) {
    // The first page leaves a row with two photos. The next page has to fill the third place of
    // that row and keep both photos: four in all, in rows of three and one.
    servePages({{"items", liked(1, 2)}, {"last_modified", 5}}, {{"items", liked(3, 2)}});
    auto screen = open();
    loadMore(screen);
    EXPECT_EQ(ids(*screen), (std::vector<uint64_t>{1, 2, 3, 4})) << "no liked photo vanishes";
    EXPECT_EQ(screen->tableview->numberOfRowsInSection(0), 2);
}

TEST_F(Likes, AnEmptyOrFailedFirstPage) {
    signIn(5);
    // "items" holds a text where a list belongs. It is read as an empty page and counts as loaded,
    // unlike the dropped answer further down.
    api.on("GET", kLikesPath, Reply::json({{"items", "none"}}));
    auto own = open(5);
    EXPECT_EQ(own->tableview->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(own->tableview->backgroundView());
    // User 5 is signed in and looks at their own list; for user 6 below the picture is the one for
    // other people's lists.
    EXPECT_EQ(own->emptyContentImageName(), "userinfo_nolikes");
    EXPECT_EQ(wordsOf(own->tableview->backgroundView()),
              "No liked photos yet. Tap the heart on a photo and the photo is kept here.")
        << "it says so, and where liked photos come from";
    (void)nav->popToRootViewControllerAnimated(false);
    rltest::advance(1);

    // The connection is dropped without an answer, so there is no page to call empty and the
    // background must stay without words.
    api.on("GET", "/users/6/photos/liked/", Reply::dropped());
    auto other = RLUserLikeViewController::initWithDefaultView();
    other->userinfo = user(6);
    EXPECT_EQ(other->emptyContentImageName(), "userinfo_nolikes_other");
    push(other);
    // The order of the two waits matters: before the first request has gone out there is no open
    // request either, and the second wait would end too early.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/users/6/photos/liked/") >= 1; }));
    ASSERT_TRUE(rltest::runUntil([&] { return other->accessor()->transportRequests().empty(); }));
    // The number of requests made so far is noted rather than taken to be one; the return to the
    // screen must add to it.
    const size_t asked = api.requestCount("/users/6/photos/liked/");
    rltest::drain();
    EXPECT_FALSE(other->isModelLoaded()) << "the next appearance asks again";
    EXPECT_EQ(wordsOf(other->tableview->backgroundView()), "") << "nothing read, nothing said to be empty";
    coverAndReturn();
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/users/6/photos/liked/") > asked; }));
}

// A photo liked on another screen while the user's own list is covered:
// once the list shows again it reads its first page again and holds it.
TEST_F(Likes, APhotoLikedWhileTheOwnListIsCoveredIsListedOnReturn) {
    signIn(5);
    // The answers are given in turn: an empty list at first and waypoint 9 when the list is read
    // again.
    api.onSequence("GET", kLikesPath, {Reply::json({{"items", Json::array()}}), Reply::json({{"items", liked(9, 1)}})});
    api.on("POST", "/recommendations/add/", Reply::json({{"ok", true}}));
    auto own = open(5);
    ASSERT_EQ(own->tableview->numberOfRowsInSection(0), 0);
    EXPECT_EQ(wordsOf(own->tableview->backgroundView()), core::localized("LIKED_PHOTOS_EMPTY_OWN"));

    auto cover = std::make_shared<FakeScreen<64>>();
    push(cover);
    // Lets the covering screen settle, so that the list is out of view when the like is made.
    rltest::advance(1);
    rltest::drain();
    // What the like button of a photo does, on the screen over the list.
    auto photo = OstraWaypoint::waypointFromDict(likedJson(9));
    ASSERT_TRUE(photo);
    // No callbacks are passed, so the list cannot learn of the like through the caller.
    OstraWaypoint::likeWaypoint(photo, nullptr, nullptr);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/recommendations/add/") == 1; }, 10, "the like"));
    pop();
    rltest::drain();
    // The loaded state may still be that of the first, empty page, so the ids are waited for as
    // well. They are read after the loaded check because ids() needs a list to be there.
    ASSERT_TRUE(rltest::runUntil([&] { return own->isModelLoaded() && ids(*own) == std::vector<uint64_t>{9}; }, 10,
                                 "the list read again"));
    window->layoutIfNeeded();
    EXPECT_EQ(own->tableview->numberOfRowsInSection(0), 1);
    EXPECT_EQ(wordsOf(own->tableview->backgroundView()), "") << "still says there are none";
    // One request for the first page and one on return; the like must not lead to more.
    EXPECT_EQ(api.requestCount(kLikesPath), 2u);
}

TEST_F(Likes, TheBrowserOpensOnTheTappedPhotoEvenAfterATextWithoutOne) {
    // Waypoint 2 is a text, so the places after it in the answer differ by one from the places in
    // the photo list.
    Json items = {likedJson(1), likedJson(2, false), likedJson(3), likedJson(4), likedJson(5)};
    servePages({{"items", items}, {"last_modified", 9}}, {{"items", liked(20, 2)}});
    auto screen = open();
    EXPECT_EQ(ids(*screen), (std::vector<uint64_t>{1, 3, 4, 5})) << "the text has no photo to list";
    // A tap on the second row's photo of waypoint 5.
    auto row = std::dynamic_pointer_cast<OstraPhotoWallCell2>(cellAt(*screen->tableview, 1));
    ASSERT_TRUE(row);
    // The first tile of the second row is the fourth tile, waypoint 5. The browser must open at
    // index 3, its place among the photos, and not at index 4, its place in the answer.
    ASSERT_TRUE(ui::sim::tap(row->buttons[0]));
    auto browser = shownBrowser();
    ASSERT_TRUE(browser);
    EXPECT_EQ(screen->browser, browser);
    ASSERT_EQ(screen->photos.size(), 4u);
    EXPECT_EQ(browser->currentPageIndex(), 3u);
    auto photo = std::dynamic_pointer_cast<RLPhoto>(screen->photoBrowserPhotoAtIndex(*browser, 3));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->waypoint->remoteId, 5u);
    EXPECT_EQ(screen->photoBrowserSingleTitleForPhotoAtIndex(*browser, 3), "Trip of 5");
    EXPECT_TRUE(screen->photoBrowserFullCaptionViewForPhotoAtIndex(*browser, 3));
    EXPECT_TRUE(screen->photoBrowserLeastCaptionViewForPhotoAtIndex(*browser, 3));
    // There are four photos, so index 9 is past the end and gives null.
    EXPECT_FALSE(screen->photoBrowserPhotoAtIndex(*browser, 9));

    // The browser pages on through the same list.
    EXPECT_TRUE(screen->hasMorePhotosInPhotoBrowser(*browser));
    screen->loadMorePhotosInPhotoBrowser(*browser);
    // Four photos are held and the next page brings two. The browser's own list has to grow
    // together with the waypoints, or its pages would end at the old count.
    ASSERT_TRUE(rltest::runUntil([&] { return screen->waypoints->size() == 6; }));
    rltest::drain();
    EXPECT_EQ(screen->photos.size(), 6u);
    EXPECT_EQ(screen->numberOfPhotosInPhotoBrowser(*browser), 6u);

    // Closing scrolls the list to the row of the photo shown and lets the browser go.
    screen->photoBrowserWillDismissWithPhotoAtIndex(*browser, 5);
    // Both directions are let go: the screen drops the browser, and the browser no longer has the
    // screen as its delegate, so it cannot call back into the list after closing.
    EXPECT_FALSE(screen->browser);
    EXPECT_FALSE(browser->delegate());
}

// Liked texts among liked photos (as a walker met them: two texts after the
// first photo, or a list holding only a text): no tile stands blank, and a
// tap on any tile opens the very photo tapped.
TEST_F(Likes, LikedTextsAreNotTilesAndEveryTileOpensItsOwnPhoto) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint64_t, bool>> liked;  // id, has a photo
        std::vector<uint64_t> tiles;
    };
    // The expected tiles are the ids that have a photo, in the order of the answer. In the last
    // case none is left, and the list must look empty although the answer had an item.
    const Case cases[] = {
        {"two texts after the first photo", {{1, true}, {2, false}, {3, false}, {4, true}, {5, true}}, {1, 4, 5}},
        {"texts only between photos", {{6, true}, {7, false}, {8, true}, {9, false}}, {6, 8}},
        {"a text alone", {{10, false}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json items = Json::array();
        for (auto [id, photo] : c.liked) items.push_back(likedJson(id, photo));
        servePages({{"items", items}}, Json::object());
        auto screen = open();
        EXPECT_EQ(ids(*screen), c.tiles);
        // Rounds up to whole rows: three tiles and two tiles both give one row, and no tiles give
        // (0 + 2) / 3 = 0.
        const int rows = static_cast<int>((c.tiles.size() + 2) / 3);
        ASSERT_EQ(screen->tableview->numberOfRowsInSection(0), rows);
        if (c.tiles.empty()) {
            EXPECT_EQ(wordsOf(screen->tableview->backgroundView()), core::localized("LIKED_PHOTOS_EMPTY"))
                << "says there is no liked photo";
        }
        for (size_t tile = 0; tile < c.tiles.size(); ++tile) {
            // Tiles are numbered through the rows: tile / 3 is the row and tile % 3 the button in
            // it.
            auto row = std::dynamic_pointer_cast<OstraPhotoWallCell2>(cellAt(*screen->tableview, int(tile / 3)));
            ASSERT_TRUE(row);
            ASSERT_TRUE(ui::sim::tap(row->buttons[tile % 3])) << "tile " << tile;
            auto browser = shownBrowser();
            ASSERT_TRUE(browser) << "tile " << tile << " opens something";
            // The photo is asked for at the page the browser opened on, so the check covers the
            // way from the button through the index to the photo.
            auto photo = std::dynamic_pointer_cast<RLPhoto>(
                screen->photoBrowserPhotoAtIndex(*browser, browser->currentPageIndex()));
            ASSERT_TRUE(photo && photo->waypoint);
            EXPECT_EQ(photo->waypoint->remoteId, c.tiles[tile]) << "tile " << tile << " opens the photo tapped";
            // The screen is told of the closing first and then the browser is taken down, so the
            // next tap starts with no browser held or presented.
            screen->photoBrowserWillDismissWithPhotoAtIndex(*browser, browser->currentPageIndex());
            (void)screen->dismissViewControllerAnimated(false);
            rltest::advance(1);
            rltest::drain();
            window->layoutIfNeeded();
        }
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

TEST_F(Likes, AWaypointListedTwiceOpensAtItsLaterPlaceAndOneNotHeldOpensNothing) {
    // Waypoint 3 stands at the indexes 1 and 3, with another photo between them.
    Json items = {likedJson(1), likedJson(3), likedJson(2), likedJson(3)};
    servePages({{"items", items}}, Json::object());
    auto screen = open();
    auto repeated = screen->waypoints->at(1);
    // The last place wins: the waypoint taken from index 1 is found at index 3.
    EXPECT_EQ(screen->indexOfWaypoint(repeated), 3u);
    auto stranger = OstraWaypoint::waypointFromDict(likedJson(99));
    EXPECT_FALSE(screen->indexOfWaypoint(stranger));
    EXPECT_FALSE(screen->indexOfWaypoint(nullptr));

    // A waypoint that is not in the list has no page to open on, so nothing is presented.
    screen->showPhotoGalleryWithInitialWaypoint(stranger);
    EXPECT_FALSE(shownBrowser());
    auto row = std::dynamic_pointer_cast<OstraPhotoWallCell2>(cellAt(*screen->tableview, 0));
    // The second button belongs to index 1, yet the browser opens at index 3, where the lookup
    // finds the waypoint. Both places show the same photo.
    ASSERT_TRUE(ui::sim::tap(row->buttons[1]));
    auto browser = shownBrowser();
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->currentPageIndex(), 3u);
}

TEST_F(Likes, TheTabMakesItsChildrenByNameWithTheirKeys) {
    // The wish list is another folder's screen: a stand-in takes its keys.
    fakescreens::registerStandIn<fakescreens::FakeScreen<81>>("OstraWishListViewController");
    signIn(5);
    // Four tabs are there by default. The round with five adds one more title key and expects one
    // more child for it.
    for (int items : {4, 5}) {
        SCOPED_TRACE(items);
        api.on("GET", kLikesPath, Reply::json({{"items", liked(1, 2)}}));
        api.on("GET", "/users/5/recommendations/",
               Reply::json({{"recommendations", trips(1, 2)}, {"recommendation_count", 2}}));
        auto tab = std::make_shared<RLUserLikesTabViewController>();
        // The tab gets its user through `data`, and that, like the extra title, has to be in place
        // before the push, because the children are read straight after it.
        tab->data = ui::Value(user(5));
        if (items == 5) tab->tabTitleKeys.push_back("LIKE_TAB_TOPICS");
        push(tab);
        const auto& children = tab->childViewControllers();
        ASSERT_EQ(children.size(), static_cast<size_t>(items));
        EXPECT_EQ(tab->ostraTitle(), core::localized("LIKE"));

        auto photos = std::dynamic_pointer_cast<RLUserLikeViewController>(children[0]);
        ASSERT_TRUE(photos);
        EXPECT_EQ(photos->userinfo->userId, 5u);
        auto bookmarks = std::dynamic_pointer_cast<OstraTravelListController>(children[1]);
        ASSERT_TRUE(bookmarks);
        // The address is kept without a leading slash, while the fixture server lists it with one.
        EXPECT_EQ(bookmarks->url, "users/5/recommendations/");
        EXPECT_EQ(bookmarks->noTripImageName, "userinfo_nobookmarks");
        EXPECT_EQ(bookmarks->ostraTitle(), core::localized("BOOKMARK_LIST"));
        auto wishes = std::dynamic_pointer_cast<fakescreens::FakeScreen<81>>(children[2]);
        ASSERT_TRUE(wishes) << "the wish list is made by its name";
        auto wisher = wishes->object<OstraUserInfo>("user");
        ASSERT_TRUE(wisher);
        EXPECT_EQ(wisher->userId, 5u);
        // The children from index 3 on are web pages. In the round with five, the fourth and the
        // fifth both lead to the same address.
        for (int i = 3; i < items; ++i) {
            auto web = std::dynamic_pointer_cast<RLWebViewController>(children[static_cast<size_t>(i)]);
            ASSERT_TRUE(web) << i;
            EXPECT_EQ(web->data.get<std::string>(), ostraWebBase() + "/u/5/bookmarks/topics/");
        }
        // The first page shows the liked photos; the bookmarked trips load once their tab is chosen.
        ASSERT_TRUE(rltest::runUntil([&] { return photos->isModelLoaded(); }));
        EXPECT_EQ(photos->view()->superview(), tab->scrollView);
        // Choosing a tab is what loads its page, so the trips must have no view before their tab
        // is tapped.
        EXPECT_FALSE(bookmarks->isViewLoaded());
        ASSERT_TRUE(ui::sim::tap(tab->tabBar->items[1]));
        ASSERT_TRUE(rltest::runUntil([&] { return bookmarks->isModelLoaded(); }, 10, "the bookmarked trips"));
        EXPECT_EQ(bookmarks->view()->superview(), tab->scrollView);
        EXPECT_EQ(bookmarks->travelCount(), 2);
        // Another user's bookmarks have the other picture.
        EXPECT_EQ(RLUserLikesTabViewController::classForChildView(7), "RLWebViewController");
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
    // This tab is not pushed: the values for a child can be worked out from the user alone. The
    // picture is the second pair of the trips' values, so the order of those pairs matters here.
    auto other = std::make_shared<RLUserLikesTabViewController>();
    other->data = ui::Value(user(6));
    EXPECT_EQ(other->valuesForChildAt(1).at(1).second.get<std::string>(), "userinfo_nobookmarks_other");
}

// No favourite trip yet: the trips tab says so, and to the user whose list it
// is, where trips come from; it names them as the list's own title does (the
// heart's trips are favourites everywhere), in both languages.
TEST_F(Likes, AnEmptyTripsTabSaysWhatItLacks) {
    fakescreens::registerStandIn<fakescreens::FakeScreen<81>>("OstraWishListViewController");
    signIn(5);
    // Each language is tried with the user's own list and with another user's, since user 5 is the
    // one signed in; the own list has the longer-reaching note about where trips come from.
    const struct {
        const char* language;
        uint64_t userId;
        const char* note;
    } cases[] = {{"en", 5, "LIKED_TRIPS_EMPTY_OWN"},
                 {"en", 6, "LIKED_TRIPS_EMPTY"},
                 {"zh-Hans", 5, "LIKED_TRIPS_EMPTY_OWN"},
                 {"zh-Hans", 6, "LIKED_TRIPS_EMPTY"}};
    const auto lower = [](std::string text) {
        // The cast keeps the bytes of Chinese characters from reaching std::tolower as negative
        // numbers, for which its behaviour is undefined.
        for (auto& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.note);
        // Chosen before the tab is made, so that its titles and notes are all taken from the same
        // language.
        core::setPreferredLanguages({c.language});
        const std::string id = std::to_string(c.userId);
        api.on("GET", "/users/" + id + "/photos/liked/", Reply::json({{"items", Json::array()}}));
        api.on("GET", "/users/" + id + "/recommendations/",
               Reply::json({{"recommendations", Json::array()}, {"recommendation_count", 0}}));
        auto tab = std::make_shared<RLUserLikesTabViewController>();
        tab->data = ui::Value(user(c.userId));
        push(tab);
        auto trips = std::dynamic_pointer_cast<OstraTravelListController>(tab->childViewControllers().at(1));
        ASSERT_TRUE(trips);
        ASSERT_TRUE(ui::sim::tap(tab->tabBar->items[1]));
        ASSERT_TRUE(rltest::runUntil([&] { return trips->isModelLoaded(); }, 10, "the favourite trips"));
        rltest::drain();
        const std::string note = wordsOf(trips->table->backgroundView());
        EXPECT_EQ(note, core::localized(c.note));
        // Compared in lower case, because the title may be capitalised where the note uses the
        // same words in mid-sentence.
        EXPECT_NE(lower(note).find(lower(core::localized("BOOKMARK_LIST"))), std::string::npos)
            << note << " names the trips otherwise than " << core::localized("BOOKMARK_LIST");
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
    // The language is a setting of the whole program, so it is put back for the tests that follow.
    core::setPreferredLanguages({"en"});
}

// Each page is the pager's size, however the bars stood when it was laid
// out: a page taller than the pager hid the end of its list under the
// screen's edge (the last row of liked photos could never be scrolled up).
TEST_F(Likes, EveryPageIsThePagersSizeAndItsLastRowComesIntoView) {
    fakescreens::registerStandIn<fakescreens::FakeScreen<81>>("OstraWishListViewController");
    signIn(5);
    // 37 photos fill twelve rows and leave one photo for a thirteenth. At 108 points a row that is
    // 1,404 points, more than the pager can show at once.
    api.on("GET", kLikesPath, Reply::json({{"items", liked(1, 37)}}));
    api.on("GET", "/users/5/recommendations/",
           Reply::json({{"recommendations", trips(1, 2)}, {"recommendation_count", 2}}));
    auto tab = std::make_shared<RLUserLikesTabViewController>();
    tab->data = ui::Value(user(5));
    push(tab);
    auto photos = std::dynamic_pointer_cast<RLUserLikeViewController>(tab->childViewControllers().at(0));
    ASSERT_TRUE(photos);
    ASSERT_TRUE(rltest::runUntil([&] { return photos->isModelLoaded(); }));
    auto trips = std::dynamic_pointer_cast<OstraTravelListController>(tab->childViewControllers().at(1));
    ASSERT_TRUE(trips);
    // The trips' page is laid out once its tab has been chosen, so both pages have to be visited
    // before their sizes are compared.
    ASSERT_TRUE(ui::sim::tap(tab->tabBar->items[1]));
    ASSERT_TRUE(rltest::runUntil([&] { return trips->isModelLoaded(); }, 10, "the favourite trips"));
    rltest::drain();
    window->layoutIfNeeded();
    const auto pager = tab->scrollView->bounds().size;
    for (const auto& page : {photos->view(), trips->view()}) {
        EXPECT_EQ(page->frame().height(), pager.height) << page->className();
        EXPECT_EQ(page->frame().width(), pager.width) << page->className();
    }
    // The photos' list at its end: its last row ends inside the pager.
    auto& table = *photos->tableview;
    const int rows = table.numberOfRowsInSection(0);
    ASSERT_EQ(rows, 13);
    // The furthest the list can scroll: content height plus the bottom inset, less the visible
    // height. A list shorter than its view would give a negative number, hence the zero.
    const double end = std::max(0.0, table.contentSize().height + table.contentInset().bottom - table.bounds().height());
    table.setContentOffset({0, end});
    window->layoutIfNeeded();
    const auto last = table.rectForRowAtIndexPath(ui::IndexPath::forRow(rows - 1, 0));
    const auto inPager = table.convertRectToView(last, tab->scrollView);
    // The row is converted into the pager's coordinates, which move with its scrolling, so the
    // offset is taken off to get the place in the visible part. The row must end at or above the
    // pager's lower edge.
    EXPECT_LE(inPager.maxY() - tab->scrollView->contentOffset().y, pager.height);
}

TEST_F(Likes, TheTabDrawsInBothLanguages) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        // Five photos and a cursor, so the picture contains a full row, a partly filled one and a
        // table that still has more to load.
        api.on("GET", kLikesPath, Reply::json({{"items", liked(1, 5)}, {"last_modified", 3}}));
        auto tab = std::make_shared<RLUserLikesTabViewController>();
        tab->data = ui::Value(user(5));
        push(tab);
        auto photos = std::dynamic_pointer_cast<RLUserLikeViewController>(tab->childViewControllers().at(0));
        ASSERT_TRUE(rltest::runUntil([&] { return photos->isModelLoaded(); }));
        rltest::drain();
        window->layoutIfNeeded();
        const auto png = home.root() / (std::string("likes_") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        // A coarse check that a picture of some substance was written; it does not compare what is
        // drawn.
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        ASSERT_EQ(tab->tabBar->itemCount(), 4);
        EXPECT_EQ(tab->tabBar->items[0]->titleForState(ui::ControlStateNormal).value_or(""), core::localized("LIKE_TAB_PHOTOS"));
        EXPECT_EQ(tab->tabBar->frame(), ui::Rect(0, 0, 320, 40));
        // The last of the four tabs must end exactly at the bar's right edge, so the tabs fill the
        // width of 320.
        EXPECT_EQ(tab->tabBar->items[3]->frame().maxX(), 320);
        // The page's place is given inside the pager, so the pager's own top is added before it is
        // compared with the 40 points of the tab bar.
        EXPECT_GE(photos->view()->frame().y() + tab->scrollView->frame().y(), 40) << "the photos sit under the tabs";
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

}  // namespace
}  // namespace peopletest
