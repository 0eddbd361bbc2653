// The around tab of a place: its sections, cells, headers, footers and
// insets, against the fixture server.
#include "app/destination/RLDestinationNearbyGrids.h"
#include "app/destination/RLPhoneDestinationAroundViewController.h"
#include "app/destination/RLPhoneDestinationPOITabs.h"
#include "app/model/OstraPlace.h"
#include "app/model/RLPlaceSubitem.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toast.h"
#include "platform/core/Settings.h"
#include "tests/app/destination/DestinationTestSupport.h"
#include "tests/support/Fingers.h"

namespace desttest {
namespace {

// A section of `entries` places (type 5 unless `type`), total `total`.
Json aroundSection(int entries, int total, const char* list = "places", int type = 5, uint64_t first = 100) {
    // The total is independent of the number of entries, as in an answer that lists a few places
    // out of many, so tests can set it to reach a footer limit.
    Json items = Json::array();
    for (int i = 0; i < entries; ++i)
        items.push_back(placeJson(type, first + static_cast<uint64_t>(i), "Entry " + std::to_string(first + i)));
    // The count key is not built alike for both lists: "pois" goes with "poi_count", "places" with
    // "places_count".
    const std::string count = std::string(list == std::string("pois") ? "poi" : "places") + "_count";
    return {{list, items}, {count, total}};
}

// Opens the screen on a fixture answer and then calls its data source and layout methods directly.
// A test registers the answer first, calls open, and reads sections once waitFor has returned,
// because before that the answer may not have been taken in.
class Around : public DestinationTest {
protected:
    std::shared_ptr<RLPhoneDestinationAroundViewController> open(const Json& place, const std::string& path,
                                                                 size_t requests = 1) {
        // The screen is made from its class name and gets its place as a named property, so a
        // wrong name or type ends in the null branch. Callers assert on the result before using
        // it.
        auto screen = std::dynamic_pointer_cast<RLPhoneDestinationAroundViewController>(shell::makeScreen(
            RLPhoneDestinationAroundViewController::kClassName, {{"place", ui::Value(OstraPlace::placeFromDict(place))}}));
        if (!screen) {
            ADD_FAILURE() << "made by name";
            return nullptr;
        }
        push(screen);
        // The screen sends its request after this delay and not on being pushed, so the time has
        // to pass before there is anything to wait for.
        rltest::advance(RLPhoneDestinationAroundViewController::kRequestDelay);
        waitFor(path, requests);
        return screen;
    }
    // The number is the total of requests to the path so far, so a test that asks a second time
    // waits for 2, a third time for 3.
    void waitFor(const std::string& path, size_t requests) {
        // Counting requests is not enough, since a request is counted before its answer has been
        // handled; the list of running operations must be empty too.
        EXPECT_TRUE(rltest::runUntil(
            [&] { return api.requestCount(path) >= requests && RLInterfaceManager::shared()->operations().empty(); }, 10,
            path));
        rltest::drain();
        // Laid out last, so that cells and footers match the sections of the new answer.
        window->layoutIfNeeded();
    }
    // The delegate method returns an optional size, and dereferencing it requires that the screen
    // gives one for this item.
    static ui::Size itemSize(RLPhoneDestinationAroundViewController& screen, int item, int section) {
        return *screen.sizeForItemAtIndexPath(*screen.colView, *screen.colView->collectionViewLayout(),
                                              ui::IndexPath::forItem(item, section));
    }
    static ui::Size footer(RLPhoneDestinationAroundViewController& screen, int section) {
        return *screen.referenceSizeForFooterInSection(*screen.colView, *screen.colView->collectionViewLayout(), section);
    }
};

const char* const kAroundCityPath = "/destination/place/poi/3/1234/";

// Three of the five keys have nothing to show: an empty list, a text instead of a list, and a text
// instead of a section. They must vanish from the keys and from the section count alike, because a
// section number is used as an index into the keys.
TEST_F(Around, KeysWithoutEntriesArePrunedAndEachAnswerStandsAlone) {
    api.on("GET", kAroundCityPath,
           Reply::json({{"cities", aroundSection(2, 2, "places", 3)},
                        {"11", aroundSection(3, 3)},
                        {"5", aroundSection(0, 0)},
                        {"10", {{"places", "none"}}},
                        {"6", "not an object"}}));
    auto screen = open(placeJson(3, 1234, "Luzern"), kAroundCityPath);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->poikeysArray, (std::vector<std::string>{"cities", "11"}));
    EXPECT_EQ(screen->numberOfSectionsInCollectionView(*screen->colView), 2);
    EXPECT_FALSE(screen->hasActivity);
    EXPECT_EQ(screen->sectionCount, 2);
    // The kept sections contribute 2 + 3; entries and totals are equal here.
    EXPECT_EQ(screen->allPOIsCount, 5);
    EXPECT_EQ(screen->getPOIKeyWithSection(0), "cities") << "cities first";
    EXPECT_FALSE(screen->colView->isHidden());
    // Section 1 is key "11", whose title is the attractions one, set into the wording used for a
    // city.
    auto header = std::dynamic_pointer_cast<UICollectionReusableHeaderView>(screen->viewForSupplementaryElementOfKind(
        *screen->colView, ui::CollectionElementKindSectionHeader, ui::IndexPath::forItem(0, 1)));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->titleLabel->text(),
              core::format(core::localized("DESTINATION_PLACE_POI_PRE"), core::localized("DESTINATION_FILTER_ATTRACTION")));

