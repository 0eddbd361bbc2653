// The place map page (location, span, asking again) and the nearby grid
// cells (texts, shadow, covers of reused cells).
#include <iterator>

#include "app/destination/RLDestinationNearbyGrids.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/place/RLDestNearByCell.h"
#include "platform/geo/MapView.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/app/place/POIScreensTestSupport.h"

namespace placetest {
namespace {

using MapPage = RLDestinationPlaceMapViewController;
// The 4501 is the default id of point(), which open() hands to the page. Change one and the other
// must follow, or the page asks at a path with no answer set.
constexpr const char* kLocationPath = "/destination/place/5/4501/location/";

// Takes the pin first, then the northeast corner, then the southwest one. The corners go out
// exactly as given, unsorted, so a test can swap them on purpose.
Json locationJson(double lat, double lng, double neLat, double neLng, double swLat, double swLng) {
    return {{"location", {{"lat", lat}, {"lng", lng}}},
            {"viewport", {{"northeast", {{"lat", neLat}, {"lng", neLng}}}, {"southwest", {{"lat", swLat}, {"lng", swLng}}}}}};
}

TEST(PlaceMapSpan, AtLeastOneHundredthOfADegreeEachWay) {
    struct Case {
        geo::CoordinateSpan given, shown;
    };
    // One side below 0.01 resets both: 0.005 by 0.2 is shown as 0.01 by 0.01, not as 0.01 by 0.2.
    // A span of exactly 0.01 each way already meets the minimum and stays.
    const Case cases[] = {
        {{0.005, 0.2}, {0.01, 0.01}},
        {{0.2, 0.005}, {0.01, 0.01}},
        {{0.02, 0.03}, {0.02, 0.03}},
        {{0.01, 0.01}, {0.01, 0.01}},
        {{0, 0}, {0.01, 0.01}},
    };
    for (const auto& c : cases) EXPECT_EQ(MapPage::shownSpan(c.given), c.shown) << c.given.latitudeDelta;
}

TEST(PlaceMapAnswer, LocationAndViewportWhateverTheCornersOrder) {
    // Here the northeast corner is the larger one, and the span is 46.97 - 46.95 = 0.02 by 7.48 -
    // 7.45 = 0.03. The swapped answer would give -0.02 and -0.03 if the sign were kept, so the
    // reader has to drop it.
    auto straight = MapPage::readLocation(locationJson(46.95, 7.45, 46.97, 7.48, 46.95, 7.45));
    auto swapped = MapPage::readLocation(locationJson(46.95, 7.45, 46.95, 7.45, 46.97, 7.48));
    ASSERT_TRUE(straight && swapped);
    // The differences are not exact in binary floating point, hence the tolerance.
    EXPECT_NEAR(straight->span.latitudeDelta, 0.02, 1e-9);
    EXPECT_NEAR(straight->span.longitudeDelta, 0.03, 1e-9);
    EXPECT_EQ(straight->span, swapped->span);
    EXPECT_EQ(straight->coordinate, (geo::Coordinate{46.95, 7.45}));
    // Each of these must give no value at all, not a coordinate filled up with zeros. The last one
    // is well formed, but latitude ends at 90.
    const std::pair<const char*, Json> bad[] = {
        {"not an object", Json::array()},
        {"no location", Json{{"viewport", Json::object()}}},
        {"null location", Json{{"location", nullptr}}},
        {"the null text", Json{{"location", "<null>"}}},
        {"half a location", Json{{"location", {{"lat", 46.9}}}}},
        {"texts", Json{{"location", {{"lat", "north"}, {"lng", "7"}}}}},
        {"out of range", Json{{"location", {{"lat", 95}, {"lng", 7}}}}},
    };
    for (const auto& [what, answer] : bad) EXPECT_FALSE(MapPage::readLocation(answer)) << what;
    // Without a viewport the pin still comes; the span is the least one.
    auto bare = MapPage::readLocation(Json{{"location", {{"lat", "46.9"}, {"lng", 7.4}}}});
    // The latitude came as the text "46.9" and is still read, so a number written as text passes
    // where "north" above does not.
    ASSERT_TRUE(bare);
    EXPECT_EQ(MapPage::shownSpan(bare->span), (geo::CoordinateSpan{0.01, 0.01}));
}

class PlaceMapTest : public POIScreenTest {
protected:
    // Returns as soon as the page is pushed, without waiting for the location. Callers set the
    // answer for kLocationPath before the call and wait for the pin, or for the answer, after it.
    std::shared_ptr<MapPage> open() {
        auto screen = std::dynamic_pointer_cast<MapPage>(
            shell::makeScreen(MapPage::kClassName, {{"place", ui::Value(std::static_pointer_cast<OstraPlace>(point()))}}));
        if (!screen) {
            ADD_FAILURE() << "made by name";
            return nullptr;
        }
        push(screen);
        return screen;
    }
};

TEST_F(PlaceMapTest, TheAnswerPlacesThePinAndFramesTheViewport) {
    // This viewport is 46.952 - 46.948 = 0.004 high and just as wide, less than the minimum, which
    // is why the page ends up with a span of 0.01 by 0.01.
    api.on("GET", kLocationPath, Reply::json(locationJson(46.95, 7.45, 46.952, 7.452, 46.948, 7.448)));
    auto screen = open();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(rltest::runUntil([&] { return screen->pin() != nullptr; }, 10, "the pin"));
    EXPECT_EQ(screen->coordinate, (geo::Coordinate{46.95, 7.45}));
    EXPECT_EQ(screen->coordinateSpan, (geo::CoordinateSpan{0.01, 0.01}));
    EXPECT_EQ(screen->map->annotations().size(), 1u);
}

TEST_F(PlaceMapTest, AFailureOrABadAnswerLeavesNoPinAndTheNextAppearanceAsksAgain) {
    api.onSequence("GET", kLocationPath,
                   {Reply::withStatus(500), Reply::json({{"location", nullptr}}),
                    Reply::json(locationJson(46.95, 7.45, 46.97, 7.48, 46.95, 7.45))});
    // The counter is set up before the page opens, so that the answer to its first request is
    // counted too.
    auto answered = countAnswers(kLocationPath);
    auto screen = open();
    ASSERT_TRUE(screen);
    // Opening the page asks for the first time; the first two turns end by letting it appear
    // again, which asks for the second and third time. The 500 and the null location must both
    // leave the page ready to ask again, and the third answer brings the pin.
    for (int asked = 1; asked <= 3; ++asked) {
        letAnswersArrive(answered, asked, screen->accessor());
        if (asked < 3) {
            EXPECT_FALSE(screen->pin()) << asked;
            // The coordinate has to stay invalid, since 0, 0 is itself a valid place on the map
            // and could not be told from a real answer.
            EXPECT_FALSE(geo::CoordinateIsValid(screen->coordinate)) << "never a pin at 0, 0";
            screen->viewWillAppear(false);
        }
    }
    ASSERT_TRUE(rltest::runUntil([&] { return screen->pin() != nullptr; }, 10, "the pin"));
    EXPECT_NEAR(screen->coordinateSpan.latitudeDelta, 0.02, 1e-9);
    EXPECT_NEAR(screen->coordinateSpan.longitudeDelta, 0.03, 1e-9);
    // This is the fourth appearance, now with a pin. The count must stay at 3, read after the
    // drain so that a request wrongly queued by the appearance has its chance to show up.
    screen->viewWillAppear(false);
    rltest::drain();
    EXPECT_EQ(api.requestCount(kLocationPath), 3u) << "a located screen does not ask again";
}

TEST(NearByCellTexts, DistanceAndCounts) {
    // Distances round up: 0.4501 km is 450.1 m and reads 451m, 12.2 reads 13km. Kilometres start
    // at exactly 1, and a single digit gets a leading space. Zero is a real distance, while -1
    // stands for none and gives no text. The 0.001 case depends on float arithmetic: as a double
    // the product lies just above 1 and would round up to 2.
    const std::pair<float, std::optional<std::string>> distances[] = {
        {0.4501f, "451m"}, {1.0f, " 1km"}, {0.0f, " 0m"}, {0.001f, " 1m"}, {12.2f, "13km"}, {-1.0f, std::nullopt},
    };
    for (const auto& [km, text] : distances) EXPECT_EQ(RLDestNearByCell::distanceFromKM(km), text) << km;
    // With the Chinese flag numbers stay whole up to 99999 and shorten from 100000, in units of
    // 10000; without it they shorten from 10000, and 12345 is cut to 12k. Zero gives an empty text
    // either way.
    struct Count {
        int n;
        bool chinese;
        std::string text;
    };
    // The texts are the English table's; the flag picks how the number is written.
    const Count counts[] = {
        {99999, true, "99999 likes"}, {100000, true, "10万 likes"}, {12345, false, "12k likes"},
        {9999, false, "9999 likes"},  {1, false, "1 like"},          {0, true, ""},
        {0, false, ""},
    };
    for (const auto& c : counts) EXPECT_EQ(RLDestNearByCell::likeText(c.n, c.chinese), c.text) << c.n << c.chinese;
}

class NearByCellTest : public POIScreenTest {};

TEST_F(NearByCellTest, RegisteredByNameTheCellTakesItsPointThenItsFilter) {
    struct Case {
        const char* filter;
        float km;
        int wishes;
        bool hidden;
        std::string title;
    };
    // The filter alone decides what the button shows, without falling back on the other value: a
    // missing distance hides it despite 5 wishes, and zero wishes hide it despite a distance of 3
    // km.
    const Case cases[] = {
        {"distance", 0.25f, 0, false, "250m"},
        {"distance", -1.0f, 5, true, ""},  // no distance computed
        {"default", 3.0f, 0, true, ""},
        {"default", 3.0f, 12, false, "12 likes"},
    };
    for (const auto& c : cases) {
        auto cell = ui::ClassRegistry::shared().make<RLDestNearByCell>("RLDestNearByCell");
        ASSERT_TRUE(cell);
        auto poi = point();
        poi->distanceInKM = c.km;
        poi->wishCount = c.wishes;
        // The point is set before the filter, so setting the filter has to bring the button up to
        // date for a point already there.
        ASSERT_TRUE(ui::setValueForKey(cell, "poi", ui::Value(std::static_pointer_cast<OstraPlace>(poi))));
        ASSERT_TRUE(ui::setValueForKey(cell, "filterBy", ui::Value(std::string(c.filter))));
        EXPECT_EQ(cell->lblName->text(), "Kornhauskeller");
        EXPECT_EQ(cell->btnDistance->isHidden(), c.hidden) << c.filter << c.km;
        if (!c.hidden) {
            EXPECT_EQ(cell->btnDistance->titleForState(ui::ControlStateNormal), c.title);
        }
    }
    auto banner = ui::ClassRegistry::shared().make<RLDestNearByCell>("RLDestNearByBannerCell");
    ASSERT_TRUE(std::dynamic_pointer_cast<RLDestNearByBannerCell>(banner));
}

TEST_F(NearByCellTest, TheShadowWaitsForACoverAndALateCoverOfAnotherPointIsDropped) {
    const std::string pngPath = "/cover/one.png";
    // The fixture needs real PNG bytes, because the shadow appears only once a cover has loaded.
    // The delay of 0.3 leaves time to check the placeholder first.
    auto png = gfx::Image::fromColor({0.2, 0.5, 0.7, 1}, 8, 8).pngData();
    ASSERT_TRUE(png.ok());
    api.on("GET", pngPath, Reply::text(std::string(png->begin(), png->end()), "image/png").after(0.3));
    api.on("GET", "/cover/broken.png", Reply::withStatus(404));
    auto cell = RLDestNearByCell::create();
    auto first = point(1);
    first->smallCoverUrl = *core::Url::fromString(api.url(pngPath));
    cell->setPoi(first);
    EXPECT_TRUE(cell->shadowImageView->isHidden());
    // On the pale placeholder the name is dark; over the cover's shadow, white.
    EXPECT_NE(cell->lblName->textColor, gfx::Color::white());
    EXPECT_NE(cell->btnDistance->titleColorForState(ui::ControlStateNormal), gfx::Color::white());
    ASSERT_TRUE(rltest::runUntil([&] { return !cell->shadowImageView->isHidden(); }, 10, "the cover"));
    EXPECT_EQ(cell->lblName->textColor, gfx::Color::white());
    EXPECT_EQ(cell->btnDistance->titleColorForState(ui::ControlStateNormal), gfx::Color::white());
    // A reused cell: the cover asked for the first point arrives while it shows a second.
    auto again = point(2);
    // The query makes this a different URL from the first point's, so a second request goes out,
    // while the fixture still answers and counts it under the same path.
    again->smallCoverUrl = *core::Url::fromString(api.url(pngPath) + "?again");
    auto second = point(3);
    cell->setPoi(again);
    // Assigning the field goes round setPoi, so the load started for the point before is still
    // under way when the cell already holds another.
    cell->poi = second;
    (void)rltest::runUntil([&] { return api.requestCount(pngPath) >= 2; }, 10, "the second request");
    (void)rltest::runUntil([] { return false; }, 0.6);
    // The wait of 0.6 outlasts the answer's delay of 0.3, so a hidden shadow now means that the
    // cover was dropped, not that it is still on its way.
    rltest::drain();
    EXPECT_TRUE(cell->shadowImageView->isHidden()) << "the late cover is not this point's";
    // A cover that fails leaves the placeholder without shadow.
    auto broken = point(4);
    broken->smallCoverUrl = *core::Url::fromString(api.url("/cover/broken.png"));
    cell->setPoi(broken);
    (void)rltest::runUntil([&] { return api.requestCount("/cover/broken.png") >= 1; }, 10, "the broken cover");
    (void)rltest::runUntil([] { return false; }, 0.3);
    rltest::drain();
    EXPECT_TRUE(cell->shadowImageView->isHidden());
}

// The near-me grid (its cells are these): every cell shows the distance the
// search answers for its point.
TEST_F(NearByCellTest, TheNearMeGridShowsTheDistanceOfEveryPoint) {
    RLPhoneDestinationMyNearbyCollectionViewController::registerClass();
    // 1.2 km rounds up to 2km, while 12.0 is whole and stays 12km.
    const std::pair<double, const char*> distances[] = {{0.25, "250m"}, {1.2, " 2km"}, {12.0, "12km"}};
    Json items = Json::array();
    for (size_t i = 0; i < std::size(distances); ++i) {
        Json item = poiJson(700 + i, "Point " + std::to_string(i), 11);
        item["distance"] = distances[i].first;
        items.push_back(item);
    }
    api.on("GET", "/place/pois/nearby/", Reply::json({{"items", items}, {"more", false}}));
    auto grid = std::dynamic_pointer_cast<RLPhoneDestinationMyNearbyCollectionViewController>(
        shell::makeScreen(RLPhoneDestinationMyNearbyCollectionViewController::kClassName,
                          {{"centerCoord", ui::Value(geo::Coordinate{47.37, 8.54})}, {"type", ui::Value(11)}}));
    ASSERT_TRUE(grid);
    push(grid);
    ASSERT_TRUE(rltest::runUntil([&] { return grid->result().has_value(); }, 10, "the first page"));
    settle();
    for (int i = 0; i < static_cast<int>(std::size(distances)); ++i) {
        SCOPED_TRACE(i);
        const auto path = ui::IndexPath::forItem(i, 0);
        // A collection view has cells just for the items on screen, so the item is scrolled into
        // view without animation and laid out before its cell is asked for.
        grid->colView->scrollToItemAtIndexPath(path, ui::CollectionViewScrollPositionCenteredVertically, false);
        grid->colView->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<RLDestNearByCell>(grid->colView->cellForItemAtIndexPath(path));
        ASSERT_TRUE(cell);
        EXPECT_FALSE(cell->btnDistance->isHidden());
        EXPECT_EQ(cell->btnDistance->titleForState(ui::ControlStateNormal), distances[i].second);
    }
}

}  // namespace
}  // namespace placetest
