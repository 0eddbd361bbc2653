// The trip cover chooser: which waypoints it shows and marks, what each
// grid item holds, the choice going to the delegate (a picture or an
// address) and to the server, the cover tapped again, ids the server does
// not know, the screen opened by name, and the drawn grid.
#include "app/trip/OstraTripCoverViewController.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toast.h"
#include "tests/app/trip/RemoteEditingTestSupport.h"

namespace tripcover {
namespace {

using namespace remotetest;

// What the chooser told its delegate.
class CoverListener : public OstraTripCoverViewControllerDelegate {
public:
    std::vector<std::string> urls;
    // Only the size is kept, so a test that wants to know which picture arrived has to give its
    // photos different sizes.
    std::vector<gfx::Size> images;
    void tripCoverSelectedURL(const std::string& url) override { urls.push_back(url); }
    void tripCoverSelectedImage(const gfx::Image& image) override {
        images.push_back(gfx::Size(image.width(), image.height()));
    }
};

// Opens the cover chooser over a plain screen, finds grid items by their place in the list, and
// taps them. A choice can then be followed three ways: through the listener, through the cover
// flags of the waypoints, and through the request that reaches the server fixture. item turns a
// running index into a row and column, and marked and tap both rely on it, so open has to lay out
// the window before any of them is used.
class TripCoverScreenTest : public RemoteEditingTest {
protected:
    std::shared_ptr<OstraTripCoverViewController> chooser;
    std::shared_ptr<CoverListener> listener = std::make_shared<CoverListener>();
    // Stands beneath the chooser so that the chooser has a screen to return to when a choice
    // closes it.
    std::shared_ptr<ui::ViewController> opener = std::make_shared<ui::ViewController>();

    TripCoverScreenTest() { api.on("POST", "/trips/501/change_cover/", wptest::Reply::json({{"ok", true}})); }

