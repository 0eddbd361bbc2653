// The preview page of a trip held on the device: counts worked out from the
// device's items without touching the trip, the covered places as the only
// request, rows and browser in local preview mode, opening by class name,
// and the page drawn to PNG.
#include <filesystem>

#include "app/map/OstraCustomAnnotationMap.h"
#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraJourneyDay.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/photo/GVPhotoBrowser.h"
#include "app/trip/OstraWaypointCell.h"
#include "app/trip/RLLocalTripViewController.h"
#include "app/trip/RLTripViewPlaceLabel.h"
#include "platform/core/Bundle.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Toast.h"
#include "tests/app/trip/TripPageSupport.h"

using namespace trippage;

namespace {

// The 42 has to agree with kTripId, because pages opened on a deviceTrip() with the default id are
// expected to ask exactly this path.
constexpr const char* kCoveredPath = "/trips/42/covered_places";

std::shared_ptr<OstraPOI> place(uint64_t id, int type) {
    auto poi = OstraPOI::poiFromDict({{"id", id}, {"name", "Place " + std::to_string(id)}, {"type", type}});
    // Assigned again after parsing, so the counts by type rest on the argument and not on how the
    // dictionary's type is read.
    poi->type = type;
    return poi;
}

std::shared_ptr<OstraWaypoint> tripPoint(double minutes, const std::shared_ptr<OstraPOI>& poi, bool photo = false) {
    auto w = std::make_shared<OstraWaypoint>();
    w->setType(photo ? OstraWaypointType::Photo : OstraWaypointType::Text);
    w->note = photo ? "A view" : "A note";
    // day() takes hours; minutes is a double, so 90 becomes 1.5 and is not cut to 1 by the
    // division.
    w->date = core::Date(day(0, minutes / 60));
    // The latitude grows by 0.001 a minute, so points at different minutes never share a spot:
    // minute 10 lies at 30.26, minute 120 at 30.37.
    w->setCoordinate({30.25 + minutes * 0.001, 120.15});
    w->countryCode = "CN";
    w->province = "Zhejiang";
    w->city = "Hangzhou";
    if (poi) w->setPoi(poi);
    if (photo) w->setImage(gfx::Image::fromColor({0.3, 0.5, 0.7, 1}, 400, 300));
    return w;
}

// Each call builds a hotel object of its own, so two stays made with id 7 have equal hotels but
// not the same pointer. A count of distinct hotels that compared pointers would come out too high.
std::shared_ptr<OstraSleepInfo> stay(uint64_t hotelId, bool active = true) {
    auto s = std::make_shared<OstraSleepInfo>();
    s->hotel = OstraHotelInfo::hotelFromDict(Json{{"id", hotelId}, {"name", "Hotel " + std::to_string(hotelId)}});
    s->isActive = active;
    return s;
}

class LocalTripPage : public TripPageTest {
protected:
    // A fresh fixture is built for each test, so the registration has been done before a test body
    // makes its page, by initWithDefaultView or by class name.
    LocalTripPage() { RLLocalTripViewController::registerNib(); }