    // A later answer (the fresh one after the stored) replaces both: keys
    // and sections always agree, so no section reads past the keys.
    api.on("GET", kAroundCityPath, Reply::json({{"21", aroundSection(1, 1)}, {"5", aroundSection(2, 9)}}));
    screen->requestData();
    waitFor(kAroundCityPath, 2);
    // The order is the screen's own: "5" comes before "21" although the answer names "21" first.
    EXPECT_EQ(screen->poikeysArray, (std::vector<std::string>{"5", "21"}));
    EXPECT_EQ(screen->numberOfSectionsInCollectionView(*screen->colView), 2);
    EXPECT_TRUE(screen->hasActivity);
    // Section 1 is now "21" with its single entry; in the first answer it had three.
    EXPECT_EQ(screen->numberOfItemsInSection(*screen->colView, 1), 1);
}

// The sections come out as "11" first and "6" last, with the two of four entries between. An odd
// number of entries would leave a gap in a row of two, so the first cell takes the full width and
// the rest pair up.
TEST_F(Around, OddSectionsLeadWithAWideCellAndFootersFollowTheTotal) {
    api.on("GET", kAroundCityPath,
           Reply::json({{"11", aroundSection(3, 4)}, {"5", aroundSection(4, 5)}, {"10", aroundSection(4, 5)}, {"6", aroundSection(2, 0)}}));
    auto screen = open(placeJson(3, 1234, "Luzern"), kAroundCityPath);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->numberOfSectionsInCollectionView(*screen->colView), 4);
    // The width of 290 is the 320 of the screen less 15 on each side; two cells of 140 fit into it
    // with 10 between them.
    EXPECT_EQ(itemSize(*screen, 0, 0), ui::Size(290, 140)) << "three entries: a wide one first";
    EXPECT_EQ(itemSize(*screen, 1, 0), ui::Size(140, 140));
    EXPECT_EQ(itemSize(*screen, 2, 0), ui::Size(140, 140));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(itemSize(*screen, i, 1), ui::Size(140, 140)) << "four entries: all small";

    // Expected footer by section: a total of 4 gives none, 5 gives one 35 high, and the last
    // section, with a total of 0, gives none.
    struct Case {
        int section;
        ui::Size size;
    };
    for (const Case& c : {Case{0, {0, 0}}, Case{1, {320, 35}}, Case{2, {320, 35}}, Case{3, {0, 0}}})
        EXPECT_EQ(footer(*screen, c.section), c.size) << c.section;
    EXPECT_EQ(*screen->referenceSizeForHeaderInSection(*screen->colView, *screen->colView->collectionViewLayout(), 0),
              ui::Size(320, 50));

    // The last section with a total of 5 gets the tall footer.
    api.on("GET", kAroundCityPath, Reply::json({{"11", aroundSection(3, 4)}, {"5", aroundSection(4, 5)}}));
    screen->requestData();
    waitFor(kAroundCityPath, 2);
    // The same section with the same total had 35 while others followed it; as the last one it
    // gets 55.
    EXPECT_EQ(footer(*screen, 1), ui::Size(320, 55));
    auto insets = screen->insetForSectionAtIndex(*screen->colView, *screen->colView->collectionViewLayout(), 0);
    // Insets are top, left, bottom, right, so the third number is the space below the cells.
    EXPECT_EQ(*insets, ui::EdgeInsets(0, 15, 15, 15));

    // One section without a total: no bottom inset.
    api.on("GET", kAroundCityPath, Reply::json({{"11", aroundSection(2, 0)}}));
    screen->requestData();
    waitFor(kAroundCityPath, 3);
    insets = screen->insetForSectionAtIndex(*screen->colView, *screen->colView->collectionViewLayout(), 0);
    EXPECT_EQ(*insets, ui::EdgeInsets(0, 15, 0, 15));
}

