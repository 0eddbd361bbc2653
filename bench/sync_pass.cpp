// One sync pass of a recorded trip to the test server on loopback: 500 photo
// waypoints (their files already on disk) and 20,000 track points, the trip
// already on the server. Reported: the number of calls and of steps, the
// whole pass, and the time the app spends per call outside the network:
// from the moment the server has answered one call until the next call
// reaches it (reading the answer, the step's saves, choosing and building
// the next call). The server answers after a set latency (0 or 30 ms) so the
// share of the pass the app takes can be read against a slow network too:
// `app_share` is that share (0.05 = 5%; the goal at 30 ms is under 5%, the
// same for a trip twice as long). restored=1: the same pass after a launch,
// over the points read back from their file (the track points as rows, each
// made an object when its batch is uploaded).
// Restored beside recorded, Release, two runs of each side alternating
// (app_share, main-loop CPU ms a call; load about 1): before (the launch's
// first save made every row an object) recorded 0.050 0.61 | 0.051 0.58,
// restored 0.048 0.61 | 0.048 0.57; after (rows stay rows until uploaded)
// recorded 0.052 0.68 | 0.050 0.55, restored 0.050 0.67 | 0.053 0.77. On this
// machine the share sits at about 5% on both sides for both; a restored
// pass now pays for making each uploaded batch's objects (about 0.1 ms of
// main loop a call) and keeps about 110 bytes a point less meanwhile.
//
// Where the app's time per call goes (profiles with call graphs, 500
// photos, 20,000 track points, 30 ms): apiCallSucceed about 10 ms a step,
// of which hasUnsyncedChanges walks every point (4.3 ms) and
// saveTripToDisk reads, decodes, rewrites and syncs app.data on the main
// loop (2.8 ms); the store's snapshot of the points file 32 ms each time.
// Measured then (30 ms): 9–10 ms a call, app_share 0.23–0.26 (20,000
// points), 0.29–0.34 (40,000).
// After (the trip remembers its first pending point, so a step walks only
// the points it moves over; app.data is not written again when its bytes
// are the same, which saves a disk flush per step): main-loop CPU 1.5 ms a
// call (20,000 points) and 1.8 ms (40,000); the app's time per call 2.0 and
// 3.0 ms, app_share 0.059 and 0.083 (load about 20 on 8 cores). What is
// left outside the CPU is the hand-over of each answer between threads and
// the points file's background rewrite (once a second on a long trip, its
// size growing with the trip) competing for the machine.
//
// Then (perf, 30 ms, the main thread during the pass): every background save
// still compared each point with its kept archive values to find the few a
// step changed: at 40,000 points that walk was 46% of the main loop's CPU
// (the compare lambda 15%, stillEncodes 13%, memcmp of the kept values 17%),
// at 20,000 points 25%; then freeing and copying 9%, firstPendingPointIndex
// 4%, needSyncToServer 2%. Beside the main loop, the writer rewrote and
// checksummed the whole points file (13 MB at 40,000 points) about once a
// second (0.6 s of CPU in a 36 s pass: the write's copy 39%, crc32 24%), and
// every write looked for all 1,500 photo files again (another 0.6 s), against
// 0.8 s of main-loop CPU. Measured then (one Release run each, load about 5,
// on disk): app_share 0.039 (20,000 points) and 0.045 (40,000); 1.25 and
// 1.44 ms a call.
// After (a sync step's save names the points it uploaded, so the snapshot
// archives those only and checks the order of the rest by address; saves
// append the changed runs to the points file's journal instead of rewriting
// it; photo files found once are not looked for again): no walk; the main
// thread's top at 40,000 points is allocation for answers and requests
// (malloc/free about 20%), the lookup of the changed points 5%, archiving
// them about 5%, snapshotOfChanged 3%, firstPendingPointIndex 3%; the writer
// and photo threads 0.1 s of CPU together.
//
// Then (perf, 30 ms, main thread, load about 8 on 8 cores): every command
// made a thread for its accessor's queue, and every waypoint upload another
// for its geocoder's, joined again when the command went (thread creation and
// joins 12-14% of the main loop's CPU); each step's trips save read, decoded
// and archived app.data again although its bytes did not change (7-12%); the
// post of a photo read and decoded its file (6-7%); every answer crossed to
// the parse queue's thread and back. Growing with the trip: the store's
// same-order check of every point and its index lookups of the step's points
// (at 40,000 points 4% and 3%), two walks of the uploaded points per step
// (firstPendingPointIndex 1-2%) and the copy of the runs' list (1%). Measured
// then (Release, alternating runs, load about 9): app_share 0.082 (20,000)
// and 0.082 (40,000), main-loop CPU 1.82 and 1.89 ms a call.
// After (serial queues borrow shared workers instead of a thread each; an
// answer under 16 KB with nothing waiting on the parse queue is parsed on the
// main loop, still delivered on a later turn; a trips save whose archive and
// list would stay as they are reads neither; a step walks the uploaded points
// once; the store finds a step's points a little past the last one found
// before asking its index). Side by side, alternating, two runs each, load
// about 1 (app_share, app's ms a call, main-loop CPU ms a call):
//   before  20,000: 0.050 1.60 0.79 | 0.051 1.66 0.84   40,000: 0.047 1.50 0.85 | 0.057 1.86 1.11
//   after   20,000: 0.034 1.08 0.59 | 0.040 1.27 0.64   40,000: 0.037 1.17 0.67 | 0.045 1.44 0.76
// Under load the share rises on both sides and 5% is not always kept: load
// about 6, one run each, before 0.080 and 0.078, after 0.066 and 0.055 (the
// hand-overs between threads, three a call, wait for a free core); load about
// 9, with the queues and parse changes only, 0.082 before and 0.056 after,
// both lengths. The main loop's top at 40,000 points now: the
// store's snapshot 19% (archiving the step's points 8%, the same-order check
// 4%, copying the runs' list 3%), the photo post's file read and decode 9%,
// the trips save 5% (archiving the trip to compare), the track points' JSON
// 5%, the toast 5%, starting transfers 4%, firstPendingPointIndex 2%, index
// lookups 0.5%, thread creation none. What still grows with the length: the
// two address walks (the store's same-order check, the trip's uploaded
// prefix; both needed while `points` can change anywhere unseen) and the
// runs' list, about 40 us a call at 40,000 points; and the track points per
// call (a trip twice as long sends twice the points in about as many calls),
// whose archiving and JSON cost follows the points, not the calls.
// A row of 1,000 photos and 40,000 track points keeps the first row's mix
// (a photo every 40 track points), so a call carries the same work and only
// the trip's length differs. Quiet machine (load 0.2-1.2), two runs:
//                          20,000 / 500   40,000 / 500   40,000 / 1,000
//   app_share              0.039, 0.045   0.038, 0.044   0.034, 0.043
//   main-loop CPU a call   0.58, 0.71 ms  0.62, 0.68 ms  0.54, 0.64 ms
// Under load (about 4.5): 0.043-0.045, 0.048-0.050 and 0.047; at about 11,
// 0.063, 0.061 and 0.070 (the hand-overs wait for a core).
// Then the waypoint upload reads, scales and encodes its photo on the shared
// background queue instead of the main loop. Side by side, alternating, two
// runs each, load 0.2-5.8 (app_share; main-loop CPU ms a call):
//                20,000 / 500          40,000 / 500          40,000 / 1,000
//   before  0.046, 0.045; 0.70, 0.63  0.043, 0.039; 0.67, 0.63  0.040, 0.044; 0.61, 0.69
//   after   0.046, 0.043; 0.51, 0.49  0.046, 0.044; 0.57, 0.53  0.043, 0.047; 0.49, 0.55
// The main loop is freed of about a fifth of its work a call, with photos
// of 320 x 240 here (a kept photo may have 25 times the pixels), but the
// share is the same within the noise: the read is one more hand-over
// between threads, and the call still waits for it.
//
// Then each call was timed stage by stage (the server's answer written, the
// network thread's receipt, the main loop's delivery, the next transfer's
// start, its first bytes out, the server's handler; 1,040 calls, 30 ms):
// about 1.5 ms from one answer to the next call, in three parts. (1) The
// test server's idle kept-alive connections poll for 10 ms and then sleep
// for 1 ms; with a call every 33 ms on each of two connections, the next
// request nearly always met the sleep: 0.55 ms of a token call was the
// server waking up. (2) After the token answer, the photo was read and
// decoded (0.26 ms), the post built, and the photo encoded on the
// accessor's queue (0.19 ms), three hand-overs between threads: 0.75 ms.
// (3) Every form opened its own connection (so that libcurl could not
// repeat it silently), a handshake and a new server thread per post.
// After (the test server waits for the next request without napping; the
// photo is read and encoded while the token call is out, for the step the
// last upload took, and read again when the photo changed meanwhile; a
// form reuses a kept-alive connection and refuses the second connection
// libcurl would repeat it on): both kinds of call take about 0.8 ms, of
// which the main loop's step 0.2 ms, libcurl's send and receipt about
// 0.25 ms, the server's reading 0.05-0.15 ms, hand-overs the rest.
// Side by side, alternating, two runs each, load 0.1-4 (app_share; app's
// ms a call):
//                 20,000 / 500   restored       40,000 / 500   40,000 / 1,000
//   before        0.053, 0.054   0.053, 0.053   0.060, 0.054   0.056, 0.051
//                 1.73, 1.77     1.74, 1.74     1.96, 1.77     1.83, 1.66
//   after         0.029, 0.035   0.033, 0.035   0.030, 0.036   0.032, 0.034
//                 0.91, 1.12     1.06, 1.11     0.97, 1.15     1.01, 1.09
// Under load (six busy threads on eight cores), one run each: before
// 0.052, 0.050, 0.053; after 0.033, 0.035, 0.032 (20,000 / 500, 40,000 /
// 500, 40,000 / 1,000). The share does not grow with the trip's length.
#include <time.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraSyncService.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraNetHooks.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/http/Reachability.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/TempHome.h"

