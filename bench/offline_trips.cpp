// The offline list, beside its baseline from the same iterations
// (`ratio` = work / baseline): both stores opened from their index files
// (1,000 trips and 200 routes), copies taken, the count and the first page
// of twenty built, against parsing the two index texts alone.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/offline/RLOfflineContentManager.h"
#include "app/offline/RLOfflineRouteManager.h"
#include "app/offline/RLOfflineTripManager.h"
#include "bench/RatioRows.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "tests/support/TempHome.h"

namespace {

using rlbench::Clock;
using rlbench::ratioRow;
using rlbench::secondsSince;
using rlbench::Sides;

// Builds both indexes as JSON objects keyed by the id as a string, trips 100001 to 101000 and
// routes 5001 to 5200. The texts handed back through `trips` and `routes` are the same strings
// written to disk, so the baseline parses exactly what the stores find in their files.
void writeIndexes(const rltest::TempHome& home, std::string& trips, std::string& routes) {
    Json tripIndex = Json::object(), routeIndex = Json::object();
    for (int i = 1; i <= 1000; ++i) {
        // The DownloadDate offset steps by 7919 modulo 1000, which shares no factor with 1000: i =
        // 1 gives 919, i = 2 gives 838, and the 1,000 trips get 1,000 different dates that do not
        // follow the order of their ids.
        tripIndex[std::to_string(100000 + i)] = {
            {"travelId", 100000 + i},      {"name", "Trip " + std::to_string(i)},
            {"coverUrl", "http://127.0.0.1:9/c" + std::to_string(i) + ".jpg"},
            {"startDate", 1.7e9 + i},      {"last_modified", 1.7e9 + i * 10.5},
            {"trivial_last_modified", 1.7e9 + i * 10.5}, {"duration", 5},
            {"waypointsCount", 40},        {"recommenCount", 3},
            {"mileage", 1200},             {"DownloadDate", 1.71e9 + (i * 7919) % 1000},
            {"DownloadStatus", 4},         {"DownloadEntryType", 4},
            {"DownloadEntrySerialNumber", 41}, {"CheckDate", 1.72e9}};
    }
    // Route dates fall in the same 1,000-second span as the trips' (i = 1 gives 729, i = 2 gives
    // 458), so the two kinds interleave by date. As the trips take up every offset, each route
    // also ties with one trip.
    for (int i = 1; i <= 200; ++i) {
        routeIndex[std::to_string(5000 + i)] = {
            {"type", 800}, {"id", 5000 + i}, {"name", "Route " + std::to_string(i)}, {"subtitle", "Three days"},
            {"map_url", "http://127.0.0.1:9/m.mbtiles"}, {"downloads_count", 12}, {"size", 5200000},
            {"DownloadDate", 1.71e9 + (i * 104729) % 1000}, {"DownloadStatus", 4}};
    }
    trips = core::toCompactJson(tripIndex);
    routes = core::toCompactJson(routeIndex);
    auto base = home.documents() / "Offline";
    core::createDirectories(base / "Trips").ignore();   // bench set-up: a failure shows in the counters
    core::createDirectories(base / "Routes").ignore();
    // The content is JSON text despite the .plist name.
    core::writeAtomically(base / "Trips/Info.plist", trips).ignore();
    core::writeAtomically(base / "Routes/Info.plist", routes).ignore();
}

// The index files are written once, before the loop and outside both timings; each iteration then
// times the bare parse first and the stores second.
void BM_OfflineListOpenToFirstPage(benchmark::State& state) {
    rltest::TempHome home;
    std::string tripsText, routesText;
    writeIndexes(home, tripsText, routesText);
    Sides sides;
    size_t count = 0, page = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        auto bareTrips = core::parseJson(tripsText);
        auto bareRoutes = core::parseJson(routesText);
        benchmark::DoNotOptimize(bareTrips->size() + bareRoutes->size());
        sides.baseline += secondsSince(start);

        start = Clock::now();
        // New store objects in each iteration keep what an earlier pass loaded into its own stores
        // out of this one's time.
        auto tripStore = std::make_shared<RLOfflineTripManager>();
        auto routeStore = std::make_shared<RLOfflineRouteManager>();
        // Building the snapshot is part of the timed work.
        RLOfflineContentManager::Snapshot snapshot{std::make_shared<const Json>(routeStore->routesInfoDict()),
                                                   tripStore->tripsInfoSnapshot()};
        count = RLOfflineContentManager::totalContentCount(snapshot);
        page = RLOfflineContentManager::offlineContentWithRange(snapshot, 0, RLOfflineContentManager::kPageSize).size();
        benchmark::DoNotOptimize(count + page);
        const double work = secondsSince(start);
        sides.work += work;
        // Only the work side is handed over as the iteration's time; the baseline reaches the
        // report through `sides`.
        state.SetIterationTime(work);
    }
    sides.report(state);
    // Both counters hold the last iteration's values.
    state.counters["items"] = double(count);
    state.counters["page"] = double(page);
}
BENCHMARK(BM_OfflineListOpenToFirstPage)->Apply(ratioRow);

}  // namespace
