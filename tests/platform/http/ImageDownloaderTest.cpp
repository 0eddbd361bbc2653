// The image downloader against the loopback fixture: sharing one fetch,
// cancelling, progress, failures, GIFs and the cache it asks and fills.
#include <map>
#include <tuple>

#include "platform/graphics/Image.h"
#include "platform/http/ImageDownloader.h"
#include "tests/platform/http/HttpTestSupport.h"
#include "tests/support/ImageSamples.h"

namespace {

using namespace rltest;
using http::ImageCacheType;
using http::ImagePtr;
using Reply = ApiFixture::Reply;

// A cache that keeps everything in maps and answers disk lookups a turn later.
struct MapCache : http::ImageCache {
    // Tests write into these maps directly to plant a hit in one of the two tiers. Stores made by
    // the downloader land in memory and, when asked for, in disk as well.
    std::map<std::string, ImagePtr> memory, disk;
    struct Store {
        std::string key;
        size_t bytes;
        bool toDisk;
    };
    // One entry for each storeDownloadedImage call, in call order. Planting an image straight into
    // the maps adds nothing here, so the list shows only what the downloader stored.
    std::vector<Store> stores;
    int lookups = 0;

    // A miss is a null image. find() is used so that asking for an unknown key does not insert an
    // empty entry.
    ImagePtr imageFromMemory(const std::string& key) override {
        auto it = memory.find(key);
        return it == memory.end() ? nullptr : it->second;
    }
    // A memory hit calls done before this method returns and gives back null, as nothing is left
    // to cancel. Otherwise done runs on a later turn of the main loop, and the returned flag can
    // still stop it. A miss is also reported, with a null image and the type Disk.
    std::shared_ptr<http::CancelFlag> queryDiskCache(const std::string& key,
                                                     std::function<void(ImagePtr, ImageCacheType)> done) override {
        ++lookups;
        if (auto image = imageFromMemory(key)) {
            done(image, ImageCacheType::Memory);
            return nullptr;
        }
        auto flag = std::make_shared<http::CancelFlag>();
        // Counted first, because operator[] on a missing key would add a null entry to the map.
        ImagePtr found = disk.count(key) ? disk[key] : nullptr;
        // The block outlives this frame, so it holds copies. The flag is read when the block runs,
        // not when it is posted, so a cancel made between the two still silences the answer.
        core::dispatchMain([flag, found, done] {
            if (!flag->isCancelled()) done(found, ImageCacheType::Disk);
        });
        return flag;
    }
    // Records the size of the encoded bytes, not of the decoded image, so a test can compare it
    // with the body that was served.
    void storeDownloadedImage(ImagePtr image, const core::Data& bytes, const std::string& key, bool toDisk) override {
        stores.push_back({key, bytes.size(), toDisk});
        memory[key] = image;
        if (toDisk) disk[key] = image;
    }
};

// What one caller heard. The type starts as None, which is also what a network image reports, so
// None means something only together with a completion count of 1.
struct Outcome {
    int completions = 0;
    ImagePtr image;
    std::optional<core::Error> error;
    ImageCacheType type = ImageCacheType::None;
    std::vector<std::pair<int64_t, int64_t>> progress;
};

class ImageDownloaderTest : public HttpTest {
protected:
    std::shared_ptr<http::ImageDownloader> downloader = std::make_shared<http::ImageDownloader>();
    // The fixture keeps its own reference after handing the cache to the downloader, so tests can
    // plant images before a download and read the stores after it.
    std::shared_ptr<MapCache> cache = std::make_shared<MapCache>();
    const std::string jpeg = sampleJpeg(300, 200);

    void SetUp() override { downloader->setCache(cache); }