    // The delegate is set before the waypoints are shown. The final layout matters because item
    // reads cells from the table, and a cell that was never laid out cannot be found. Each call
    // builds a new chooser, so a loop can open one per case.
    void open(const std::shared_ptr<OstraTrip>& t) {
        showOnRoot(opener);
        chooser = OstraTripCoverViewController::initWithDefaultView();
        chooser->delegate = listener;
        chooser->showWithWaypoints(t->points, t);
        rltest::advance(1);
        window->layoutIfNeeded();
    }
    std::shared_ptr<ui::ImageView> item(int index) {
        auto cell = std::dynamic_pointer_cast<OstraGridPhotoCell>(
            chooser->table->cellForRowAtIndexPath(ui::IndexPath::forRow(index / 2, 0)));
        if (!cell) return nullptr;
        auto& items = cell->contentView()->subviews();
        const size_t column = size_t(index % 2);
        // A last row may hold one item only. With five photos, index 5 asks for column 1 of a row
        // with a single view and gets null instead of reading past the end.
        return column < items.size() ? std::dynamic_pointer_cast<ui::ImageView>(items[column]) : nullptr;
    }
    // The cover mark: a picture in the item (a loading backdrop is a plain view).
    bool marked(int index) {
        auto view = item(index);
        // A missing item also reads as unmarked, so a false result alone does not prove that the
        // item is there.
        if (!view) return false;
        for (const auto& sub : view->subviews())
            if (auto mark = std::dynamic_pointer_cast<ui::ImageView>(sub); mark && mark->image() && !mark->isHidden())
                return true;
        return false;
    }
    // The assertions leave only this helper. The time advanced afterwards lets the choice take
    // effect and the chooser close before the caller looks.
    void tap(int index) {
        auto view = item(index);
        ASSERT_TRUE(view) << index;
        ASSERT_TRUE(ui::sim::tap(view)) << index;
        rltest::advance(1);
    }
    bool chooserShown() const { return nav->topViewController() == chooser; }
    // The cover request reached the fixture.
    bool waitForCoverPost() {
        // The request goes out after the tap has returned, so it is waited for. Callers assert the
        // result before they read the first request, which would otherwise not exist.
        return rltest::runUntil([&] { return api.requestCount("/trips/501/change_cover/") > 0; }, 5);
    }
};

TEST_F(TripCoverScreenTest, OnlyPhotosAndWaypointsWithASmallImageAddressAreShownInTheTripsOrder) {
    auto photoA = serverPhoto(11, "a", 1700000000);
    auto text = serverText(12, "Tea house", 1700000100);
    auto onlySmall = serverText(13, "Known by its thumbnail", 1700000200);
    onlySmall->image_s = core::Url::fromString(servedPhoto("thumb", 80, 60));
    onlySmall->image_m = core::Url::fromString(servedPhoto("thumb_m"));
    // Guards the setup: this waypoint must not count as a photo, or its place in the grid would
    // prove nothing about the small address.
    ASSERT_FALSE(onlySmall->hasPhoto());
    auto emptySmall = serverText(14, "Empty thumbnail address", 1700000300);
    emptySmall->image_s = core::Url::fromString("");
    auto onDevice = devicePhoto(15, 1700000400);
    uploaded->points = {photoA, text, onlySmall, emptySmall, onDevice};
    open(uploaded);
    // Five waypoints go in and three stay, in the order of the trip. The plain text and the one
    // with the empty address are left out.
    ASSERT_EQ(chooser->waypointHasPhotos.size(), 3u);
    EXPECT_EQ(chooser->waypointHasPhotos[0], photoA);
    EXPECT_EQ(chooser->waypointHasPhotos[1], onlySmall);
    EXPECT_EQ(chooser->waypointHasPhotos[2], onDevice);
    EXPECT_EQ(chooser->imageCount(), 3);

    // What each item holds: the address of a server photo, the picture of one on the device.
    auto firstRow = chooser->imagesOrUrlsForRow(0);
    ASSERT_EQ(firstRow.size(), 2u);
    // An entry is either an address to load or a picture already at hand. The type is asserted
    // first, because reading the wrong alternative throws.
    ASSERT_TRUE(std::holds_alternative<std::string>(firstRow[0]));
    EXPECT_EQ(std::get<std::string>(firstRow[0]), photoA->image_m->absoluteString());
    ASSERT_TRUE(std::holds_alternative<std::string>(firstRow[1]));
    EXPECT_EQ(std::get<std::string>(firstRow[1]), onlySmall->image_m->absoluteString())
        << "a waypoint known by its small address shows its medium one";
    auto secondRow = chooser->imagesOrUrlsForRow(1);
    ASSERT_EQ(secondRow.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<ui::ImagePtr>(secondRow[0]));
    EXPECT_EQ(std::get<ui::ImagePtr>(secondRow[0])->width(), 90);
}

TEST_F(TripCoverScreenTest, FivePhotosMakeThreeRowsTheLastWithOne) {
    for (int i = 0; i < 5; ++i) uploaded->points.push_back(devicePhoto(20 + i, 1700000000 + i * 60));
    open(uploaded);
    // Two to a row, rounded up: five photos need three rows, with indexes 0-1, 2-3 and 4.
    EXPECT_EQ(chooser->table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(chooser->imagesOrUrlsForRow(2).size(), 1u);
    auto last = std::dynamic_pointer_cast<OstraGridPhotoCell>(
        chooser->table->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0)));
    ASSERT_TRUE(last);
    // The odd photo stands alone; no empty second view is added that could be tapped.
    EXPECT_EQ(last->contentView()->subviews().size(), 1u);
    EXPECT_EQ(chooser->ostraTitle(), core::localized("CHANGE_COVER"));
    EXPECT_FALSE(chooser->navigationItem()->rightBarButtonItem()) << "the tap alone chooses";
}

TEST_F(TripCoverScreenTest, TheCoverIsMarkedByItsFlagOrByTheTripsCoverAddress) {
    struct Case {
        const char* name;
        // One flag per waypoint, so the length of this list also sets how many photos the trip
        // gets.
        std::vector<bool> flags;
        int coverAddressOf;  // -1: none
        std::vector<bool> marked;
    };
    const Case cases[] = {
        {"nothing matches", {false, false, false}, -1, {false, false, false}},
        {"the flag", {false, true, false}, -1, {false, true, false}},
        {"the address", {false, false, false}, 2, {false, false, true}},
        {"flag and address: the last stays marked", {true, false, false}, 2, {false, false, true}},
    };
    // In the last case the flag points at item 0 and the address at item 2. Only one mark may be
    // shown, and the later match takes it, so item 0 ends unmarked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new trip for each case keeps the flags and cover address of the previous one from
        // leaking in.
        auto t = std::make_shared<OstraTrip>();
        t->travelId = kUploadedTripId;
        for (size_t i = 0; i < c.flags.size(); ++i) {
            auto w = serverPhoto(30 + i, "m" + std::to_string(i), 1700000000 + double(i));
            w->cover = c.flags[i];
            t->points.push_back(w);
        }
        // The trip's cover is compared with a waypoint's medium address, so that is the one copied
        // here.
        if (c.coverAddressOf >= 0) t->coverUrl = *t->points[size_t(c.coverAddressOf)]->image_m;
        open(t);
        for (size_t i = 0; i < c.marked.size(); ++i) EXPECT_EQ(marked(int(i)), c.marked[i]) << i;
        EXPECT_EQ(api.requestCount("/trips/501/change_cover/"), 0u) << "opening applies nothing";
        EXPECT_TRUE(listener->urls.empty() && listener->images.empty());
    }
}

