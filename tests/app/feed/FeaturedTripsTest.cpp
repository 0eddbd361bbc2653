// The featured trips list against the fixture server: its pages, the
// cached and fresh answers, the end of the list, the rows' marks and texts,
// the image caches emptied every 60 rows, and what its taps open.
#include <filesystem>
#include <set>

#include "app/category/NSString+Ostra.h"
#include "app/feed/RLFeaturedTripsViewController.h"
#include "app/model/OstraTrip.h"
#include "app/shell/ShellClasses.h"
#include "app/widgets/RLPaginator.h"
#include "platform/graphics/Image.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "tests/app/feed/FeedTestSupport.h"
#include "tests/support/TwoStepAnswers.h"

namespace feedtest {
namespace {

// By default an ended trip that is not featured, which is the one combination whose row carries no
// mark. Author 7 and the fixed texts are what the row tests compare against.
Json hotTrip(uint64_t id, bool ended = true, bool featured = false) {
    Json trip = {{"id", id},
                 {"name", "Trip " + std::to_string(id)},
                 {"date_added", 1401710400},
                 {"day_count", 3},
                 {"view_count", 1234},
                 {"popular_place_str", "Kyoto · Nara"},
                 {"cover_image", unreachableImage("c" + std::to_string(id) + ".jpg")},
                 {"user", userJson(7, "Mia")},
                 {"is_featured_trip", featured}};
    // Exactly three days after date_added, in line with day_count. Leaving the key out makes the
    // trip a running one.
    if (ended) trip["date_complete"] = 1401969600;
    return trip;
}

// Fixture for the list: serve() answers page requests, open() pushes the screen, and the helpers
// drag the table and fetch rows. open() does not wait for trips, so each test waits for the count
// it expects.
class FeaturedTrips : public FeedTest {
protected:
    // `total` trips served by "start" and "count".
    void serve(int total) {
        api.on("GET", "/trips/hot/", [total](const rltest::RecordedRequest& r) {
            const int start = std::stoi(r.queryValue("start").value_or("0"));
            // A request without a count gets an empty page, which the list would take for its end.
            const int count = std::stoi(r.queryValue("count").value_or("0"));
            Json trips = Json::array();
            // Ids are the position plus one, so they are unique across pages. With 45 trips, start
            // 37 and count 18 give min(45, 55) = 45, that is ids 38 to 45; start 45 gives an empty
            // page.
            for (int i = start; i < std::min(total, start + count); ++i) trips.push_back(hotTrip(i + 1));
            return Reply::json({{"trips", trips}});
        });
    }
    // Made by name, as the runner and the featured tab make it.
    std::shared_ptr<RLFeaturedTripsViewController> open() {
        auto screen = std::dynamic_pointer_cast<RLFeaturedTripsViewController>(shell::makeScreen(
            RLFeaturedTripsViewController::kClassName));
        if (!screen) {
            ADD_FAILURE() << "RLFeaturedTripsViewController made by name";
            return nullptr;
        }
        EXPECT_EQ(screen->storyboard()->name(), "RLFeaturedStoryboard");
        push(screen);
        return screen;
    }
    size_t shown(const std::shared_ptr<RLFeaturedTripsViewController>& screen) {
        // The trips are unset until a first answer arrives, and that counts as zero here.
        return screen->trips ? screen->trips->size() : 0;
    }
    static void dragPastEnd(ui::ScrollView& list) {
        // Starting from the last resting offset makes the 40 point pull go beyond the end. The
        // deceleration is finished at once so the list is at rest when this returns.
        list.setContentOffset(list.maximumContentOffset());
        list.drag({0, -40});
        list.finishDecelerating();
    }
    std::shared_ptr<RLFeaturedTripTableCell> rowAt(const std::shared_ptr<RLFeaturedTripsViewController>& screen,
                                                   int row) {
        auto table = screen->table();
        // A table gives cells only for rows in view, so the row is scrolled to the top and laid
        // out before it is asked for. Near the end of the list it may rest lower than the top.
        table->scrollToRowAtIndexPath(ui::IndexPath::forRow(row, 0), ui::TableViewScrollPosition::Top, false);
        table->layoutIfNeeded();
        return std::dynamic_pointer_cast<RLFeaturedTripTableCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
    }
};

TEST_F(FeaturedTrips, PagesOf19Then18UntilAnEmptyPageEndsTheList) {
    serve(45);
    auto screen = open();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), core::localized("FEATURED_TRIPS_EDITOR_CHOICE"));
    ASSERT_TRUE(rltest::runUntil([&] { return shown(screen) == 19; }));
    // 19 + 18 = 37 after the first drag; the second drag asks for 18 more but only 8 are left,
    // which makes 45.
    for (size_t expected : {37u, 45u}) {
        dragPastEnd(*screen->table());
        ASSERT_TRUE(rltest::runUntil([&] { return shown(screen) == expected; })) << expected;
    }
    // A short page does not end the list: 8 trips for 18 asked still leaves more to ask for. Only
    // an empty page settles it.
    EXPECT_TRUE(screen->hasMoreData()) << "the list does not know yet that it ended";
    dragPastEnd(*screen->table());
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/trips/hot/") == 4; }));
    // The server counts a request before the list has handled its answer, so the end of the list
    // needs a wait of its own.
    ASSERT_TRUE(rltest::runUntil([&] { return !screen->hasMoreData(); }));
    EXPECT_EQ(shown(screen), 45u);
    EXPECT_FALSE(screen->paginator->hasMorePage()) << "no footer after the end";
    // Scrolling to the end again asks for nothing.
    dragPastEnd(*screen->table());
    rltest::drain();
    EXPECT_EQ(api.requestCount("/trips/hot/"), 4u);

