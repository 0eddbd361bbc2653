// A place's photo wall, beside its baseline from the same iterations
// (`ratio` = work / baseline): an answer of 1,000 travellers' photos parsed,
// read into the wall's waypoints and shown as rows of three, against parsing
// the same text as JSON alone.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/destination/RLDestinationPlaceExplorePhotoViewController.h"
#include "app/model/OstraPlace.h"
#include "bench/RatioRows.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"
#include "tests/support/TempHome.h"

namespace {

constexpr int kWallPhotos = 1000;

std::string wallText() {
    Json items = Json::array();
    for (int i = 0; i < kWallPhotos; ++i)
        items.push_back({{"id", i + 1},
                         {"trip_id", 42 + i / 50},
                         {"trip_name", "Trip " + std::to_string(i / 50)},
                         {"text", "Evening light over the old town, photo " + std::to_string(i)},
                         {"date_added", 1401696000 + i * 60},
                         {"timezone", "Asia/Tokyo"},
                         {"photo", "http://127.0.0.1:9/p" + std::to_string(i) + ".jpg"},
                         {"photo_info", {{"w", 1024}, {"h", 768}}}});
    return core::toCompactJson(Json{{"items", items}, {"next_start", 1000}, {"last_modified", 1401696000}});
}

void BM_PhotoWall1000PhotosToRows(benchmark::State& state) {
    rltest::TempHome home;
    const std::string text = wallText();
    auto wall = RLDestinationPlaceExplorePhotoViewController::create();
    wall->setData(OstraPlace::placeFromDict(Json{{"type", 3}, {"id", 1234}, {"name", "Tokyo"}}));
    wall->view();  // the table the rows go into
    rlbench::Sides sides;
    int rows = 0;
    for (auto _ : state) {
        wall->waypoints.reset();
        auto start = rlbench::Clock::now();
        auto parsed = core::parseJson(text);
        wall->handleResponse(parsed.ok() ? &*parsed : nullptr);
        wall->updateUI();
        const double work = rlbench::secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
        rows = wall->tableview ? wall->tableview->numberOfRowsInSection(0) : 0;
        start = rlbench::Clock::now();
        auto bare = core::parseJson(text);
        benchmark::DoNotOptimize(bare);
        sides.baseline += rlbench::secondsSince(start);
    }
    sides.report(state);
    state.counters["photos"] = double(wall->waypointCount());
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_PhotoWall1000PhotosToRows)->Apply(rlbench::ratioRow);

}  // namespace
