// A place's photo wall against the fixture server: rows of three, paging by
// the server's cursor, every photo kept, and the photo browser opened at
// the tapped photo, paging on through the same wall.
#include "app/destination/RLDestinationPlaceExplorePhotoViewController.h"
#include "app/feed/OstraPhotoWallCell.h"
#include "app/model/OstraWaypoint.h"
#include "app/photo/GVPhoto.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/GestureSimulator.h"
#include "tests/app/destination/PlaceSubListsTestSupport.h"

namespace desttest {
namespace {

// Each test registers canned answers for this path, opens the wall through the fixture, then
// checks the wall's rows, its paging or the browser it presents. serve() has to run before open(),
// because open() pushes the wall and waits for its first page. The wall holds waypoints with and
// without a picture while the browser counts only those with one, so a wall position and a browser
// index can differ.
const char* const kPhotosPath = "/destination/place/3/1234/photos/";

// A photo of a trip, or a text without a picture.
Json photoJson(uint64_t id, bool photo = true) {
    // The trip's name carries the id, so a title such as "Trip 1" tells a test which photo it came
    // from.
    Json w = {{"id", id},        {"trip_id", 42},       {"trip_name", "Trip " + std::to_string(id)},
              {"text", "Note"},  {"date_added", 1401696000}, {"timezone", "UTC"}};
    // Without this key the entry is a text: the wall still gives it a position, but the browser
    // leaves it out.
    if (photo) w["photo"] = feedtest::unreachableImage("p" + std::to_string(id) + ".jpg");
    return w;
}
// Ids run on from `from`, so (10, 2) gives 10 and 11. The cursor is a Json so that a case can pass
// a number, null or a text.
Json photosPage(uint64_t from, int count, Json next) {
    Json items = Json::array();
    for (int i = 0; i < count; ++i) items.push_back(photoJson(from + static_cast<uint64_t>(i)));
    return {{"items", items}, {"next_start", next}};
}

class PlacePhotoWall : public SubListTest {
protected:
    std::shared_ptr<OstraPlace> city = OstraPlace::placeFromDict(placeJson(3, 1234, "东京"));
    // The first page, then the page after cursor 18.
    void serve(Json first, Json second) {
        // The handler keeps its own copies of both pages. It looks only at whether `start` is
        // present, so a first request that carried one would get the second page.
        api.on("GET", kPhotosPath, [first, second](const rltest::RecordedRequest& r) {
            return Reply::json(r.queryValue("start") ? second : first);
        });
    }
    std::shared_ptr<RLDestinationPlaceExplorePhotoViewController> open() {
        auto wall = std::dynamic_pointer_cast<RLDestinationPlaceExplorePhotoViewController>(shell::makeScreen(
            RLDestinationPlaceExplorePhotoViewController::kClassName, {{"data", ui::Value(city)}}));
        if (!wall) return nullptr;
        push(wall);
        // A timeout here records a failure but still returns the wall; only a failed cast gives
        // null, which the callers assert on.
        EXPECT_TRUE(rltest::runUntil([&] { return wall->isModelLoaded(); }, 10, "the first page"));
        rltest::drain();
        window->layoutIfNeeded();
        return wall;
    }
    void more(const std::shared_ptr<RLDestinationPlaceExplorePhotoViewController>& wall) {
        const size_t before = api.requestCount(kPhotosPath);
        wall->paginatorTriggeredLoadNext();
        // The count alone would be satisfied as soon as the request arrives. Waiting for the empty
        // transport list as well lets the answer come in before the test looks at the rows.
        ASSERT_TRUE(rltest::runUntil([&] {
            return api.requestCount(kPhotosPath) > before && wall->accessor()->transportRequests().empty();
        }));
        rltest::drain();
    }
    std::shared_ptr<GVPhotoBrowser> shownBrowser() {
        rltest::advance(1);
        rltest::drain();
        // Null when nothing is presented or when something other than the browser is on top, which
        // lets a test also check that no browser opened.
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController());
        return stack ? std::dynamic_pointer_cast<GVPhotoBrowser>(stack->topViewController()) : nullptr;
    }
    // Taps photo `slot` of wall row `row`, as a finger would.
    void tap(const std::shared_ptr<RLDestinationPlaceExplorePhotoViewController>& wall, int row, size_t slot) {
        // The row is brought on screen and laid out so that it has a cell to tap. A failed ASSERT
        // in this helper ends the helper only, not the test that called it.
        wall->tableview->scrollToRowAtIndexPath(ui::IndexPath::forRow(row, 0), ui::TableViewScrollPosition::Top, false);
        window->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<OstraPhotoWallCell2>(wall->tableview->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        ASSERT_TRUE(ui::sim::tap(cell->buttons.at(slot)));
        rltest::drain();
    }
    // Sends the tap's notification without a finger: `object` is what was tapped, `filter` the
    // list the tap is meant for. That allows pairs a real cell would not send.
    static void post(const core::AnyObject& object, const core::AnyObject& filter) {
        core::UserInfo info;
        info.setObject("filterkey", filter);
        core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_USER_LIKE_PHOTO_GALLERY_START, object, info);
        rltest::drain();
    }
};

TEST_F(PlacePhotoWall, SevenPhotosMakeThreeRowsAndTheFirstPageAsksOnce) {
    serve(photosPage(1, 7, nullptr), Json::object());
    auto wall = open();
    ASSERT_TRUE(wall);
    ASSERT_EQ(api.requestCount(kPhotosPath), 1u) << "one slash after the host";
    EXPECT_EQ(api.lastRequest().queryValue("gallery_mode"), std::optional<std::string>("1"));
    EXPECT_EQ(api.lastRequest().queryValue("count"), std::optional<std::string>("18"));
    // Three to a row, seven photos fill rows of 3, 3 and 1.
    ASSERT_EQ(wall->tableview->numberOfRowsInSection(0), 3);
    wall->tableview->scrollToRowAtIndexPath(ui::IndexPath::forRow(2, 0), ui::TableViewScrollPosition::Top, false);
    auto last = std::dynamic_pointer_cast<OstraPhotoWallCell2>(wall->tableview->cellForRowAtIndexPath({0, 2}));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->waypoints().size(), 1u);
    EXPECT_EQ(wall->ostraTitle(), core::format(core::localized("DESTINATION_POI_PHOTOS_TITLE"), "东京"));
}

