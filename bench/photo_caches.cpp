// The image caches against what they stand on, each beside its baseline in
// the same run:
// - a memory hit of the shared image cache against a bare
//   std::unordered_map lookup of the same key;
// - a disk hit (a 1600 x 1200 JPEG file, memory empty) against a bare
//   libjpeg-turbo decode of the same file;
// - 200 image views asking for 20 URLs through the app's image loader
//   (one download per URL, cache stores, 200 views served) against 20 bare
//   transport GETs of the same URLs, both from the loopback test server.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/model/OstraModel.h"
#include "app/photo/OstraImageCache.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "app/photo/XJImageCache.h"
#include "bench/BareJpeg.h"
#include "platform/core/Files.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/http/Reachability.h"
#include "platform/http/Transport.h"
#include "platform/ui/ImageView.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/ImageSamples.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using Reply = rltest::ApiFixture::Reply;

// Pairs each use of the shared image cache with a benchmark that does the bare work on equal
// input: the same keys, the same JPEG bytes or an equal test server. Input is prepared before the
// timed loop, and the disk and download rounds empty the cache so that each takes the same path as
// the one before. The cache is one shared object, so a benchmark makes its temporary home before
// asking for it, then fills or empties it itself.
std::vector<std::string> keys(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back("http://photos.example/trips/77/waypoints/" + std::to_string(i) + ".jpg");
    return out;
}

// --- Memory hit ---------------------------------------------------------------------------

void BM_MemoryHit_XJImageCache(benchmark::State& state) {
    rltest::TempHome home;
    auto cache = XJImageCache::sharedImageCache();
    auto names = keys(20);
    auto picture = std::make_shared<const gfx::Image>(gfx::Image::fromColor({0.2, 0.4, 0.6, 1}, 8, 8));
    for (const auto& k : names) cache->storeImage(picture, k, false);
    size_t i = 0;
    // The index wraps after 20 names (i = 20 asks for name 0 again), so each lookup is for a key
    // stored above.
    for (auto _ : state) benchmark::DoNotOptimize(cache->imageFromMemoryCacheForKey(names[i++ % names.size()]));
}
BENCHMARK(BM_MemoryHit_XJImageCache);

void BM_MemoryHit_Baseline_UnorderedMap(benchmark::State& state) {
    auto names = keys(20);
    auto picture = std::make_shared<const gfx::Image>(gfx::Image::fromColor({0.2, 0.4, 0.6, 1}, 8, 8));
    std::unordered_map<std::string, std::shared_ptr<const gfx::Image>> map;
    for (const auto& k : names) map[k] = picture;
    size_t i = 0;
    for (auto _ : state) {
        auto it = map.find(names[i++ % names.size()]);
        // A found entry is copied out as a shared_ptr, so the time includes a reference count
        // change besides the lookup; a miss would give an empty pointer.
        benchmark::DoNotOptimize(it == map.end() ? nullptr : it->second);
    }
}
BENCHMARK(BM_MemoryHit_Baseline_UnorderedMap);

// --- Disk hit -----------------------------------------------------------------------------

const std::string& photoJpeg() {
    // Encoded on the first call and kept for the process, so the cache and the bare decoder read
    // identical bytes.
    static const std::string bytes = rltest::sampleJpeg(1600, 1200, 0.9);
    return bytes;
}