    std::vector<std::pair<std::string, std::string>> asked;
    for (const auto& r : api.requestsTo("/trips/hot/")) {
        asked.emplace_back(r.queryValue("start").value_or(""), r.queryValue("count").value_or(""));
        EXPECT_TRUE(r.queryValue("is_ipad").has_value());
    }
    // Each start equals the number of trips already held, and only the first page asks for 19.
    const std::vector<std::pair<std::string, std::string>> pages = {{"0", "19"}, {"19", "18"}, {"37", "18"}, {"45", "18"}};
    EXPECT_EQ(asked, pages);
    // The count alone would not notice a page loaded twice in place of another; 45 different ids
    // do.
    std::set<uint64_t> ids;
    for (const auto& trip : *screen->trips) ids.insert(trip->travelId);
    EXPECT_EQ(ids.size(), 45u);
    EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 45);
}

TEST_F(FeaturedTrips, ACachedAndAFreshAnswerShowEachTripOnce) {
    rltest::TwoStepAnswers answers(api);
    // These are the parameters of the list's first request, the same start and count that the
    // paging test sees.
    const Json firstPage = {{"start", 0}, {"count", 19}, {"is_ipad", true}};
    // The fresh answer repeats the three cached trips and adds a fourth. Appending it to the
    // cached ones would show 3 + 4 = 7 rows, so the fresh answer has to replace them.
    answers.cachedThenFresh("trips/hot/", firstPage, {{"trips", {hotTrip(1), hotTrip(2), hotTrip(3)}}},
                            {{"trips", {hotTrip(1), hotTrip(2), hotTrip(3), hotTrip(4)}}});
    auto screen = open();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(answers.runUntilAnswered());
    rltest::drain();
    ASSERT_EQ(shown(screen), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ((*screen->trips)[i]->travelId, i + 1);
    EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 4);
}

