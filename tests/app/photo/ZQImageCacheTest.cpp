// The image-view loader of the newer screens and its memory-aware cache.
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/photo/ZQImageCache.h"
#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"
#include "platform/http/ImageRequestOperation.h"
#include "platform/ui/ImageView.h"
#include "tests/app/photo/PhotoTestSupport.h"

using namespace phototest;

namespace {

// The shift fits in 32 bits and is then widened, so products such as 6144 * MiB (above 4 GiB) are
// worked out in 64 bits.
constexpr uint64_t MiB = 1u << 20;

// Page counts for a machine with `freeBytes` free and `usedBytes` in use.
core::VmStatistics statistics(uint64_t freeBytes, uint64_t usedBytes) {
    core::VmStatistics s;
    s.pageSize = 4096;
    s.freeCount = freeBytes / 4096;
    s.activeCount = usedBytes / 4096 / 2;
    s.inactiveCount = usedBytes / 4096 / 4;
    // Takes the remainder, so the three counts always add up to the pages in use whatever the
    // divisions cut off. For 100 MiB that is 25600 pages: 12800 active, 6400 inactive and 6400
    // wired.
    s.wireCount = usedBytes / 4096 - s.activeCount - s.inactiveCount;
    return s;
}

// Sets a known machine and known memory figures before a test makes a cache, since a new cache
// takes its limit from them. Tests that need other figures set them and then make a new cache or
// ask again.
class ZQTest : public PhotoTest {
protected:
    ZQTest() {
        // The budget is 70 % of the threshold: 0.7 x 640 = 448.
        core::Device::setMachineName("iPhone5,2");  // threshold 640 MiB, budget 448 MiB
        core::Device::setVmStatistics(statistics(200 * MiB, 100 * MiB));
    }
    std::shared_ptr<ui::ImageView> view = ui::ImageView::create({0, 0, 100, 100});
};

TEST_F(ZQTest, ThresholdsFollowTheMachineIdentifier) {
    const struct {
        const char* machine;
        uint64_t mib;
    } cases[] = {{"x86_64", 40},     {"iPod2,1", 60},   {"iPad4,1", 640}, {"iPhone10,3", 120}, {"iPhone3,1", 270},
                 {"iPod5,1", 270},   {"iPad1,1", 120},  {"iPhone6,2", 640}, {"", 40}};
    // A higher model number does not mean a higher threshold: iPhone10,3 gets 120 MiB and
    // iPhone6,2 gets 640. An empty name gets the same 40 MiB as x86_64.
    for (const auto& c : cases) EXPECT_EQ(ZQImageCache::memoryThresholdForMachine(c.machine), c.mib * MiB) << c.machine;
    auto cache = ZQImageCache::create();
    EXPECT_EQ(cache->mem_crash(), 640 * MiB);
    // Changing the machine after the first call shows that the value is kept: mem_crash does not
    // look at the name again.
    core::Device::setMachineName("iPod1,1");
    EXPECT_EQ(cache->mem_crash(), 640 * MiB) << "worked out once and kept";
}

TEST_F(ZQTest, LimitsFollowFreeMemoryInSixtyFourBits) {
    const struct {
        const char* name;
        uint64_t freeBytes, usedBytes, limitBefore;
        uint64_t expected;
    } cases[] = {
        // 70 % of free memory plus the current limit.
        {"plenty", 200 * MiB, 100 * MiB, 0, uint64_t(0.7 * double(200 * MiB))},
        {"with a limit", 200 * MiB, 100 * MiB, 100 * MiB, uint64_t(0.7 * double(300 * MiB))},
        // Hosts with 4 GiB or more must not wrap round.
        {"large host", 6144 * MiB, 100 * MiB, 0, uint64_t(0.7 * double(6144 * MiB))},
        // In use above the budget (448 MiB): what is left of the limit plus the budget.
        {"over budget", 200 * MiB, 500 * MiB, 100 * MiB, 48 * MiB},
        // Nothing left: keep nothing (never 0, which would mean "no limit").
        {"far over budget", 200 * MiB, 2048 * MiB, 100 * MiB, 1},
    };
    auto cache = ZQImageCache::create();
    EXPECT_EQ(cache->countLimit(), ZQImageCache::kCountLimit);
    // 140 MiB would be the weighted figure, so the bound decides. The cases below call the
    // weighting directly and see its result without bounds.
    EXPECT_EQ(cache->totalCostLimit(), ZQImageCache::kMaximumCostLimit) << "70 % of 200 MiB is above the bound";
    for (const auto& c : cases) {
        core::Device::setVmStatistics(statistics(c.freeBytes, c.usedBytes));
        // The current limit is an input to the result, so each case sets its own and does not
        // inherit the one before. With 100 MiB set and 200 free, the result is 0.7 x 300 = 210
        // MiB.
        cache->setTotalCostLimit(c.limitBefore);
        // Over budget, 100 + 448 - 500 leaves 48 MiB. Far over, 100 + 448 - 2048 is negative,
        // which unsigned arithmetic would turn into a huge limit, so the result must be held at 1.
        EXPECT_EQ(cache->totalCostLimitWithWeight(0.7), c.expected) << c.name;
        // Memory is counted in whole pages, so the expected figure is rounded down to a multiple
        // of 4096.
        EXPECT_EQ(cache->mem_free(), c.freeBytes / 4096 * 4096) << c.name;
        EXPECT_EQ(cache->mem_used(), c.usedBytes / 4096 * 4096) << c.name;
    }
}

// The limit a new cache takes is the 70 % weight within its bounds: a
// machine whose figures leave nothing still keeps a screen's pictures (else
// each row would decode its picture again), one with much free memory does
// not keep every picture it showed.
TEST_F(ZQTest, TheLimitTakenStaysWithinItsBounds) {
    const struct {
        const char* name;
        uint64_t freeBytes, usedBytes, expected;
    } cases[] = {
        {"plenty free", 6144 * MiB, 100 * MiB, ZQImageCache::kMaximumCostLimit},
        {"between the bounds", 50 * MiB, 100 * MiB, uint64_t(0.7 * double(50 * MiB))},
        {"little free", 20 * MiB, 100 * MiB, ZQImageCache::kMinimumCostLimit},
        {"far over budget", 200 * MiB, 2048 * MiB, ZQImageCache::kMinimumCostLimit},
    };
    for (const auto& c : cases) {
        core::Device::setVmStatistics(statistics(c.freeBytes, c.usedBytes));
        // The limit is taken when a cache is made, hence a new cache for each case. 50 MiB free
        // gives 35 MiB and is kept as it is, while 20 MiB free gives 14 MiB and is raised to the
        // minimum.
        EXPECT_EQ(ZQImageCache::create()->totalCostLimit(), c.expected) << c.name;
    }
}

TEST_F(ZQTest, AMemoryWarningEmptiesAndLowersTheLimitButNotBelowTenMiB) {
    auto cache = ZQImageCache::create();
    http::Request request;
    request.url = "http://h/a.jpg";
    cache->cacheImage(image(10, 10), request);
    cache->setTotalCostLimit(8 * MiB);
    // Leaves little to share out: at the 0.7 weight, 4 MiB free plus the 8 MiB limit would give
    // 8.4 MiB, which is under the floor of 10.
    core::Device::setVmStatistics(statistics(4 * MiB, 100 * MiB));
    core::NotificationCenter::defaultCenter()->post(core::UIApplicationDidReceiveMemoryWarningNotification);
    EXPECT_EQ(cache->count(), 0u);
    EXPECT_EQ(cache->totalCostLimit(), ZQImageCache::kMinimumLimitAfterWarning) << "little free memory: 10 MiB";
    core::Device::setVmStatistics(statistics(1024 * MiB, 100 * MiB));
    // Calls the handler directly this time. With 1 GiB free the limit rises above the floor again,
    // so one warning does not hold the cache down for good.
    cache->didReceiveMemoryWarning();
    EXPECT_GT(cache->totalCostLimit(), ZQImageCache::kMinimumLimitAfterWarning);

    core::Device::setVmStatistics(core::Error("test", 1, "no statistics"));
    // The figures are kept between readings, so they must be read again before the failure shows.
    cache->get_current_memory_info();
    EXPECT_EQ(cache->mem_free(), 0u) << "unreadable statistics count as nothing";
}

TEST_F(ZQTest, CostsAndPoliciesOfTheCache) {
    auto cache = ZQImageCache::create();
    // Four bytes a pixel: 100 x 50 x 4 = 20000.
    EXPECT_EQ(ZQImageCache::costForImage(*image(100, 50)), 20000u);
    // Counted in points: 200 by 100 at scale 2 is 100 by 50, times 4 bytes. This differs from the
    // cost in XJImageCache, which multiplies by the scale.
    EXPECT_EQ(ZQImageCache::costForImage(*image(200, 100, 2)), 20000u) << "the scale is not applied";
    http::Request request;
    request.url = "http://h/a.jpg";
    cache->cacheImage(image(100, 50), request);
    EXPECT_EQ(cache->totalCost(), 20000u);
    for (auto policy : {http::UrlCachePolicy::UseProtocolCachePolicy, http::UrlCachePolicy::ReturnCacheDataElseLoad,
                        http::UrlCachePolicy::ReturnCacheDataDontLoad}) {
        request.urlCachePolicy = policy;
        EXPECT_TRUE(cache->cachedImageForRequest(request));
    }
    for (auto policy : {http::UrlCachePolicy::ReloadIgnoringLocalCacheData,
                        http::UrlCachePolicy::ReloadIgnoringLocalAndRemoteCacheData}) {
        request.urlCachePolicy = policy;
        // The picture is still in the cache, under the same URL. It is the policy of the request
        // that makes this a miss.
        EXPECT_FALSE(cache->cachedImageForRequest(request));
    }
}

TEST_F(ZQTest, ALoadShowsThePlaceholderThenTheImageAndCachesIt) {
    // The delay of 0.1 seconds keeps the answer away long enough to see the placeholder and the
    // running operation.
    auto url = serveJpeg("/z/1.jpg", 90, 60, 0.1);
    auto placeholder = image(3, 3);
    ZQNetworking::setImageWithURL(view, url, placeholder);
    EXPECT_EQ(view->image(), placeholder);
    ASSERT_TRUE(ZQNetworking::zq_imageRequestOperation(view));
    ASSERT_TRUE(rltest::runUntil([&] { return view->image() != placeholder; }));
    EXPECT_EQ(view->image()->pixelWidth(), 90);
    EXPECT_FALSE(ZQNetworking::zq_imageRequestOperation(view)) << "the finished operation is forgotten";
    EXPECT_EQ(api.lastRequest().header("Accept"), "image/*");

    // A hit with a block: the block gets the image, the view is left alone.
    auto other = ui::ImageView::create({0, 0, 10, 10});
    int calls = 0;
    bool bare = false;
    // The block captures locals by reference, which works here because a hit calls it before this
    // call returns.
    ZQNetworking::setImageWithURL(other, url, nullptr,
                                  [&](const std::optional<http::Request>& req, const std::optional<http::Response>& res,
                                      ZQNetworking::ImagePtr img) {
                                      ++calls;
                                      // Getting the same object that the first view shows, with
                                      // neither request nor response, proves that it came from
                                      // memory.
                                      bare = !req && !res && img == view->image();
                                  });
    EXPECT_EQ(calls, 1) << "a hit answers at once";
    EXPECT_TRUE(bare);
    EXPECT_FALSE(other->image());
    EXPECT_EQ(api.requestCount(), 1u);
}

TEST_F(ZQTest, ReloadPoliciesGoToTheNetworkAndStillStore) {
    auto url = serveJpeg("/z/1.jpg", 90, 60);
    for (auto policy : {http::UrlCachePolicy::ReloadIgnoringLocalCacheData,
                        http::UrlCachePolicy::ReloadIgnoringLocalAndRemoteCacheData}) {
        http::Request request;
        request.url = url;
        request.urlCachePolicy = policy;
        // Clears the picture of the round before, which would otherwise end the wait at once.
        view->setImage(nullptr);
        ZQNetworking::setImageWithURLRequest(view, request, nullptr, nullptr, nullptr);
        ASSERT_TRUE(rltest::runUntil([&] { return view->image() != nullptr; }));
    }
    // One request for each policy: the second round went to the network although the first had
    // already stored the picture.
    EXPECT_EQ(api.requestCount(), 2u);
    http::Request plain;
    plain.url = url;
    // Found by a request with the default policy, so the picture is stored without regard to the
    // policy that loaded it.
    EXPECT_TRUE(ZQNetworking::zq_sharedImageCache()->cachedImageForRequest(plain));
}

TEST_F(ZQTest, ASecondLoadCancelsTheFirstAndALateImageIsCachedNotShown) {
    auto first = serveJpeg("/z/first.jpg", 90, 60);
    // The slow answer leaves time for the first operation to finish while the view is still empty.
    auto second = serveJpeg("/z/second.jpg", 30, 20, 0.3);
    ZQNetworking::setImageWithURL(view, first);
    // Taken before the second load, which replaces the view's operation. Without this reference
    // the test could not follow the first one to its end.
    auto op = ZQNetworking::zq_imageRequestOperation(view);
    // The first answer is in (its report on the way) when the view moves on.
    ASSERT_TRUE(rltest::runUntil([&] { return op->hasResponse(); }));
    // The cancel falls between the arrival of the answer and its report. The bytes are already
    // paid for, so the image is kept in the cache, but it no longer belongs to this view.
    ZQNetworking::setImageWithURL(view, second);
    ASSERT_TRUE(rltest::runUntil([&] { return op->isFinished(); }));
    EXPECT_FALSE(view->image()) << "the late image is not shown";
    http::Request late;
    late.url = first;
    EXPECT_TRUE(ZQNetworking::zq_sharedImageCache()->cachedImageForRequest(late)) << "but it is cached";
    ASSERT_TRUE(rltest::runUntil([&] { return view->image() != nullptr; }));
    EXPECT_EQ(view->image()->pixelWidth(), 30);

    // Cancelled while still on the network: nothing arrives at all.
    auto third = serveJpeg("/z/third.jpg", 50, 20, 0.3);
    ZQNetworking::setImageWithURL(view, third);
    // Cancelling makes the view forget its operation, so it is fetched first to be able to ask it
    // afterwards.
    auto running = ZQNetworking::zq_imageRequestOperation(view);
    ZQNetworking::cancelImageRequestOperation(view);
    EXPECT_TRUE(running->isCancelled());
    EXPECT_FALSE(ZQNetworking::zq_imageRequestOperation(view));
}

TEST_F(ZQTest, AFailureChangesNothingButTellsTheFailureBlock) {
    api.on("GET", "/z/missing.jpg", Reply::withStatus(404));
    auto shown = image(4, 4);
    view->setImage(shown);
    http::Request request;
    request.url = api.url("/z/missing.jpg");
    int failures = 0;
    // The block counts only failures that carry a response with status 404. A failure without a
    // response adds 0, and the wait below would then not succeed.
    ZQNetworking::setImageWithURLRequest(view, request, nullptr, nullptr,
                                         [&](const http::Request&, const std::optional<http::Response>& r,
                                             const core::Error&) { failures += r && r->statusCode == 404; });
    ASSERT_TRUE(rltest::runUntil([&] { return failures == 1; }));
    EXPECT_EQ(view->image(), shown);
    EXPECT_EQ(ZQNetworking::zq_sharedImageCache()->count(), 0u);
    ZQNetworking::zq_sharedImageCache()->cacheImage(image(2, 2), request);
    ZQNetworking::clearCachedImages();
    // The clearing is handed to a background queue, so the count is read only after that work has
    // ended.
    core::waitGlobalIdle();
    EXPECT_EQ(ZQNetworking::zq_sharedImageCache()->count(), 0u);
}

}  // namespace
