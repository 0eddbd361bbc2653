// The editors' photos grid and the featured photo screen against the
// fixture server: pages by "start", the end of the list, late answers,
// the image memory cache, taps, the strip and its links, the title.
#include "app/feed/RLFeaturedPhotosViewController.h"
#include "app/feed/RLFeaturedWaypointViewController.h"
#include "app/photo/OstraPhotoView.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/photo/ZQImageCache.h"
#include "app/widgets/RLPaginator.h"
#include "platform/graphics/Image.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Toast.h"
#include "tests/app/feed/FeaturedTestSupport.h"
#include "tests/support/TwoStepAnswers.h"

namespace feedtest {
namespace {

class FeaturedPhotos : public FeedTest {
protected:
    // `total` photos, 18 a page from "start"; null "next_start" after the last.
    void serve(size_t total) {
        // With 45 photos, start 0 gives 1 to 18 and a next_start of 18, and start 36 gives 37 to
        // 45 and a null, since 54 is past the end. total is captured by value because the handler
        // runs long after serve has returned.
        api.on("GET", "/featured/photos/", [total](const rltest::RecordedRequest& r) {
            const size_t start = std::stoul(r.queryValue("start").value_or("0"));
            Json items = Json::array();
            for (size_t i = start; i < std::min(total, start + 18); ++i) items.push_back(featuredPhoto(i + 1));
            return Reply::json({{"items", items}, {"next_start", start + 18 < total ? Json(start + 18) : Json()}});
        });
    }
    // Creates the screen by its class name, as navigation does. A fatal assertion cannot be used
    // in a function that returns a value, so a failure is recorded and null returned; each test
    // then has to assert the result before using it.
    std::shared_ptr<RLFeaturedPhotosViewController> open() {
        auto screen = std::dynamic_pointer_cast<RLFeaturedPhotosViewController>(
            shell::makeScreen(RLFeaturedPhotosViewController::kClassName));
        if (!screen) {
            ADD_FAILURE() << "made by name";
            return nullptr;
        }
        push(screen);
        return screen;
    }
    // The list is optional and may not exist before the first answer; that counts as 0 photos.
    size_t shown(const std::shared_ptr<RLFeaturedPhotosViewController>& screen) {
        return screen->waypoints ? screen->waypoints->size() : 0;
    }
    // Moves to the end of the list, drags 40 further and lets the movement finish. The tests use
    // this to make the grid ask for its next page.
    static void dragPastEnd(ui::ScrollView& list) {
        list.setContentOffset(list.maximumContentOffset());
        list.drag({0, -40});
        list.finishDecelerating();
    }
    // An image in the shared memory cache, to see it emptied.
    http::Request cachedMarker() {
        // Any clearing still under way has to finish before the marker goes in, or it would remove
        // the marker and look like the clearing a test is waiting for.
        core::waitGlobalIdle();  // earlier clearing done first
        http::Request request;
        request.url = "http://cache.example/marker.png";
        auto cache = ZQNetworking::zq_sharedImageCache();
        cache->setTotalCostLimit(8 * 1024 * 1024);  // room whatever this machine's memory figures
        cache->cacheImage(std::make_shared<gfx::Image>(gfx::Image::fromColor({1, 0, 0, 1}, 4, 4)), request);
        EXPECT_TRUE(cache->cachedImageForRequest(request)) << "the marker is in";
        return request;
    }
    bool markerCached(const http::Request& request) {
        // The clearing may still be running in the background, so the cache is looked at only
        // after that work is done. Without the wait a marker about to be removed would count as
        // kept.
        core::waitGlobalIdle();
        return ZQNetworking::zq_sharedImageCache()->cachedImageForRequest(request) != nullptr;
    }
};

TEST_F(FeaturedPhotos, PagesBy18FromTheNumberShownUntilANullNextStart) {
    serve(45);
    auto screen = open();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), core::localized("FEATURED_PHOTOS_EDITOR_CHOICE"));
    ASSERT_TRUE(rltest::runUntil([&] { return shown(screen) == 18; }));
    // Each drag must bring one page: 18 + 18 = 36, then the last 9 make 45.
    for (size_t expected : {36u, 45u}) {
        dragPastEnd(*screen->collection());
        ASSERT_TRUE(rltest::runUntil([&] { return shown(screen) == expected; })) << expected;
    }
    EXPECT_FALSE(screen->hasMoreData());
    EXPECT_FALSE(screen->paginator->hasMorePage()) << "the footer stops";
    // One more drag after the end of the list must send nothing. The recorded starts below would
    // otherwise have a fourth entry.
    dragPastEnd(*screen->collection());
    rltest::drain();
    std::vector<std::string> starts;
    for (const auto& r : api.requestsTo("/featured/photos/")) starts.push_back(r.queryValue("start").value_or(""));
    EXPECT_EQ(starts, (std::vector<std::string>{"0", "18", "36"}));
    EXPECT_EQ(outside::Analytics::events("精彩图片列表加载").size(), 3u);
    // Tiles: the photo's place line, two a line.
    auto grid = screen->collection();
    // The grid is still at its end, and only tiles on screen have cells. It goes back to the top
    // and is laid out so that tiles 0 and 1 exist to be compared.
    grid->setContentOffset({0, 0});
    grid->layoutIfNeeded();
    auto first = std::dynamic_pointer_cast<RLFeaturedPhotoCell>(grid->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
    auto second = std::dynamic_pointer_cast<RLFeaturedPhotoCell>(grid->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0)));
    ASSERT_TRUE(first && second);
    EXPECT_DOUBLE_EQ(first->frame().y(), second->frame().y());
    EXPECT_LE(second->frame().maxX(), 320);
}

