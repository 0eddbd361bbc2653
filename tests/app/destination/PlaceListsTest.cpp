// The places of a home section and the cities of a place.
#include "app/destination/RLDestinationPlaceCell.h"
#include "app/destination/RLDestinationPlaceLists.h"
#include "app/model/OstraPlace.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/GestureSimulator.h"
#include "tests/app/destination/DestinationTestSupport.h"

namespace desttest {
namespace {

Json placesAnswer(std::vector<Json> places) {
    // An array from the start, so that no places give "data": [] and not null; the test of empty
    // answers relies on it.
    Json data = Json::array();
    for (auto& place : places) data.push_back(std::move(place));
    return {{"data", data}};
}

class PlaceLists : public DestinationTest {
protected:
    // Makes the screen by name, shows it and returns once `requests` requests to `path` were sent
    // and handled. Null if the class cannot be made, which callers check before they go on.
    template <class T>
    std::shared_ptr<T> open(std::initializer_list<std::pair<const char*, ui::Value>> values, const std::string& path,
                            size_t requests = 1) {
        auto screen = std::dynamic_pointer_cast<T>(shell::makeScreen(T::kClassName, values));
        if (!screen) {
            ADD_FAILURE() << "made by name";
            return nullptr;
        }
        push(screen);
        waitFor(path, requests);
        return screen;
    }
    // A finger on the item's cell, scrolled into view first.
    static void tapItem(const std::shared_ptr<ui::CollectionView>& grid, int item) {
        // The scroll and the layout come before the lookup, because the grid may have no cell for
        // an item out of view. A failing ASSERT leaves this helper but not the test that called
        // it, so callers still check the screen that opened.
        const auto path = ui::IndexPath::forItem(item, 0);
        grid->scrollToItemAtIndexPath(path, ui::CollectionViewScrollPositionCenteredVertically, false);
        grid->layoutIfNeeded();
        auto cell = grid->cellForItemAtIndexPath(path);
        ASSERT_TRUE(cell);
        EXPECT_TRUE(ui::sim::tap(cell)) << "item " << item << " takes the finger";
        rltest::drain();
    }
    // `requests` is the total for the path since the test began, not the number of new ones: a
    // second load waits for 2. The empty operation list makes sure that the answer was also worked
    // on.
    void waitFor(const std::string& path, size_t requests) {
        EXPECT_TRUE(rltest::runUntil(
            [&] { return api.requestCount(path) >= requests && RLInterfaceManager::shared()->operations().empty(); }, 10,
            path));
        rltest::drain();
        window->layoutIfNeeded();
    }
};

TEST_F(PlaceLists, PlacesWithoutAnIdentifierAskForIndexZeroAndLieInTwoColumns) {
    api.on("GET", "/destination/index_places/0/",
           Reply::json(placesAnswer({placeJson(3, 1, "Bern"), placeJson(3, 2, "Basel"), placeJson(3, 3, "Chur")})));
    // No "placesIdentifier" is given, and the request then has 0 in its place in the path.
    auto screen = open<RLDestinationPlacesViewController>({{"placesTitle", std::string("All")}}, "/destination/index_places/0/");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "All");
    ASSERT_EQ(screen->places.size(), 3u);
    auto grid = screen->collection();
    std::vector<ui::Rect> frames;
    for (int i = 0; i < 3; ++i) {
        auto cell = std::dynamic_pointer_cast<RLDestinationPlaceCell>(grid->cellForItemAtIndexPath(ui::IndexPath::forItem(i, 0)));
        ASSERT_TRUE(cell) << i;
        frames.push_back(cell->frame());
        // Neither column may stick out of the grid at the sides.
        EXPECT_GE(cell->frame().x(), 0) << i;
        EXPECT_LE(cell->frame().maxX(), grid->bounds().width()) << i;
    }
    EXPECT_EQ(std::dynamic_pointer_cast<RLDestinationPlaceCell>(grid->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)))
                  ->nameLabel->text(),
              "Bern");
    // Two side by side, the third below the first; the gaps at the sides match the one between.
    EXPECT_EQ(frames[0].y(), frames[1].y());
    EXPECT_GT(frames[1].x(), frames[0].maxX());
    EXPECT_EQ(frames[2].x(), frames[0].x());
    EXPECT_GT(frames[2].y(), frames[0].maxY());
    // The left margin against the right one, then against the gap in the middle, each to within a
    // point to allow for rounding.
    EXPECT_NEAR(frames[0].x(), grid->bounds().width() - frames[1].maxX(), 1);
    EXPECT_NEAR(frames[0].x(), frames[1].x() - frames[0].maxX(), 1);
}