    // Both callbacks write through a reference to out, so out has to live until the download has
    // completed or been cancelled.
    std::shared_ptr<http::ImageDownloadOperation> start(const std::string& url, Outcome& out, unsigned options = 0) {
        return downloader->download(
            url, options, [&out](int64_t got, int64_t expected) { out.progress.emplace_back(got, expected); },
            [&out](ImagePtr image, const std::optional<core::Error>& error, ImageCacheType type) {
                ++out.completions;
                out.image = std::move(image);
                out.error = error;
                out.type = type;
            });
    }
    // Waits until each listed outcome has completed at least once, then drains the loop so that a
    // surplus completion shows up in the counts. An outcome that is expected to stay silent must
    // not be listed, or the wait runs into its time limit.
    bool settle(const std::vector<Outcome*>& outcomes) {
        bool done = runUntil([&] {
            for (auto* o : outcomes)
                if (o->completions == 0) return false;
            return true;
        });
        drain();
        return done;
    }
};

TEST_F(ImageDownloaderTest, TwoCallersOfOneUrlShareOneGet) {
    // The 0.3 s delay keeps the first fetch open long enough for the second caller to join it.
    api.on("GET", "/p/a.jpg", Reply::text(jpeg, "image/jpeg").after(0.3));
    Outcome first, second;
    auto op1 = start(api.url("/p/a.jpg"), first);
    // Once the server has the request, the cache lookup is over and the fetch is running, so the
    // second call has to join a running fetch rather than a pending lookup.
    ASSERT_TRUE(runUntil([&] { return api.requestCount() == 1; }));
    auto op2 = start(api.url("/p/a.jpg"), second);
    ASSERT_TRUE(settle({&first, &second}));
    EXPECT_EQ(api.requestCount("/p/a.jpg"), 1u);
    for (auto* o : {&first, &second}) {
        EXPECT_EQ(o->completions, 1);
        ASSERT_TRUE(o->image);
        EXPECT_EQ(o->image->pixelWidth(), 300);
        EXPECT_EQ(o->type, ImageCacheType::None);
    }
    // Compares pointers, not pixels: both callers must hold the very same image object.
    EXPECT_EQ(first.image, second.image) << "one decode serves both";
    EXPECT_EQ(api.lastRequest().header("Accept").value_or(""), "image/*");
    // Two callers, but a single store, since the fetch they share fills the cache once.
    ASSERT_EQ(cache->stores.size(), 1u);
    EXPECT_EQ(cache->stores[0].key, api.url("/p/a.jpg"));
    EXPECT_EQ(cache->stores[0].bytes, jpeg.size()) << "the bytes as received are stored";
    EXPECT_TRUE(cache->stores[0].toDisk);
    EXPECT_EQ(downloader->runningFetches(), 0u);
}

TEST_F(ImageDownloaderTest, ACancelledCallerHearsNothingAndTheLastOneStopsTheFetch) {
    api.on("GET", "/p/slow.jpg", Reply::text(jpeg, "image/jpeg").after(0.5));
    api.on("GET", "/p/other.jpg", Reply::text(jpeg, "image/jpeg"));
    Outcome kept, dropped;
    auto a = start(api.url("/p/slow.jpg"), dropped);
    auto b = start(api.url("/p/slow.jpg"), kept);
    ASSERT_TRUE(runUntil([&] { return api.requestCount() == 1; }));
    // One of two callers leaves. The fetch has to go on for b, which still gets its image below.
    a->cancel();
    ASSERT_TRUE(settle({&kept}));
    EXPECT_EQ(dropped.completions, 0);
    EXPECT_TRUE(dropped.progress.empty());
    EXPECT_TRUE(kept.image);

    // Cancelling before the lookup ran, and cancelling the only caller mid-fetch.
    Outcome early, alone, marker;
    start(api.url("/p/other.jpg"), early)->cancel();
    // The query makes this a different URL and so a fetch of its own. The count of two below is
    // the first slow fetch plus this one; the early download adds none.
    auto c = start(api.url("/p/slow.jpg?again"), alone);
    ASSERT_TRUE(runUntil([&] { return api.requestCount() == 2; }));
    c->cancel();
    // The downloader forgets the fetch within cancel() itself, before the loop turns again. The
    // transport may let go a little later, so the next line polls for it.
    EXPECT_EQ(downloader->runningFetches(), 0u);
    EXPECT_TRUE(runUntil([] { return http::Transport::shared().activeTransfers() == 0; }));
    start(api.url("/p/other.jpg?marker"), marker);  // runs after anything left behind
    // Only the marker is waited for. The early and alone outcomes are meant to stay at zero, and
    // by the time the marker completes a stray callback would have had its chance to run.
    ASSERT_TRUE(settle({&marker}));
    EXPECT_EQ(early.completions, 0);
    EXPECT_EQ(alone.completions, 0);
    EXPECT_TRUE(c->isCancelled());
}

TEST_F(ImageDownloaderTest, TheCancellationHandlerRunsOnceAndOnlyForACancel) {
    api.on("GET", "/p/slow.jpg", Reply::text(jpeg, "image/jpeg").after(0.5));
    api.on("GET", "/p/quick.jpg", Reply::text(jpeg, "image/jpeg"));
    Outcome cancelled, finished;
    int cancelledRuns = 0, finishedRuns = 0;
    auto slow = start(api.url("/p/slow.jpg"), cancelled);
    // Set after start() has returned. That is early enough, because the loop has not turned since
    // and the lookup's answer is still queued.
    slow->setCancellationHandler([&] { ++cancelledRuns; });
    ASSERT_TRUE(runUntil([&] { return api.requestCount() == 1; }));
    slow->cancel();
    slow->cancel();
    EXPECT_EQ(cancelledRuns, 1) << "once, however often it is cancelled";

    auto quick = start(api.url("/p/quick.jpg"), finished);
    quick->setCancellationHandler([&] { ++finishedRuns; });
    ASSERT_TRUE(settle({&finished}));
    // The completion has been delivered by now, so this cancel comes too late to count and must
    // not run the handler.
    quick->cancel();
    EXPECT_EQ(finishedRuns, 0) << "a finished download is not cancelled";
    EXPECT_EQ(cancelled.completions, 0);
}

TEST_F(ImageDownloaderTest, ProgressRisesToTheContentLength) {
    // Large and of high quality, so that the body has a chance to arrive in several pieces.
    const std::string big = sampleJpeg(1600, 1200, 0.95);
    api.on("GET", "/p/big.jpg", Reply::text(big, "image/jpeg"));
    Outcome out;
    start(api.url("/p/big.jpg"), out);
    ASSERT_TRUE(settle({&out}));
    ASSERT_TRUE(out.image);
    ASSERT_FALSE(out.progress.empty());
    // Starts below zero so that a first report of 0 bytes passes the comparison.
    int64_t last = -1;
    for (auto [got, expected] : out.progress) {
        EXPECT_EQ(expected, int64_t(big.size()));
        // Equal values are allowed: two reports in a row may carry the same count, but none may go
        // back.
        EXPECT_GE(got, last);
        last = got;
    }
    EXPECT_EQ(last, int64_t(big.size()));
}

TEST_F(ImageDownloaderTest, FailuresGiveAnErrorAndStoreNothing) {
    const std::string gif = twoFrameGif();
    // The domain tells which stage failed. A bad status or a broken transfer gives the http
    // domain; a complete answer whose body does not decode gives the image domain. An empty body
    // with status 200 therefore counts as an image error.
    struct Case {
        const char* name;
        Reply reply;
        const char* domain;
    } cases[] = {
        {"not found", Reply::withStatus(404, "missing"), http::kErrorDomain},
        {"server error", Reply::withStatus(500), http::kErrorDomain},
        {"broken jpeg", Reply::text(jpeg.substr(0, jpeg.size() / 2), "image/jpeg"), gfx::kImageErrorDomain},
        {"empty body", Reply::text("", "image/jpeg"), gfx::kImageErrorDomain},
        {"not an image", Reply::text("<html>hello</html>", "text/html"), gfx::kImageErrorDomain},
        {"cut short", Reply::text(jpeg, "image/jpeg").truncatedAfter(100), http::kErrorDomain},
        {"dropped", Reply::dropped(), http::kErrorDomain},
    };
    int n = 0;
    for (auto& c : cases) {
        // A path of its own for each case keeps the downloads from sharing a URL, which is also
        // the cache key.
        std::string path = "/p/bad" + std::to_string(n++);
        api.on("GET", path, c.reply);
        Outcome out;
        start(api.url(path), out);
        ASSERT_TRUE(settle({&out})) << c.name;
        EXPECT_FALSE(out.image) << c.name;
        ASSERT_TRUE(out.error) << c.name;
        EXPECT_EQ(out.error->domain, c.domain) << c.name << ": " << out.error->message;
    }
    EXPECT_TRUE(cache->stores.empty());
    Outcome bad;
    // A URL the transport refuses still has to reach the caller as an error through the usual
    // callback, not as silence.
    start("file:///etc/passwd", bad);
    ASSERT_TRUE(settle({&bad}));
    ASSERT_TRUE(bad.error);
    EXPECT_EQ(bad.error->code, http::kInvalidRequest);
}

TEST_F(ImageDownloaderTest, AnimatedGifsKeepTheirFrames) {
    api.on("GET", "/p/anim.gif", Reply::text(twoFrameGif(), "image/gif"));
    Outcome out;
    start(api.url("/p/anim.gif"), out);
    ASSERT_TRUE(settle({&out}));
    ASSERT_TRUE(out.image);
    EXPECT_TRUE(out.image->isAnimated());
    // Both frames must survive the decode; an image cut down to its first frame would give 1 here.
    EXPECT_EQ(out.image->frames().size(), 2u);
}

TEST_F(ImageDownloaderTest, TheCacheAnswersFirstAndOptionsSteerTheStore) {
    api.on("GET", "/p/a.jpg", Reply::text(jpeg, "image/jpeg"));
    api.on("GET", "/p/b@2x.jpg", Reply::text(jpeg, "image/jpeg"));
    auto url = api.url("/p/a.jpg");
    // The planted images are 10 and 20 pixels wide and the served one is 300, so the width alone
    // tells where an answer came from.
    cache->memory[url] = std::make_shared<gfx::Image>(10, 10);
    // No route is set up for this path, so only the cache can supply the image.
    cache->disk[api.url("/p/ondisk.jpg")] = std::make_shared<gfx::Image>(20, 20);

    Outcome memoryHit, diskHit, refreshed, memoryOnly;
    start(url, memoryHit);
    start(api.url("/p/ondisk.jpg"), diskHit);
    ASSERT_TRUE(settle({&memoryHit, &diskHit}));
    EXPECT_EQ(memoryHit.type, ImageCacheType::Memory);
    EXPECT_EQ(memoryHit.image->pixelWidth(), 10);
    EXPECT_EQ(diskHit.type, ImageCacheType::Disk);
    EXPECT_EQ(diskHit.image->pixelWidth(), 20);
    EXPECT_EQ(api.requestCount(), 0u) << "hits need no network";

    // The 10 pixel image is still in memory under this URL. Without the option it would be
    // returned again.
    start(url, refreshed, http::ImageDownloadRefreshCached);
    start(api.url("/p/b@2x.jpg"), memoryOnly, http::ImageDownloadCacheMemoryOnly);
    ASSERT_TRUE(settle({&refreshed, &memoryOnly}));
    EXPECT_EQ(refreshed.image->pixelWidth(), 300) << "a refresh skips the cache";
    EXPECT_EQ(memoryOnly.image->scale(), 2) << "\"@2x.\" in the key means scale 2";
    // The width is in points: 300 pixels at scale 2 make 150.
    EXPECT_DOUBLE_EQ(memoryOnly.image->width(), 150);
    ASSERT_EQ(cache->stores.size(), 2u);
    for (const auto& s : cache->stores) EXPECT_EQ(s.toDisk, s.key == url) << s.key;
}

TEST(ImageDownloaderScale, AtTheEndOfTheKeyOnly) {
    const struct {
        const char* key;
        double scale;
    } cases[] = {{"http://h/a@2x.png", 2},   {"http://h/a@2x.jpeg", 2}, {"http://h/a@2x.png?w=1", 1},
                 {"http://h/@2x./abcdefgh", 1}, {"http://h/a.png", 1},     {"@2x.", 2},
                 {"", 1},                      {"http://h/\xe6\x97\xa5@2x.png", 2}};
    for (const auto& c : cases) EXPECT_EQ(http::ImageDownloader::scaleForKey(c.key), c.scale) << c.key;
}

}  // namespace
