// The tablet photo-to-place binder with real photo files and the fixture
// server: where its places come from, binding, unbinding, deleting places,
// the place search, what Done hands back, and the invariant that every
// photo is in exactly one list.
#include <gtest/gtest.h>

#include <random>

#include "app/itineraryscreen/PoiSearchCells.h"
#include "app/map/OstraGMap.h"
#include "app/pad/RLPadAddNewPOIViewController.h"
#include "app/pad/RLPadPOISearch.h"
#include "platform/geo/LocationSource.h"
#include "platform/geo/MapView.h"
#include "platform/core/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "tests/app/pad/PadPickerTestSupport.h"

namespace padtest {
namespace {

// Each test first fills the trip and the server's answers, then calls open, which leaves the
// binder in the picking flow with its places loaded. From there the tests act by taps or by direct
// calls, and read both the binder's lists and the place each photo carries. The base fixture
// supplies the trip, the server and the finished results that Done adds to.
class ImagePOIBinderTest : public PadPickerTest {
protected:
    // Tests call this before open, so the place is on the trip when the binder collects its list.
    // Row numbers do not follow the order of the calls: with Old town added before Station, the
    // tests find Station in row 0.
    void addTripPlace(const Json& poi) {
        auto w = std::make_shared<OstraWaypoint>();
        w->setPoi(OstraPOI::poiFromDict(poi));
        trip->points.push_back(w);
    }
    // The binder pushed in the picking flow with `photos`, its places asked for.
    std::shared_ptr<RLPadImagePOIBinderViewController> open(const RLPadAssetList& photos) {
        stack = openPicker();
        // EXPECT with an early return stands in for ASSERT, because gtest's ASSERT macros return
        // without a value and do not compile in a function that returns a pointer. Callers check
        // the result for null.
        EXPECT_TRUE(stack);
        if (!stack) return nullptr;
        auto board = ui::Storyboard::storyboardWithName(pad::kTripEditStoryboard);
        auto binder = std::dynamic_pointer_cast<RLPadImagePOIBinderViewController>(
            board->instantiateViewControllerWithIdentifier(RLPadImagePOIBinderViewController::kClassName));
        EXPECT_TRUE(binder);
        if (!binder) return nullptr;
        // The photos are set before the push, because nothing later hands them over and the
        // request for nearby places depends on their locations.
        binder->assets = photos;
        EXPECT_TRUE(stack->pushViewController(binder, false));
        idle();
        // Waits for the shared operation list to run empty instead of for a fixed time, so a
        // nearby answer has arrived before a test reads the places. Without a request the wait
        // ends at once.
        EXPECT_TRUE(rltest::runUntil([] { return RLInterfaceManager::shared()->operations().empty(); }));
        settle();
        return binder;
    }
    static std::shared_ptr<OstraPOI> place(uint64_t id, const std::string& name, int category = 11) {
        return OstraPOI::poiFromDict(pickPoiJson(id, name, category));
    }
    // Every photo in exactly one list, and carrying that list's place.
    static void expectEachPhotoOnce(const RLPadImagePOIBinderViewController& binder) {
        // Counts a photo over the unbound list and all bound lists together. A lost photo gives 0,
        // and one that is both bound and unbound, or twice in the same list, gives 2.
        for (const auto& photo : binder.assets) {
            int lists = static_cast<int>(std::count(binder.unbindedAssets.begin(), binder.unbindedAssets.end(), photo));
            for (const auto& [key, list] : binder.bindedAssets) {
                const int here = static_cast<int>(std::count(list.begin(), list.end(), photo));
                lists += here;
                if (here) {
                    // The place is stored on the photo as well as implied by the list, so the two
                    // can drift apart. Comparing keys shows that the photo carries the place under
                    // which it is filed.
                    auto carried = POI::POI(*photo);
                    ASSERT_TRUE(carried);
                    EXPECT_EQ(RLPadImagePOIBinderViewController::keyOf(*carried), key);
                }
            }
            EXPECT_EQ(lists, 1) << photo->relativePath();
        }
        // The reverse check: a photo that went back to the unbound list must have lost its place
        // too, or Done would hand it back as bound.
        for (const auto& photo : binder.unbindedAssets) EXPECT_FALSE(POI::POI(*photo));
    }
    // Taps the row as a user would. An ASSERT that fails here ends only this helper; the test
    // itself goes on.
    void select(RLPadImagePOIBinderViewController& binder, int row) {
        ASSERT_TRUE(rltest::tapRow(binder.placeTableView, {0, row}));
        settle();
    }
    // Section 1 holds the unbound photos and section 0 those of the selected place. The item
    // counts within the photos still unbound, so each successful bind moves the later ones down by
    // one.
    void tapUnbound(RLPadImagePOIBinderViewController& binder, int item) {
        ASSERT_TRUE(rltest::tapItem(binder.assetCollectionView, {1, item}));
        settle(0.5);
    }
    // Names run from p0.jpg upwards, and all photos share the one location, or have none if it is
    // left out.
    RLPadAssetList photos(int n, std::optional<geo::Coordinate> at = std::nullopt) {
        RLPadAssetList out;
        for (int i = 0; i < n; ++i) out.push_back(photo(core::format("p%d.jpg", i), at));
        return out;
    }

