// The stand-in's first start: seeding a new data folder from
// resources/standin, beside its baseline from the same iterations
// (`ratio` = work / baseline): the same seed without light_trips.json, the
// 40 light trips that make the hot-trips list long enough to page through.
// Each side seeds a folder of its own, database and media files included.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/RatioRows.h"
#include "tools/roamlight-api/Seed.h"
#include "tools/roamlight-api/Service.h"
#include "tools/roamlight-api/Store.h"

namespace {

namespace fs = std::filesystem;

fs::path madeTemporaryFolder(const char* name) {
    std::string tmpl = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    return ::mkdtemp(tmpl.data());
}

// Seconds to seed a new folder from `seedDir`.
double seedOnce(const fs::path& seedDir) {
    const fs::path folder = madeTemporaryFolder("roamlight-seed-bench");
    const auto start = rlbench::Clock::now();
    {
        fs::create_directories(folder / "media");
        standin::Store store(folder / "standin.sqlite");
        standin::Service service{store, folder, folder / "media", RL_STANDIN_ROUTE_MAP_DIR};
        if (!standin::seed(service, seedDir, RL_STANDIN_PHOTO_DIR).ok()) std::abort();
    }
    const double seconds = rlbench::secondsSince(start);
    fs::remove_all(folder);
    return seconds;
}

void BM_StandInSeed(benchmark::State& state) {
    // The seed folder without the light trips.
    const fs::path without = madeTemporaryFolder("roamlight-seed-without-light");
    for (const auto& entry : fs::directory_iterator(RL_STANDIN_SEED_DIR))
        if (entry.path().filename() != "light_trips.json") fs::copy(entry.path(), without / entry.path().filename());
    // Once untimed: what the first seed of a process loads once (the China
    // offset grid) is no side's cost.
    (void)seedOnce(without);
    rlbench::Sides sides;
    for (auto _ : state) {
        const double work = seedOnce(RL_STANDIN_SEED_DIR);
        sides.work += work;
        state.SetIterationTime(work);
        sides.baseline += seedOnce(without);
    }
    sides.report(state);
    fs::remove_all(without);
}
BENCHMARK(BM_StandInSeed)->Apply(rlbench::ratioRow);

}  // namespace
