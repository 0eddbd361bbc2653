// The feed of a place, beside its baseline from the same iterations
// (`ratio` = work / baseline): a "feed/" answer of 1,000 runs of one to
// three waypoints parsed and read into feed rows, against parsing the same
// text as JSON alone.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/destination/RLDestinationPlaceFeeds.h"
#include "bench/RatioRows.h"
#include "platform/core/Json.h"
#include "tests/support/TempHome.h"

namespace {

// Builds one JSON answer text, then repeatedly times two things on it: parsing plus reading into
// rows, and a bare parse. Both sums gather in `sides`, which reports them after the loop. Each
// iteration runs the two back to back, so a slow spell of the machine tends to touch both.
constexpr int kFeedRuns = 1000;

std::string feedText() {
    Json items = Json::array();
    for (int i = 0; i < kFeedRuns; ++i) {
        Json run = Json::array();
        // Runs hold 1, 2, 3, 1, 2, 3 and so on waypoints, which makes 334 + 666 + 999 = 1,999 over
        // the 1,000 runs.
        for (int k = 0; k <= i % 3; ++k) {
            // Three ids are reserved per run, so they stay unique: run 4 has two waypoints, 13 and
            // 14, and leaves 15 unused.
            const int id = i * 3 + k + 1;
            Json point = {{"id", id},
                          {"trip_id", 42 + i},
                          {"text", "A note from the lake " + std::to_string(id)},
                          {"date_added", 1401696000 + id},
                          {"timezone", "Europe/Zurich"},
                          {"comments", id % 7},
                          {"recommendations", id % 11},
                          {"user", {{"id", 7 + i % 5}, {"name", "Mia"}, {"avatar_m", "http://127.0.0.1:9/a.png"}}},
                          {"location", {{"lat", 47.05}, {"lng", 8.31}}}};
            if (k == 0) point["photo"] = "http://127.0.0.1:9/p" + std::to_string(id) + ".jpg";
            run.push_back(std::move(point));
        }
        items.push_back(std::move(run));
    }
    return core::toCompactJson(Json{{"items", items}, {"since_id", 12345}});
}

void BM_DestinationFeedRead1000Runs(benchmark::State& state) {
    rltest::TempHome home;
    const std::string text = feedText();
    rlbench::Sides sides;
    size_t made = 0;
    for (auto _ : state) {
        auto start = rlbench::Clock::now();
        auto parsed = core::parseJson(text);
        // A failed parse hands the reader a null Json instead of dereferencing the result.
        auto rows = RLDestinationFeedReader::feedListFromJSON(parsed.ok() ? core::arrayValue(*parsed, "items") : Json());
        const double work = rlbench::secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
        made = rows.size();
        start = rlbench::Clock::now();
        auto bare = core::parseJson(text);
        benchmark::DoNotOptimize(bare);
        // Read before `bare`, `rows` and `parsed` go out of scope, so freeing them counts on
        // neither side.
        sides.baseline += rlbench::secondsSince(start);
    }
    sides.report(state);
    state.counters["rows"] = double(made);
}
BENCHMARK(BM_DestinationFeedRead1000Runs)->Apply(rlbench::ratioRow);

}  // namespace
