// The download total: which text the status bar shows for trips and routes
// together, which kind comes first and when it changes, the idle timer, and
// 64-bit sums.
#include <gtest/gtest.h>

#include "app/model/OstraPlace.h"
#include "app/model/OstraPlaceRoute.h"
#include "platform/ui/Application.h"
#include "tests/app/offline/TripTestSupport.h"

namespace {

using namespace triptest;

// Stands in for the app delegate: keeps the last status-bar text.
class StatusBarRecorder : public ui::ApplicationDelegate, public RLDownloadProgressProtocol {
public:
    // Two trips at 2 of 5 and 4 of 10 arrive here as one sum and read "trips 6/15"; the leading
    // word tells the cases which of the two callbacks was used.
    void setAccuProgressCount(int64_t done, int64_t total) override {
        text = "trips " + std::to_string(done) + "/" + std::to_string(total);
    }
    void setAccuReceivedSize(int64_t received, int64_t total) override {
        // An int64 divided by a million has at most 13 digits before the point, so even the
        // largest sums stay near 40 characters.
        char line[64];
        // Sizes are shown in millions with one decimal: 1000000 of 5000000 becomes "routes
        // 1.0/5.0".
        std::snprintf(line, sizeof line, "routes %.1f/%.1f", double(received) / 1e6, double(total) / 1e6);
        text = line;
    }
    void displayTextInStatusBar(const std::optional<std::string>& shown) override { text = shown.value_or(""); }
    void hideTextInStatusBar() override { text = "(hidden)"; }
    // No case expects this text, so a total that does not reach the delegate fails its case.
    std::string text = "(untouched)";
};

std::shared_ptr<OstraTrip> totalTrip(uint64_t id) {
    auto trip = std::make_shared<OstraTrip>();
    trip->travelId = id;
    return trip;
}

// Type 800 has to make an OstraPlaceRoute: for another class the cast yields null, and the tests
// dereference the result.
std::shared_ptr<OstraPlaceRoute> totalRoute(uint64_t id) {
    return std::dynamic_pointer_cast<OstraPlaceRoute>(
        OstraPlace::placeFromDict(nlohmann::json{{"type", 800}, {"id", id}, {"name", "Route"}}));
}

TEST(DownloadTotal, TheStatusBarShowsOneKindAtATime) {
    struct Item {
        bool trip;
        uint64_t id;
        int64_t progress, total;
    };
    struct Case {
        const char* name;
        bool tripsFirst;
        std::vector<Item> items;
        std::string text;
        bool awake;
        bool tripsFirstAfter;
    };
    const std::string tripStart = core::localized("OFFLINE_TRIP_DOWNLOAD_START");
    const std::string routeStart = core::localized("OFFLINE_MAP_DOWNLOAD_START");
    // The last case sums to 4000000000 of 5000000000, more than a signed 32-bit number holds. A
    // lone route at 0 of 0 appears twice: with routes first it shows the start text, with trips
    // first it does not take over and the bar is hidden.
    const Case cases[] = {
        {"trips first, both running", true, {{true, 1, 3, 10}, {false, 2, 1000000, 5000000}}, "trips 3/10", true, true},
        {"routes first, both running", false, {{true, 1, 3, 10}, {false, 2, 1000000, 5000000}}, "routes 1.0/5.0", true, false},
        {"a trip just started", true, {{true, 1, 0, 0}}, tripStart, true, true},
        {"a route just started", false, {{false, 2, 0, 0}}, routeStart, true, false},
        {"the last trip stopped, a route runs", true, {{false, 2, 1000000, 5000000}}, "routes 1.0/5.0", true, false},
        {"the last route stopped, a trip runs", false, {{true, 1, 2, 5}}, "trips 2/5", true, true},
        {"nothing", true, {}, "(hidden)", false, true},
        {"trips first, a route at 0 of 0", true, {{false, 2, 0, 0}}, "(hidden)", false, true},
        {"two trips add up", true, {{true, 1, 2, 5}, {true, 3, 4, 10}}, "trips 6/15", true, true},
        {"sums past 32 bits", false, {{false, 2, 3000000000, 4000000000}, {false, 4, 1000000000, 1000000000}},
         "routes 4000.0/5000.0", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop removes no entries, yet each case counts on an empty total: "nothing" comes
        // after a case that ended at "trips 2/5" and expects a hidden bar.
        rltest::TempHome home;
        auto app = ui::Application::sharedApplication();
        auto bar = std::make_shared<StatusBarRecorder>();
        app->setDelegate(bar);
        auto& total = downloadTotal();
        total.setLastOfflineDownloadEntity(c.tripsFirst);
        for (const auto& item : c.items) {
            if (item.trip) {
                total.addProgressCount(item.progress, item.total, *totalTrip(item.id));
            } else {
                total.addProgressCount(item.progress, item.total, *totalRoute(item.id));
            }
        }
        // Starts from the opposite of the expected value, so the check below passes only if the
        // update itself set the timer.
        app->setIdleTimerDisabled(!c.awake);
        total.updateAcculativeProgressOnStatusBar();
        EXPECT_EQ(bar->text, c.text);
        EXPECT_EQ(app->isIdleTimerDisabled(), c.awake);
        EXPECT_EQ(total.tripsFirst(), c.tripsFirstAfter);
        // The application is shared, so the recorder is taken off before the next case or test
        // uses it.
        app->setDelegate(nullptr);
    }
}

TEST(DownloadTotal, EntriesComeAndGoByTripAndRoute) {
    rltest::TempHome home;
    auto& total = downloadTotal();
    EXPECT_FALSE(total.tripsFirst());
    total.addProgressCount(1, 4, *totalTrip(0));  // no id: ignored
    auto route = totalRoute(5);
    total.addProgressCount(10, 20, *route);
    // A later report for the same route replaces the earlier one: the sum below is 15, not 25.
    total.addProgressCount(15, 20, *route);
    total.addProgressCount(2, 4, *totalTrip(9));
    EXPECT_EQ(total.trips().size(), 1u);
    EXPECT_EQ(total.accumulativeProgressSize(), 15);
    EXPECT_EQ(total.accumulativeTotalCount(), 4);
    total.removeProgressAndTotalCountOfRoute(*route);
    // This is a new object with id 9, not the one that was added, so entries must be matched by
    // id.
    total.removeProgressAndTotalCountOfTrip(*totalTrip(9));
    EXPECT_TRUE(total.routes().empty());
    EXPECT_TRUE(total.trips().empty());
}

TEST(DownloadTotal, TheRouteMapsReportThroughTheirSlot) {
    rltest::TempHome home;
    // Registration comes before the slot is used; what goes in through the slot must then be found
    // in, and gone from, the shared total.
    offline::registerTripScreens();
    auto route = totalRoute(8);
    auto& slot = RLRouteDownloadTotalSlot::shared();
    slot.addProgressCount(5, 50, route);
    EXPECT_EQ(slot.accumulativeProgressSize(), 5);
    EXPECT_EQ(slot.accumulativeTotalSize(), 50);
    slot.removeProgressAndTotalCountOfRoute(route);
    EXPECT_TRUE(downloadTotal().routes().empty());
    EXPECT_TRUE(RLOfflineTripSlot::shared().installed);
}

}  // namespace