    // Two points at one restaurant, one at an attraction, one photo; one
    // flight; three active stays in two hotels and an inactive one.
    std::shared_ptr<OstraTrip> deviceTrip(uint64_t id = kTripId) {
        auto trip = std::make_shared<OstraTrip>();
        trip->travelId = id;
        trip->setName("Weekend in Hangzhou");
        // One object shared by the points at minutes 10 and 90, unlike the hotels, which are built
        // anew for each stay.
        auto restaurant = place(501, 5);
        trip->points = {tripPoint(10, restaurant), tripPoint(50, place(502, 11)), tripPoint(90, restaurant),
                        tripPoint(120, nullptr, true)};
        trip->flies = {std::make_shared<OstraFlyInfo>()};
        trip->sleeps = {stay(7), stay(8), stay(7), stay(9, false)};
        // One blank day is enough for a test to see that opening the page leaves the list at size
        // 1.
        trip->itineraries = {std::make_shared<OstraJourneyDay>()};
        return trip;
    }
    // Sets the trip before the push, so the page already has it when it comes on screen. The last
    // drain and layout let work queued by the loading finish before a caller reads rows or frames.
    // A load that never ends is reported with EXPECT, since an ASSERT cannot be used in a function
    // that returns a value; the page is returned all the same.
    std::shared_ptr<RLLocalTripViewController> openLocal(const std::shared_ptr<OstraTrip>& trip) {
        auto page = RLLocalTripViewController::initWithDefaultView();
        page->setTrip(trip);
        nav->pushViewController(page, false);
        rltest::drain();
        window->layoutIfNeeded();
        EXPECT_TRUE(rltest::runUntil([&] { return page->loaded(); }));
        rltest::drain();
        window->layoutIfNeeded();
        return page;
    }
    // The page's request has ended, answered or not.
    static bool answered(const RLLocalTripViewController& page) {
        // An empty list is also what the accessor has before it sends anything, so callers first
        // wait until the request has reached the api and only then for this.
        return page.accessor() && page.accessor()->transportRequests().empty();
    }
    static bool hasPlacesLine(const RLLocalTripViewController& page) {
        for (const auto& view : page.poiInfoView->subviews())
            if (std::dynamic_pointer_cast<RLTripViewPlaceLabel>(view)) return true;
        return false;
    }
};

TEST_F(LocalTripPage, CountsComeFromTheDeviceAndTheTripIsNotWritten) {
    api.on("GET", kCoveredPath, Reply::json({{"cities", {"Hangzhou"}}, {"countries", Json::array()}}));
    auto trip = deviceTrip();
    // The device's items give 1 restaurant, so a page that wrote its result back into the trip
    // would be caught by the check for 0 below.
    trip->resturantsCount = 0;
    auto page = openLocal(trip);

    const auto counts = page->headerCounts();
    EXPECT_EQ(counts.restaurants, 1) << "the same restaurant twice is one";
    EXPECT_EQ(counts.attractions, 1);
    EXPECT_EQ(counts.shops, 0);
    EXPECT_EQ(counts.flights, 1);
    EXPECT_EQ(counts.hotels, 2) << "three active stays in two hotels; the inactive one not counted";
    // The four points carry the types 5, 11, 5 and none. Distinct places give 1 for type 5, 1 for
    // type 11 and 0 for type 10; the photo has no place and adds to no count.
    EXPECT_EQ(page->poiCountWithType(5), 1);
    EXPECT_EQ(page->poiCountWithType(11), 1);
    EXPECT_EQ(page->poiCountWithType(10), 0);
    // The shared trip keeps its counters and its itinerary.
    EXPECT_EQ(trip->resturantsCount, 0);
    EXPECT_EQ(trip->hotelsCount, 0);
    EXPECT_EQ(trip->flightsCount, 0);
    EXPECT_EQ(trip->itineraries.size(), 1u);
    // The page's points are the trip's; nothing but the covered places is asked.
    EXPECT_TRUE(page->trackpointsLoaded());
    EXPECT_EQ(page->trackpoints().size(), 4u);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kCoveredPath) == 1; }));
    // Leaves time for a second request to turn up; the total of 1 that follows is over all paths,
    // so it also rules out a fetch of the points.
    settle();
    EXPECT_EQ(api.requestCount(), 1u);

    // A stay added meanwhile shows at the next preparation.
    trip->sleeps.push_back(stay(12));
    // The page is closed and a new one opened on the same trip object. The active hotels are now
    // 7, 8, 7 and 12, which makes 3, while the trip's own counter still reads 0.
    popTop();
    page = openLocal(trip);
    EXPECT_EQ(page->headerCounts().hotels, 3);
    EXPECT_EQ(trip->hotelsCount, 0);
}

TEST_F(LocalTripPage, ATripReadFromTheServerWithoutItsItemsShowsItsOwnCounts) {
    api.on("GET", kCoveredPath, Reply::json(Json::object()));
    // No points, flights or stays are filled in, so counting items would give 0 throughout. The
    // three counters differ from each other, so a mix-up between them would show as well.
    auto trip = std::make_shared<OstraTrip>();
    trip->travelId = kTripId;
    trip->hotelsCount = 4;
    trip->flightsCount = 2;
    trip->attractionsCount = 6;
    auto page = openLocal(trip);
    const auto counts = page->headerCounts();
    EXPECT_EQ(counts.hotels, 4);
    EXPECT_EQ(counts.flights, 2);
    EXPECT_EQ(counts.attractions, 6);
}

