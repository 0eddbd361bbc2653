// A resumed trip's answer of 2,000 waypoints and 50,000 track points: read
// into a trip (trip dictionary, track-point rows, merge), and the trip with
// its points archived and restored as the store keeps them, each against a
// plain JSON parse or dump of the same data.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "bench/TripBench.h"
#include "platform/core/Json.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

namespace {

using rlbench::answerText;
using rlbench::readTrip;

void BM_TripReadAnswer(benchmark::State& state) {
    for (auto _ : state) {
        auto answer = core::parseJson(answerText());
        auto trip = readTrip(*answer);
        benchmark::DoNotOptimize(trip->points.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(answerText().size()));
}
BENCHMARK(BM_TripReadAnswer)->Unit(benchmark::kMillisecond);

void BM_TripAnswerJsonParseOnly(benchmark::State& state) {
    for (auto _ : state) {
        auto answer = core::parseJson(answerText());
        benchmark::DoNotOptimize(answer->size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(answerText().size()));
}
BENCHMARK(BM_TripAnswerJsonParseOnly)->Unit(benchmark::kMillisecond);

struct Saved {
    core::Data trip;
    core::Data points;
};

Saved archive(const std::shared_ptr<OstraTrip>& trip) {
    return {*core::KeyedArchiver::archivedDataWithRootObject(trip),
            *core::KeyedArchiver::archivedDataWithRootObject(trip->points)};
}

void BM_TripArchive(benchmark::State& state) {
    auto trip = readTrip(*core::parseJson(answerText()));
    size_t bytes = 0;
    for (auto _ : state) {
        auto saved = archive(trip);
        bytes = saved.trip.size() + saved.points.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["points"] = double(trip->points.size());
    state.counters["archive_bytes"] = double(bytes);
}
BENCHMARK(BM_TripArchive)->Unit(benchmark::kMillisecond);

void BM_TripRestore(benchmark::State& state) {
    auto saved = archive(readTrip(*core::parseJson(answerText())));
    for (auto _ : state) {
        auto trip = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraTrip>(saved.trip);
        auto points = core::KeyedUnarchiver::unarchiveArrayOfClassWithData<OstraWaypoint>(saved.points);
        (*trip)->points = std::move(*points);
        benchmark::DoNotOptimize((*trip)->points.size());
    }
}
BENCHMARK(BM_TripRestore)->Unit(benchmark::kMillisecond);

void BM_TripAnswerJsonDumpOnly(benchmark::State& state) {
    auto answer = *core::parseJson(answerText());
    for (auto _ : state) {
        auto text = core::toCompactJson(answer);
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(BM_TripAnswerJsonDumpOnly)->Unit(benchmark::kMillisecond);

}  // namespace
