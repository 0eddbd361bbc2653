#pragma once
// The tablet trip tests' stage: the tablet stage with the real hot-trips
// grid and trip page registered (instead of their stand-ins), and JSON of
// trips, waypoints and days as the web API answers them.
#include <memory>
#include <string>

#include "app/model/OstraTrip.h"
#include "app/pad/RLPadTripCommentViewController.h"
#include "app/pad/RLPadTripViewController.h"
#include "app/pad/RLPadTripsViewController.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/TableView.h"
#include "tests/app/pad/PadTestSupport.h"
#include "tests/support/Fingers.h"

namespace padtriptest {

inline Json tripJson(uint64_t id, const std::string& summary = "", uint64_t ownerId = 500) {
    return {{"id", id},
            {"name", "trip" + std::to_string(id)},
            {"summary", summary},
            {"date_added", 1388707500},
            {"day_count", 3},
            {"view_count", 7},
            {"recommendations", 2},
            {"comment_count", 0},
            {"user", padtest::userJson(ownerId, "owner" + std::to_string(ownerId))}};
}

inline Json tripsJson(uint64_t from, int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(tripJson(from + static_cast<uint64_t>(i)));
    return list;
}

// A waypoint answer: a photo of w x h pixels when w > 0, a text when given,
// a place when `place` is not empty.
inline Json waypointJson(uint64_t id, int w, int h, const std::string& text, const std::string& place = "Hangzhou",
                         int likes = 0, int comments = 0) {
    Json json = {{"id", id}, {"text", text}, {"recommendations", likes}, {"comments", comments},
                 {"local_time", "01.03 09:05"}, {"date_added", 1388711100}};
    if (w > 0) {
        json["photo"] = "http://127.0.0.1:1/p" + std::to_string(id) + ".jpg";
        json["photo_info"] = {{"w", w}, {"h", h}};
    }
    if (!place.empty()) json["poi"] = {{"id", 9000 + id}, {"name", place}};
    return json;
}

inline Json dayJson(int day, const std::string& date, Json waypoints) {
    return {{"day", day}, {"date", date}, {"waypoints", std::move(waypoints)}};
}

// A finger on comment `row` of the trip's comments panel.
[[nodiscard]] inline ::testing::AssertionResult tapComment(const std::shared_ptr<RLPadTripCommentViewController>& panel,
                                                           int row) {
    return rltest::tapRow(panel->table(), ui::IndexPath::forRow(row, 0));
}

// A finger swiping comment `row` of the panel to show its delete button.
[[nodiscard]] inline ::testing::AssertionResult swipeComment(const std::shared_ptr<RLPadTripCommentViewController>& panel,
                                                             int row) {
    auto table = panel->table();
    table->scrollToRowAtIndexPath(ui::IndexPath::forRow(row, 0), ui::TableViewScrollPosition::Middle, false);
    table->layoutIfNeeded();
    auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
    if (!cell) return ::testing::AssertionFailure() << "comment " << row << " has no cell on screen";
    if (!ui::sim::swipe(cell, ui::SwipeDirectionLeft))
        return ::testing::AssertionFailure() << "another view takes the swipe on comment " << row;
    rltest::drain();
    return ::testing::AssertionSuccess();
}

class PadTripTest : public padtest::PadTest {
protected:
    void SetUp() override {
        padtest::PadTest::SetUp();
        // The real screens in place of the stand-ins.
        ui::ClassRegistry::shared().unregisterClass(pad::kTripPageScene);
        ui::ClassRegistry::shared().unregisterClass(pad::kHotTripsScene);
        pad::registerPadClasses();
        RLPadTripViewController::resetLeftCountForTesting();
    }
};

}  // namespace padtriptest