    // Set by open and replaced by the next call, so tests that open twice dismiss the old flow
    // first.
    std::shared_ptr<RLPadImagePickerViewController> stack;
};

TEST_F(ImagePOIBinderTest, PlacesComeFromNearbyAndTheTripListedOnce) {
    struct Case {
        const char* name;
        bool located;
        std::vector<std::string> places;
        size_t requests;
    };
    // Of the six entries only Lake, Old town and Bridge are usable: the string, the object without
    // a name and the place with id 0 have to be dropped without losing those around them.
    api.on("GET", "/trips/pois/nearby/",
           Reply::json(Json::array({pickPoiJson(1, "Lake"), pickPoiJson(50, "Old town"), "junk",
                                    Json{{"id", 9}}, pickPoiJson(0, "No id"), pickPoiJson(2, "Bridge")})));
    addTripPlace(pickPoiJson(50, "Old town"));
    // Old town is both nearby and on the trip, so the located case lists it once, at its nearby
    // position, and only Station is added after the three nearby places.
    addTripPlace(pickPoiJson(60, "Station", 15));
    const std::vector<Case> cases{
        {"no photo location", false, {"Station", "Old town"}, 0},
        {"located photos", true, {"Lake", "Old town", "Bridge", "Station"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto at = c.located ? std::optional<geo::Coordinate>(geo::Coordinate{47.3769, 8.5417}) : std::nullopt;
        // Only the first photo ever has a location, which shows that one located photo is enough
        // to ask for nearby places.
        auto binder = open({photo(std::string(c.name) + "1.jpg", at), photo(std::string(c.name) + "2.jpg")});
        ASSERT_TRUE(binder);
        EXPECT_EQ(placeNames(binder->places), c.places);
        // The count is not reset between the cases, so the order matters: the unlocated case must
        // still see 0 requests before the located one brings it to 1.
        EXPECT_EQ(api.requestCount("/trips/pois/nearby/"), c.requests);
        EXPECT_EQ(binder->placeTableView->numberOfRowsInSection(0), static_cast<int>(c.places.size()));
        EXPECT_TRUE(binder->tipImageView->isHidden());
        stack->dismissViewControllerAnimated(false);
        settle();
    }
}

// More suggested places than the column shows: it opens on its first place,
// whole below the add button; a place the user adds is brought into view.
TEST_F(ImagePOIBinderTest, TheColumnOpensOnItsFirstPlaceAndFollowsOnlyTheUsersOwn) {
    Json many = Json::array();
    for (uint64_t id = 1; id <= 14; ++id) many.push_back(pickPoiJson(id, "Place " + std::to_string(id)));
    api.on("GET", "/trips/pois/nearby/", Reply::json(many));
    auto binder = open(photos(2, geo::Coordinate{47.3769, 8.5417}));
    ASSERT_TRUE(binder);
    ASSERT_EQ(binder->places.size(), 14u);
    auto table = binder->placeTableView;
    table->layoutIfNeeded();
    // A guard for the checks below: if all 14 rows fitted, the column could not scroll and the
    // test would pass without proving anything.
    ASSERT_GT(table->contentSize().height, table->bounds().height()) << "the places fill more than the column";
    // Rows, table and button report rectangles in their own coordinates. Converting them all with
    // the same null target puts them in one space, where their edges can be compared.
    auto onScreen = [](const std::shared_ptr<ui::View>& v, const ui::Rect& r) { return v->convertRectToView(r, nullptr); };
    const auto first = onScreen(table, table->rectForRowAtIndexPath({0, 0}));
    const auto button = onScreen(binder->addPlaceButton, binder->addPlaceButton->bounds());
    EXPECT_GE(first.minY(), button.maxY()) << "the first place lies under the add button";
    EXPECT_GE(first.minY(), onScreen(table, table->bounds()).minY()) << "the first place is cut";
    // The user's own place, from the place search: added at the end, it comes into view.
    ASSERT_TRUE(ui::sim::tap(binder->addPlaceButton)) << "the add button takes the finger";
    settle(0.5);
    auto sheet = std::dynamic_pointer_cast<RLPadAddPOINavigationController>(binder->presentedViewController());
    ASSERT_TRUE(sheet);
    // Stands in for the user's choice in the place picker and takes the same route back to the
    // binder, through the sheet.
    sheet->didSelectPlace(place(99, "Our cafe"));
    settle(0.5);
    ASSERT_EQ(binder->places.size(), 15u);
    const auto added = onScreen(table, table->rectForRowAtIndexPath({0, 14}));
    const auto column = onScreen(table, table->bounds());
    EXPECT_GE(added.minY(), column.minY());
    EXPECT_LE(added.maxY(), column.maxY());
    renderPng(stack->view(), "pad_binder_many_places.png");
}

TEST_F(ImagePOIBinderTest, WithoutPlacesATapOpensTheSearchWhoseChoiceIsAddedAndSelected) {
    auto binder = open(photos(2));
    ASSERT_TRUE(binder);
    EXPECT_TRUE(binder->places.empty());
    EXPECT_FALSE(binder->tipImageView->isHidden());
    renderPng(stack->view(), "pad_binder_empty.png");
    // With no places at all, a tap on a photo opens the search. When places exist but none is
    // selected, the same tap shows a toast instead, as a later test checks.
    tapUnbound(*binder, 0);
    auto shown = binder->presentedViewController();
    ASSERT_TRUE(shown);
    auto sheet = std::dynamic_pointer_cast<RLPadAddPOINavigationController>(shown);
    ASSERT_TRUE(sheet) << "the real place picker opens: " << shown->className();
    ASSERT_TRUE(sheet->finishBlock) << "the binder's block is taken";
    // The tap bound nothing, so the photo must not stay highlighted in the grid.
    EXPECT_TRUE(binder->assetCollectionView->indexPathsForSelectedItems().empty());
    // The picker's choice closes it and is added and selected.
    sheet->didSelectPlace(place(7, "Cafe"));
    settle();
    EXPECT_FALSE(binder->presentedViewController());
    ASSERT_TRUE(binder->selectedPlace);
    EXPECT_EQ(binder->selectedPlace->name, "Cafe");
    // Called directly, with true asking for the new place to be selected. The selection moves from
    // Cafe to Museum, both in selectedPlace and in the table's row.
    binder->addPlace(place(8, "Museum"), true);
    EXPECT_EQ(placeNames(binder->places), (std::vector<std::string>{"Cafe", "Museum"}));
    ASSERT_TRUE(binder->selectedPlace);
    EXPECT_EQ(binder->selectedPlace->name, "Museum");
    EXPECT_EQ(binder->placeTableView->indexPathForSelectedRow(), (ui::IndexPath{0, 1}));
    // Listed already: not again, and its row is not selected.
    binder->addPlace(place(7, "Cafe again"), true);
    EXPECT_EQ(binder->places.size(), 2u);
    EXPECT_EQ(binder->selectedPlace->name, "Museum");
    // The first tap only opened the search, so both photos are still unbound and item 1 exists. It
    // goes to Museum, the place still selected after the refused duplicate.
    tapUnbound(*binder, 1);
    EXPECT_EQ(binder->bindedAssetsOf(*binder->selectedPlace).size(), 1u);
    expectEachPhotoOnce(*binder);
}

// Photos taken in Luzern while the device stands in Zürich: "Add a place"
// searches around the photos (the first located one), and a place added
// there ("Add the sight ...") is stored where they were taken.
TEST_F(ImagePOIBinderTest, AddAPlaceSearchesAndStoresAtThePhotosNotTheDevice) {
    // The device and the last photo are both in Zürich and the first photo has no location, so
    // Luzern can only come from the first located photo.
    const geo::Coordinate luzern{47.0516, 8.3075}, zurich{47.3769, 8.5417};
    auto device = geo::LocationSource::shared();
    device->pushLocation(zurich);
    api.on("GET", "/trips/pois/nearby/", Reply::json(Json::array()));
    // Empty results for the nearby sights and the name search make the list fall back to its row
    // for adding a new place.
    const Reply nothing = Reply::json({{"items", Json::array()}, {"more", false}});
    api.on("GET", "/place/pois/nearby/", nothing);
    api.on("GET", "/place/pois/", nothing);
    api.on("POST", "/place/pois/", Reply::json({{"id", 777}, {"name", "Gletschergarten"}, {"category", 11}}));
    auto binder = open({photo("unlocated.jpg"), photo("lion.jpg", luzern), photo("far.jpg", zurich)});
    ASSERT_TRUE(binder);
    binder->view()->layoutIfNeeded();
    ASSERT_TRUE(ui::sim::tap(binder->addPlaceButton)) << "\"Add a place\" takes the finger";
    settle();
    auto sheet = std::dynamic_pointer_cast<RLPadAddPOINavigationController>(binder->presentedViewController());
    ASSERT_TRUE(sheet) << "the place picker opens";
    auto search = std::dynamic_pointer_cast<RLPadSearchPOIViewController>(sheet->viewControllers().front());
    ASSERT_TRUE(search);
    EXPECT_NEAR(search->coordinate.latitude, luzern.latitude, 1e-6);
    EXPECT_NEAR(search->coordinate.longitude, luzern.longitude, 1e-6);
    // The sights listed are those around the photos.
    ASSERT_TRUE(rltest::runUntil([&] { return !api.requestsTo("/place/pois/nearby/").empty(); }));
    const auto asked = api.requestsTo("/place/pois/nearby/").front();
    // A missing parameter reads as 0 and fails the comparison, where std::stod on an empty text
    // would throw.
    EXPECT_NEAR(std::stod(asked.queryValue("latitude").value_or("0")), luzern.latitude, 1e-4);
    EXPECT_NEAR(std::stod(asked.queryValue("longitude").value_or("0")), luzern.longitude, 1e-4);

    search->txtSearchBar->setText("Gletschergarten");
    search->startSearch("Gletschergarten");
    auto list = search->lists()[0];
    // The search answers later than the call, so the test waits until the list reports this key
    // before it looks for a row.
    ASSERT_TRUE(rltest::runUntil([&] { return list->currentSearchKey() == "Gletschergarten"; }));
    // Lays out the window so that the row for the finished search exists and its button can be hit
    // by a tap.
    window->layoutIfNeeded();
    auto row = std::dynamic_pointer_cast<RLNewPOICellTableViewCell>(
        list->table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(row) << "nothing found: the new-place row";
    ASSERT_TRUE(ui::sim::tap(row->addBtn));
    settle(0.5);
    auto form = std::dynamic_pointer_cast<RLPadAddNewPOIViewController>(sheet->topViewController());
    ASSERT_TRUE(form);
    const geo::Coordinate shown = form->map->realMapView()->centerCoordinate();
    EXPECT_NEAR(shown.latitude, luzern.latitude, 1e-6) << "the form opens at the photos";
    EXPECT_NEAR(shown.longitude, luzern.longitude, 1e-6);
    renderPng(sheet->view(), "pad_binder_new_place.png");
    ASSERT_TRUE(ui::sim::tap(form->btnOk));
    ASSERT_TRUE(rltest::runUntil([&] {
        // Searching and storing share this path, so the method has to be checked: a GET from the
        // search must not end the wait.
        for (const auto& r : api.requestsTo("/place/pois/"))
            if (r.method == "POST") return true;
        return false;
    }));
    for (const auto& r : api.requestsTo("/place/pois/")) {
        if (r.method != "POST") continue;
        // The tolerance is far tighter than for the map's centre, since the stored place should
        // keep the photo's coordinate and not a rounded one.
        EXPECT_NEAR(std::stod(r.formValue("latitude").value_or("0")), luzern.latitude, 1e-9);
        EXPECT_NEAR(std::stod(r.formValue("longitude").value_or("0")), luzern.longitude, 1e-9);
    }
    settle(0.5);
}

TEST_F(ImagePOIBinderTest, ATapWithoutASelectedPlaceToastsAndBindsNothing) {
    addTripPlace(pickPoiJson(50, "Old town"));
    auto binder = open(photos(2));
    ASSERT_TRUE(binder);
    // The toast history is shared and may already hold entries, so the test compares its growth
    // and not its total.
    const size_t toasts = ui::Toast::history().size();
    tapUnbound(*binder, 0);
    ASSERT_EQ(ui::Toast::history().size(), toasts + 1);
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("TRIP_EDIT_ERROR_RELATION"));
    EXPECT_EQ(binder->unbindedAssets.size(), 2u);
    EXPECT_FALSE(binder->presentedViewController());
}

TEST_F(ImagePOIBinderTest, BindingEverythingLeavesTheTipFooterAndDoneHandsAllBack) {
    addTripPlace(pickPoiJson(50, "Old town"));
    addTripPlace(pickPoiJson(60, "Station", 15));
    auto picked = photos(3);
    auto binder = open(picked);
    ASSERT_TRUE(binder);
    // Row 0 is Station, and item 1 binds p1 to it, leaving p0 and p2. Under Old town, item 0 is
    // tapped twice: first it is p0, then p2, which has moved up.
    select(*binder, 0);
    ASSERT_TRUE(binder->selectedPlace);
    EXPECT_EQ(binder->selectedPlace->name, "Station");
    tapUnbound(*binder, 1);
    select(*binder, 1);
    tapUnbound(*binder, 0);
    tapUnbound(*binder, 0);
    EXPECT_TRUE(binder->unbindedAssets.empty());
    EXPECT_TRUE(binder->assetCollectionView->indexPathsForSelectedItems().empty());
    expectEachPhotoOnce(*binder);
    auto& grid = *binder->assetCollectionView;
    grid.layoutIfNeeded();
    // Section 0 shows the selected place's photos only: Old town's two, not all three bound ones.
    EXPECT_EQ(grid.numberOfItemsInSection(0), 2);
    auto footer = grid.layoutAttributesForSupplementaryElementOfKind(ui::CollectionElementKindSectionFooter, {1, 0});
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->frame.height(), RLPadImagePOIBinderViewController::kUnboundFooterHeight);
    auto row = std::dynamic_pointer_cast<RLPadImagePOIBinderPOICell>(binder->placeTableView->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->countLabel->text(), "2 photos");
    EXPECT_TRUE(row->isSelected());
    auto header = std::dynamic_pointer_cast<RLPadImagePOIBinderBindedHeader>(
        grid.visibleSupplementaryViewOfKind(ui::CollectionElementKindSectionHeader, {0, 0}));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->titleLabel->text(), core::localizedFormat("TRIP_EDIT_PLACE_RELATION_IMAGE", "Old town"));
    renderPng(stack->view(), "pad_binder_all_bound.png");
    ASSERT_TRUE(ui::sim::tap(binder->header.rightButton)) << "the done button takes the finger";
    settle(0.5);
    ASSERT_EQ(finished.size(), 1u);
    // Done returns the photos in the order they were picked, although they were bound as p1, p0,
    // p2.
    EXPECT_EQ(finished[0], picked);
    EXPECT_EQ(POI::POI(*picked[1])->name, "Station");
    EXPECT_EQ(POI::POI(*picked[0])->name, "Old town");
    EXPECT_EQ(POI::POI(*picked[2])->name, "Old town");
}

TEST_F(ImagePOIBinderTest, TheBinderIsDrawnInBothLanguages) {
    addTripPlace(pickPoiJson(50, "Altstadt mit einem sehr langen Namen am Ufer des Sees und noch weiter bis zur Brücke"));
    addTripPlace(pickPoiJson(60, "Station", 15));
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // The language is switched before the binder is opened, so its texts are built in that
        // language.
        core::setPreferredLanguages({language});
        auto binder = open(photos(4));
        ASSERT_TRUE(binder);
        // Row 1 is the place with the long name, although it was added to the trip first; the font
        // check below depends on that.
        select(*binder, 1);
        tapUnbound(*binder, 0);
        EXPECT_EQ(binder->header.titleLabel->text(), core::localized("TRIP_EDIT_IMAGES_SELECT_LOCATION_BTN"));
        auto row = std::dynamic_pointer_cast<RLPadImagePOIBinderPOICell>(binder->placeTableView->cellForRowAtIndexPath({0, 1}));
        ASSERT_TRUE(row);
        // A name that needs more than 70 points in 192 drops to 15 points.
        EXPECT_EQ(row->titleLabel->font()->pointSize(), 15);
        EXPECT_EQ(row->countLabel->text(), std::string(language) == "en" ? "1 photo" : "1张照片");
        auto unbound = binder->assetCollectionView->visibleSupplementaryViewOfKind(ui::CollectionElementKindSectionHeader, {1, 0});
        ASSERT_TRUE(unbound);
        auto title = std::dynamic_pointer_cast<ui::Label>(unbound->subviews().front());
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), core::localized("TRIP_EDIT_UNBINDED_IMAGES"));
        // The title must end before the done button begins, whatever the length of its text in
        // either language.
        const auto titleFrame = binder->header.titleLabel->frame();
        EXPECT_LE(titleFrame.maxX(), binder->header.rightButton->frame().minX());
        renderPng(stack->view(), std::string("pad_binder_") + language + ".png");
        stack->dismissViewControllerAnimated(false);
        settle();
    }
    // The preferred language is global state, so it is set back to English for the tests that
    // follow.
    core::setPreferredLanguages({"en"});
}

