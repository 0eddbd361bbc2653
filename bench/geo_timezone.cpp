// The zone of a place per call (shared connection, lock, the rows of a
// latitude/longitude box through the R*Tree, nearest within 100 miles),
// beside its baselines from the same run: the full-scan query the lookup
// used before (every row through the registered distance function until
// the first within 100 miles) and a full scan for the nearest row.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/category/NSTimeZone+Location.h"
#include "platform/core/Bundle.h"

namespace {

// Large cities (found early by a scan) and small towns or open sea (late or never).
const std::vector<geo::Coordinate> kPlaces = {
    {31.23, 121.47}, {48.86, 2.35}, {40.71, -74.0}, {29.65, 91.17}, {64.14, -21.94}, {-45.87, 170.5}, {0.0, -150.0},
};

sqlite3* openGenerated(benchmark::State& state) {
    auto path = core::Bundle::pathForResource("timezone", "");
    sqlite3* db = nullptr;
    if (!path || sqlite3_open_v2(path->c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        state.SkipWithError("the generated timezone database was not found");
        return nullptr;
    }
    Location::registerDistanceFunction(db);
    return db;
}

void BM_TimeZoneFromLocation(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Location::timeZoneFromLocation(kPlaces[i++ % kPlaces.size()]));
    }
}
BENCHMARK(BM_TimeZoneFromLocation);

// Baseline: the query text the lookup ran before, prepared per call.
void BM_FirstWithin100MilesByFullScan(benchmark::State& state) {
    sqlite3* db = openGenerated(state);
    if (!db) return;
    size_t i = 0;
    for (auto _ : state) {
        const geo::Coordinate c = kPlaces[i++ % kPlaces.size()];
        char sql[160];
        std::snprintf(sql, sizeof sql, "SELECT * from timezone where distance(%f, %f,lat,lng) < 100 limit 1", c.latitude,
                      c.longitude);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        std::string zone;
        if (sqlite3_step(s) == SQLITE_ROW) zone = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(zone);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_FirstWithin100MilesByFullScan);

// Baseline: the nearest row without the box, every row's distance in C++.
void BM_NearestByFullScan(benchmark::State& state) {
    sqlite3* db = openGenerated(state);
    if (!db) return;
    sqlite3_stmt* scan = nullptr;
    sqlite3_prepare_v2(db, "SELECT lat, lng, tz_name FROM timezone", -1, &scan, nullptr);
    size_t i = 0;
    for (auto _ : state) {
        const geo::Coordinate c = kPlaces[i++ % kPlaces.size()];
        std::string zone;
        double best = 100;
        while (sqlite3_step(scan) == SQLITE_ROW) {
            const double miles = Location::distance(c.latitude, c.longitude, sqlite3_column_double(scan, 0),
                                                    sqlite3_column_double(scan, 1));
            if (miles < best) {
                best = miles;
                zone = reinterpret_cast<const char*>(sqlite3_column_text(scan, 2));
            }
        }
        sqlite3_reset(scan);
        benchmark::DoNotOptimize(zone);
    }
    sqlite3_finalize(scan);
    sqlite3_close(db);
}
BENCHMARK(BM_NearestByFullScan);

}  // namespace
