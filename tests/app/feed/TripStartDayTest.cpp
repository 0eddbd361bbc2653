// A trip's start reads the same day in every phone list that shows the trip
// and on the page its row opens: the day in the trip's zone, wherever the
// device is. The app is wired as it runs (its real screens by name), against
// the fixture server; a finger taps the date it reads to open the page.
#include <functional>

#include <gtest/gtest.h>

#include "app/model/OstraModel.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/offline/RLOfflineTripManager.h"
#include "app/shell/AppWiring.h"
#include "app/shell/ScreenOpening.h"
#include "app/shell/ShellClasses.h"
#include "app/trip/OstraTripViewController.h"
#include "platform/core/Queues.h"
#include "platform/core/TimeZone.h"
#include "platform/http/Reachability.h"
#include "platform/ui/Label.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/ShownLabels.h"

namespace startday {
namespace {

using Reply = rltest::ApiFixture::Reply;

// The route strings in SetUp spell this id and kMe out as 42 and 9, so a change here has to be
// made there too.
constexpr uint64_t kTripId = 42;
constexpr uint64_t kMe = 9;
// 2013-11-13 23:30 UTC: 08:30 on the 14th in Tokyo, the trip's zone.
constexpr double kStart = 1384385400;
constexpr const char* kTripZone = "Asia/Tokyo";
// The day as the labels print it, with dots. It follows from kStart and kTripZone and changes with
// them: read in UTC, the same instant would give 2013.11.13.
constexpr const char* kTripDay = "2013.11.14";

// The signed-in user and the trip's author are built from this one object, so the trip is the
// user's own wherever it is listed.
Json owner() { return {{"id", kMe}, {"name", "Me"}, {"username", "Me"}}; }

// The trip as the lists send it.
Json listedTrip() {
    // A listed trip carries no points, so its zone comes only as first_timezone. The end, three
    // days after the start, is 08:30 on the 17th in Tokyo, which makes the 14th to the 17th the
    // four days of day_count.
    return {{"id", kTripId},
            {"name", "Autumn in Kyoto, by way of Tokyo"},
            {"date_added", kStart},
            {"first_timezone", kTripZone},
            {"date_complete", kStart + 3 * 86400},
            {"day_count", 4},
            {"waypoints", 2},
            {"view_count", 12},
            {"user", owner()}};
}

// The trip as its page reads it: the same, with its first day's points in Tokyo.
Json pagedTrip() {
    // Building on the listed trip keeps the start and zone of row and page equal, so a difference
    // in the days shown comes from how the app reads them.
    Json trip = listedTrip();
    Json points = Json::array();
    // The points are at 23:30 and 00:30 UTC, on either side of UTC midnight, yet at 08:30 and
    // 09:30 on the same Tokyo day. Two of them match the "waypoints" count of the listed trip.
    for (int i = 0; i < 2; ++i)
        points.push_back({{"id", 100 + i},
                          {"text", i == 0 ? "Off the night bus" : "Breakfast by the station"},
                          {"date_added", kStart + i * 3600},
                          {"timezone", kTripZone}});
    trip["days"] = Json::array({{{"day", 1}, {"date", "2013-11-14"}, {"waypoints", points}}});
    trip["tips"] = Json::array();
    return trip;
}

// Serves the same trip to each list and to its page, and offers the steps of the walk: open a
// list, tap its date, go back. Zones and reachability are set through static calls and outlive a
// test, so TearDown clears them.
class TripStartDay : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        shell::wireApp();
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        OstraModel::sharedInstance()->setCurrentUserInfo(OstraUserInfo::userInfoFromDict(owner()));
        // The handlers below run after SetUp has returned, so they capture this array by value.
        const Json one = Json::array({listedTrip()});
        api.on("GET", "/featured/",
               Reply::json({{"elements", Json::array({{{"type", 2}, {"title", "Trips"}, {"data", one}}})}}));
        // Only the first page, with start absent or "0", holds the trip. A later page is empty,
        // which ends the list instead of repeating the row.
        api.on("GET", "/trips/hot/", [one](const rltest::RecordedRequest& r) {
            return Reply::json({{"trips", r.queryValue("start").value_or("0") == "0" ? one : Json::array()}});
        });
        api.on("GET", "/users/9/v2/", Reply::json({{"user_info", owner()}, {"trips", one}}));
        api.on("GET", "/users/9/trips/", [one](const rltest::RecordedRequest& r) {
            return Reply::json(
                {{"trips", r.queryValue("start").value_or("0") == "0" ? one : Json::array()}, {"trip_count", 1}});
        });
        // The 3 and 1234 of this path are the type and id of the place the test builds.
        api.on("GET", "/destination/place/3/1234/trips/", Reply::json({{"items", one}, {"next_start", nullptr}}));
        api.on("GET", "/trips/42/waypoints/", Reply::json(pagedTrip()));
        api.on("GET", "/trips/42/trackpoints/", Reply::json({{"trackpoints", Json::array()}}));
    }
    void TearDown() override {
        // Queued work is finished first, while the zones and the forced network are still in
        // place. Only then are the overrides dropped.
        OstraModel::sharedInstance()->operationQueue->waitIdle();
        core::waitGlobalIdle();
        rltest::drain();
        core::TimeZone::setSystemTimeZone(std::nullopt);
        core::TimeZone::setDefaultTimeZone(std::nullopt);
        http::Reachability::setForcedStatus(std::nullopt);
    }