TEST_F(LocalTripPage, CoveredPlacesRedrawThePageAndBadAnswersLeaveItAsPrepared) {
    // cities and countries are what the trip must hold afterwards. It starts with the city
    // "Before": an answer that is a JSON object replaces the lists, with empty ones where a key is
    // absent, while an error status, a text or an array leaves them alone. Inside a list only the
    // misfits are dropped: 3 and null go and "Hangzhou" stays, "x" goes and the country stays.
    struct Case {
        const char* name;
        Reply reply;
        std::vector<std::string> cities;
        size_t countries;
    };
    const Json country = {{"id", 86}, {"name", "China"}, {"type", 1}, {"icon", unreachableImage("cn.png")}};
    const Case cases[] = {
        {"both lists",
         Reply::json({{"cities", Json::array({"Hangzhou", "Suzhou"})}, {"countries", Json::array({country})}}),
         {"Hangzhou", "Suzhou"},
         1},
        {"lists missing", Reply::json(Json::object()), {}, 0},
        {"wrong types inside",
         Reply::json({{"cities", {"Hangzhou", 3, nullptr}}, {"countries", Json::array({"x", country})}}),
         {"Hangzhou"},
         1},
        {"server error", Reply::withStatus(500), {"Before"}, 0},
        {"not JSON", Reply::text("<html>"), {"Before"}, 0},
        {"an array", Reply::json(Json::array({1, 2})), {"Before"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api.on("GET", kCoveredPath, c.reply);
        // The count has to start from zero in each round, or the wait for exactly one request
        // would see those of the earlier cases.
        api.clearRequests();
        // The history runs on through the loop, so each case compares with its own starting size
        // and not with zero.
        const size_t toasts = ui::Toast::history().size();
        auto trip = deviceTrip();
        trip->cities = {"Before"};
        auto page = openLocal(trip);
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kCoveredPath) == 1; }));
        ASSERT_TRUE(rltest::runUntil([&] { return answered(*page); }));
        settle();
        EXPECT_EQ(trip->cities, c.cities);
        EXPECT_EQ(trip->countries.size(), c.countries);
        // The line depends on the lists and not on the outcome of the request: the three failures
        // still show it because of "Before", and only the empty object, which empties both lists,
        // takes it away.
        EXPECT_EQ(hasPlacesLine(*page), !c.cities.empty() || c.countries > 0) << "the page was redrawn";
        EXPECT_EQ(page->headerCounts().hotels, 2);
        EXPECT_EQ(ui::Toast::history().size(), toasts) << "a failure shows nothing";
        popTop();
    }
}

TEST_F(LocalTripPage, ATripNotYetOnTheServerAsksNothing) {
    auto page = openLocal(deviceTrip(0));
    // That nothing is sent cannot be waited for with a condition, so the test lets things settle
    // and then expects zero. The counts need no id, as they come from the items.
    settle();
    EXPECT_EQ(api.requestCount(), 0u);
    EXPECT_EQ(page->headerCounts().restaurants, 1);
}

TEST_F(LocalTripPage, RowsAndTheBrowserOfferNoLikesOrComments) {
    api.on("GET", kCoveredPath, Reply::json(Json::object()));
    auto trip = deviceTrip();
    auto page = openLocal(trip);
    auto& table = *page->table;
    int waypointRows = 0;
    // Starts at 1 because section 0 holds the card and the counts. The total of 4 checked after
    // the loop keeps the test from passing when no waypoint cell is found at all.
    for (int section = 1; section < table.numberOfSections(); ++section)
        for (int row = 0; row < table.numberOfRowsInSection(section); ++row)
            if (auto cell = std::dynamic_pointer_cast<OstraWaypointCell>(
                    page->cellForRowAtIndexPath(table, ui::IndexPath::forRow(row, section)))) {
                EXPECT_TRUE(cell->localPreviewMode());
                ++waypointRows;
            }
    EXPECT_EQ(waypointRows, 4);

    // The last of the points is the photo made at minute 120, the only one with an image for the
    // browser to show.
    page->showPhotoGalleryWithInitialWaypoint(trip->points.back());
    rltest::advance(1);
    auto browser = page->presentedPhotoBrowser();
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->localPreviewMode);
}

TEST_F(LocalTripPage, MadeByNameItShowsTheCurrentTripOrTheGivenOne) {
    auto current = deviceTrip(0);
    OstraModel::sharedInstance()->setCurrentTripInfo(current);
    auto made = ui::ClassRegistry::shared().make<RLLocalTripViewController>("RLLocalTripViewController");
    ASSERT_TRUE(made);
    // Compares pointers, so the page must hold the very trip of the model and not a copy; the same
    // goes for the trip given by key.
    EXPECT_EQ(made->trip(), current);
    auto other = deviceTrip(99);
    ASSERT_TRUE(ui::ClassRegistry::shared().setValueForKey(made, "trip", ui::Value(other)).ok());
    EXPECT_EQ(made->trip(), other);
}

