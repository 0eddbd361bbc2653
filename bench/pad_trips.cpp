// The tablet's trip screens, each beside a bare table of as many rows at
// fixed heights from the same iterations (`ratio` = work / baseline):
//   the trip page with 2,000 waypoints over 30 days: the waypoints answer
//     read into the trip, then its table reloaded and laid out;
//   the hot-trips grid with 1,000 trips: its table of tile rows reloaded
//     and laid out.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/model/OstraTrip.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadTripViewController.h"
#include "app/pad/RLPadTripsViewController.h"
#include "bench/FixedRows.h"
#include "bench/PadBench.h"
#include "bench/RatioRows.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using rlbench::ratioRow;

constexpr int kPadBenchDays = 30;
constexpr int kPadBenchWaypoints = 2000;
constexpr int kPadBenchTrips = 1000;

// A waypoints answer: photos of both shapes, texts of one or several lines,
// some without a place, spread over the days.
Json padBenchTripAnswer() {
    Json days = Json::array();
    int made = 0;
    for (int d = 0; d < kPadBenchDays; ++d) {
        Json list = Json::array();
        // Spreads the remainder over the first days: 2,000 = 30 * 66 + 20, so days 0 to 19 get 67
        // waypoints and the other ten get 66.
        const int count = kPadBenchWaypoints / kPadBenchDays + (d < kPadBenchWaypoints % kPadBenchDays ? 1 : 0);
        // `made` runs on across the days while `i` starts again, so ids stay unique and the
        // patterns below do not restart each morning.
        for (int i = 0; i < count; ++i, ++made) {
            Json wp = {{"id", 1000 + made}, {"recommendations", made % 7}, {"comments", made % 4}, {"local_time", "01.03 09:05"}};
            // Together with the text test below, the remainder by 3 settles the kind: 0 has photo
            // and text, 1 a photo only, 2 a text only. No waypoint is left without both.
            if (made % 3 != 2) {
                wp["photo"] = "http://127.0.0.1:1/p" + std::to_string(made) + ".jpg";
                // Odd waypoints are upright (1000 x 2000) and even ones lie flat (2000 x 1000), so
                // photo rows do not all have one shape.
                wp["photo_info"] = {{"w", made % 2 ? 1000 : 2000}, {"h", made % 2 ? 2000 : 1000}};
            }
            if (made % 3 != 1) wp["text"] = made % 5 ? "Tea by the lake." : "A long walk along the old walls, then the market, then dinner with friends by the river.";
            if (made % 4) wp["poi"] = {{"id", 9000 + made}, {"name", "Old town"}};
            list.push_back(std::move(wp));
        }
        // The date stays at two digits, from 10 to 29, so it repeats after 20 days: day 21 carries
        // the 10th again. Only the `day` number tells all 30 apart.
        days.push_back({{"day", d + 1}, {"date", "2014-01-" + std::to_string(10 + d % 20)}, {"waypoints", std::move(list)}});
    }
    return {{"id", 42}, {"name", "Long trip"}, {"user", {{"id", 5}, {"name", "owner"}}}, {"days", std::move(days)}};
}

void BM_PadTripPage2000Waypoints(benchmark::State& state) {
    rltest::TempHome home;
    auto window = rlbench::padWindow();
    auto page = pad::makeScreen<RLPadTripViewController>();
    page->setTrip(std::make_shared<OstraTrip>());
    (void)page->view();
    window->addSubview(page->view());
    rltest::drain();
    // Built once, outside the loop, so the timed part covers reading the answer into the trip but
    // not making the JSON.
    const Json answer = padBenchTripAnswer();
    // Read in once before timing, so that the table has its rows when they are counted for the
    // baseline.
    page->trip->setWithDict(answer);
    page->updateUI();
    auto table = page->table();
    // Counted a single time, so the comparison holds only while reading the same answer again
    // leaves the table with the same number of rows.
    int rows = 0;
    for (int s = 0; s < table->numberOfSections(); ++s) rows += table->numberOfRowsInSection(s);
    auto fixed = std::make_shared<rlbench::FixedRows>(rows, 300);
    // Takes the page table's own frame, so both tables lay out into an area of the same size.
    auto bare = ui::TableView::create(table->frame());
    bare->setDataSource(fixed);
    bare->setDelegate(fixed);
    window->addSubview(bare);
    rlbench::Sides sides;
    for (auto _ : state) {
        // The baseline runs in the same iteration as the work, so a slow spell of the machine
        // tends to weigh on both sides of the ratio.
        auto start = rlbench::Clock::now();
        bare->reloadData();
        bare->layoutIfNeeded();
        benchmark::DoNotOptimize(bare->contentSize().height);
        sides.baseline += rlbench::secondsSince(start);

        start = rlbench::Clock::now();
        // Reading the answer counts as work. The table is then reloaded directly, so the rest of
        // the page's updateUI() stays out of the measured time.
        page->trip->setWithDict(answer);
        table->reloadData();
        table->layoutIfNeeded();
        benchmark::DoNotOptimize(table->contentSize().height);
        const double work = rlbench::secondsSince(start);
        sides.work += work;
        // The iteration's reported time is the page's work alone; the baseline reaches the results
        // only through `sides`.
        state.SetIterationTime(work);
    }
    sides.report(state);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_PadTripPage2000Waypoints)->Apply(ratioRow);

void BM_PadHotGrid1000Trips(benchmark::State& state) {
    rltest::TempHome home;
    auto window = rlbench::padWindow();
    auto grid = pad::makeScreen<RLPadTripsViewController>();
    (void)grid->view();
    grid->view()->setFrame(ui::Rect(0, 0, 924, 768));
    window->addSubview(grid->view());
    rltest::drain();
    // Every third trip has a long name, only the first has a summary, and the owners' ids repeat
    // after 40 trips (100 to 139).
    std::vector<std::shared_ptr<OstraTrip>> trips;
    for (int i = 0; i < kPadBenchTrips; ++i)
        trips.push_back(OstraTrip::travelInfoFromDict(Json{{"id", i + 1},
                                                           {"name", i % 3 ? "Lakes" : "Three weeks on the coast, slowly"},
                                                           {"summary", i == 0 ? "A summary" : ""},
                                                           {"user", {{"id", 100 + i % 40}, {"name", "traveller"}}}}));
    // Setting the field is followed by an explicit reload, so the table takes its rows from these
    // trips before the timed rounds begin.
    grid->trips = trips;
    grid->table()->reloadData();
    window->layoutIfNeeded();
    rltest::drain();
    // Rows here are containers of tiles, not single trips, so the bare table is given the
    // container's height to compare like with like.
    rlbench::layOutAgainstFixedRows(state, *grid->table(), *window, RLPadTripsContainerCell::kHeight);
}
BENCHMARK(BM_PadHotGrid1000Trips)->Apply(ratioRow);

}  // namespace