// A place of type 5 uses another path than a city, and its lists arrive under "pois". The entries
// of key "5" start at 300, so a name alone tells which section a cell or an event came from.
TEST_F(Around, CellsGetTheEntryAndSortKeyAndATapOpensIt) {
    const std::string path = "/destination/place/nearbypoi/5/88/";
    api.on("GET", path, Reply::json({{"11", aroundSection(2, 2, "pois")}, {"5", aroundSection(1, 1, "pois", 5, 300)}}));
    auto screen = open(placeJson(5, 88, "Lion Monument"), path);
    ASSERT_TRUE(screen);
    EXPECT_EQ(api.requestsTo(path).front().queryValue("v"), "1");
    EXPECT_EQ(screen->keyStr(), "pois");
    ASSERT_EQ(screen->numberOfSectionsInCollectionView(*screen->colView), 2);
    auto cell = screen->cellForItemAtIndexPath(*screen->colView, ui::IndexPath::forItem(0, 1));
    ASSERT_TRUE(cell);
    // One entry is an odd number, so this section consists of a wide cell, which has an identifier
    // of its own; the pair in section 0 uses the small one.
    EXPECT_EQ(cell->reuseIdentifier(), "DestNearByBannerCell");
    // The cell comes back as the general cell type, so the property is read by its name through
    // the class registry.
    auto filter = ui::ClassRegistry::shared().valueForKey(cell, "filterBy");
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->get<std::string>(), std::optional<std::string>("distance"));
    EXPECT_EQ(screen->cellForItemAtIndexPath(*screen->colView, ui::IndexPath::forItem(1, 0))->reuseIdentifier(),
              "DestNearByCell");
    auto header = std::dynamic_pointer_cast<UICollectionReusableHeaderView>(screen->viewForSupplementaryElementOfKind(
        *screen->colView, ui::CollectionElementKindSectionHeader, ui::IndexPath::forItem(0, 1)));
    ASSERT_TRUE(header);
    // Around a sight the heading uses a different wording from the one for a city, here with the
    // restaurant title of key "5".
    EXPECT_EQ(header->titleLabel->text(), core::format(core::localized("DESTINATION_PLACE_AROUND_PRE"),
                                                       core::localized("DESTINATION_FILTER_RESTAURANT")));

    ASSERT_TRUE(rltest::tapItem(screen->colView, ui::IndexPath::forItem(0, 1)));
    // The tap pushes a screen, and the top is read once the navigation has settled.
    auto top = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(top);
    EXPECT_EQ(shell::classNameOf(top), "RLDestinationPOIViewController");
    const auto events = outside::Analytics::events("POI CELL点击");
    ASSERT_EQ(events.size(), 1u);
    // The event carries the name of the tapped entry, which shows that the tap reached section 1
    // and not section 0.
    EXPECT_EQ(events[0].label, "Entry 300");
}

