// The destination search, beside its baseline from the same iterations
// (`ratio` = work / baseline): a "search/" answer of 1,000 results (600
// places, 400 trips) parsed and read into the screen's rows, against
// parsing the same text as JSON alone.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/destination/RLDestinationSearchViewController.h"
#include "bench/RatioRows.h"
#include "platform/core/Json.h"
#include "tests/support/TempHome.h"

namespace {

// Writes a search answer as JSON text and measures how much longer turning it into a screen's
// results takes than parsing it. searchText runs once; the loop then gets a screen, times the
// parse and readAnswer together, and times a bare parse of the same text. The two sums in `sides`
// are reported when the loop has ended.
constexpr int kSearchPlaces = 600;
constexpr int kSearchTrips = 400;

std::string searchText() {
    Json places = Json::array(), trips = Json::array();
    // Even indexes get type 5 and odd ones type 3, which gives 300 places of each.
    for (int i = 0; i < kSearchPlaces; ++i)
        places.push_back({{"type", i % 2 ? 3 : 5},
                          {"id", i + 1},
                          {"name", "Place " + std::to_string(i)},
                          {"name_en", "Place " + std::to_string(i)},
                          {"cover", "http://127.0.0.1:9/c" + std::to_string(i) + ".jpg"},
                          {"country", {{"type", 1}, {"code", "CH"}, {"name", "Switzerland"}}}});
    for (int i = 0; i < kSearchTrips; ++i)
        trips.push_back({{"id", 9000 + i},
                         {"name", "Along the coast " + std::to_string(i)},
                         {"date_added", 1401710400},
                         {"day_count", 3},
                         {"cover", "http://127.0.0.1:9/t.jpg"},
                         {"user", {{"id", 7 + i % 5}, {"name", "Mia"}, {"avatar_m", "http://127.0.0.1:9/a.png"}}}});
    return core::toCompactJson(Json{{"places", places}, {"trips", trips}, {"more", true}});
}

void BM_DestinationSearchRead1000Results(benchmark::State& state) {
    rltest::TempHome home;
    const std::string text = searchText();
    rlbench::Sides sides;
    size_t made = 0;
    for (auto _ : state) {
        // Sits ahead of the clock, so the cost of setting up a screen for each iteration stays out
        // of the work time.
        auto screen = RLDestinationSearchViewController::initWithDefaultView();
        auto start = rlbench::Clock::now();
        auto parsed = core::parseJson(text);
        screen->readAnswer(parsed.ok() ? *parsed : Json());
        const double work = rlbench::secondsSince(start);
        sides.work += work;
        // Passes on the work time alone; the baseline parse that follows goes to `sides`.
        state.SetIterationTime(work);
        // Taken after the clock is read. Both result lists must exist by now, since they are
        // dereferenced without a test.
        made = screen->placeResult->size() + screen->tripResult->size();
        start = rlbench::Clock::now();
        auto bare = core::parseJson(text);
        benchmark::DoNotOptimize(bare);
        sides.baseline += rlbench::secondsSince(start);
    }
    sides.report(state);
    state.counters["rows"] = double(made);
}
BENCHMARK(BM_DestinationSearchRead1000Results)->Apply(rlbench::ratioRow);

}  // namespace
