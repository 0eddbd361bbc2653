// A trip's offline download from the loopback test server, as the trip page
// starts it (its model, track, time stamps, itinerary, cover and photos):
// a trip of 1,500 photos beside one of 15 from the same iterations, every
// photo a 1024 x 768 JPEG of its own address. `ratio` = big / small; the
// small trip's time is `baseline_ms`, and `per_photo_ratio` is the big
// trip's time per photo over the small one's, 1 when a photo costs the same
// however many the trip has. Each iteration downloads trips of ids of their
// own, so nothing is in the trip folder or the image cache before.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/model/OstraTrip.h"
#include "app/offline/RLTripDownloader.h"
#include "bench/RatioRows.h"
#include "platform/core/Queues.h"
#include "platform/http/Reachability.h"
#include "tests/app/offline/TripTestSupport.h"

namespace {

using rlbench::Clock;
using rlbench::secondsSince;
using triptest::Reply;

constexpr int kSmallTrip = 15;
constexpr int kBigTrip = 1500;

struct Stage {
    rltest::TempHome home;
    rltest::ApiFixture api;
    std::string picture = rltest::sampleJpeg(1024, 768, 0.85);
    uint64_t nextId = 1000;

    Stage() {
        setOstraAPIBase(api.baseUrl());
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
    }
    ~Stage() { http::Reachability::setForcedStatus(std::nullopt); }

    // Serves a trip of `photos` photos under a new id; the seconds its
    // download took (negative when it did not end downloaded).
    double download(int photos) {
        const uint64_t id = nextId++;
        const std::string base = "/trips/" + std::to_string(id) + "/";
        Json waypoints = Json::array();
        for (int i = 0; i < photos; ++i) {
            const std::string path = "/media/" + std::to_string(id) + "/" + std::to_string(i) + ".jpg";
            api.on("GET", path, Reply::text(picture, "image/jpeg"));
            waypoints.push_back({{"id", id * 10000 + i}, {"photo", api.url(path)}, {"time", 1000 + i}});
        }
        const std::string cover = "/media/" + std::to_string(id) + "/cover.jpg";
        api.on("GET", cover, Reply::text(picture, "image/jpeg"));
        Json model = {{"id", id},
                      {"name", "A long trip"},
                      {"date_added", 900.0},
                      {"last_modified", 1000.0},
                      {"trivial_last_modified", 1000.0},
                      {"recommendations", 4},
                      {"mileage", 321},
                      {"day_count", 1},
                      {"waypoints", photos},
                      {"cover_image", api.url(cover)},
                      {"user", {{"id", 9}, {"name", "Lin"}}},
                      {"days", {{{"day", 1}, {"date", "2024-05-01"}, {"waypoints", waypoints}}}}};
        api.on("GET", base + "waypoints/", Reply::json(model));
        api.on("GET", base + "trackpoints/",
               Reply::json({{"trackpoints", {{1, 8.5, 47.3, 8.5, 47.3, "", "", 1000, 0}}}}));
        api.on("GET", base + "last_modified/", Reply::json({{"last_modified", 1000.0}, {"trivial_last_modified", 1000.0}}));
        api.on("GET", base + "schedule/", Reply::text("[]", "application/json"));
        auto trip = OstraTrip::travelInfoFromDict(model);
        trip->travelId = id;

        const auto start = Clock::now();
        triptest::startFreshDownload(trip);
        const bool ended = core::RunLoop::main().runUntil(
            [&] {
                auto downloader = triptest::tripStore().downloaderOfTrip(*trip);
                return downloader && !downloader->downloading();
            },
            600);
        const double seconds = secondsSince(start);
        rltest::drain();
        return ended && triptest::tripStore().downloadStatusOfTrip(*trip) == 3 ? seconds : -1;
    }
};

void BM_TripDownloadOf1500PhotosBesideOf15(benchmark::State& state) {
    Stage stage;
    double small = 0, big = 0;
    for (auto _ : state) {
        const double s = stage.download(kSmallTrip);
        const double b = stage.download(kBigTrip);
        if (s < 0 || b < 0) {
            state.SkipWithError("a download did not end with the trip downloaded");
            return;
        }
        small += s, big += b;
        state.SetIterationTime(b);
    }
    const double n = double(state.iterations());
    state.counters["ratio"] = small > 0 ? big / small : 0;
    state.counters["baseline_ms"] = small * 1000 / n;
    state.counters["per_photo_ratio"] = small > 0 ? (big / kBigTrip) / (small / kSmallTrip) : 0;
}
BENCHMARK(BM_TripDownloadOf1500PhotosBesideOf15)->Apply(rlbench::ratioRow);

}  // namespace