TEST_F(PlaceLists, AnEmptyOrFailedAnswerKeepsThePlaces) {
    api.on("GET", "/destination/index_places/cities/",
           Reply::json(placesAnswer({placeJson(3, 1, "Bern"), placeJson(4, 2, "Sight")})));
    auto screen = open<RLDestinationPlacesViewController>(
        {{"placesTitle", std::string("Cities")}, {"placesIdentifier", std::string("cities")}},
        "/destination/index_places/cities/");
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->places.size(), 2u);
    // The request made on opening is the first, so the three reloads wait for totals of 2, 3 and
    // 4.
    size_t sent = 1;
    // An empty list, a "data" that is no array and a server error. None of them may clear the two
    // places already shown.
    for (Reply reply : {Reply::json(placesAnswer({})), Reply::json({{"data", "none"}}), Reply::withStatus(500)}) {
        api.on("GET", "/destination/index_places/cities/", reply);
        screen->loadData();
        waitFor("/destination/index_places/cities/", ++sent);
        EXPECT_EQ(screen->places.size(), 2u) << sent;
    }
    // A sight opens the point-of-interest page under "poi".
    tapItem(screen->collection(), 1);
    auto top = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(top);
    EXPECT_EQ(shell::classNameOf(top), "RLDestinationPOIViewController");
    EXPECT_TRUE(top->object<OstraPlace>("poi"));
    const auto events = outside::Analytics::events("目的地页面点击量");
    // One tap, one event: the label is the title of the list and the parameter the name of the
    // place.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].label, "Cities");
    EXPECT_EQ(events[0].parameters, Json({{"_placeName", "Sight"}}));
}

TEST_F(PlaceLists, CitiesPageUntilNextStartIsNull) {
    const std::string path = "/destination/place/1/CH/cities/";
    api.on("GET", path, [](const rltest::RecordedRequest& request) {
        // A request without "start" counts as 0. The ids follow from it: 1 to 20 on the first page
        // and 21 to 40 on the second.
        const int start = std::stoi(request.queryValue("start").value_or("0"));
        Json items = Json::array();
        for (int i = 0; i < 20; ++i) items.push_back(placeJson(3, static_cast<uint64_t>(start + i + 1), "City"));
        // The next start comes as text, first "20" and then "<null>", so both spellings have to be
        // understood.
        return Reply::json({{"items", items}, {"next_start", start == 0 ? Json("20") : Json("<null>")}});
    });
    // A country's id is text, "CH", and goes into the request path as it is, after the type 1.
    auto country = OstraPlace::placeFromDict(Json{{"type", 1}, {"id", "CH"}, {"name", "Switzerland"}});
    auto screen = open<RLDestinationCitysViewController>(
        {{"citiesTitle", std::string("Cities")}, {"parentPlace", ui::Value(country)}}, path);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->cities.size(), 20u);
    EXPECT_TRUE(screen->hasMoreData());
    screen->loadMoreData();
    waitFor(path, 2);
    EXPECT_EQ(api.requestsTo(path).back().queryValue("start"), "20");
    // The second page is added to the first, 20 + 20.
    EXPECT_EQ(screen->cities.size(), 40u);
    EXPECT_FALSE(screen->hasMoreData()) << "\"<null>\" ends the paging";

    // Item 3 is the fourth city, id 0 + 3 + 1 = 4. A city opens the place page and is handed over
    // as "data", where a sight goes to another page as "poi".
    tapItem(screen->collection(), 3);
    auto top = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(top);
    EXPECT_EQ(shell::classNameOf(top), "RLDestinationPlaceViewController");
    ASSERT_TRUE(top->object<OstraPlace>("data"));
    EXPECT_EQ(top->object<OstraPlace>("data")->placeId, 4u);
}

}  // namespace
}  // namespace desttest
