// The photo-to-place binder, its place picker and the bound-photos screen,
// with real photo files (GPS and dates in their metadata) and the fixture
// server: how the row of places fills, binding by drag, unbinding, removing
// places, and what done hands back.
#include <gtest/gtest.h>

#include "app/itinerary/ALAsset+POI.h"
#include "app/itineraryscreen/ImagePOICells.h"
#include "app/itineraryscreen/OstraNewPOIViewController.h"
#include "app/itineraryscreen/OstraNewSleepViewController.h"
#include "app/itineraryscreen/RLImagePOIBinderViewController.h"
#include "app/itineraryscreen/RLImagePOIPickerViewController.h"
#include "app/itineraryscreen/RLImagePOISelectedViewController.h"
#include "app/map/MarsCoordinate.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/RLInterfaceManager.h"
#include "app/photo/PIKImagePickerController.h"
#include "app/shell/RLContext.h"
#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Format.h"
#include "platform/core/Queues.h"
#include "platform/core/Settings.h"
#include "platform/geo/LocationSource.h"
#include "platform/graphics/Exif.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/media/Asset.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "tests/app/itineraryscreen/ItineraryStage.h"
#include "tests/support/ReplyGate.h"

namespace itinerarytest {
namespace {

using Reply = rltest::ApiFixture::Reply;
using Assets = ImagePOIAssetList;

// The trip editor's side of the multi-photo picker.
class PickerListener : public PIKImagePickerControllerDelegate {
public:
    // Each hand-back becomes one entry, so the size of `handed` tells how often done ran and the
    // entry itself tells which photos came and in what order.
    void pikImagePickerController(PIKImagePickerController&, const PIKAssetList& info) override { handed.push_back(info); }
    void pikImagePickerControllerDidCancel(PIKImagePickerController&) override {}
    void takePhoto() override {}
    std::vector<PIKAssetList> handed;
};

// A null place is listed as "?", so it shows up as a mismatch in the comparison instead of being
// dereferenced.
std::vector<std::string> namesOf(const std::vector<std::shared_ptr<OstraPOI>>& pois) {
    std::vector<std::string> out;
    for (const auto& p : pois) out.push_back(p ? p->name : "?");
    return out;
}

class PhotoBinder : public ItineraryStage {
protected:
    // The base stage is set up first, then the sign-in, and only then the trip and the picker that
    // refers to it. The listener is kept as a member so that the tests can read what it was
    // handed.
    void SetUp() override {
        ItineraryStage::SetUp();
        signIn(7);
        trip = std::make_shared<OstraTrip>();
        trip->travelId = 42;
        trip->setIsCreatedInServer(true);
        picker = PIKImagePickerController::createWithLibrary(nullptr);
        picker->trip = trip;
        listener = std::make_shared<PickerListener>();
        picker->setDelegate(listener);
    }
    // A library photo; with a position (global datum) and a date when given.
    std::shared_ptr<media::Asset> photo(const std::string& name, std::optional<geo::Coordinate> at,
                                        std::optional<std::string> taken = std::nullopt) {
        // Writes a real JPEG under the test's home and wraps it as an asset. The name is the file
        // name, so a second call with the same name overwrites the first file; tests that only
        // want a date for comparison use a fresh name such as "x2.jpg".
        const auto file = home.root() / "Pictures" / name;
        auto jpeg = gfx::Image::fromColor(gfx::RGBA{0.2, 0.5, 0.7, 1}, 16, 16).jpegData(0.8);
        EXPECT_TRUE(jpeg.ok());
        EXPECT_TRUE(core::writeAtomically(file, *jpeg).ok());
        gfx::Exif exif;
        // Photos made without a date all share this one, so a test about the earliest photo has to
        // pass its dates itself.
        exif.dateTimeOriginal = taken.value_or("2014:06:05 10:00:00");
        // Without a position no GPS block is written at all, which is what makes a photo count as
        // not located.
        if (at) {
            gfx::GpsPosition gps;
            gps.latitude = at->latitude;
            gps.longitude = at->longitude;
            exif.gps = gps;
        }
        // The metadata goes into the file that is already on disk, so this has to follow the JPEG
        // write, and it comes before the asset is made from the file.
        EXPECT_TRUE(exif.write(file).ok());
        return std::make_shared<media::Asset>(file, name);
    }
    // Adds the newest point of the trip, since points are appended. With nullopt the waypoint has
    // no place, but it still takes up a step when the binder walks back through the trip.
    void addPoint(const std::optional<Json>& poi) {
        auto w = std::make_shared<OstraWaypoint>();
        if (poi) w->setPoi(OstraPOI::poiFromDict(*poi));
        trip->points.push_back(w);
    }
    // The binder as the picker opens it, its background work done.
    std::shared_ptr<RLImagePOIBinderViewController> open(const Assets& photos) {
        // The picker and the photos are set before the push, so the binder has both when it
        // appears. The global queue is waited for first and the main queue drained after it, so
        // that results posted by the background work are taken before the test looks.
        auto binder = RLImagePOIBinderViewController::create();
        binder->imagePicker = picker;
        binder->setAssets(photos);
        push(binder);
        core::waitGlobalIdle();
        rltest::drain();
        return binder;
    }
    // Waits for the nearby answer to be taken.
    void answered(size_t requests) {
        // `requests` is the total since the test began, not the number still to come. A counted
        // request only shows that the server was asked, so the client's operations must end as
        // well before the queues are drained. ASSERT macros need a function returning void, which
        // is why this helper returns nothing.
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/trips/pois/nearby/") >= requests; }));
        ASSERT_TRUE(rltest::runUntil([] { return RLInterfaceManager::shared()->operations().empty(); }));
        settle();
        rltest::drain();
    }
    std::shared_ptr<OstraPOI> place(uint64_t id, const std::string& name, int category = 11) {
        return OstraPOI::poiFromDict(poiJson(id, name, true, category));
    }
    // Where a drop lands on the place at `index` (the binder's view coordinates).
    ui::Point overPlace(RLImagePOIBinderViewController& binder, int index) {
        // `index` is the place's position in the row, and the row must be laid out by then, so
        // callers settle after adding a place. The centre of the cell is used to keep the drop
        // well inside it. EXPECT is used because a function that returns a value cannot hold an
        // ASSERT.
        auto cell = binder.poiColView->cellForItemAtIndexPath({0, index});
        EXPECT_TRUE(cell);
        const ui::Rect r = cell->convertRectToView(cell->bounds(), binder.view());
        return {r.x() + r.width() / 2, r.y() + r.height() / 2};
    }
    // Runs a whole gesture: press, one move, drop. `photo` is an index into the photos still
    // without a place, so it shifts once some are bound: after the second of three is bound, index
    // 1 means the third.
    void drag(RLImagePOIBinderViewController& binder, int photo, ui::Point to) {
        binder.beginDrag({0, photo});
        binder.dragCellWithPoint(to);
        binder.endDrag(to);
        settle();
    }

    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<PIKImagePickerController> picker;
    std::shared_ptr<PickerListener> listener;
};

TEST_F(PhotoBinder, WithoutLocatedPhotosNothingIsAskedAndTheTripsLatestPlacesFillTheRow) {
    struct Case {
        const char* name;
        std::vector<std::optional<Json>> points;  // oldest first
        std::vector<std::string> row;
    };
    // In the first case the walk starts at the newest point and meets A, A older, B, an empty
    // point and C. That makes four points with a place, so "Too old" is not reached. A's id counts
    // twice towards the four but stands once in the row, under its newer name, and the place
    // reached last stands first.
    const std::vector<Case> cases{
        {"four points with a place end the walk, repeats count",
         {poiJson(9, "Too old"), poiJson(3, "C"), std::nullopt, poiJson(2, "B"), poiJson(1, "A older"), poiJson(1, "A")},
         {"C", "B", "A"}},
        {"twenty points walked at most",
         [] {
             // 21 points: the newest 19 are empty, "Twentieth" is the last one the walk may look
             // at, and "Beyond" lies one step too far.
             std::vector<std::optional<Json>> p{poiJson(8, "Beyond"), poiJson(7, "Twentieth")};
             for (int i = 0; i < 19; ++i) p.push_back(std::nullopt);
             return p;
         }(),
         {"Twentieth"}},
        {"a trip without points", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the fixture's trip, so the points of the case before are removed first.
        trip->points.clear();
        for (const auto& p : c.points) addPoint(p);
        auto binder = open({photo("a.jpg", std::nullopt), photo("b.jpg", std::nullopt)});
        EXPECT_EQ(binder->locations, "");
        EXPECT_EQ(namesOf(binder->selectedPOIArr), c.row);
        EXPECT_EQ(api.requestCount("/trips/pois/nearby/"), 0u);
        // Leaves the binder, so that the next case opens a new one on the root screen.
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
}

// The answer A, B, "junk", C, A twice becomes C, B, A: the entry that is no object is skipped, the
// second place with id 1 is dropped in favour of the first, and the rest stand in reverse order.
TEST_F(PhotoBinder, NearbyPlacesStandLastFirstOnceEachAndTheEarliestDateIsKept) {
    api.on("GET", "/trips/pois/nearby/",
           Reply::json(Json::array({poiJson(1, "A"), poiJson(2, "B"), "junk", poiJson(3, "C"), poiJson(1, "A twice")})));
    // This place must not appear in the row: the trip's own places are used only when the answer
    // yields none.
    addPoint(poiJson(50, "From the trip"));
    const geo::Coordinate zurich{47.3769, 8.5417}, bern{46.948, 7.447};
    // The photo with the earliest date is the second one and has no position, so it counts for the
    // date but adds nothing to the locations. The located photos keep their order, Zurich before
    // Bern.
    auto binder = open({photo("z.jpg", zurich, "2014:06:05 09:00:00"), photo("x.jpg", std::nullopt, "2014:06:03 18:00:00"),
                        photo("b.jpg", bern, "2014:06:04 12:00:00")});
    answered(1);
    ASSERT_TRUE(rltest::runUntil([&] { return binder->selectedPOIArr.size() == 3; }));
    EXPECT_EQ(namesOf(binder->selectedPOIArr), (std::vector<std::string>{"C", "B", "A"}));
    // The photos hold global (WGS84) positions while the request carries converted ones, so the
    // expected text goes through the same conversion. "%f" prints six decimals, and the comparison
    // is exact.
    const auto z = MarsCoordinateFromWGS84(zurich), b = MarsCoordinateFromWGS84(bern);
    const std::string expected = core::format("[[%f,%f],[%f,%f]]", z.latitude, z.longitude, b.latitude, b.longitude);
    EXPECT_EQ(binder->locations, expected);
    EXPECT_EQ(api.requestsTo("/trips/pois/nearby/")[0].queryValue("locations"), expected);
    // The binder keeps the earliest date in its context under key 1, where the stay editor's start
    // day can be checked against it in a later test.
    auto earliest = binder->context->get(1).get<core::Date>();
    ASSERT_TRUE(earliest);
    // The expected date is read from another file with the same stamp, so both sides go through
    // the same parsing and no time zone has to be assumed.
    EXPECT_EQ(*earliest, *photo("x2.jpg", std::nullopt, "2014:06:03 18:00:00")->date());
    ui::renderToPng(binder->view(), pngPath("photo_binder.png")).ignore();  // for a look only
}

TEST_F(PhotoBinder, EmptyFailedOrUnreadableAnswersFallBackAsTheyShould) {
    addPoint(poiJson(50, "From the trip"));
    // The last reply does contain a place, but inside an object. Only a list at the top level is
    // read, so "A" must not reach the row.
    const std::vector<std::tuple<const char*, Reply, std::vector<std::string>>> cases{
        {"an empty list", Reply::json(Json::array()), {"From the trip"}},
        {"a failure", Reply::withStatus(500), {"From the trip"}},
        {"not a list", Reply::json({{"items", Json::array({poiJson(1, "A")})}}), {"From the trip"}},
    };
    int n = 0;
    for (const auto& [name, reply, row] : cases) {
        SCOPED_TRACE(name);
        api.on("GET", "/trips/pois/nearby/", reply);
        // Another spot each time, so no answer is taken from a cache.
        auto binder = open({photo(core::format("p%d.jpg", n), geo::Coordinate{47.0 + n * 0.1, 8.5}),
                            photo(core::format("q%d.jpg", n), std::nullopt)});
        // Raised before the wait because `answered` takes the running total: the first case waits
        // for one request, the second for two, the third for three.
        ++n;
        answered(static_cast<size_t>(n));
        EXPECT_EQ(namesOf(binder->selectedPOIArr), row);
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(PhotoBinder, DraggingBindsToThePlaceUnderTheDropAndNowhereElse) {
    auto binder = open({photo("a.jpg", std::nullopt), photo("b.jpg", std::nullopt), photo("c.jpg", std::nullopt)});
    // The trip has no points and no photo is located, so this place is the only one in the row and
    // stands at index 0.
    binder->didSelectPOI(place(1, "Grossmünster"));
    settle();
    // A copy, because the binder's own list shrinks with every binding while the checks below need
    // the original order.
    const Assets photos = binder->assets;
    // Dropped outside: nothing bound, the pressed (unmarked) photo not kept.
    drag(*binder, 0, {160, binder->view()->bounds().height() - 5});
    EXPECT_TRUE(binder->bindeResult.empty());
    EXPECT_TRUE(binder->selectedAssets.empty());
    // A marked photo stays marked after a missed drop.
    ASSERT_TRUE(rltest::tapItem(binder->assetColView, {0, 1}));
    drag(*binder, 0, {160, binder->view()->bounds().height() - 5});
    EXPECT_EQ(binder->selectedAssets, (Assets{photos[1]}));
    // Pressing a marked photo carries it once; both marked photos go to the place.
    drag(*binder, 1, overPlace(*binder, 0));
    ASSERT_TRUE(binder->bindeResult.count(0));
    // The photo was marked by the tap above and pressed again by the drag, yet it is listed once.
    EXPECT_EQ(*binder->bindeResult[0], (Assets{photos[1]}));
    // The grid now holds only the first and third photos, at indexes 0 and 1. Both are marked, so
    // dragging one carries both, and they are added behind the photo bound earlier: second, first,
    // third.
    ASSERT_TRUE(rltest::tapItem(binder->assetColView, {0, 0}));
    ASSERT_TRUE(rltest::tapItem(binder->assetColView, {0, 1}));
    drag(*binder, 0, overPlace(*binder, 0));
    EXPECT_EQ(*binder->bindeResult[0], (Assets{photos[1], photos[0], photos[2]}));
    // A binding is recorded twice: in the list under the place's row index and on the photo
    // itself. Both records have to agree.
    for (const auto& p : photos) EXPECT_EQ(POI::POI(*p), binder->selectedPOIArr[0]);
    // All bound: the all-bound line instead of the grid.
    EXPECT_TRUE(binder->assets.empty());
    EXPECT_FALSE(binder->lblBindAll->isHidden());
    EXPECT_TRUE(binder->assetColView->isHidden());
    EXPECT_TRUE(binder->lblLeft->isHidden());
    auto cell = std::dynamic_pointer_cast<RLPOICollectionViewCell>(binder->poiColView->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->lblCount->text(), "3");
    EXPECT_FALSE(cell->containerView->isHidden());
    ASSERT_TRUE(rltest::tapBarButton(binder, rltest::BarSide::Right));
    ASSERT_EQ(listener->handed.size(), 1u);
    // Done hands the photos over in the order in which they were bound, not in the order in which
    // they were opened.
    EXPECT_EQ(listener->handed[0], (Assets{photos[1], photos[0], photos[2]}));
}

// Numbers are written out up to 99; from 100 on the text is "...", so the badge never needs more
// than three characters.
TEST_F(PhotoBinder, TheBadgeCountsUpToNinetyNine) {
    for (const auto& [count, text] : std::vector<std::pair<int, std::string>>{{1, "1"}, {99, "99"}, {100, "..."}, {250, "..."}})
        EXPECT_EQ(RLImagePOIBinderViewController::badgeText(count), text) << count;
    auto binder = open({photo("a.jpg", std::nullopt), photo("b.jpg", std::nullopt)});
    // Pressing a photo creates the cell that follows the finger and hangs the count badge on it,
    // 15 points in from the cell's right edge. The pressed photo counts although it was not
    // marked. Ending the drag removes the cell even when the drop hits no place.
    binder->beginDrag({0, 0});
    ASSERT_TRUE(binder->mockCell);
    EXPECT_EQ(binder->mockCellLabel->text(), "1");
    EXPECT_EQ(binder->selectedCountView->superview(), binder->mockCell);
    EXPECT_EQ(binder->selectedCountView->frame().x(), binder->mockCell->bounds().width() - 15);
    binder->endDrag({0, 0});
    EXPECT_FALSE(binder->mockCell);
}

// Photos are filed under the row index of their place, not under its id. Every insertion or
// removal in front of a place therefore has to move its key, or its photos would end up under a
// neighbour.
TEST_F(PhotoBinder, PlacesMoveTheKeysOfTheirPhotosAndRemovingOneKeepsTheOthers) {
    auto binder = open({photo("a.jpg", std::nullopt), photo("b.jpg", std::nullopt)});
    binder->didSelectPOI(place(1, "First added"));
    binder->didSelectPOI(place(2, "Second added"));
    // This id is already in the row, so the call changes nothing: the first name stays and the
    // order too.
    binder->didSelectPOI(place(1, "Same id"));
    settle();
    EXPECT_EQ(namesOf(binder->selectedPOIArr), (std::vector<std::string>{"Second added", "First added"}));
    const Assets photos = binder->assets;
    // Index 1 is "First added", because each new place is put in front of the others.
    drag(*binder, 0, overPlace(*binder, 1));
    ASSERT_TRUE(binder->bindeResult.count(1));
    // A new place in front moves the key up with it.
    binder->didSelectPOI(place(3, "Newest"));
    // Key 1 is gone rather than empty: "Second added" has moved to that index and holds no photos,
    // and places without photos have no entry.
    EXPECT_FALSE(binder->bindeResult.count(1));
    ASSERT_TRUE(binder->bindeResult.count(2));
    EXPECT_EQ(*binder->bindeResult[2], (Assets{photos[0]}));
    // Removing the first place (it holds no photo: its sheet offers it) keeps
    // the photos under theirs.
    ASSERT_TRUE(rltest::tapItem(binder->poiColView, {0, 0}));
    settle();
    ASSERT_EQ(ui::ActionSheet::visibleSheets().size(), 1u);
    ASSERT_TRUE(ui::ActionSheet::visibleSheets()[0]->tapButtonWithTitle(core::localized("TRIP_EDIT_IMAGES_REMOVE_POI")));
    settle();
    // With "Newest" gone the others move down by one, so the key goes from 2 back to 1.
    EXPECT_EQ(namesOf(binder->selectedPOIArr), (std::vector<std::string>{"Second added", "First added"}));
    ASSERT_TRUE(binder->bindeResult.count(1));
    EXPECT_EQ(*binder->bindeResult[1], (Assets{photos[0]}));
    // A place without photos offers to be removed when tapped.
    ASSERT_TRUE(rltest::tapItem(binder->poiColView, {0, 0}));
    settle();
    auto sheets = ui::ActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    sheets[0]->tapButtonWithTitle(core::localized("TRIP_EDIT_IMAGES_REMOVE_POI"));
    settle();
    EXPECT_EQ(namesOf(binder->selectedPOIArr), (std::vector<std::string>{"First added"}));
    // The place in front was removed again, and the key follows its place from 1 to 0.
    EXPECT_EQ(*binder->bindeResult[0], (Assets{photos[0]}));
}

TEST_F(PhotoBinder, AnswersAfterDoneAreDropped) {
    // The answer comes only after done, however slowly the binder opens.
    rltest::ReplyGate gate;
    // The server takes the request but holds the reply until the gate is opened, which fixes the
    // order: asked, done, answered.
    api.on("GET", "/trips/pois/nearby/", gate.holding(Reply::json(Json::array({poiJson(1, "Late")}))));
    auto binder = open({photo("a.jpg", geo::Coordinate{47.1, 8.4}), photo("b.jpg", std::nullopt)});
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/trips/pois/nearby/") >= 1; }));
    ASSERT_TRUE(rltest::tapBarButton(binder, rltest::BarSide::Right));
    ASSERT_EQ(listener->handed.size(), 1u);
    // Done hands over photos that have no place as well; nothing was bound here and both arrive.
    EXPECT_EQ(listener->handed[0].size(), 2u);
    // Opened only after the hand-back has been checked, so the answer cannot come in before done.
    gate.open();
    answered(1);
    // Every operation of the shared client has ended: the answer came and was dropped.
    ASSERT_TRUE(rltest::runUntil([] { return RLInterfaceManager::shared()->operations().empty(); }));
    rltest::drain();
    // This check means something only because the client has finished and the queue is drained;
    // earlier, an empty row could just mean that the answer was still on its way.
    EXPECT_TRUE(binder->selectedPOIArr.empty());
}

// ---- Bound photos ----

class BoundPhotos : public PhotoBinder {
protected:
    // A binder whose one place holds the first `bound` of `total` photos, and the screen of that place.
    void openWith(int total, int bound) {
        Assets photos;
        for (int i = 0; i < total; ++i) photos.push_back(photo(core::format("p%d.jpg", i), std::nullopt));
        binder = open(photos);
        binder->didSelectPOI(place(1, "Lindenhof"));
        settle();
        // Nothing is bound during the marking, so the grid does not shift and index i is still
        // photo i. The drag then starts on photo 0, which is already marked, and so carries
        // exactly `bound` photos.
        for (int i = 0; i < bound; ++i) ASSERT_TRUE(rltest::tapItem(binder->assetColView, {0, i})) << i;
        drag(*binder, 0, overPlace(*binder, 0));
        all = photos;
        // Tapping a place that holds photos opens their screen; one without photos would show the
        // sheet that offers its removal.
        ASSERT_TRUE(rltest::tapItem(binder->poiColView, {0, 0}));
        settle();
        screen = std::dynamic_pointer_cast<RLImagePOISelectedViewController>(nav->topViewController());
        ASSERT_TRUE(screen);
        // This compares the pointers, not the contents: screen and binder share one list, so an
        // unbind on the screen is seen by the binder without being copied back.
        EXPECT_EQ(screen->assets, binder->bindeResult[0]) << "the binder's own list";
    }
    std::shared_ptr<RLPOISelectedImgCell> cellAt(int i) {
        return std::dynamic_pointer_cast<RLPOISelectedImgCell>(screen->colView->cellForItemAtIndexPath({0, i}));
    }
    std::shared_ptr<RLImagePOIBinderViewController> binder;
    std::shared_ptr<RLImagePOISelectedViewController> screen;
    Assets all;
};

TEST_F(BoundPhotos, UnbindingTheLastPhotoGoesBackAndKeepsThePlace) {
    openWith(2, 1);
    EXPECT_EQ(screen->countLabel->text(), "1 photo at this place");
    EXPECT_EQ(screen->ostraTitle(), "Lindenhof");
    ASSERT_TRUE(cellAt(0));
    // Taking away the last photo leaves the screen by itself. The place stays in the row, the
    // photo is back among those without a place, and its own record of the place is cleared.
    ASSERT_TRUE(ui::sim::tap(cellAt(0)->delButton));
    settle();
    EXPECT_EQ(nav->topViewController(), binder);
    EXPECT_EQ(namesOf(binder->selectedPOIArr), (std::vector<std::string>{"Lindenhof"}));
    EXPECT_EQ(binder->assets.size(), 2u);
    EXPECT_EQ(POI::POI(*all[0]), nullptr);
}

TEST_F(BoundPhotos, TwoUnbindsGoToTheFrontLaterFirstAndASecondTapRemovesNothingMore) {
    openWith(4, 3);
    ASSERT_EQ(screen->assets->size(), 3u);
    // Kept now, because the list is shared and shrinks as soon as a photo is unbound.
    const auto first = (*screen->assets)[0], second = (*screen->assets)[1];
    auto cell = cellAt(0);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(ui::sim::tap(cell->delButton));
    // The list is checked before settling: two runs of the same cell's action take one photo, so
    // the count goes from 3 to 2 and not to 1.
    cell->onDelButton();  // the same configuration run again (a stale cell)
    EXPECT_EQ(screen->assets->size(), 2u);
    settle();
    ASSERT_TRUE(cellAt(0));
    // The cell is fetched again after settling, because index 0 now stands for the second photo.
    ASSERT_TRUE(ui::sim::tap(cellAt(0)->delButton));
    settle();
    EXPECT_EQ(screen->assets->size(), 1u);
    ASSERT_GE(binder->assets.size(), 3u);
    // Each unbound photo goes to the front of the grid. It began with the fourth photo alone,
    // became first, fourth, and is now second, first, fourth.
    EXPECT_EQ(binder->assets[0], second);
    EXPECT_EQ(binder->assets[1], first);
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(BoundPhotos, RemovingAPlaceReturnsAllItsPhotosWithoutAPlace) {
    openWith(3, 3);
    ASSERT_TRUE(ui::sim::tap(screen->delButton));
    auto alert = ui::AlertView::shownAlerts().back();
    EXPECT_EQ(alert->message.value_or(""), core::localized("TRIP_EDIT_IMAGES_REMOVE_POI_ALERT"));
    // The place is removed only after this confirmation. All three photos lose their place and
    // return to the grid, which was hidden while everything was bound and has to show again.
    alert->tapButtonWithTitle(core::localized("CONFIRM"));
    settle();
    EXPECT_EQ(nav->topViewController(), binder);
    EXPECT_TRUE(binder->selectedPOIArr.empty());
    EXPECT_TRUE(binder->bindeResult.empty());
    EXPECT_EQ(binder->assets.size(), 3u);
    for (const auto& p : all) EXPECT_EQ(POI::POI(*p), nullptr);
    EXPECT_FALSE(binder->assetColView->isHidden());
}

// ---- Place picker ----

TEST_F(PhotoBinder, ThePlacePickerSearchesOnlyForAKeywordAndHandsASightBackFirstInTheRow) {
    api.on("GET", "/place/pois/nearby/", Reply::json({{"items", Json::array()}, {"more", false}}));
    api.on("GET", "/place/pois/", Reply::json({{"items", Json::array({poiJson(5, "Kunsthaus")})}, {"more", false}}));
    api.on("GET", "/trips/pois/nearby/", Reply::json(Json::array()));
    auto binder = open({photo("a.jpg", geo::Coordinate{47.37, 8.54}), photo("b.jpg", std::nullopt)});
    answered(1);
    // Gives the row something to begin with, so that finding the chosen sight at the front proves
    // it was put there and not merely added.
    binder->didSelectPOI(place(1, "Older"));
    ASSERT_TRUE(ui::sim::tap(binder->btnAddLocation));
    settle();
    auto pickerScreen = std::dynamic_pointer_cast<RLImagePOIPickerViewController>(nav->topViewController());
    ASSERT_TRUE(pickerScreen);
    auto list = pickerScreen->list();
    ASSERT_TRUE(list);
    // The picker searches around the same positions as the binder, passed on as the same text.
    EXPECT_EQ(list->locations, binder->locations);
    EXPECT_EQ(list->type, 0);
    EXPECT_EQ(pickerScreen->txtSearchBar->placeholder, core::localized("POI_SEARCH_SITE"));
    // A baseline is taken instead of expecting zero, so the check covers only what the empty field
    // causes.
    const size_t before = api.requestCount("/place/pois/");
    typeInBarField(pickerScreen->txtSearchBar, "");
    rltest::drain();
    EXPECT_EQ(api.requestCount("/place/pois/"), before) << "an empty field starts nothing";
    typeInBarField(pickerScreen->txtSearchBar, "Kunst");
    ASSERT_TRUE(rltest::runUntil([&] { return list->hasKeyword(); }));
    settle();
    const auto asked = api.requestsTo("/place/pois/").back();
    EXPECT_EQ(asked.queryValue("keyword"), "Kunst");
    EXPECT_EQ(asked.queryValue("locations"), binder->locations);
    auto row = std::dynamic_pointer_cast<RLImagePOIListCell>(list->cellForRowAtIndexPath(*list->table, {0, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->lblName->text(), "Kunsthaus");
    EXPECT_EQ(list->heightForRowAtIndexPath(*list->table, {0, 0}), 55);
    ui::renderToPng(pickerScreen->view(), pngPath("photo_place_picker.png")).ignore();  // for a look only
    ASSERT_TRUE(rltest::tapRow(list->table, {0, 0}));
    settle();
    EXPECT_EQ(nav->topViewController(), binder);
    EXPECT_EQ(binder->selectedPOIArr.front()->name, "Kunsthaus");
}

TEST_F(PhotoBinder, CancellingThePickerAddsNothingAndAHotelStartsAStayOnTheEarliestPhotosDay) {
    api.on("GET", "/trips/pois/nearby/", Reply::json(Json::array()));
    // The place has category 10, a hotel here. Choosing it leads to the stay editor instead of
    // straight back to the binder.
    api.on("GET", "/place/pois/", Reply::json({{"items", Json::array({poiJson(10, "Hotel Krone", true, 10)})}, {"more", false}}));
    api.on("GET", "/place/pois/nearby/", Reply::json({{"items", Json::array()}, {"more", false}}));
    // The located photo is the later one. The stay has to start on 2 June, the day of the photo
    // without a position, so every photo counts for the date.
    auto binder = open({photo("a.jpg", geo::Coordinate{47.37, 8.54}, "2014:06:05 10:00:00"),
                        photo("b.jpg", std::nullopt, "2014:06:02 21:00:00")});
    answered(1);
    ASSERT_TRUE(ui::sim::tap(binder->btnAddLocation));
    settle();
    auto pickerScreen = std::dynamic_pointer_cast<RLImagePOIPickerViewController>(nav->topViewController());
    ASSERT_TRUE(pickerScreen);
    ASSERT_TRUE(rltest::tapBarButton(pickerScreen, rltest::BarSide::Right));  // its cancel
    settle();
    EXPECT_EQ(nav->topViewController(), binder);
    EXPECT_TRUE(binder->selectedPOIArr.empty());

    ASSERT_TRUE(ui::sim::tap(binder->btnAddLocation));
    settle();
    pickerScreen = std::dynamic_pointer_cast<RLImagePOIPickerViewController>(nav->topViewController());
    auto list = pickerScreen->list();
    typeInBarField(pickerScreen->txtSearchBar, "Krone");
    // The keyword is set before its answer is there, so the wait also asks for a filled result;
    // otherwise there might be no row to tap.
    ASSERT_TRUE(rltest::runUntil([&] { return list->hasKeyword() && list->result() && !list->result()->empty(); }));
    ASSERT_TRUE(rltest::tapRow(list->table, {0, 0}));
    settle();
    auto stay = std::dynamic_pointer_cast<OstraNewSleepViewController>(nav->topViewController());
    ASSERT_TRUE(stay);
    const core::Date earliest = *photo("b2.jpg", std::nullopt, "2014:06:02 21:00:00")->date();
    EXPECT_TRUE(OstraSleepInfo::sameDay(stay->editingSleep->checkinDate(), earliest));
    // 86400 seconds are one day, so the stay runs from 2 June to 3 June: a single night by
    // default.
    EXPECT_TRUE(OstraSleepInfo::sameDay(stay->editingSleep->checkoutDate(), earliest.dateByAddingTimeInterval(86400)));
    EXPECT_EQ(stay->editingSleep->hotel->name, "Hotel Krone");
}

}  // namespace
}  // namespace itinerarytest

namespace itinerarytest {
namespace {

// The new-place editor, the location picker and the binder drawn in both
// languages: their texts, and captions beside (not over) their fields.
TEST_F(PhotoBinder, TheScreensDrawInBothLanguages) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        useLanguage(language);
        auto editor = OstraNewPOIViewController::initWithDefaultView();
        editor->setSearchCoord({47.3769, 8.5417});
        push(editor);
        EXPECT_EQ(editor->ostraTitle(), core::localized("POI_NEW_PAGE_TITLE"));
        // The captions are looked up by view tag and each is paired with its text key and its
        // field, so a tag changed in the editor has to be changed here too.
        for (const auto& [tag, key, field] :
             std::vector<std::tuple<int, const char*, std::shared_ptr<ui::View>>>{{101, "POI_NAME", editor->nameField},
                                                                                  {102, "POI_ADDRESS", editor->addressField},
                                                                                  {103, "POI_TEL", editor->telField},
                                                                                  {104, "POI_TYPE", editor->typeField}}) {
            auto caption = std::dynamic_pointer_cast<ui::Label>(editor->view()->viewWithTag(tag));
            ASSERT_TRUE(caption) << tag;
            EXPECT_EQ(caption->text(), core::localized(key));
            EXPECT_LE(caption->frame().maxX(), field->frame().x()) << key;
            // Measured with far more width than needed, the caption reports its natural width; if
            // that exceeds its frame, the text would be cut in this language.
            EXPECT_LE(caption->sizeThatFits({1000, 100}).width, caption->frame().width()) << key;
        }
        EXPECT_LE(editor->typeField->frame().maxY(), editor->map->frame().y());
        ui::renderToPng(editor->view(), pngPath(std::string("new_poi_") + language + ".png")).ignore();  // a look
        ASSERT_TRUE(ui::sim::tap(editor->mapCoverButton));
        settle();
        // This local name hides the fixture's picker inside the loop body only; `open` below is a
        // member function and still uses the fixture's.
        auto picker = std::dynamic_pointer_cast<OstraLocationPickController>(nav->topViewController());
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->ostraTitle(), core::localized("EDIT_LOCATION"));
        EXPECT_EQ(picker->removeButton->titleForState(ui::ControlStateNormal).value_or(""),
                  core::localized("REMOVE_LOCATION"));
        EXPECT_LE(picker->removeButton->frame().maxY(), picker->view()->bounds().height());
        ui::renderToPng(picker->view(), pngPath(std::string("location_picker_") + language + ".png")).ignore();
        nav->popToRootViewControllerAnimated(false);
        settle();

        auto binder = open({photo("a.jpg", std::nullopt), photo("b.jpg", std::nullopt)});
        binder->didSelectPOI(place(1, "Grossmünster"));
        settle();
        EXPECT_EQ(binder->ostraTitle(), core::localized("TRIP_EDIT_IMAGES_ADD_LOCATION"));
        EXPECT_EQ(binder->lblPressDrag->text(), core::localized("TRIP_EDIT_IMAGES_PRESS_DRAG"));
        EXPECT_EQ(binder->lblLeft->text(), std::string(language) == "en" ? "2 photos without a place" : "还有2张照片没有地点");
        EXPECT_EQ(binder->btnAddLocation->titleForState(ui::ControlStateNormal).value_or(""),
                  core::localized("TRIP_EDIT_IMAGES_ADD_LOCATION_BTN"));
        for (const auto& label : {binder->lblPressDrag, binder->lblLeft})
            EXPECT_LE(label->sizeThatFits({1000, 100}).width, label->frame().width()) << label->text();
        // Together with the next line this fixes the order from top to bottom: row of places, drag
        // hint, then the remaining count above the grid.
        EXPECT_LE(binder->poiColView->frame().maxY(), binder->lblPressDrag->frame().y());
        EXPECT_LE(binder->lblLeft->frame().maxY(), binder->assetColView->frame().y());
        // The title has the room between the back arrow and OK.
        auto bar = nav->navigationBar();
        auto backView = bar->viewForItem(binder->navigationItem()->leftBarButtonItem());
        auto okView = bar->viewForItem(binder->navigationItem()->rightBarButtonItem());
        ASSERT_TRUE(backView && okView);
        EXPECT_FALSE(bar->backButtonView());
        EXPECT_EQ(bar->displayedTitle(), binder->ostraTitle());
        // The title's width in the bold 17 point font has to fit between the right edge of the
        // back item and the left edge of OK.
        EXPECT_LE(gfx::TextMeasurer::current().lineWidth(binder->ostraTitle(), *gfx::Font::boldSystemFontOfSize(17)),
                  okView->frame().x() - backView->frame().maxX());
        // The two photos sit side by side from the left, not at either edge.
        auto firstPhoto = binder->assetColView->cellForItemAtIndexPath({0, 0});
        auto secondPhoto = binder->assetColView->cellForItemAtIndexPath({0, 1});
        ASSERT_TRUE(firstPhoto && secondPhoto);
        // A margin of 4 before the first photo and a gap of 4 between the two: with so few photos
        // they are not spread over the row's full width.
        EXPECT_DOUBLE_EQ(firstPhoto->frame().x(), 4);
        EXPECT_DOUBLE_EQ(secondPhoto->frame().x(), firstPhoto->frame().maxX() + 4);
        ui::renderToPng(binder->view(), pngPath(std::string("photo_binder_") + language + ".png")).ignore();
        // The add button opens the place picker, whose keyword field takes taps.
        api.clearRequests();
        EXPECT_TRUE(ui::sim::tap(binder->btnAddLocation));
        settle();
        auto pickerScreen = std::dynamic_pointer_cast<RLImagePOIPickerViewController>(nav->topViewController());
        ASSERT_TRUE(pickerScreen);
        typeInBarField(pickerScreen->txtSearchBar, "Kunst");
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/place/pois/") >= 1; }));
        EXPECT_EQ(api.requestsTo("/place/pois/").back().queryValue("keyword"), "Kunst");
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
    // Puts the language back, so that tests running later in the same process do not start in
    // Chinese.
    useLanguage("en");
}

}  // namespace
}  // namespace itinerarytest