TEST_F(TripCoverScreenTest, ATripReadFromTheServerMarksTheCoverTheServerHolds) {
    // The trip's cover picture is a size of its own: only the waypoint's flag names the cover.
    Json waypoints = Json::array();
    // Ids 40 to 42 are served and only 41 carries the flag. The trip's own cover address differs
    // from all three photo addresses, so a match by address cannot produce the mark.
    for (int i = 0; i < 3; ++i)
        waypoints.push_back({{"id", 40 + i},
                             {"trip_id", kUploadedTripId},
                             {"photo", servedPhoto("c" + std::to_string(i))},
                             {"date_added", 1700000000 + i * 60},
                             {"cover", i == 1}});
    api.on("GET", "/trips/501/waypoints/",
           wptest::Reply::json({{"id", kUploadedTripId},
                                {"cover_image_w640", servedPhoto("c1_w640")},
                                {"days", {{{"day", 1}, {"date", "2023-11-14"}, {"waypoints", waypoints}}}}}));
    bool read = false;
    OstraTrip::loadTripWaypoints(
        uploaded, [&](std::shared_ptr<OstraTrip>) { read = true; }, nullptr);
    // The waypoints arrive through the callback; opening the chooser earlier would show a trip
    // without any points.
    ASSERT_TRUE(rltest::runUntil([&] { return read; }));
    ASSERT_EQ(uploaded->points.size(), 3u);
    open(uploaded);
    EXPECT_FALSE(marked(0));
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(2));
}

TEST_F(TripCoverScreenTest, ChoosingAPhotoOnTheDeviceHandsAPictureAndTellsTheServer) {
    auto first = devicePhoto(41, 1700000000);
    // Given a size of its own so that the listener's record tells it apart from the first photo.
    auto second = devicePhoto(42, 1700000100, 120, 80);
    // The first photo starts as the cover, so the choice has to clear the old flag as well as set
    // the new one.
    first->cover = true;
    uploaded->points = {first, second};
    open(uploaded);
    tap(1);
    ASSERT_EQ(listener->images.size(), 1u);
    EXPECT_EQ(listener->images[0], gfx::Size(120, 80)) << "the big display picture";
    EXPECT_TRUE(listener->urls.empty());
    EXPECT_FALSE(first->cover);
    EXPECT_TRUE(second->cover);
    EXPECT_FALSE(chooserShown()) << "the screen closes after the choice";
    ASSERT_TRUE(waitForCoverPost());
    // The server is told the waypoint's id, here 42, and not its position in the grid.
    EXPECT_EQ(api.requestsTo("/trips/501/change_cover/")[0].formValue("waypoint_id"), "42");
    EXPECT_TRUE(rltest::runUntil(
        [] {
            // The whole history is searched, not just the latest toast, so another message shown
            // in the meantime does not hide this one.
            for (const auto& t : ui::Toast::history())
                if (t->text() == core::localized("INFO_UPLOAD_COVER")) return true;
            return false;
        },
        5, "the hub's toast"));
}

