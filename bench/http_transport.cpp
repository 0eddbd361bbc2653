// The transport against plain libcurl over loopback, and a GET answered
// from the download cache. Build in Release.
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <string>

#include "platform/core/RunLoop.h"
#include "platform/http/DownloadCache.h"
#include "platform/http/Transport.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/TempHome.h"

namespace {

using Reply = rltest::ApiFixture::Reply;
// Times small GETs over loopback through the app's transport and through a reused libcurl handle,
// then a GET answered from the download cache. All three use one local server, created on first
// use. The transport answers through a callback, so a helper turns the main run loop until the
// answer is in, which makes each request sequential like curl's blocking call. Both GET rows send
// this many requests per iteration, so their times compare directly.
constexpr int kRequests = 1000;

struct Loopback {
    // The home is declared before the server, so it is set up first and removed last.
    rltest::TempHome home;
    rltest::ApiFixture api;
    Loopback() {
        api.on("GET", "/small", Reply::json({{"ok", true}, {"id", 1}}));
        api.on("GET", "/cached", Reply::json({{"ok", true}, {"items", {1, 2, 3}}}).header("Cache-Control", "max-age=3600"));
    }
};

// The library may call a benchmark function several times while it settles the iteration count;
// the static keeps one server and one home for all those calls.
Loopback& loopback() {
    static Loopback l;
    return l;
}

http::Response runToEnd(const http::Request& request) {
    bool done = false;
    http::Response out;
    http::TransferCallbacks callbacks;
    callbacks.completion = [&](http::Response r) {
        out = std::move(r);
        done = true;
    };
    http::Transport::shared().start(request, std::move(callbacks));
    core::RunLoop::main().runUntil([&] { return done; }, 30);
    return out;
}

void BM_TransportSequentialGets(benchmark::State& state) {
    auto& l = loopback();
    http::Request request;
    request.url = l.api.url("/small");
    for (auto _ : state) {
        // Drops the requests the fixture has recorded, so they don't pile up over the run. The
        // curl loop does the same, so both rows carry the cost.
        l.api.clearRequests();
        for (int i = 0; i < kRequests; ++i) {
            http::Response r = runToEnd(request);
            if (r.statusCode != 200) state.SkipWithError("transport request failed");
            benchmark::DoNotOptimize(r.body.data());
        }
    }
    // Counts requests, not iterations: 5 iterations make 5,000 items, and a row showing 250 ms
    // means 0.25 ms a request.
    state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_TransportSequentialGets)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// libcurl may deliver a body in several pieces, hence the append. Returning anything but the full
// byte count would make it abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

void BM_CurlEasySequentialGets(benchmark::State& state) {
    auto& l = loopback();
    std::string url = l.api.url("/small");
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");  // as the transport asks
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    for (auto _ : state) {
        l.api.clearRequests();
        for (int i = 0; i < kRequests; ++i) {
            // The callback only appends, so without this the bodies would run together.
            body.clear();
            long status = 0;
            if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("curl request failed");
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            // An HTTP error status still counts as a successful transfer for curl, so the status
            // is checked separately.
            if (status != 200) state.SkipWithError("curl request failed");
            benchmark::DoNotOptimize(body.data());
        }
    }
    curl_easy_cleanup(curl);
    state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_CurlEasySequentialGets)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_DownloadCacheHit(benchmark::State& state) {
    // Comes first so that the temporary home exists before the shared cache is asked for.
    auto& l = loopback();
    http::Request request;
    request.url = l.api.url("/cached");
    request.downloadCache = http::DownloadCache::sharedCache();
    request.cachePolicy = http::kRevalidateStaleCache | http::kFallBackToCacheOnFailure;
    request.cacheStoragePolicy = http::CacheStoragePolicy::kCachePermanently;
    runToEnd(request);  // stores the answer, fresh for an hour
    for (auto _ : state) {
        http::Response r = runToEnd(request);
        if (!r.fromCache) state.SkipWithError("not answered from the cache");
        benchmark::DoNotOptimize(r.body.data());
    }
    state.SetItemsProcessed(state.iterations());
}
// One iteration is a single request here, hence microseconds instead of milliseconds.
BENCHMARK(BM_DownloadCacheHit)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
