// Picked photos sent to a trip already on the server, one after the other:
// 20 library photos (1600 x 1200 JPEGs) against the test server on
// loopback, each photo three calls (upload token, the photo to the upload
// service, the waypoint post), the server answering each after a set
// latency (0 or 30 ms). Reported per photo: the app's time outside the
// network (making the waypoint from the library photo, scaling and
// encoding it, reading each answer and building the next call: the time
// from one answer until the next call reaches the server) beside the
// server's time for the photo's round trips. The baseline makes the same
// three calls per photo with the transport alone and bytes ready, so its
// app time is the transport's own share.
//
// Release build, medians of 3 repetitions (8 shared cores, load about 7):
//   latency  batch: app / round trips per photo   transport alone: app / round trips
//    0 ms     34.3 ms /  1.7 ms                     1.0 ms /  0.9 ms
//   30 ms     32.3 ms / 92.8 ms                     1.5 ms / 92.1 ms
// Each photo costs the app about 32 ms (reading the 1600 x 1200 library
// photo into a waypoint, JPEG encoding, building the calls) beside about
// 93 ms of its three round trips at 30 ms: a batch of 20 takes 2.5 s, of
// which 1.9 s is the network.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/model/OstraTrip.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraNetHooks.h"
#include "app/trip/OstraRemotePhotoBatch.h"
#include "platform/core/Files.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Exif.h"
#include "platform/graphics/Image.h"
#include "platform/http/Reachability.h"
#include "platform/http/Transport.h"
#include "platform/media/Asset.h"
#include "platform/outside/PhotoUploader.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/ImageSamples.h"
#include "tests/support/TempHome.h"

namespace {

using Clock = std::chrono::steady_clock;
using Reply = rltest::ApiFixture::Reply;

constexpr int kPhotos = 20;
constexpr const char* kTokenPath = "/misc/qiniu_upload_token/";
constexpr const char* kAddPath = "/trips/77/add_waypoint/";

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

struct NoEditor : OstraRemotePhotoBatchDelegate {
    void showWVProgressHUDWithText(const std::string&) override {}
    void hideWVProgressHUD() override {}
    void modelDidLoad() override {}
    void finalizeAddingPhotos() override {}
};

struct BatchHome {
    rltest::TempHome home;
    rltest::ApiFixture api;
    CallLog log;
    std::vector<std::shared_ptr<media::Asset>> assets;
    std::string jpeg;

    explicit BatchHome(double latency) {
        setOstraAPIBase(api.baseUrl());
        outside::PhotoUploader::setUploadHost(api.baseUrl());
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        OstraNetHooks::shared().showToast = [](const std::string&, int) {};
        api.onAnswered([this](const std::string&, const std::string&) { log.answered(); });
        int nextId = 1;
        api.on("GET", kTokenPath, [this, latency](const rltest::RecordedRequest&) {
            log.arrived();
            return Reply::json({{"enabled", true}, {"token", "tk"}}).after(latency);
        });
        api.on("POST", "/", [this, latency](const rltest::RecordedRequest& r) {
            log.arrived();
            return Reply::json({{"key", r.formValue("key").value_or("")}}).after(latency);
        });
        api.on("POST", kAddPath, [this, latency, nextId](const rltest::RecordedRequest&) mutable {
            log.arrived();
            return Reply::json({{"id", nextId++}}).after(latency);
        });
        jpeg = rltest::sampleJpeg(1600, 1200);
        for (int i = 0; i < kPhotos; ++i) {
            const std::string name = "p" + std::to_string(i) + ".jpg";
            const auto file = home.root() / "Pictures" / name;
            (void)core::writeAtomically(file, core::Data(jpeg.begin(), jpeg.end()));
            assets.push_back(std::make_shared<media::Asset>(file, name));
        }
    }
    ~BatchHome() { http::Reachability::setForcedStatus(std::nullopt); }