TEST_F(ImagePOIBinderTest, DeletingAPlaceSendsItsPhotosToTheEndInBindingOrder) {
    addTripPlace(pickPoiJson(50, "Old town"));
    auto picked = photos(5);
    auto binder = open(picked);
    ASSERT_TRUE(binder);
    select(*binder, 0);
    // Item 3 is p3. Item 0 is p0, which leaves p1, p2 and p4, so item 1 is then p2.
    for (int item : {3, 0, 1}) tapUnbound(*binder, item);  // p3, p0, p2 in that order
    ASSERT_EQ(binder->unbindedAssets, (RLPadAssetList{picked[1], picked[4]}));
    ASSERT_TRUE(rltest::deleteRowByFinger(binder->placeTableView, {0, 0}));
    settle();
    EXPECT_TRUE(binder->places.empty());
    EXPECT_FALSE(binder->selectedPlace);
    // The freed photos are appended behind p1 and p4 as p3, p0, p2. They return neither to their
    // old positions nor in file order.
    EXPECT_EQ(binder->unbindedAssets, (RLPadAssetList{picked[1], picked[4], picked[3], picked[0], picked[2]}));
    for (const auto& p : picked) EXPECT_FALSE(POI::POI(*p));
    expectEachPhotoOnce(*binder);
    // Deleting the only place leaves the column empty, so the tip shown for an empty list has to
    // come back.
    EXPECT_FALSE(binder->tipImageView->isHidden());
}