// Two photos are far fewer than the 18 asked for, so the first case shows that a short page does
// not end the paging; only the cursor does.
TEST_F(PlacePhotoWall, TheCursorDecidesPagingAndEveryPhotoIsKept) {
    struct Case {
        const char* what;
        Json first;
        bool more;
    };
    // The key is taken out altogether, which is a different case from a null cursor.
    Json missing = photosPage(1, 2, 0);
    missing.erase("next_start");
    const Case cases[] = {
        {"a cursor, two photos held", photosPage(1, 2, 18), true},
        {"null", photosPage(1, 2, nullptr), false},
        {"the null text", photosPage(1, 2, "<null>"), false},
        {"missing", missing, false},
        {"items not an array", {{"items", "none"}, {"next_start", nullptr}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The second page starts at id 10 so that its photos cannot be mistaken for 1 and 2 of the
        // first.
        serve(c.first, photosPage(10, 2, nullptr));
        auto wall = open();
        ASSERT_TRUE(wall);
        EXPECT_EQ(wall->hasMoreData(), c.more);
        // Checked both ways: the paginator is the footer when there is more, and is not when there
        // is none.
        EXPECT_EQ(wall->tableview->tableFooterView() == std::static_pointer_cast<ui::View>(wall->paginator), c.more);
        if (c.more) {
            more(wall);
            EXPECT_EQ(api.lastRequest().queryValue("start"), std::optional<std::string>("18"));
            std::vector<uint64_t> ids;
            for (const auto& w : *wall->waypoints) ids.push_back(w->remoteId);
            EXPECT_EQ(ids, (std::vector<uint64_t>{1, 2, 10, 11})) << "both photos held stay";
            EXPECT_FALSE(wall->hasMoreData());
            EXPECT_FALSE(wall->tableview->tableFooterView());
        }
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
        // The record is emptied once the wall has been left, so the next case starts from no
        // requests.
        api.clearRequests();
    }
}

// The wall holds 50, 1, 2, 3, 2 and the browser 1, 2, 3, 2. The tap on wall position 2 therefore
// opens index 3, not index 1.
TEST_F(PlacePhotoWall, TheBrowserOpensAtTheTappedPhotoAmongPhotos) {
    Json page = photosPage(1, 3, nullptr);
    // A text without a picture first, and photo 2 again later.
    page["items"].insert(page["items"].begin(), photoJson(50, false));
    page["items"].push_back(photoJson(2));
    serve(page, Json::object());
    auto wall = open();
    ASSERT_TRUE(wall);
    ASSERT_EQ(wall->waypointCount(), 5u);
    // Row 0, third slot: photo 2, which stands again at position 4.
    tap(wall, 0, 2);
    auto browser = shownBrowser();
    ASSERT_TRUE(browser);
    EXPECT_EQ(wall->photos.size(), 4u) << "the text has no photo";
    // Photo 2 last stands at wall position 4, which is the browser's fourth photo.
    EXPECT_EQ(browser->currentPageIndex(), 3u);
    EXPECT_FALSE(wall->hasMorePhotosInPhotoBrowser(*browser));
    // Index 0 counts among the photos. Counted among the wall's waypoints it would be the text,
    // "Trip 50".
    EXPECT_EQ(wall->photoBrowserSingleTitleForPhotoAtIndex(*browser, 0), std::optional<std::string>("Trip 1"));
}

TEST_F(PlacePhotoWall, APageLoadedWhileBrowsingJoinsAndClosingScrollsToTheRow) {
    serve(photosPage(1, 18, 18), photosPage(100, 3, nullptr));
    auto wall = open();
    ASSERT_TRUE(wall);
    tap(wall, 0, 0);
    auto browser = shownBrowser();
    ASSERT_TRUE(browser);
    EXPECT_TRUE(wall->hasMorePhotosInPhotoBrowser(*browser));
    EXPECT_EQ(wall->numberOfPhotosInPhotoBrowser(*browser), 18u);
    more(wall);
    // The browser's count is read from the wall again, 18 + 3, without the browser being reopened.
    EXPECT_EQ(wall->numberOfPhotosInPhotoBrowser(*browser), 21u) << "joined at once";
    EXPECT_FALSE(wall->hasMorePhotosInPhotoBrowser(*browser));

    // Photo 16 stands in row 5.
    wall->photoBrowserWillDismissWithPhotoAtIndex(*browser, 15);
    EXPECT_FALSE(wall->browser);
    // Browser index 15 divided by three to a row gives row 5. It is the last but one of seven
    // rows, so the table may reach its end before that row reaches the top, hence the smaller of
    // the two offsets.
    const double rowTop = wall->tableview->rectForRowAtIndexPath({0, 5}).y();
    EXPECT_DOUBLE_EQ(wall->tableview->contentOffset().y,
                     std::min(rowTop, wall->tableview->contentSize().height - wall->tableview->bounds().height()));
}

TEST_F(PlacePhotoWall, ATapForAnotherListOrWithoutAWaypointOpensNothing) {
    serve(photosPage(1, 3, nullptr), Json::object());
    auto wall = open();
    ASSERT_TRUE(wall);
    auto other = std::make_shared<shellsample::SampleNewerScreen>();
    // The first post has a proper waypoint but names another screen as its list; the second names
    // this wall but carries a place instead of a waypoint. Each fails one condition only.
    post(core::AnyObject((*wall->waypoints)[0]), core::AnyObject(std::static_pointer_cast<ui::ViewController>(other)));
    post(core::AnyObject(city), core::AnyObject(wall));
    EXPECT_FALSE(shownBrowser());
    EXPECT_FALSE(wall->browser);
}

}  // namespace
}  // namespace desttest