void BM_DiskHit_XJImageCache(benchmark::State& state) {
    rltest::TempHome home;
    auto cache = XJImageCache::sharedImageCache();
    const std::string key = keys(1)[0];
    const auto& jpeg = photoJpeg();
    // The file goes straight to the path the cache derives from the key, not through the cache's
    // own store, so the directory has to exist first.
    if (!core::createDirectories(cache->diskCachePath) ||
        !core::writeAtomically(cache->defaultCachePathForKey(key), jpeg)) {
        state.SkipWithError("cannot write the cache file");
        return;
    }
    for (auto _ : state) {
        // Without this, an image left in memory by the round before could answer instead of the
        // file. The clearing itself is inside the measured time.
        cache->clearMemory();
        auto image = cache->imageFromDiskCacheForKey(key);
        if (!image) state.SkipWithError("no image");
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_DiskHit_XJImageCache)->Unit(benchmark::kMillisecond);

// Reads the file and decodes it to RGB, straight on libjpeg-turbo.
size_t bareDecode(const std::string& path) {
    auto data = core::readData(path);
    // This helper has no benchmark state to report an error to, so an unreadable file ends the
    // process.
    if (!data) std::abort();
    // Returning the size gives the caller a result that depends on the decode: 1600 x 1200 x 3 =
    // 5,760,000 values for the photo.
    return barejpeg::decode(data->data(), data->size()).pixels.size();
}

void BM_DiskHit_Baseline_LibjpegDecode(benchmark::State& state) {
    rltest::TempHome home;
    const std::string path = (home.root() / "photo.jpg").string();
    if (!core::writeAtomically(path, photoJpeg())) {
        state.SkipWithError("cannot write the file");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(bareDecode(path));
}
BENCHMARK(BM_DiskHit_Baseline_LibjpegDecode)->Unit(benchmark::kMillisecond);

// --- 200 views on 20 URLs -----------------------------------------------------------------

struct Server {
    rltest::TempHome home;
    rltest::ApiFixture api;
    std::vector<std::string> urls;
    Server() {
        // Forced so that the status the app sees does not depend on the machine's own network.
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        const std::string jpeg = rltest::sampleJpeg(290, 218);
        for (int i = 0; i < 20; ++i) {
            const std::string path = "/photos/" + std::to_string(i) + ".jpg";
            api.on("GET", path, Reply::text(jpeg, "image/jpeg"));
            urls.push_back(api.url(path));
        }
    }
};

void BM_TwoHundredViews_ImageLoader(benchmark::State& state) {
    Server server;
    auto cache = XJImageCache::sharedImageCache();
    OstraModel::sharedInstance();  // the loader comes with the app state
    std::vector<std::shared_ptr<ui::ImageView>> views;
    for (int i = 0; i < 200; ++i) views.push_back(ui::ImageView::create({0, 0, 290, 218}));
    for (auto _ : state) {
        // Every round downloads again: nothing in memory or on disk.
        state.PauseTiming();
        cache->clearMemory();
        cache->syncClearDisk();
        // The wait below takes any image as a served view, so pictures from the round before would
        // end it at once.
        for (auto& v : views) v->setImage(nullptr);
        state.ResumeTiming();
        // Views 0, 20, 40 up to 180 ask for the same address: ten views for each of the 20 URLs.
        for (size_t i = 0; i < views.size(); ++i)
            ImageCache::setImageWithUrlFromImageCache(views[i], server.urls[i % server.urls.size()], nullptr);
        bool all = rltest::runUntil([&] {
            for (const auto& v : views)
                if (!v->image()) return false;
            return true;
        });
        if (!all) state.SkipWithError("views not served");
    }
    // Work still queued by the cache has to end here, while the temporary home exists: `server`
    // takes it away on return.
    cache->ioQueue->waitIdle();
    // The server's count covers the whole run, so it is divided by the rounds: 20 means each URL
    // was downloaded once a round, 200 would mean one download per view.
    state.counters["GETs per round"] =
        benchmark::Counter(double(server.api.requestCount()) / double(state.iterations()));
}
BENCHMARK(BM_TwoHundredViews_ImageLoader)->Unit(benchmark::kMillisecond);

void BM_TwoHundredViews_Baseline_TwentyGets(benchmark::State& state) {
    Server server;
    for (auto _ : state) {
        int done = 0;
        for (const auto& url : server.urls) {
            http::Request request;
            request.url = url;
            http::TransferCallbacks callbacks;
            callbacks.completion = [&done](http::Response) { ++done; };
            // All 20 transfers are started before the wait, so they may overlap. Their responses
            // are dropped: no image is decoded, cached or shown here.
            http::Transport::shared().start(std::move(request), std::move(callbacks));
        }
        if (!rltest::runUntil([&] { return done == int(server.urls.size()); })) state.SkipWithError("GETs not done");
    }
}
BENCHMARK(BM_TwoHundredViews_Baseline_TwentyGets)->Unit(benchmark::kMillisecond);

}  // namespace
