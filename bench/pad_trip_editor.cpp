// The tablet trip editor with 2,000 waypoints over 30 days and 200 places:
// the day-and-place sections computed from the trip and both tables
// (places, waypoints) reloaded and laid out, beside a bare table of as many
// rows at a fixed height from the same iterations (`ratio` = work / baseline).
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLOrderedDictionary.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadTripEditViewController.h"
#include "bench/FixedRows.h"
#include "bench/PadBench.h"
#include "bench/RatioRows.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using rlbench::ratioRow;

constexpr int kEditBenchDays = 30;
constexpr int kEditBenchWaypoints = 2000;
constexpr int kEditBenchPlaces = 200;
constexpr double kEditBenchStart = 1388538000;  // 2014-01-01 01:00 UTC

// Texts and photos, a quarter without a place, the places of a day visited
// back and forth so that one place's waypoints are not next to each other.
std::shared_ptr<OstraTrip> editBenchTrip() {
    auto trip = std::make_shared<OstraTrip>();
    trip->travelId = 4242;
    trip->setName("Long trip");
    std::vector<std::shared_ptr<OstraPOI>> places;
    for (int p = 0; p < kEditBenchPlaces; ++p) {
        auto poi = std::make_shared<OstraPOI>();
        poi->id = 7000 + static_cast<uint64_t>(p);
        poi->name = "Place " + std::to_string(p);
        places.push_back(poi);
    }
    const int perDay = kEditBenchWaypoints / kEditBenchDays + 1;
    for (int i = 0; i < kEditBenchWaypoints; ++i) {
        auto point = std::make_shared<OstraWaypoint>();
        point->setType(i % 3 == 2 ? OstraWaypointType::Text : OstraWaypointType::Photo);
        const int day = i / perDay;
        point->date = core::Date(kEditBenchStart + day * 86400.0 + (i % perDay) * 600.0);
        point->timezone = core::TimeZone::utc();
        point->note = i % 5 ? "Tea by the lake." : "A long walk along the old walls, then the market.";
        if (i % 4) point->setPoi(places[static_cast<size_t>((day * 7 + i % 7) % kEditBenchPlaces)]);
        trip->points.push_back(point);
    }
    return trip;
}

void BM_PadTripEditor2000Waypoints(benchmark::State& state) {
    rltest::TempHome home;
    core::TimeZone::setDefaultTimeZone(core::TimeZone::utc());
    auto window = rlbench::padWindow();
    auto board = ui::Storyboard::storyboardWithName(pad::kTripEditStoryboard);
    auto editor = std::dynamic_pointer_cast<RLPadTripEditViewController>(
        board ? board->instantiateViewControllerWithIdentifier(RLPadTripEditViewController::kClassName) : nullptr);
    if (!editor) {
        state.SkipWithError("the editor scene made no editor");
        return;
    }
    editor->setTrip(editBenchTrip());
    (void)editor->view();
    editor->view()->setFrame(ui::Rect(0, 0, 1024, 704));
    window->addSubview(editor->view());
    editor->reloadDataSync();
    window->layoutIfNeeded();
    rltest::drain();
    auto table = editor->waypointTableView.lock();
    auto places = editor->placeTableView.lock();
    // Timed: the sections and places computed again, both tables reloaded and laid out.
    rlbench::layOutAgainstFixedRows(state, *table, *window, RLPadTripEditViewController::kTextRowHeight, {}, [&] {
        editor->reloadDataSync();
        places->layoutIfNeeded();
    });
    state.counters["sections"] = table->numberOfSections();
    core::TimeZone::setDefaultTimeZone(std::nullopt);
}
BENCHMARK(BM_PadTripEditor2000Waypoints)->Apply(ratioRow);

}  // namespace