TEST_F(ImagePOIBinderTest, PlacesWithOneIdButAnotherTypeKeepTheirOwnPhotos) {
    // Both places have id 50 and differ only in category and name, so lists keyed by the id alone
    // would mix their photos.
    addTripPlace(pickPoiJson(50, "Sight 50", 11));
    addTripPlace(pickPoiJson(50, "Hotel 50", 10));
    auto picked = photos(3);
    auto binder = open(picked);
    ASSERT_TRUE(binder);
    ASSERT_EQ(binder->places.size(), 2u);
    select(*binder, 0);
    tapUnbound(*binder, 0);
    select(*binder, 1);
    tapUnbound(*binder, 0);
    EXPECT_EQ(binder->bindedAssetsOf(*binder->places[0]).size(), 1u);
    EXPECT_EQ(binder->bindedAssetsOf(*binder->places[1]).size(), 1u);
    // Held by pointer because the deletion moves this place from index 1 to index 0.
    auto kept = binder->places[1];
    binder->deletePlaceAtIndexPath({0, 0});
    settle();
    // The first tap bound p0 to the deleted place. That made p1 item 0 for the second tap, so p1
    // belongs to the place that is kept.
    EXPECT_EQ(binder->bindedAssetsOf(*kept), (RLPadAssetList{picked[1]}));
    // Compares pointers: the photo still carries the very same place object, not an equal copy.
    EXPECT_EQ(POI::POI(*picked[1]), kept);
    expectEachPhotoOnce(*binder);
}