TEST_F(FeaturedPhotos, ACachedAndAFreshPageShowEachPhotoOnceAndALateAnswerIsDropped) {
    rltest::TwoStepAnswers answers(api);
    Json cached = {{"items", {featuredPhoto(1), featuredPhoto(2)}}, {"next_start", 2}};
    Json fresh = {{"items", {featuredPhoto(1), featuredPhoto(2), featuredPhoto(3)}}, {"next_start", 3}};
    // The fresh answer repeats the two cached photos and adds one. Added together they would make
    // five tiles, so a count of 3 shows that the second answer replaced the first.
    answers.cachedThenFresh("featured/photos/", {{"start", 0}}, cached, fresh);
    auto screen = open();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(answers.runUntilAnswered());
    rltest::drain();
    EXPECT_EQ(shown(screen), 3u);
    // An answer asked from the empty list, arriving after the next page was asked.
    serve(45);
    // The next page is asked from the 3 photos shown, and its answer is still outstanding while
    // the late one is applied below.
    screen->loadMoreData();
    RLFeaturedPhotosPage late;
    late.waypoints = {OstraWaypoint::waypointFromDict(featuredPhoto(99))};
    // The first argument is the number of photos shown when the page was asked for. It is 0 here,
    // but the list now holds 3, so the page no longer fits and has to be refused.
    EXPECT_FALSE(screen->applyPage(0, late));
    EXPECT_EQ(shown(screen), 3u) << "the late page does not shorten the list";
    // Refusing the late page must not disturb the request under way: its 18 photos, 4 to 21, are
    // still appended and make 3 + 18 = 21.
    ASSERT_TRUE(rltest::runUntil([&] { return shown(screen) == 21; }));
}

TEST_F(FeaturedPhotos, AFailedPageKeepsThePhotos) {
    serve(45);
    auto screen = open();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(rltest::runUntil([&] { return shown(screen) == 18; }));
    // Replaces the handler only after the first page has arrived, so just the second request
    // fails.
    api.on("GET", "/featured/photos/", Reply::json({{"prompt", "busy"}}, 503));
    // Taken before the drag, because the history may already hold toasts from earlier; only a
    // growing count shows that this failure was reported.
    const size_t toasts = ui::Toast::history().size();
    dragPastEnd(*screen->collection());
    // The failure is told once its answer was handled.
    ASSERT_TRUE(rltest::runUntil([&] { return ui::Toast::history().size() > toasts; }, 10, "the failure's toast"));
    rltest::drain();
    // The first page and the failed one, so the screen did not try again by itself. More data is
    // still expected, which leaves the next attempt to the user.
    EXPECT_EQ(api.requestCount("/featured/photos/"), 2u);
    EXPECT_EQ(ui::Toast::history().back()->text(), "busy");
    EXPECT_EQ(shown(screen), 18u);
    EXPECT_TRUE(screen->hasMoreData()) << "the footer can ask again";
}

TEST_F(FeaturedPhotos, TheImageCacheIsEmptiedAtRow0AndWhenLeavingWithMoreThan100) {
    // The server has no photos, and the drain lets that answer arrive first. Otherwise it could
    // replace the lists that the test fills in by hand below.
    serve(0);
    auto screen = open();
    ASSERT_TRUE(screen);
    rltest::drain();
    struct Case {
        size_t count;
        bool cleared;
    } cases[] = {{100, false}, {101, true}};
    for (const auto& c : cases) {
        // Starts a new empty list for each case; the optional needs a value before photos can be
        // added to it.
        screen->waypoints.emplace();
        for (size_t i = 0; i < c.count; ++i) screen->waypoints->push_back(OstraWaypoint::waypointFromDict(featuredPhoto(i + 1)));
        screen->collection()->reloadData();
        screen->collection()->layoutIfNeeded();
        // The marker goes in only after the layout, because filling tile 0 empties the cache as
        // well. From here on only leaving the screen can remove it.
        const auto marker = cachedMarker();
        push(std::make_shared<FakeScreen<53>>());
        // Exactly 100 photos keep the cache and 101 empty it, so the limit itself still counts as
        // few enough.
        EXPECT_EQ(markerCached(marker), !c.cleared) << c.count;
        pop();
    }
    // Filling the first tile again empties it too; tile 1 does not.
    auto grid = screen->collection();
    const auto marker = cachedMarker();
    // Tile 1 has to come first because both checks share one marker: once tile 0 has emptied the
    // cache, nothing would be left to show that tile 1 keeps it.
    screen->cellForItemAtIndexPath(*grid, ui::IndexPath::forItem(1, 0));
    EXPECT_TRUE(markerCached(marker));
    screen->cellForItemAtIndexPath(*grid, ui::IndexPath::forItem(0, 0));
    EXPECT_FALSE(markerCached(marker));
}

