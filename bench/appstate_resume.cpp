// A resumed trip at the bound of what a trip holds: the signed-in user's
// unfinished trip of 2,000 text waypoints and 98,000 track points
// (OstraTrip::kMaxPoints), downloaded from the test server on loopback,
// read, made the current trip and its points saved. Meanwhile a thread posts
// a small task to the main loop every millisecond; the longest any of them
// waited is what a tap would have waited: `stall_ms` (the row's time too),
// the goal under 100 ms. Beside it, in the same iterations, its baseline:
// the same answer, already parsed, read whole in one turn of the main loop
// and made current, as the download did before it read the trip a slice at
// a time (`baseline_ms`); `ratio` = stall / baseline. `slices`: the turns
// the reading took.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraResumedTripReader.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraNetHooks.h"
#include "bench/RatioRows.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/http/Reachability.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/TempHome.h"

namespace {

using rlbench::Clock;
using Reply = rltest::ApiFixture::Reply;

constexpr uint64_t kTripId = 900;
constexpr uint64_t kUserId = 5;
constexpr int kWaypoints = 2000;
constexpr int kDays = 20;
constexpr int kRows = static_cast<int>(OstraTrip::kMaxPoints) - kWaypoints;

const Json& answer() {
    static const Json json = [] {
        Json days = Json::array();
        uint64_t id = 1;
        for (int d = 0; d < kDays; ++d) {
            Json waypoints = Json::array();
            for (int i = 0; i < kWaypoints / kDays; ++i, ++id)
                waypoints.push_back({{"id", id},
                                     {"date_added", 1400000000 + id * 60},
                                     {"text", "A note written on the road, number " + std::to_string(id)},
                                     {"location", {{"latitude", 29.6}, {"longitude", 91.1}, {"lat", 29.6}, {"lng", 91.1}}},
                                     {"timezone", "Asia/Shanghai"}});
            days.push_back({{"day", d + 1}, {"date", "2014-05-" + std::to_string(10 + d)}, {"waypoints", waypoints}});
        }
        Json rows = Json::array();
        for (int i = 0; i < kRows; ++i)
            rows.push_back({100000 + i, 91.1 + i * 1e-6, 29.6 + i * 1e-6, 91.09 + i * 1e-6, 29.59 + i * 1e-6, "", "",
                            1400000000 + i * 10, 0});
        return Json{{"waypoints", {{"id", kTripId}, {"name", "Long road"}, {"days", days}}},
                    {"flights", {{"items", Json::array()}}},
                    {"hotels", {{"items", Json::array()}}},
                    {"trackpoints", {{"trackpoints", rows}}}};
    }();
    return json;
}

// The longest wait of a task posted to the main loop every millisecond.
class StallProbe {
public:
    StallProbe() : state_(std::make_shared<State>()) {
        thread_ = std::thread([state = state_] {
            while (state->running) {
                const auto posted = Clock::now();
                core::dispatchMain([state, posted] {
                    const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - posted);
                    int64_t longest = state->longestUs;
                    while (waited.count() > longest && !state->longestUs.compare_exchange_weak(longest, waited.count())) {
                    }
                });
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~StallProbe() { stop(); }
    // Stops posting; the longest wait in seconds.
    double stop() {
        state_->running = false;
        if (thread_.joinable()) thread_.join();
        core::RunLoop::main().runUntil([] { return false; }, 0.01);  // the last probes
        return double(state_->longestUs) / 1e6;
    }

private:
    struct State {
        std::atomic<bool> running{true};
        std::atomic<int64_t> longestUs{0};
    };
    std::shared_ptr<State> state_;
    std::thread thread_;
};

// A signed-in user on a fresh home, its device trip empty, the server
// answering the download.
class ResumeHome {
public:
    ResumeHome() {
        core::RunLoop::main().useRealClock();
        setOstraAPIBase(api.baseUrl());
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        OstraNetHooks::shared().showToast = [](const std::string&, int) {};
        api.on("GET", "/accounts/trips/resumable/" + std::to_string(kTripId) + "/", Reply::json(answer()));
        model = OstraModel::sharedInstance();
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = kUserId;
        model->setCurrentUserInfo(user);
        model->loadTripFromDisk();
    }
    ~ResumeHome() {
        if (model->localCache) model->localCache->waitForBackgroundSaves();
        core::waitGlobalIdle();
        http::Reachability::setForcedStatus(std::nullopt);
    }
    bool resumed() const { return model->currentTripInfo() && model->currentTripInfo()->travelId == kTripId; }
    // The end of the turn's snapshot of the points, then the writes.
    void letTheSaveRun() { core::RunLoop::main().runUntil([] { return false; }, 0.3); }

    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<OstraModel> model;
};

void BM_ResumedTripKeepsTheMainLoopAnswering(benchmark::State& state) {
    answer();
    rlbench::Sides sides;
    size_t slices = 0;
    bool whole = true;
    for (auto _ : state) {
        double stall = 0;
        {
            // The download as the app makes it: parsed off the main loop,
            // read a slice at a time.
            ResumeHome home;
            auto defaults = core::UserDefaults::standardUserDefaults();
            defaults->setObject(Json(kTripId), DEFAULTS_SYNC_TRIP_ID);
            defaults->setObject(Json(kUserId), DEFAULTS_SYNC_TRIP_USER_ID);
            StallProbe probe;
            home.model->syncCurrentTrip();
            whole = core::RunLoop::main().runUntil([&] { return home.resumed(); }, 600) && whole;
            home.letTheSaveRun();
            stall = probe.stop();
            whole = whole && home.model->currentTripInfo()->points.size() == OstraTrip::kMaxPoints;
        }
        {
            // Its baseline: the parsed answer read whole in one turn.
            ResumeHome home;
            Json parsed = answer();
            StallProbe probe;
            bool done = false;
            core::dispatchMain([&] {
                auto trip = OstraResumedTripReader::readWhole(std::move(parsed));
                home.model->setCurrentTripInfo(trip);
                home.model->saveForOfflineMode();
                done = true;
            });
            core::RunLoop::main().runUntil([&] { return done; }, 600);
            home.letTheSaveRun();
            sides.baseline += probe.stop();
        }
        sides.work += stall;
        state.SetIterationTime(stall);
    }
    // The slices of one reading, counted apart from the timed runs.
    {
        rltest::TempHome home;
        bool read = false;
        auto reader = OstraResumedTripReader::start(answer(), [&](auto, auto) { read = true; });
        core::RunLoop::main().runUntil([&] { return read; }, 600);
        slices = reader->slicesRead();
    }
    if (!whole) state.SkipWithError("the resumed trip did not come whole");
    sides.report(state);
    state.counters["stall_ms"] = state.iterations() ? sides.work * 1000 / double(state.iterations()) : 0;
    state.counters["slices"] = double(slices);
}
// One resume a repetition: each downloads the whole answer, and a short
// stall would otherwise make the library run dozens of them to fill its time.
BENCHMARK(BM_ResumedTripKeepsTheMainLoopAnswering)->Apply(rlbench::ratioRow)->Iterations(1);

}  // namespace