    // The screen, pushed, once a start shows on it.
    std::shared_ptr<ui::ViewController> openShowingAStart(const std::shared_ptr<ui::ViewController>& screen,
                                                          const char* what) {
        // A gtest ASSERT cannot be used in a function that returns a value, so the failure is
        // recorded here and the caller stops on the null result.
        if (!screen) {
            ADD_FAILURE() << what << " made by name";
            return nullptr;
        }
        push(screen);
        window->layoutIfNeeded();
        EXPECT_TRUE(rltest::runUntil(
            [&] {
                // Each poll lays the window out before it looks, so that a row added by a late
                // reply gets its labels.
                window->layoutIfNeeded();
                return rltest::shownDayLabel(screen->view()) != nullptr;
            },
            10, "a start on the list"));
        return screen;
    }
    // A finger on the date: the trip's page, once its start shows.
    std::shared_ptr<OstraTripViewController> openPageFrom(const std::shared_ptr<ui::Label>& date) {
        if (!rltest::tapOnText(date)) {
            ADD_FAILURE() << "the row's date takes no tap";
            return nullptr;
        }
        // Kept outside the lambda so that the page found by the last poll can be returned. It is
        // null while the list is still on top.
        std::shared_ptr<OstraTripViewController> page;
        EXPECT_TRUE(rltest::runUntil(
            [&] {
                page = std::dynamic_pointer_cast<OstraTripViewController>(nav->topViewController());
                if (page) window->layoutIfNeeded();
                // A date alone would not show that the page has its own answer, so the loaded
                // model is required as well.
                return page && page->isModelLoaded() && rltest::shownDayLabel(page->tripInfo);
            },
            10, "the trip page"));
        return page;
    }
    void backTo(const std::shared_ptr<ui::ViewController>& screen) {
        rltest::advance(1);  // the last push's move ends first
        nav->popToViewController(screen, false);
        rltest::advance(1);
        rltest::drain();
    }
};

TEST_F(TripStartDay, EveryListAndThePageReadTheTripsOwnDay) {
    // `make` is a factory and not a finished screen: each device zone needs new screens, made
    // after that zone is set.
    struct List {
        const char* what;
        std::function<std::shared_ptr<ui::ViewController>()> make;
    };
    const auto me = OstraModel::sharedInstance()->currentUserInfo();
    const auto place = OstraPlace::placeFromDict(Json{{"type", 3}, {"id", 1234}, {"name", "Kyoto"}});
    const List lists[] = {
        {"the featured tab's card", [] { return shell::makeScreen("RLFeaturedViewController"); }},
        {"the featured trips", [] { return shell::makeScreen("RLFeaturedTripsViewController"); }},
        {"the own profile's trips",
         [me] {
             return shell::makeScreen("RLUserViewController", {{"userInfo", ui::Value(me)}});
         }},
        {"a user's trip list",
         [] {
             return shell::makeScreen("OstraTravelListController", {{"url", ui::Value(std::string("users/9/trips/"))}});
         }},
        {"a place's trips",
         [place] {
             return shell::makeScreen("RLPhoneDestinationTripViewController", {{"place", ui::Value(place)}});
         }},
    };
    // At kStart it is the 13th in UTC and in Los Angeles (15:30) but already the 14th in Zurich
    // (00:30) and Tokyo. The first two catch a row that uses the device's zone; the others check
    // that the day is not shifted twice.
    for (const char* device : {"UTC", "America/Los_Angeles", "Europe/Zurich", "Asia/Tokyo"}) {
        SCOPED_TRACE(std::string("device in ") + device);
        const auto zone = core::TimeZone::timeZoneWithName(device);
        ASSERT_TRUE(zone);
        core::TimeZone::setSystemTimeZone(zone);
        core::TimeZone::setDefaultTimeZone(zone);
        // Each list overwrites this, so the trip saved for the offline list is the one from the
        // last page opened.
        std::shared_ptr<OstraTrip> opened;
        for (const auto& list : lists) {
            SCOPED_TRACE(list.what);
            auto screen = openShowingAStart(list.make(), list.what);
            ASSERT_TRUE(screen);
            // The label that is checked is also the one tapped, so the date read is the date that
            // opens the page.
            auto date = rltest::shownDayLabel(screen->view());
            EXPECT_EQ(rltest::dayOf(date), kTripDay) << "the row reads " << (date ? date->text() : "nothing");
            auto page = openPageFrom(date);
            ASSERT_TRUE(page);
            EXPECT_EQ(rltest::dayOf(rltest::shownDayLabel(page->tripInfo)), kTripDay) << "the page it opens";
            opened = page->trip();
            backTo(root);
        }
        // The page's trip downloaded: the offline list's row reads it alike.
        ASSERT_TRUE(opened);
        auto store = RLOfflineTripManager::sharedOfflineTripManager();
        ASSERT_TRUE(store->updateTripBaseInfo(*opened));
        auto offline = openShowingAStart(shell::makeScreen("RLOfflineContentViewController"), "the offline list");
        ASSERT_TRUE(offline);
        EXPECT_EQ(rltest::dayOf(rltest::shownDayLabel(offline->view())), kTripDay) << "the offline list";
        backTo(root);
    }
}

}  // namespace
}  // namespace startday