TEST_F(LocalTripPage, ThePageDrawsItsTitleCountsAndRows) {
    // The two city names go through Json::array, because a braced pair of strings could be taken
    // for a key with its value, as {"id", 86} is.
    api.on("GET", kCoveredPath,
           Reply::json({{"cities", Json::array({"Hangzhou", "Suzhou"})},
                        {"countries", Json::array({Json{{"id", 86}, {"name", "China"}, {"type", 1}}})}}));
    auto page = openLocal(deviceTrip());
    // The places line appears only after the answer, and both the location text and the 39 points
    // of row height checked below depend on it.
    ASSERT_TRUE(rltest::runUntil([&] { return hasPlacesLine(*page); }));
    window->layoutIfNeeded();
    const char* keep = std::getenv("RL_PREVIEW_PNG_DIR");  // keeps the drawing for a look
    const auto png = (keep ? std::filesystem::path(keep) : home.root()) / "RLLocalTripViewController.png";
    ASSERT_TRUE(ui::renderToPng(window, png).ok());
    // Only shows that something of substance was written; what the drawing looks like is not
    // compared.
    EXPECT_GT(std::filesystem::file_size(png), 1000u);

    EXPECT_EQ(page->title(), core::localized("TRIP_PREVIEW_PAGE_TITLE"));
    EXPECT_TRUE(page->navigationItem()->rightBarButtonItems().empty()) << "a preview offers no actions";
    EXPECT_EQ(page->tripNameLabel->text(), "Weekend in Hangzhou");
    EXPECT_EQ(page->locationLabel->text(), "Hangzhou \u2022 Suzhou");
    // The card, then the counts with the places line under it, then the day.
    auto card = page->table->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    auto counts = page->table->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
    EXPECT_DOUBLE_EQ(counts.y(), card.maxY());
    EXPECT_DOUBLE_EQ(counts.height(), 102 + 39) << "two lines of counts and the places line";
    // The points lie between minutes 10 and 120 of the same day, so there is one day section after
    // the head section, with a row for each of the four.
    EXPECT_EQ(page->table->numberOfSections(), 2);
    EXPECT_EQ(page->table->numberOfRowsInSection(1), 4);
    EXPECT_LE(page->map->frame().maxY(), page->table->frame().y());
    EXPECT_FALSE(page->mapPlay->isHidden());
}

}  // namespace

namespace {

// The runner opens an uploaded trip's preview by its id.
TEST_F(LocalTripPage, AnUploadedTripIsReadByItsIdFirst) {
    // Two items are served, which become the two points expected below; the trip's name comes from
    // tripJson.
    serve(tripJson({{{11, day(0, 1), "Station", 290, 218, true, 501}, {12, day(0, 3), "Shrine gates"}}}));
    api.on("GET", kCoveredPath, Reply::json({{"cities", Json::array({"Kyoto"})}}));
    auto page = ui::ClassRegistry::shared().make<RLLocalTripViewController>("RLLocalTripViewController");
    ASSERT_TRUE(page);
    // Only the id is given, so the page has to fetch the trip before it can load, unlike the pages
    // opened with setTrip.
    ASSERT_TRUE(ui::ClassRegistry::shared().setValueForKey(page, "tripId", ui::Value(kTripId)).ok());
    nav->pushViewController(page, false);
    ASSERT_TRUE(rltest::runUntil([&] { return page->loaded(); }));
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kCoveredPath) >= 1; }));
    settle();
    ASSERT_TRUE(page->trip());
    EXPECT_EQ(page->trip()->travelId, kTripId);
    EXPECT_EQ(page->tripNameLabel->text(), "Three days in Kyoto");
    EXPECT_EQ(page->trackpoints().size(), 2u);
    EXPECT_EQ(api.requestCount(trackPath()), 0u) << "the page's points are the trip's";

    // A trip that cannot be read leaves the page empty.
    api.on("GET", tripPath(7), Reply::withStatus(404));
    auto missing = ui::ClassRegistry::shared().make<RLLocalTripViewController>("RLLocalTripViewController");
    ASSERT_TRUE(ui::ClassRegistry::shared().setValueForKey(missing, "tripId", ui::Value(uint64_t{7})).ok());
    nav->pushViewController(missing, false);
    // Waits for the request and then settles, so the checks for an unloaded page run after the 404
    // has come in and not merely before the answer.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(tripPath(7)) >= 1; }));
    settle();
    EXPECT_FALSE(missing->loaded());
    EXPECT_FALSE(missing->trip());
}

}  // namespace