TEST_F(Around, NoEntriesShowTheNoticeAndAFailureShowsAToast) {
    struct Case {
        Json place;
        std::string path;
        bool nearbyImage;
    };
    // An empty answer is tried for a city and for a sight, as the notice comes with a different
    // picture in each case.
    for (const Case& c : {Case{placeJson(3, 1234, "Luzern"), kAroundCityPath, false},
                          Case{placeJson(5, 88, "Lion Monument"), "/destination/place/nearbypoi/5/88/", true}}) {
        api.on("GET", c.path, Reply::json(Json::object()));
        auto screen = open(c.place, c.path);
        ASSERT_TRUE(screen);
        EXPECT_TRUE(screen->colView->isHidden());
        EXPECT_FALSE(screen->lblNotice->isHidden());
        // Exactly one of the two pictures may be visible, so the two expectations are opposites of
        // each other.
        EXPECT_EQ(screen->imageNearbyNotice->isHidden(), !c.nearbyImage) << c.path;
        EXPECT_EQ(screen->imageTravelNotice->isHidden(), c.nearbyImage) << c.path;
        // Takes the screen off again so that the next case starts from the same navigation stack.
        pop();
    }

    api.on("GET", kAroundCityPath, Reply::json({{"prompt", "Try later"}}, 500));
    auto screen = open(placeJson(3, 1234, "Luzern"), kAroundCityPath);
    ASSERT_TRUE(screen);
    // Asserted first, because back() on an empty history would be undefined.
    ASSERT_FALSE(ui::Toast::history().empty());
    EXPECT_EQ(ui::Toast::history().back()->text(), "Try later");
    // Holds for a missing dictionary as well as an empty one: after a failure no sections may be
    // there to draw.
    EXPECT_FALSE(screen->resultDict && !screen->resultDict->empty());
    // Coming back asks again.
    api.on("GET", kAroundCityPath, Reply::json({{"11", aroundSection(1, 1)}}));
    pop();
    // The same object is pushed again, so it has to recover from the failed state and not just
    // start well.
    push(screen);
    rltest::advance(RLPhoneDestinationAroundViewController::kRequestDelay);
    waitFor(kAroundCityPath, 2);
    EXPECT_EQ(screen->numberOfSectionsInCollectionView(*screen->colView), 1);
}