TEST_F(FeaturedPhotos, ATileOpensThePhotoScreen) {
    serve(3);
    auto screen = open();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(rltest::runUntil([&] { return shown(screen) == 3; }));
    ASSERT_TRUE(rltest::tapItem(screen->collection(), ui::IndexPath::forItem(1, 0)));
    auto detail = std::dynamic_pointer_cast<RLFeaturedWaypointViewController>(settledTop());
    ASSERT_TRUE(detail);
    // Compares pointers: the photo screen gets the very object from the grid's list. Tile 1 is
    // tapped and not tile 0, so a screen that always took the first photo would fail.
    EXPECT_EQ(detail->waypoint(), (*screen->waypoints)[1]);
}

class FeaturedPhotoScreen : public FeedTest {
protected:
    std::shared_ptr<RLFeaturedWaypointViewController> open(const Json& waypoint) {
        // The screen asks for the photo's replies, so an empty answer is registered before it is
        // pushed. The path has trip 900 fixed in it, so the photo passed in must belong to that
        // trip.
        api.on("GET", "/trips/900/waypoints/" + std::to_string(core::idValue(waypoint, "id")) + "/replies/",
               Reply::json({{"comments", Json::array()}, {"comment_count", 0}}));
        auto screen = std::dynamic_pointer_cast<RLFeaturedWaypointViewController>(shell::makeScreen(
            RLFeaturedWaypointViewController::kClassName, {{"data", OstraWaypoint::waypointFromDict(waypoint)}}));
        if (!screen) {
            ADD_FAILURE() << "made by name";
            return nullptr;
        }
        push(screen);
        rltest::drain();
        return screen;
    }
};

TEST_F(FeaturedPhotoScreen, TheStripNamesAuthorAndTripAndTheTitleStays) {
    auto screen = open(featuredPhoto(5));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->header);
    EXPECT_EQ(screen->header->lblName->text(), "Noor");
    EXPECT_EQ(screen->header->lblTripName->text(),
              core::localized("AT") + " Coast " + core::localized("ON_THE_WAY"));
    EXPECT_EQ(screen->table->tableHeaderView()->frame().height(), RLFeaturedWaypointHeader::kHeight);
    const std::string title = core::localized("FEATURED_PHOTOS_EDITOR_CHOICE");
    EXPECT_EQ(screen->navigationItem()->title(), title);
    // To the trip page and back: the title is set again.
    ASSERT_TRUE(ui::sim::tap(screen->header->infoButton));
    auto trip = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(trip);
    EXPECT_EQ(trip->number<uint64_t>("tripId"), 900u);
    EXPECT_FALSE(trip->has("waypointScrollTo")) << "the info control opens the trip at its start";
    // Leaves the trip page again, so the check below reads the title after the photo screen has
    // reappeared and not the one from its first showing.
    pop();
    EXPECT_EQ(screen->navigationItem()->title(), title);
}

TEST_F(FeaturedPhotoScreen, APhotoTapOpensTheTripAtThisWaypoint) {
    auto screen = open(featuredPhoto(6));
    ASSERT_TRUE(screen);
    // The handler is asserted before the tap, so a photo that was never connected is reported as
    // such and not as a missing trip page.
    ASSERT_TRUE(screen->photo && screen->photo->onPhotoClicked);
    ASSERT_TRUE(ui::sim::tap(screen->photo));
    auto trip = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(trip);
    EXPECT_EQ(trip->number<uint64_t>("tripId"), 900u);
    // Unlike the info control, a tap on the photo also passes the waypoint, which lets the trip
    // page open at this place; it must be the screen's own object.
    EXPECT_EQ(trip->object<OstraWaypoint>("waypointScrollTo"), screen->waypoint());
}

TEST_F(FeaturedPhotoScreen, AnEmptyTripNameLeavesTheLineAndTheAvatarOpensTheProfile) {
    Json photo = featuredPhoto(7);
    auto screen = open(photo);
    ASSERT_TRUE(screen);
    const std::string before = screen->header->lblTripName->text();
    photo["trip_name"] = "";
    // The same header gets the same photo with an empty trip name. The earlier line has to stay,
    // and the author has to stay in place too, since the avatar tapped next must open that user's
    // profile.
    screen->header->setWayPoint(OstraWaypoint::waypointFromDict(photo));
    EXPECT_EQ(screen->header->lblTripName->text(), before);
    ASSERT_TRUE(ui::sim::tap(screen->header->imgAvatar));
    auto profile = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->object<OstraUserInfo>("userInfo")->userId, 8u);
}

}  // namespace
}  // namespace feedtest
