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
#include "platform/core/Json.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

namespace {

constexpr int kWaypoints = 2000;
constexpr int kTrackpoints = 50000;
constexpr int kDays = 20;

Json makeAnswer() {
    Json days = Json::array();
    int id = 1;
    for (int d = 0; d < kDays; ++d) {
        Json waypoints = Json::array();
        for (int i = 0; i < kWaypoints / kDays; ++i, ++id) {
            Json w = {{"id", id},
                      {"date_added", 1400000000 + id * 60},
                      {"text", "A note written on the road, number " + std::to_string(id)},
                      {"location", {{"latitude", 29.6 + id * 1e-4}, {"longitude", 91.1 + id * 1e-4},
                                    {"lat", 29.6}, {"lng", 91.1}}},
                      {"privacy", 0},
                      {"timezone", "Asia/Shanghai"}};
            if (id % 2) w["photo"] = "http://photos.example.com/p/" + std::to_string(id) + ".jpg";
            waypoints.push_back(std::move(w));
        }
        days.push_back({{"day", d + 1}, {"date", "2014-05-" + std::to_string(10 + d)}, {"waypoints", waypoints}});
    }
    Json rows = Json::array();
    for (int i = 0; i < kTrackpoints; ++i)
        rows.push_back({100000 + i, 91.1 + i * 1e-5, 29.6 + i * 1e-5, 91.09 + i * 1e-5, 29.59 + i * 1e-5, "", "",
                        1400000000 + i * 10, 0});
    return {{"waypoints", {{"id", 900}, {"name", "Benchmark trip"}, {"days", days}}},
            {"flights", {{"items", Json::array()}}},
            {"hotels", {{"items", Json::array()}}},
            {"trackpoints", {{"trackpoints", rows}}}};
}

const std::string& answerText() {
    static const std::string text = makeAnswer().dump();
    return text;
}

// The reading steps of a resumed trip, without its photo download.
std::shared_ptr<OstraTrip> readTrip(const Json& answer) {
    auto trip = OstraTrip::travelInfoFromDict(answer["waypoints"]);
    trip->setTrackpointsWithJSON(answer["trackpoints"]["trackpoints"]);
    trip->mergePoints();
    return trip;
}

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