TEST_F(FeaturedTrips, AFailedPageKeepsTheTripsAndCanBeAskedAgain) {
    int pages = 0;
    api.on("GET", "/trips/hot/", [&pages](const rltest::RecordedRequest&) {
        // Only the second request fails. The first brings ids 10 to 12 and the third 30 to 32, so
        // no id repeats.
        if (++pages == 2) return Reply::json({{"prompt", "Busy"}}, 500);
        Json trips = Json::array();
        for (int i = 0; i < 3; ++i) trips.push_back(hotTrip(pages * 10 + i));
        return Reply::json({{"trips", trips}});
    });
    auto screen = open();
    ASSERT_TRUE(rltest::runUntil([&] { return shown(screen) == 3; }));
    dragPastEnd(*screen->table());
    ASSERT_TRUE(rltest::runUntil([&] { return pages == 2; }));
    // The handler's counter rises before the failure reaches the list. A drag made while the
    // paginator is still loading would not test the retry.
    ASSERT_TRUE(rltest::runUntil([&] { return !screen->paginator->isLoading(); }));
    EXPECT_EQ(shown(screen), 3u);
    // A failure must not be taken for the end of the list, or the next drag would ask for nothing.
    EXPECT_TRUE(screen->hasMoreData());
    dragPastEnd(*screen->table());
    ASSERT_TRUE(rltest::runUntil([&] { return shown(screen) == 6; }));
}

TEST_F(FeaturedTrips, TheMarkOfARowByEndAndChoice) {
    struct Case {
        const char* what;
        bool ended, featured;
        double top, right, width;
    };
    // Running decides first: both running rows get the same mark, featured or not. The featured
    // mark appears only on an ended trip, and an ended trip that is not featured has no mark and
    // zero width.
    const Case cases[] = {
        {"running and featured", false, true, 3, -7, 42},
        {"running", false, false, 3, -7, 42},
        {"ended and featured", true, true, 10, -15, 39},
        {"ended", true, false, 0, 0, 0},
    };
    Json trips = Json::array();
    for (size_t i = 0; i < std::size(cases); ++i) trips.push_back(hotTrip(i + 1, cases[i].ended, cases[i].featured));
    api.on("GET", "/trips/hot/", Reply::json({{"trips", trips}}));
    auto screen = open();
    ASSERT_TRUE(rltest::runUntil([&] { return shown(screen) == 4; }));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        auto row = rowAt(screen, static_cast<int>(i));
        ASSERT_TRUE(row);
        // The constants are checked first, then the frames they lead to. A right value of -7 puts
        // the mark's right edge 7 points inside the cover's right edge, and a top of 3 puts it 3
        // points below the cover's top.
        EXPECT_EQ(row->icontop->constant(), c.top);
        EXPECT_EQ(row->iconright->constant(), c.right);
        EXPECT_EQ(row->iconWidthConstraint->constant(), c.width);
        EXPECT_EQ(row->iconImage->image() != nullptr, c.width > 0);
        const auto cover = row->tripCoverImageView->frame();
        EXPECT_EQ(row->iconImage->frame().maxX(), cover.maxX() + c.right);
        EXPECT_EQ(row->iconImage->frame().y(), cover.y() + c.top);
        EXPECT_EQ(row->iconImage->frame().width(), c.width);
    }
}