TEST_F(TripCoverScreenTest, ChoosingAPhotoOnlyOnTheServerHandsItsMediumAddress) {
    auto onServer = serverPhoto(51, "kyoto", 1700000000);
    // The device photo takes index 0, so tapping index 1 lands on the one whose picture is only on
    // the server.
    uploaded->points = {devicePhoto(50, 1699999000), onServer};
    open(uploaded);
    tap(1);
    // Compared as a whole list, which also rules out the delegate being told twice.
    EXPECT_EQ(listener->urls, std::vector<std::string>{onServer->image_m->absoluteString()});
    EXPECT_TRUE(listener->images.empty());
    ASSERT_TRUE(waitForCoverPost());
    EXPECT_EQ(api.requestsTo("/trips/501/change_cover/")[0].formValue("waypoint_id"), "51");
}

TEST_F(TripCoverScreenTest, TappingTheMarkedCoverOnlyTakesTheMarkAway) {
    auto cover = devicePhoto(61, 1700000000);
    cover->cover = true;
    uploaded->points = {cover, devicePhoto(62, 1700000100)};
    open(uploaded);
    ASSERT_TRUE(marked(0));
    tap(0);
    EXPECT_FALSE(marked(0));
    EXPECT_TRUE(chooserShown()) << "nothing was chosen: the screen stays";
    EXPECT_TRUE(listener->urls.empty() && listener->images.empty());
    // Extra time before counting, so that a request sent late would still be caught.
    rltest::advance(1);
    EXPECT_EQ(api.requestCount("/trips/501/change_cover/"), 0u);
}

TEST_F(TripCoverScreenTest, WithoutServerIdsNoRequestIsSent) {
    struct Case {
        const char* name;
        uint64_t tripId;
        uint64_t waypointId;
    };
    // An id of 0 stands for one the server has not given. Each case lacks just one of the two, so
    // both are shown to be needed for the request.
    for (const Case c : {Case{"a trip without its id", 0, 71}, Case{"a waypoint without its id", 501, 0}}) {
        SCOPED_TRACE(c.name);
        api.clearRequests();
        auto t = std::make_shared<OstraTrip>();
        t->travelId = c.tripId;
        auto w = devicePhoto(c.waypointId, 1700000000);
        w->travelId = c.tripId;
        t->points = {devicePhoto(70, 1699999000), w};
        t->points[0]->travelId = c.tripId;
        open(t);
        tap(1);
        EXPECT_EQ(listener->images.size(), 1u) << "the choice still counts on the device";
        // The listener is shared by both cases, so it is emptied here; otherwise the second case
        // would count two pictures.
        listener->images.clear();
        EXPECT_TRUE(w->cover);
        rltest::advance(2);
        // Searched by a part of the path and not by the full one, because a request for a trip
        // with id 0 would go to a different address than the one the fixture answers.
        for (const auto& r : api.requests())
            EXPECT_EQ(r.path.find("change_cover"), std::string::npos) << "sent " << r.path;
    }
}

TEST_F(TripCoverScreenTest, MadeByNameItShowsTheTripAndAnswersTheDelegate) {
    uploaded->points = {devicePhoto(81, 1700000000), devicePhoto(82, 1700000100)};
    uploaded->points[0]->cover = true;
    // Only the delegate and the trip are passed and showWithWaypoints is never called by the test,
    // so the screen has to work out its photo waypoints from the trip itself.
    auto made = ScreenByName::make(
        "OstraTripCoverViewController",
        {{"delegate", ui::Value(std::static_pointer_cast<OstraTripCoverViewControllerDelegate>(listener))},
         {"trip", ui::Value(uploaded)}},
        "test");
    chooser = std::dynamic_pointer_cast<OstraTripCoverViewController>(made);
    ASSERT_TRUE(chooser);
    // Here the chooser is the root with no screen beneath it, so the test follows the choice
    // through the listener and does not ask whether the screen closed.
    showOnRoot(chooser);
    EXPECT_EQ(chooser->waypointHasPhotos.size(), 2u);
    EXPECT_TRUE(marked(0));
    keepPng("cover_chooser.png");
    auto first = item(0), second = item(1);
    ASSERT_TRUE(first && second);
    // Equal tops put both items in one row, and the first must end before the second begins, so
    // they do not overlap.
    EXPECT_EQ(first->frame().y(), second->frame().y());
    EXPECT_LT(first->frame().maxX(), second->frame().minX()) << "two columns side by side";
    tap(1);
    EXPECT_EQ(listener->images.size(), 1u);
}

}  // namespace
}  // namespace tripcover