    // The app's time outside the server from `start` to `end`, and the server's.
    std::pair<double, double> split(Clock::time_point start, Clock::time_point end) {
        std::lock_guard lock(log.mutex);
        auto span = [](Clock::time_point from, Clock::time_point to) {
            return std::max(0.0, std::chrono::duration<double>(to - from).count());
        };
        const auto& in = log.arrivals;
        const auto& out = log.answers;
        double app = in.empty() ? span(start, end) : span(start, in.front());
        for (size_t i = 1; i < in.size() && i <= out.size(); ++i) app += span(out[i - 1], in[i]);
        if (!out.empty()) app += span(out.back(), end);
        double server = 0;
        for (size_t i = 0; i < in.size() && i < out.size(); ++i) server += span(in[i], out[i]);
        return {app, server};
    }
};

void report(benchmark::State& state, double app, double server, size_t calls) {
    state.counters["calls"] = static_cast<double>(calls);
    state.counters["app_ms_per_photo"] = app * 1000 / kPhotos;
    state.counters["round_trips_ms_per_photo"] = server * 1000 / kPhotos;
}

void BM_RemotePhotoBatch(benchmark::State& state) {
    const double latency = static_cast<double>(state.range(0)) / 1000.0;
    double app = 0, server = 0;
    size_t calls = 0;
    bool finished = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto home = std::make_unique<BatchHome>(latency);
        auto trip = std::make_shared<OstraTrip>();
        trip->travelId = 77;
        auto editor = std::make_shared<NoEditor>();
        auto batch = OstraRemotePhotoBatch::create(trip, editor);
        batch->selectedAssets = home->assets;
        state.ResumeTiming();

        const auto start = Clock::now();
        batch->addMultiplePhotosAdding();
        finished = core::RunLoop::main().runUntil([&] { return !batch->isRunning(); }, 600) &&
                   trip->points.size() == static_cast<size_t>(kPhotos);
        const auto end = Clock::now();

        state.PauseTiming();
        std::tie(app, server) = home->split(start, end);
        calls = home->api.requestCount();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        batch.reset();
        core::waitGlobalIdle();
        home.reset();
        state.ResumeTiming();
    }
    if (!finished) state.SkipWithError("the batch did not finish");
    report(state, app, server, calls);
}

// The same calls with the transport alone: nothing to decode or build.
void BM_RemotePhotoBatchRoundTripsOnly(benchmark::State& state) {
    const double latency = static_cast<double>(state.range(0)) / 1000.0;
    double app = 0, server = 0;
    size_t calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto home = std::make_unique<BatchHome>(latency);
        const core::Data photo(home->jpeg.begin(), home->jpeg.end());
        state.ResumeTiming();

        const auto start = Clock::now();
        int step = 0;
        std::vector<std::shared_ptr<http::Transfer>> transfers;
        std::function<void()> next = [&] {
            if (step == 3 * kPhotos) return;
            http::Request request;
            const int kind = step % 3;
            request.method = kind == 0 ? "GET" : "POST";
            request.url = home->api.url(kind == 0 ? kTokenPath : kind == 1 ? "/" : kAddPath);
            if (kind == 1) request.fileParts.push_back(http::FilePart{"file", "p.jpg", "image/jpeg", photo});
            if (kind == 2) request.formFields.push_back({"time", "1400000000"});
            http::TransferCallbacks callbacks;
            callbacks.completion = [&](http::Response) {
                ++step;
                next();
            };
            transfers.push_back(http::Transport::shared().start(std::move(request), std::move(callbacks)));
        };
        next();
        core::RunLoop::main().runUntil([&] { return step == 3 * kPhotos; }, 600);
        const auto end = Clock::now();

        state.PauseTiming();
        std::tie(app, server) = home->split(start, end);
        calls = home->api.requestCount();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        home.reset();
        state.ResumeTiming();
    }
    report(state, app, server, calls);
}

BENCHMARK(BM_RemotePhotoBatch)
    ->ArgName("latency_ms")
    ->Arg(0)
    ->Arg(30)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemotePhotoBatchRoundTripsOnly)
    ->ArgName("latency_ms")
    ->Arg(0)
    ->Arg(30)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
