// What the first-rows benchmarks of both devices share: the trip answers (a
// trip of `moments` over `days`, one photo every moments/photos, its track of
// `trackPoints` rows, each body as a server sends it gzipped), a pump of
// the main loop that keeps its longest turn, and the row that opens the big
// trip beside the light one.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <zlib.h>

#include <benchmark/benchmark.h>

#include "app/model/OstraModel.h"
#include "bench/RatioRows.h"
#include "platform/core/Json.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"

namespace rlbench {

using Reply = rltest::ApiFixture::Reply;

struct TripShape {
    int moments, photos, days, trackPoints;
};
constexpr TripShape kLight{30, 15, 3, 1000};
constexpr TripShape kBig{3000, 1500, 60, 100000};

// Stands for the trip's own id in an answer made once: the page asks for
// the track by the id its answer names.
inline constexpr const char* kIdMark = "\"id\":987654321,";

inline std::string tripText(const TripShape& shape) {
    Json days = Json::array();
    const int perDay = shape.moments / shape.days;
    const int photoEvery = shape.moments / shape.photos;
    uint64_t id = 0;
    for (int d = 0; d < shape.days; ++d) {
        Json points = Json::array();
        for (int i = 0; i < perDay; ++i, ++id) {
            const double at = 1401696000 + d * 86400.0 + i * 600;
            Json w = {{"id", id},
                      {"text", "A moment on the road, number " + std::to_string(id % 10000)},
                      {"date_added", at},
                      {"timezone", "UTC"},
                      {"comments", 1},
                      {"recommendations", 2},
                      {"location", {{"latitude", 35.0 + i * 1e-3}, {"longitude", 135.7}, {"lat", 35.0}, {"lng", 135.7}}},
                      {"city", "Kyoto"},
                      {"country", "JP"}};
            if (i % photoEvery == 0) {
                w["photo"] = std::string(rltest::kNoServer) + "/p" + std::to_string(id) + ".jpg";
                w["photo_s"] = w["photo"];
                w["photo_info"] = {{"w", 290}, {"h", 218}};
            }
            points.push_back(std::move(w));
        }
        days.push_back({{"day", d + 1}, {"date", "2014-06-02"}, {"waypoints", std::move(points)}});
    }
    Json trip = {{"id", 987654321},        {"name", "A trip"},       {"date_added", 1401696000},
                 {"user", {{"id", 7}, {"name", "Mia"}}},           {"days", std::move(days)},
                 {"tips", Json::array()}, {"recommendations", 3}, {"comment_count", 0},
                 {"mileage", 120},        {"date_complete", 1401696000 + shape.days * 86400.0}};
    std::string text = trip.dump();
    if (text.find(kIdMark) == std::string::npos) std::abort();
    return text;
}

inline std::string withTripId(std::string text, uint64_t tripId) {
    const size_t at = text.find(kIdMark);
    return text.replace(at, std::string_view(kIdMark).size(), "\"id\":" + std::to_string(tripId) + ",");
}

inline std::string trackText(const TripShape& shape) {
    Json rows = Json::array();
    for (int i = 0; i < shape.trackPoints; ++i)
        rows.push_back(Json::array({100000 + i, 135.7 + i * 1e-5, 35.0 + i * 1e-5, 135.7, 35.0, "", "",
                                    1401696000 + i * 10, 0}));
    return Json{{"trackpoints", std::move(rows)}}.dump();
}

// The body as a server sends it with "Content-Encoding: gzip".
inline std::string gzipped(const std::string& text) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline Reply gzipReply(const std::string& text) {
    return Reply::text(gzipped(text), "application/json").header("Content-Encoding", "gzip");
}

// Pumps the main loop until `done`, keeping its longest turn in `longest`;
// false after `limit` seconds.
inline bool pump(const std::function<bool()>& done, double& longest, double limit = 120) {
    const auto start = Clock::now();
    while (!done()) {
        if (secondsSince(start) > limit) return false;
        const auto turn = Clock::now();
        const bool ran = core::RunLoop::main().runOnce();
        longest = std::max(longest, secondsSince(turn));
        if (!ran) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Both trips' answers, made once; each page opened asks for a trip id of its
// own, so nothing comes from the answer cache.
struct TripRoutes {
    std::string lightTrip = tripText(kLight), bigTrip = tripText(kBig);
    Reply lightTrack = gzipReply(trackText(kLight)), bigTrack = gzipReply(trackText(kBig));
    uint64_t nextId = 100;

    // Answers the next trip's waypoints and track on `api`; its id.
    [[nodiscard]] uint64_t serveNext(rltest::ApiFixture& api, bool big) {
        const uint64_t id = nextId++;
        const std::string base = "/trips/" + std::to_string(id) + "/";
        api.on("GET", base + "waypoints/", gzipReply(withTripId(big ? bigTrip : lightTrip, id)));
        api.on("GET", base + "trackpoints/", big ? bigTrack : lightTrack);
        return id;
    }
};

// One trip page opened: seconds to its answer read into the trip, to its
// first rows, then from those to its track, the longest main-loop turn
// meanwhile; sections -1 when any never came.
struct Opened {
    double answer = 0, firstRows = 0, track = 0, longestTurn = 0;
    int sections = 0;
};

// A page's answer read (`answered`: the waiting is the request stack's, the
// rest the page's), its first rows (`rowsShown`, asked every turn, may swipe
// to them) and then its track (`trackShown`) timed from its `push`, the rows'
// section count read once all came; then `pop` and what the page started
// settles.
struct Opening {
    std::function<void()> push, pop;
    std::function<bool()> answered, rowsShown, trackShown;
    std::function<int()> sections;
};

inline Opened timeOpening(const Opening& page) {
    Opened out;
    const auto start = Clock::now();
    page.push();
    double ignored = 0;
    const bool answered = pump(page.answered, ignored);
    out.answer = secondsSince(start);
    const bool rows = answered && pump(page.rowsShown, ignored);
    out.firstRows = secondsSince(start);
    const auto trackStart = Clock::now();
    const bool loaded = rows && pump(page.trackShown, out.longestTurn);
    out.track = secondsSince(trackStart);
    out.sections = rows && loaded ? page.sections() : -1;
    page.pop();
    rltest::advance(1);
    OstraModel::sharedInstance()->operationQueue->waitIdle();
    rltest::drain();
    return out;
}

// The row: each iteration opens the light trip, then the big one
// (`open(big)`); the first page's views and fonts are made once, untimed.
inline void firstRowsBigBesideLight(benchmark::State& state, const std::function<Opened(bool big)>& open) {
    (void)open(false);
    double light = 0, big = 0, lightAnswer = 0, bigAnswer = 0, lightTrack = 0, bigTrack = 0, lightTurn = 0, bigTurn = 0;
    int sections = 0;
    for (auto _ : state) {
        const auto l = open(false);
        const auto b = open(true);
        if (l.sections < 0 || b.sections < 0) {
            state.SkipWithError("a page did not show its rows and track");
            return;
        }
        light += l.firstRows, big += b.firstRows;
        lightAnswer += l.answer, bigAnswer += b.answer;
        lightTrack += l.track, bigTrack += b.track;
        lightTurn = std::max(lightTurn, l.longestTurn), bigTurn = std::max(bigTurn, b.longestTurn);
        sections = b.sections;
        state.SetIterationTime(b.firstRows);
    }
    const double n = double(state.iterations());
    state.counters["ratio"] = light > 0 ? big / light : 0;
    state.counters["baseline_ms"] = light * 1000 / n;
    state.counters["answer_ms"] = bigAnswer * 1000 / n;
    state.counters["light_answer_ms"] = lightAnswer * 1000 / n;
    state.counters["track_ms"] = bigTrack * 1000 / n;
    state.counters["light_track_ms"] = lightTrack * 1000 / n;
    state.counters["longest_turn_ms"] = bigTurn * 1000;
    state.counters["light_longest_turn_ms"] = lightTurn * 1000;
    state.counters["sections"] = sections;
}

}  // namespace rlbench