TEST_F(ImagePOIBinderTest, PlacesFromAnEarlierVisitAreClearedWhenItOpens) {
    auto picked = photos(2);
    // The place is attached to the photo itself, so it outlives any one binder. A new binder
    // starts with all photos unbound and has to clear it, or Done would hand back a place the user
    // never chose this time.
    POI::setPOI(*picked[0], place(5, "Earlier"));
    auto binder = open(picked);
    ASSERT_TRUE(binder);
    EXPECT_FALSE(POI::POI(*picked[0]));
    ASSERT_TRUE(ui::sim::tap(binder->header.rightButton));
    settle(0.5);
    ASSERT_EQ(finished.size(), 1u);
    for (const auto& p : finished[0]) EXPECT_FALSE(POI::POI(*p));
}

TEST_F(ImagePOIBinderTest, EveryPhotoStaysInExactlyOneListWhateverTheSequence) {
    addTripPlace(pickPoiJson(50, "Old town"));
    addTripPlace(pickPoiJson(60, "Station", 15));
    addTripPlace(pickPoiJson(70, "Lake", 21));
    auto binder = open(photos(6));
    ASSERT_TRUE(binder);
    // With a fixed seed, mt19937 gives the same numbers on every run, so a failing step can be
    // repeated.
    std::mt19937 random(83);
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE(step);
        switch (random() % 5) {
            case 0:
            case 1:
                // Selects a random place first, then binds a random unbound photo to it. Two of
                // the five cases lead here, so binding comes up more often than the other actions.
                if (!binder->places.empty()) binder->selectPlace(binder->places[random() % binder->places.size()]);
                if (!binder->unbindedAssets.empty() && binder->selectedPlace)
                    binder->bindAsset(binder->unbindedAssets[random() % binder->unbindedAssets.size()], binder->selectedPlace);
                break;
            case 2:
                for (const auto& [key, list] : binder->bindedAssets)
                    if (!list.empty()) {
                        binder->unbindAsset(list.front());
                        // Leaves the loop over bindedAssets right after the first unbind, because
                        // that call changes the lists being walked.
                        break;
                    }
                break;
            case 3:
                // Keeps at least one place, so that later steps still have something to bind to.
                if (binder->places.size() > 1)
                    binder->deletePlaceAtIndexPath({0, static_cast<int>(random() % binder->places.size())});
                break;
            default:
                // Only ids 100 to 102 occur, so the 40 steps also try places that are already
                // listed, not just new ones.
                binder->addPlace(place(100 + random() % 3, "Searched", 5), true);
                break;
        }
        settle(0.4);
        expectEachPhotoOnce(*binder);
        // The grid is updated separately from the lists, so its count for the unbound section is
        // compared with the list after every step.
        EXPECT_EQ(binder->assetCollectionView->numberOfItemsInSection(1), static_cast<int>(binder->unbindedAssets.size()));
        // The message is built only when the check fails, so front is not called on an empty list.
        EXPECT_TRUE(binder->assetCollectionView->reports().empty())
            << binder->assetCollectionView->reports().front().description();
    }
}

}  // namespace
}  // namespace padtest