namespace {

using Clock = std::chrono::steady_clock;
using Reply = rltest::ApiFixture::Reply;

constexpr uint64_t kTripId = 77;
constexpr double kT0 = 1400000000;

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// The server's side: when each call arrived and when its answer was
// written, so the gaps between an answer and the next call can be summed.
struct CallLog {
    std::mutex mutex;
    std::vector<Clock::time_point> arrivals, answers;
    void arrived() {
        std::lock_guard lock(mutex);
        arrivals.push_back(Clock::now());
    }
    void answered() {
        std::lock_guard lock(mutex);
        answers.push_back(Clock::now());
    }
};

struct SyncHome {
    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<OstraTrip> trip = std::make_shared<OstraTrip>();
    CallLog log;

    // restored: the pass runs after a launch, over the points read back from
    // their file (the track points as rows), not over the recorded objects.
    SyncHome(int photos, int trackpoints, double latency, bool restored) {
        setOstraAPIBase(api.baseUrl());
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        OstraNetHooks::shared().showToast = [](const std::string&, int) {};
        OstraNetHooks::shared().showAlert = [](const std::string&, const std::string&, const std::string&) {};
        api.onAnswered([this](const std::string&, const std::string&) { log.answered(); });
        const std::string trips = "/trips/" + std::to_string(kTripId);
        int nextId = 1;
        auto answer = [this, latency](Json body) {
            return [this, latency, body](const rltest::RecordedRequest&) {
                log.arrived();
                return Reply::json(body).after(latency);
            };
        };
        api.on("GET", "/misc/qiniu_upload_token/", answer({{"enabled", false}}));
        api.on("POST", trips + "/add_trackpoints/", answer({{"ok", true}}));
        api.on("POST", trips + "/add_waypoint/", [this, latency, nextId](const rltest::RecordedRequest&) mutable {
            log.arrived();
            return Reply::json({{"id", nextId++}}).after(latency);
        });

        auto model = OstraModel::sharedInstance();
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = 5;
        model->setCurrentUserInfo(user);
        trip->travelId = kTripId;
        trip->setIsCreatedInServer(true);
        trip->shouldUpload = true;
        model->setCurrentTripInfo(trip);

        // A track point a second; a photo among every run of track points.
        const int every = photos > 0 ? trackpoints / photos : trackpoints + 1;
        const auto photo = gfx::Image::fromColor({0.3, 0.6, 0.2, 1}, 320, 240);
        trip->points.reserve(photos + trackpoints);
        int photoCount = 0;
        for (int i = 0; i < trackpoints; ++i) {
            auto point = std::make_shared<OstraWaypoint>();
            point->setType(OstraWaypointType::Trackpoint);
            point->date = core::Date(kT0 + i);
            point->lastModified = point->date;
            point->setCoordinate({39.9 + i * 1e-5, 116.4});
            trip->points.push_back(std::move(point));
            if (photoCount < photos && i % every == every / 2) {
                auto waypoint = std::make_shared<OstraWaypoint>();
                waypoint->setType(OstraWaypointType::Photo);
                waypoint->date = core::Date(kT0 + i + 0.5);
                waypoint->lastModified = waypoint->date;
                waypoint->setCoordinate({39.9 + i * 1e-5, 116.4});
                waypoint->countryCode = "CN";
                waypoint->province = "Beijing";
                waypoint->city = "Beijing";
                waypoint->note = "photo " + std::to_string(photoCount);
                waypoint->setImage(photo);
                trip->points.push_back(std::move(waypoint));
                ++photoCount;
            }
        }
        // The photos were saved when they were taken.
        model->localCache->doSaveWork();
        if (restored)
            if (auto read = model->localCache->trackpoints()) trip->points = std::move(*read);
        core::RunLoop::main().runUntil([] { return false; }, 0.01);
    }
    ~SyncHome() { http::Reachability::setForcedStatus(std::nullopt); }
};

void BM_SyncTripToLoopbackServer(benchmark::State& state) {
    const int photos = static_cast<int>(state.range(0));
    const int trackpoints = static_cast<int>(state.range(1));
    const double latency = static_cast<double>(state.range(2)) / 1000.0;
    size_t calls = 0, steps = 0;
    double total = 0, outside = 0, mainCpu = 0, server = 0;
    bool finished = true;
    for (auto _ : state) {
        state.PauseTiming();
        SyncHome home(photos, trackpoints, latency, state.range(3) != 0);
        auto service = OstraSyncService::sharedInstance();
        state.ResumeTiming();

        const auto start = Clock::now();
        const double cpuStart = threadCpuSeconds();
        service->timeToCheck();
        finished = core::RunLoop::main().runUntil(
            [&] { return service->status() == OstraSyncStatus::Idle && home.trip->pendingPoints().empty(); }, 3600);
        const double cpuEnd = threadCpuSeconds();
        const auto end = Clock::now();

        state.PauseTiming();
        const double seconds = std::chrono::duration<double>(end - start).count();
        std::vector<Clock::time_point> arrivals, answers;
        {
            std::lock_guard lock(home.log.mutex);
            arrivals = home.log.arrivals;
            answers = home.log.answers;
        }
        // Before the first call, and from each answer until the next call;
        // the server's own time (its latency, compressing the answer) is not the app's.
        auto span = [](Clock::time_point from, Clock::time_point to) {
            return std::max(0.0, std::chrono::duration<double>(to - from).count());
        };
        double gaps = arrivals.empty() ? seconds : span(start, arrivals.front());
        for (size_t i = 1; i < arrivals.size() && i <= answers.size(); ++i) gaps += span(answers[i - 1], arrivals[i]);
        if (!answers.empty()) gaps += span(answers.back(), end);
        double served = 0;
        for (size_t i = 0; i < arrivals.size() && i < answers.size(); ++i) served += span(arrivals[i], answers[i]);
        server = served;
        calls = arrivals.size();
        size_t batches = home.api.requestCount("/trips/" + std::to_string(kTripId) + "/add_trackpoints/");
        size_t posts = home.api.requestCount("/trips/" + std::to_string(kTripId) + "/add_waypoint/");
        steps = batches + posts;
        total = seconds;
        outside = gaps;
        mainCpu = cpuEnd - cpuStart;
        state.SetIterationTime(seconds);
        service.reset();
        state.ResumeTiming();
    }
    if (!finished) state.SkipWithError("the pass did not finish");
    state.counters["calls"] = static_cast<double>(calls);
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["pass_s"] = total;
    state.counters["app_ms_per_call"] = calls ? outside * 1000 / calls : 0;
    state.counters["app_share"] = total > 0 ? outside / total : 0;
    state.counters["server_ms_per_call"] = calls ? server * 1000 / calls : 0;
    state.counters["main_cpu_ms_per_call"] = calls ? mainCpu * 1000 / calls : 0;
}
BENCHMARK(BM_SyncTripToLoopbackServer)
    ->ArgNames({"photos", "trackpoints", "latency_ms", "restored"})
    ->Args({500, 20000, 0, 0})
    ->Args({500, 20000, 30, 0})
    ->Args({500, 20000, 30, 1})
    ->Args({500, 40000, 30, 0})
    ->Args({1000, 40000, 30, 0})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
