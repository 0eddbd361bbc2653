// The zone of a place per call (shared connection, lock, the query with the
// registered distance function) against a bare scan of the same table that
// computes the distance in C++ and stops at the first row within 100 miles.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "app/category/NSTimeZone+Location.h"
#include "platform/core/Bundle.h"

namespace {

// Large cities (found early) and small towns (found late) alike.
const std::vector<geo::Coordinate> kPlaces = {
    {31.23, 121.47}, {48.86, 2.35}, {40.71, -74.0}, {29.65, 91.17}, {64.14, -21.94}, {-45.87, 170.5}, {0.0, -150.0},
};

void BM_TimeZoneFromLocation(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Location::timeZoneFromLocation(kPlaces[i++ % kPlaces.size()]));
    }
}
BENCHMARK(BM_TimeZoneFromLocation);

void BM_BareSqliteScan(benchmark::State& state) {
    auto path = core::Bundle::pathForResource("timezone", "");
    sqlite3* db = nullptr;
    if (!path || sqlite3_open_v2(path->c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        state.SkipWithError("the generated timezone database was not found");
        return;
    }
    sqlite3_stmt* scan = nullptr;
    sqlite3_prepare_v2(db, "SELECT lat, lng, tz_name FROM timezone", -1, &scan, nullptr);
    size_t i = 0;
    for (auto _ : state) {
        const geo::Coordinate c = kPlaces[i++ % kPlaces.size()];
        std::string zone;
        while (sqlite3_step(scan) == SQLITE_ROW) {
            if (Location::distance(c.latitude, c.longitude, sqlite3_column_double(scan, 0),
                                   sqlite3_column_double(scan, 1)) < 100) {
                zone = reinterpret_cast<const char*>(sqlite3_column_text(scan, 2));
                break;
            }
        }
        sqlite3_reset(scan);
        benchmark::DoNotOptimize(zone);
    }
    sqlite3_finalize(scan);
    sqlite3_close(db);
}
BENCHMARK(BM_BareSqliteScan);

}  // namespace