TEST_F(FeaturedTrips, ARowShowsItsTripAndItsAuthor) {
    api.on("GET", "/trips/hot/", Reply::json({{"trips", {hotTrip(5)}}}));
    auto screen = open();
    ASSERT_TRUE(rltest::runUntil([&] { return shown(screen) == 1; }));
    auto row = rowAt(screen, 0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->tripnameLabel->text(), "Trip 5");
    // The date comes from date_added, which is noon UTC on that day, and 1234 views are shortened
    // to 1.2K.
    EXPECT_EQ(row->timeLabel->text(),
              "2014.06.02   3-day trip   1.2K views");
    EXPECT_EQ(row->cityLabel->text(), "Kyoto · Nara");
    EXPECT_EQ(row->userNameLabel->text(), "by Mia");
    // The label must wrap at the width it is really given, otherwise its height is worked out for
    // a different number of lines.
    EXPECT_EQ(row->tripnameLabel->preferredMaxLayoutWidth, row->tripnameLabel->frame().width());

    const auto png = home.root() / "featured_trips.png";
    ASSERT_TRUE(ui::renderToPng(window, png).ok());
    // The picture is not compared with another one; the size only shows that something was drawn
    // and written.
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

TEST_F(FeaturedTrips, TheAvatarOpensTheAuthorAndTheRowTheTrip) {
    api.on("GET", "/trips/hot/", Reply::json({{"trips", {hotTrip(5)}}}));
    auto screen = open();
    ASSERT_TRUE(rltest::runUntil([&] { return shown(screen) == 1; }));
    auto row = rowAt(screen, 0);
    // The avatar lies within the row but takes the tap for itself: the profile opens, not the
    // trip.
    ASSERT_TRUE(ui::sim::tap(row->userImageView));
    auto profile = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(profile);
    auto user = profile->object<OstraUserInfo>("userInfo");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userId, 7u);
    (void)nav->popViewControllerAnimated(false);
    // Lets the pop finish, so that the next tap lands on the list again.
    rltest::advance(1);

    // The row is fetched anew after coming back, and the point is off the avatar so that the tap
    // selects the row.
    ASSERT_TRUE(ui::sim::tap(rowAt(screen, 0), ui::Point(160, 220)));
    auto page = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->number<uint64_t>("tripId"), 5u);
    (void)nav->popViewControllerAnimated(false);
    rltest::advance(1);

    // The back button pops the list.
    auto back = screen->backButton.lock();
    ASSERT_TRUE(back);
    ASSERT_TRUE(ui::sim::tap(back));
    rltest::advance(1);
    EXPECT_NE(nav->topViewController(), screen);
}

TEST_F(FeaturedTrips, TheImageMemoryCachesAreEmptiedEverySixtyRows) {
    // An empty page ends the list at once, so no later loading can disturb the rows put in by hand
    // below.
    api.on("GET", "/trips/hot/", Reply::json({{"trips", Json::array()}}));
    auto screen = open();
    ASSERT_TRUE(rltest::runUntil([&] { return screen->trips.has_value() && !screen->hasMoreData(); }));
    screen->trips.emplace();
    // 130 trips give rows 0 to 129, enough to have rows after both 60 and 120. They go straight
    // into the list's own storage, past the loading.
    for (int i = 1; i <= 130; ++i) screen->trips->push_back(OstraTrip::travelInfoFromDict(hotTrip(i)));
    auto cache = XJImageCache::sharedImageCache();
    auto picture = std::make_shared<const gfx::Image>(gfx::Image(4, 4));
    // One known picture serves as a probe: when it is gone from memory, the cache has been
    // emptied.
    auto seeded = [&] { return cache->imageFromMemoryCacheForKey("seeded") != nullptr; };
    // Showing row `row` at the top (and the few below it).
    auto show = [&](int row) {
        cache->storeImage(picture, "seeded", false);
        ASSERT_TRUE(seeded());
        rowAt(screen, row);
    };
    // Row 0 is drawn during the reload and layout, so the probe has to be in the cache before the
    // reload.
    cache->storeImage(picture, "seeded", false);
    screen->table()->reloadData();
    rowAt(screen, 0);
    EXPECT_FALSE(seeded()) << "row 0";
    // With either row at the top, the rows in view stay short of 60.
    for (int row : {20, 56}) {
        show(row);
        EXPECT_TRUE(seeded()) << "row " << row;
    }
    // Row 59 at the top brings row 60 in just below it; the emptying follows the row being filled,
    // not the one at the top.
    show(59);
    EXPECT_FALSE(seeded()) << "row 60 came into view";
    // Row 60 is now above the visible part, and no other multiple of 60 is in view.
    show(61);
    EXPECT_TRUE(seeded()) << "past 60";
    show(119);
    EXPECT_FALSE(seeded()) << "row 120";
}

}  // namespace
}  // namespace feedtest
