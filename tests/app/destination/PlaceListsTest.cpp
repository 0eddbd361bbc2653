// The places of a home section and the cities of a place.
#include "app/destination/RLDestinationPlaceCell.h"
#include "app/destination/RLDestinationPlaceLists.h"
#include "app/model/OstraPlace.h"
#include "platform/outside/Analytics.h"
#include "tests/app/destination/DestinationTestSupport.h"

namespace desttest {
namespace {

Json placesAnswer(std::vector<Json> places) {
    Json data = Json::array();
    for (auto& place : places) data.push_back(std::move(place));
    return {{"data", data}};
}

class PlaceLists : public DestinationTest {
protected:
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
    void waitFor(const std::string& path, size_t requests) {
        EXPECT_TRUE(rltest::runUntil(
            [&] { return api.requestCount(path) >= requests && RLInterfaceManager::shared()->operations().empty(); }, 10,
            path));
        rltest::drain();
        window->layoutIfNeeded();
    }
};

TEST_F(PlaceLists, PlacesWithoutAnIdentifierAskForIndexZero) {
    api.on("GET", "/destination/index_places/0/", Reply::json(placesAnswer({placeJson(3, 1, "Bern")})));
    auto screen = open<RLDestinationPlacesViewController>({{"placesTitle", std::string("All")}}, "/destination/index_places/0/");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "All");
    ASSERT_EQ(screen->places.size(), 1u);
    auto cell = std::dynamic_pointer_cast<RLDestinationPlaceCell>(
        screen->collection()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLabel->text(), "Bern");
}

TEST_F(PlaceLists, AnEmptyOrFailedAnswerKeepsThePlaces) {
    api.on("GET", "/destination/index_places/cities/",
           Reply::json(placesAnswer({placeJson(3, 1, "Bern"), placeJson(4, 2, "Sight")})));
    auto screen = open<RLDestinationPlacesViewController>(
        {{"placesTitle", std::string("Cities")}, {"placesIdentifier", std::string("cities")}},
        "/destination/index_places/cities/");
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->places.size(), 2u);
    size_t sent = 1;
    for (Reply reply : {Reply::json(placesAnswer({})), Reply::json({{"data", "none"}}), Reply::withStatus(500)}) {
        api.on("GET", "/destination/index_places/cities/", reply);
        screen->loadData();
        waitFor("/destination/index_places/cities/", ++sent);
        EXPECT_EQ(screen->places.size(), 2u) << sent;
    }
    // A sight opens the point-of-interest page under "poi".
    screen->didSelectItemAtIndexPath(*screen->collection(), ui::IndexPath::forItem(1, 0));
    auto top = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(top);
    EXPECT_EQ(shell::classNameOf(top), "RLDestinationPOIViewController");
    EXPECT_TRUE(top->object<OstraPlace>("poi"));
    const auto events = outside::Analytics::events("目的地页面点击量");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].label, "Cities");
    EXPECT_EQ(events[0].parameters, Json({{"_placeName", "Sight"}}));
}

TEST_F(PlaceLists, CitiesPageUntilNextStartIsNull) {
    const std::string path = "/destination/place/1/CH/cities/";
    api.on("GET", path, [](const rltest::RecordedRequest& request) {
        const int start = std::stoi(request.queryValue("start").value_or("0"));
        Json items = Json::array();
        for (int i = 0; i < 20; ++i) items.push_back(placeJson(3, static_cast<uint64_t>(start + i + 1), "City"));
        return Reply::json({{"items", items}, {"next_start", start == 0 ? Json("20") : Json("<null>")}});
    });
    auto country = OstraPlace::placeFromDict(Json{{"type", 1}, {"id", "CH"}, {"name", "Switzerland"}});
    auto screen = open<RLDestinationCitysViewController>(
        {{"citiesTitle", std::string("Cities")}, {"parentPlace", ui::Value(country)}}, path);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->cities.size(), 20u);
    EXPECT_TRUE(screen->hasMoreData());
    screen->loadMoreData();
    waitFor(path, 2);
    EXPECT_EQ(api.requestsTo(path).back().queryValue("start"), "20");
    EXPECT_EQ(screen->cities.size(), 40u);
    EXPECT_FALSE(screen->hasMoreData()) << "\"<null>\" ends the paging";

    screen->didSelectItemAtIndexPath(*screen->collection(), ui::IndexPath::forItem(3, 0));
    auto top = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(top);
    EXPECT_EQ(shell::classNameOf(top), "RLDestinationPlaceViewController");
    ASSERT_TRUE(top->object<OstraPlace>("data"));
    EXPECT_EQ(top->object<OstraPlace>("data")->placeId, 4u);
}

}  // namespace
}  // namespace desttest
