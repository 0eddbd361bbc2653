// A trip's start reads the same day on the tablet's trip tiles and on the
// page a tile opens: the day in the trip's zone, wherever the device is.

#include "app/pad/RLPadTripCells.h"
#include "app/pad/RLPadUserTripsViewController.h"
#include "app/pad/RLPadUserViewController.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/Label.h"
#include "tests/app/pad/PadTripTestSupport.h"
#include "tests/support/ShownLabels.h"

namespace padstartday {
namespace {

using padtest::Reply;

// This id and the user's below are also written out in the paths the fixture serves,
// "/trips/42/..." and "/users/1/...", so they change together.
constexpr uint64_t kTripId = 42;
constexpr uint64_t kMe = 1;
// 2013-11-13 23:30 UTC: 08:30 on the 14th in Tokyo, the trip's zone.
constexpr double kStart = 1384385400;
// Tokyo is nine hours ahead of UTC, enough to carry a start at 23:30 UTC into the next day.
constexpr const char* kTripZone = "Asia/Tokyo";
constexpr const char* kTripDay = "2013.11.14";

Json listedTrip() {
    Json trip = padtriptest::tripJson(kTripId, "", kMe);
    trip["name"] = "Autumn in Kyoto, by way of Tokyo";
    trip["date_added"] = kStart;
    trip["first_timezone"] = kTripZone;
    // The trip ends three days after its start, so reading the end by mistake would give a
    // different day.
    trip["date_complete"] = kStart + 3 * 86400;
    return trip;
}

Json pagedTrip() {
    Json trip = listedTrip();
    Json points = Json::array();
    for (int i = 0; i < 2; ++i) {
        // The two waypoints get ids 100 and 101 and lie an hour apart, at 08:30 and 09:30 in
        // Tokyo. Both fall on the 14th there, although the first is still on the 13th in UTC.
        Json point = padtriptest::waypointJson(100 + i, 0, 0, i == 0 ? "Off the night bus" : "Breakfast");
        point["date_added"] = kStart + i * 3600;
        point["timezone"] = kTripZone;
        points.push_back(point);
    }
    // The day's date is the trip's local one, in line with its waypoints' zone.
    trip["days"] = Json::array({padtriptest::dayJson(1, "2013-11-14", points)});
    return trip;
}

class PadTripStartDay : public padtriptest::PadTripTest {
protected:
    void SetUp() override {
        PadTripTest::SetUp();
        signIn(kMe, "demo");
        const Json one = Json::array({listedTrip()});
        // The handler runs long after SetUp has returned, so it holds its own copy of the list.
        // Only the first page, start 0 or no start, has the trip; later pages are empty, so paging
        // ends and the tile appears once.
        api.on("GET", "/trips/hot/", [one](const rltest::RecordedRequest& r) {
            return Reply::json({{"trips", r.queryValue("start").value_or("0") == "0" ? one : Json::array()}});
        });
        api.on("GET", "/users/1/", Reply::json(padtest::userJson(kMe, "demo", 5)));
        api.on("GET", "/users/1/trips/", Reply::json({{"trips", one}, {"trip_count", 1}}));
        api.on("GET", "/trips/42/waypoints/", Reply::json(pagedTrip()));
        api.on("GET", "/trips/42/trackpoints/", Reply::json({{"trackpoints", Json::array()}}));
    }
    void TearDown() override {
        PadTripTest::TearDown();
        // The zones are set for the whole process, so they are cleared here; otherwise the last
        // device zone would carry over into later tests.
        core::TimeZone::setSystemTimeZone(std::nullopt);
        core::TimeZone::setDefaultTimeZone(std::nullopt);
    }
    std::shared_ptr<ui::Label> awaitStart(const std::shared_ptr<ui::View>& root, const char* what) {
        std::shared_ptr<ui::Label> found;
        // Each round lays out the window and then looks for the label, since a tile or header may
        // appear only after its data arrived. On a timeout the failure is recorded and the result
        // is null.
        EXPECT_TRUE(rltest::runUntil(
            [&] {
                window->layoutIfNeeded();
                return (found = rltest::shownDayLabel(root)) != nullptr;
            },
            10, what));
        return found;
    }
    // A finger on the date: the trip page on the outer stack, once its header shows the start.
    std::string pageDayFrom(const std::shared_ptr<ui::Label>& date) {
        if (!rltest::tapOnText(date)) {
            ADD_FAILURE() << "the tile's date takes no tap";
            return "";
        }
        settle(0.6);
        auto page = std::dynamic_pointer_cast<RLPadTripViewController>(nav->topViewController());
        if (!page || !page->header) {
            ADD_FAILURE() << "the trip page with its header";
            return "";
        }
        // The day is copied into a string before the page is popped, so the result doesn't depend
        // on the page's labels.
        const std::string day = rltest::dayOf(awaitStart(page->header, "the page's start"));
        // Popping restores the stack the caller had, so the user page can next be pushed from the
        // root.
        nav->popViewControllerAnimated(false);
        settle(0.6);
        return day;
    }
};

TEST_F(PadTripStartDay, TheGridTheOwnTripsAndThePageReadTheTripsOwnDay) {
    // At the start it is still the 13th in UTC and in Los Angeles (15:30), so reading the device's
    // zone would show there. In Zurich (00:30) and Tokyo it is already the 14th, and the trip's
    // day must come out the same.
    for (const char* device : {"UTC", "America/Los_Angeles", "Europe/Zurich", "Asia/Tokyo"}) {
        SCOPED_TRACE(std::string("device in ") + device);
        const auto zone = core::TimeZone::timeZoneWithName(device);
        ASSERT_TRUE(zone);
        core::TimeZone::setSystemTimeZone(zone);
        // The system and the default zone are set alike, so code that reads either one sees the
        // same device.
        core::TimeZone::setDefaultTimeZone(zone);
        // The screens of the previous round are dropped so that their labels, made under another
        // zone, can't be read again.
        nav.reset();
        root.reset();

        // The hot trips of the root's first tab.
        startRoot();
        ASSERT_TRUE(root);
        auto tile = awaitStart(root->view(), "the grid's tile");
        EXPECT_EQ(rltest::dayOf(tile), kTripDay) << "the grid reads " << (tile ? tile->text() : "nothing");
        EXPECT_EQ(pageDayFrom(tile), kTripDay) << "the page the tile opens";

        // The own page's trips.
        auto page = pad::makeScreen<RLPadUserViewController>();
        ASSERT_TRUE(page);
        ASSERT_TRUE(nav->pushViewController(page, false));
        settle();
        auto list = page->tripsViewController.lock();
        ASSERT_TRUE(list) << "the trips list is embedded";
        auto own = awaitStart(list->view(), "the own trips' tile");
        EXPECT_EQ(rltest::dayOf(own), kTripDay) << "the own trips read " << (own ? own->text() : "nothing");
        // The user page leaves the stack before the next device zone begins.
        nav->popToRootViewControllerAnimated(false);
        settle(0.6);
    }
}

}  // namespace
}  // namespace padstartday
