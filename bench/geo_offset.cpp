// The offset-datum conversion per call (a grid lookup and the Mercator round
// trip) against the same arithmetic with a fixed offset and no lookup.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/map/MarsCoordinate.h"

namespace {

std::vector<geo::Coordinate> places() {
    std::vector<geo::Coordinate> out;
    for (int i = 0; i < 64; ++i) out.push_back({22.0 + i * 0.3, 100.0 + i * 0.35});
    return out;
}

void BM_MarsCoordinateFromWGS84(benchmark::State& state) {
    const auto coordinates = places();
    if (!LoadCoordinateOffsetGrid()) {
        state.SkipWithError("the generated localcache was not found");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MarsCoordinateFromWGS84(coordinates[i++ % coordinates.size()]));
    }
}
BENCHMARK(BM_MarsCoordinateFromWGS84);

void BM_BareMercatorShift(benchmark::State& state) {
    const auto coordinates = places();
    size_t i = 0;
    for (auto _ : state) {
        const geo::Coordinate c = coordinates[i++ % coordinates.size()];
        geo::Coordinate out;
        out.longitude = LongitudeFromMercatorPixelX(MercatorPixelXFromLongitude(c.longitude, 18) + 1100, 18);
        out.latitude = LatitudeFromMercatorPixelY(MercatorPixelYFromLatitude(c.latitude, 18) - 300, 18);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_BareMercatorShift);

}  // namespace