TEST_F(Around, FooterSeguesHandThePlaceAndTheSubList) {
    // Just the first section has a total large enough for a footer; the second, with a total of 1,
    // gets none.
    api.on("GET", kAroundCityPath, Reply::json({{"11", aroundSection(1, 9)}, {"21", aroundSection(1, 1)}}));
    auto screen = open(placeJson(3, 1234, "Luzern"), kAroundCityPath);
    ASSERT_TRUE(screen);
    // A "see all" footer lies within the screen with its title whole, and a finger on it
    // opens the city's list of that kind.
    std::shared_ptr<RLDestNearbyReuseableFooterView> seeAll;
    // Hidden footers are passed over, since the collection view may keep unused ones among its
    // subviews.
    for (const auto& view : screen->colView->subviews())
        if (auto footer = std::dynamic_pointer_cast<RLDestNearbyReuseableFooterView>(view); footer && !footer->isHidden())
            seeAll = footer;
    ASSERT_TRUE(seeAll);
    ASSERT_TRUE(seeAll->btnDetail);
    // Converted to the collection view's coordinates, as the button's own bounds say nothing about
    // where it lies on the screen.
    const auto button = seeAll->btnDetail->convertRectToView(seeAll->btnDetail->bounds(), screen->colView);
    EXPECT_GE(button.x(), 0);
    EXPECT_LE(button.maxX(), screen->colView->bounds().width());
    // A button narrower than the natural width of its title would cut the text off.
    EXPECT_GE(button.width(), seeAll->btnDetail->titleLabel()->sizeThatFits({0, 0}).width);
    EXPECT_TRUE(ui::sim::tap(seeAll->btnDetail));
    auto kindList = std::dynamic_pointer_cast<RLPhoneDestinationPOITabListViewController>(settledTop());
    ASSERT_TRUE(kindList);
    EXPECT_EQ(kindList->place, screen->place);
    pop();

    // The point-of-interest tabs open on the chosen tab.
    screen->performSegueWithIdentifier("RLNearbyPOI", ui::Value(2));
    auto real = std::dynamic_pointer_cast<RLPhoneDestinationPOITabCollectionViewController>(settledTop());
    ASSERT_TRUE(real);
    EXPECT_EQ(real->place, screen->place);
    EXPECT_EQ(real->selectedIndex, 2);
    EXPECT_TRUE(real->hasActivity);
    pop();

    // Inside a place: the list opens on the tab of the chosen sub-list's kind.
    auto place = screen->place;
    place->subItemList = std::vector<std::shared_ptr<RLPlaceSubitem>>{
        RLPlaceSubitem::make(RLPlaceSubitemKind::All, place), RLPlaceSubitem::make(RLPlaceSubitemKind::Sights, place),
        RLPlaceSubitem::make(RLPlaceSubitemKind::Mall, place)};
    // Here the sender is a sub-list, the shopping one. The selected 2 counts the tabs of the new
    // screen and not the entries of subItemList, although both happen to be 2.
    screen->performSegueWithIdentifier("RLNearbyNotPOI", ui::Value((*place->subItemList)[2]));
    auto list = std::dynamic_pointer_cast<RLPhoneDestinationPOITabListViewController>(settledTop());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->place, place);
    EXPECT_EQ(list->selectedIndex, 2) << "all, restaurants, shopping";
}

TEST_F(Around, RendersItsSectionsInBothLanguages) {
    api.on("GET", kAroundCityPath,
           Reply::json({{"cities", aroundSection(4, 6, "places", 3)}, {"11", aroundSection(3, 12)},
                        {"21", aroundSection(3, 3, "places", 5, 200)}}));
    for (const char* language : {"zh-Hans", "en"}) {
        // Both the preferred language and the model's flag have to be switched, and before the
        // screen is opened, because its texts are made while it loads.
        core::setPreferredLanguages({language});
        OstraModel::sharedInstance()->chinese = std::string(language) == "zh-Hans";
        auto screen = open(placeJson(3, 1234, "Zürich"), kAroundCityPath);
        ASSERT_TRUE(screen);
        // The language is part of the name, so the second picture does not replace the first.
        renderWindow(std::string("around-") + language + ".png");
        // Two small cells side by side within the 320 points, the wide one alone.
        auto first = screen->colView->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0));
        auto second = screen->colView->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0));
        ASSERT_TRUE(first && second);
        EXPECT_DOUBLE_EQ(first->frame().x(), 15);
        EXPECT_DOUBLE_EQ(second->frame().y(), first->frame().y());
        // The right limit is 15 + 290 = 305, the same margin as on the left.
        EXPECT_LE(second->frame().maxX(), 305);
        // The section of "11" has three entries, so its first cell is the wide one.
        auto wide = screen->colView->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 1));
        ASSERT_TRUE(wide);
        EXPECT_EQ(wide->frame().size, ui::Size(290, 140));
        EXPECT_GE(wide->frame().y(), first->frame().maxY()) << "sections follow each other";
        pop();
    }
}

}  // namespace
}  // namespace desttest
