// A place's sub-list page, beside its baseline from the same iterations
// (`ratio` = work / baseline): a page answer of 1,000 sights and points of
// interest parsed and read into places by the sub-list model, against
// parsing the same text as JSON alone.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/model/OstraPlace.h"
#include "app/model/RLPlaceSubitem.h"
#include "bench/RatioRows.h"
#include "platform/core/Json.h"
#include "tests/support/TempHome.h"

namespace {

// Measures reading one page of items into a sub-list model, next to a plain parse of that page.
// One text and one city serve every iteration, while the model is asked for again each time. Work
// and baseline times add up in `sides`, and the report follows the loop.
constexpr int kSublistItems = 1000;

std::string sublistText() {
    Json items = Json::array();
    // Items differ by index: item 10 has type 5, id 11, distance 2.5 and latitude 35.01, while
    // city and country are the same in all.
    for (int i = 0; i < kSublistItems; ++i)
        items.push_back({{"type", i % 2 ? 4 : 5},
                         {"id", i + 1},
                         {"name", "Sight " + std::to_string(i)},
                         {"name_en", "Sight " + std::to_string(i)},
                         {"category", 11},
                         {"rating", 4.5},
                         {"distance", 0.25 * i},
                         {"location", {{"lat", 35.0 + i * 0.001}, {"lng", 135.7}}},
                         {"cover", "http://127.0.0.1:9/c" + std::to_string(i) + ".jpg"},
                         {"city", {{"type", 3}, {"id", 77}, {"name", "Kyoto"}}},
                         {"country", {{"type", 1}, {"id", "JP"}, {"name", "Japan"}}}});
    return core::toCompactJson(Json{{"items", items}, {"next_start", 1000}});
}

void BM_PlaceSublistRead1000Items(benchmark::State& state) {
    rltest::TempHome home;
    const std::string text = sublistText();
    // Has the same type, id and name as the `city` entry of each item in the text.
    auto city = OstraPlace::placeFromDict(Json{{"type", 3}, {"id", 77}, {"name", "Kyoto"}});
    rlbench::Sides sides;
    size_t made = 0;
    for (auto _ : state) {
        // Called before the clock starts, so the work time holds the parse and readPage but not
        // the making of the model.
        auto sights = RLPlaceSubitem::make(RLPlaceSubitemKind::Sights, city);
        auto start = rlbench::Clock::now();
        auto parsed = core::parseJson(text);
        sights->readPage(parsed.ok() ? *parsed : Json());
        const double work = rlbench::secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
        // Overwritten each time, so the counter shows the last iteration's count, not a sum.
        made = sights->list.size();
        start = rlbench::Clock::now();
        auto bare = core::parseJson(text);
        benchmark::DoNotOptimize(bare);
        sides.baseline += rlbench::secondsSince(start);
    }
    sides.report(state);
    state.counters["places"] = double(made);
}
BENCHMARK(BM_PlaceSublistRead1000Items)->Apply(rlbench::ratioRow);

}  // namespace
