/*
 * Keeps decoded images under their request URLs in the inherited cost-bounded store and works out
 * how large that store may grow. Each limit calculation reads the machine's memory afresh and
 * weighs it against a per-machine threshold; the callers clamp the result before setting it. This
 * happens at construction and again on a memory warning, which reaches instances made by create().
 * One mutex guards the figures, and no method here holds it while calling another that takes it.
 */
#include "app/photo/ZQImageCache.h"

#include <algorithm>

#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/http/Request.h"

namespace {

// The cache's console messages: "<text>: <whole MiB>".
void consoleLog(const char* text, uint64_t bytes) {
    core::logInfo("ZQImageCache", std::string(text) + ": " + std::to_string(bytes >> 20));
}

}  // namespace

std::shared_ptr<ZQImageCache> ZQImageCache::create() {
    auto cache = std::make_shared<ZQImageCache>();
    std::weak_ptr<ZQImageCache> weak = cache;
    // Registered here rather than in the constructor, because no shared_ptr to the cache exists
    // until make_shared returns. The callback holds a weak reference, so it does nothing once the
    // cache is gone.
    core::NotificationCenter::defaultCenter()->addObserver(
        std::shared_ptr<const void>(cache),
        [weak](const core::Notification&) {
            if (auto self = weak.lock()) self->didReceiveMemoryWarning();
        },
        core::UIApplicationDidReceiveMemoryWarningNotification);
    return cache;
}

ZQImageCache::ZQImageCache() {
    // The lower bound also lifts a result of 0 or 1 byte to 32 MiB, so the limit set here is never
    // 0.
    setTotalCostLimit(std::clamp(totalCostLimitWithWeight(0.7), kMinimumCostLimit, kMaximumCostLimit));
    setCountLimit(kCountLimit);
    consoleLog("init cache mem", totalCostLimit());
}

ZQImageCache::~ZQImageCache() { core::NotificationCenter::defaultCenter()->removeObserver(this); }

std::shared_ptr<const gfx::Image> ZQImageCache::cachedImageForRequest(const http::Request& request) {
    if (request.urlCachePolicy == http::UrlCachePolicy::ReloadIgnoringLocalCacheData ||
        request.urlCachePolicy == http::UrlCachePolicy::ReloadIgnoringLocalAndRemoteCacheData)
        return nullptr;
    return objectForKey(request.url);
}

void ZQImageCache::cacheImage(std::shared_ptr<const gfx::Image> image, const http::Request& request) {
    if (!image || request.url.empty()) return;
    // Taken before the image is moved into the store. The cache policy is not consulted, so a
    // request that skips the lookup still stores its picture.
    const uint64_t cost = costForImage(*image);
    setObject(request.url, std::move(image), cost);
}

uint64_t ZQImageCache::costForImage(const gfx::Image& image) {
    // An image of 100 x 50 points costs 20000.
    double cost = image.width() * image.height() * 4;
    return cost > 0 ? uint64_t(cost) : 0;
}

void ZQImageCache::get_current_memory_info() {
    auto stats = core::Device::vmStatistics();
    if (!stats) {
        core::logWarning("ZQImageCache", "Failed to fetch vm statistics");
        // With zero figures the use counts as within budget, and the result is the weight times
        // the current limit.
        stats = core::VmStatistics{0, 0, 0, 0, 0};
    }
    const uint64_t page = stats->pageSize;
    std::lock_guard lock(memMutex_);
    used_ = page * (stats->activeCount + stats->inactiveCount + stats->wireCount);
    free_ = page * stats->freeCount;
    physical_ = core::Device::memory().physical;
}

uint64_t ZQImageCache::mem_used() const {
    std::lock_guard lock(memMutex_);
    return used_;
}

uint64_t ZQImageCache::mem_free() const {
    std::lock_guard lock(memMutex_);
    return free_;
}

uint64_t ZQImageCache::mem_total() const {
    std::lock_guard lock(memMutex_);
    // Adds the fields under one lock, so both come from the same refresh; the mutex is not
    // recursive, so the locking getters cannot be called here.
    return used_ + free_;
}

uint64_t ZQImageCache::mem_physical() const {
    std::lock_guard lock(memMutex_);
    return physical_;
}

uint64_t ZQImageCache::memoryThresholdForMachine(const std::string& machine) {
    static const struct {
        std::initializer_list<const char*> prefixes;
        uint64_t bytes;
    } rows[] = {
        {{"iPhone1", "iPhone2", "iPad1", "iPod3", "iPod4"}, 125829120},  // 120 MiB
        {{"iPhone3", "iPhone4", "iPad2", "iPod5"}, 283115520},           // 270 MiB
        {{"iPhone5", "iPhone6", "iPad3", "iPad4"}, 671088640},           // 640 MiB
        {{"iPod1", "iPod2"}, 62914560},                                  // 60 MiB
    };
    for (const auto& row : rows)
        for (const char* prefix : row.prefixes)
            if (machine.rfind(prefix, 0) == 0) return row.bytes;
    return 41943040;  // 40 MiB
}

uint64_t ZQImageCache::mem_crash() {
    {
        std::lock_guard lock(memMutex_);
        // 0 means not worked out yet. The lock is dropped during the lookup, so two threads may
        // both do it; the first result stored is kept.
        if (crash_) return crash_;
    }
    uint64_t crash = memoryThresholdForMachine(core::Device::machineName());
    std::lock_guard lock(memMutex_);
    if (!crash_) crash_ = crash;
    return crash_;
}

uint64_t ZQImageCache::totalCostLimitWithWeight(double weight) {
    get_current_memory_info();
    const uint64_t limit = totalCostLimit();
    const uint64_t used = mem_used();
    const double weighted = weight * double(mem_free() + limit);
    const uint64_t result = weighted > 0 ? uint64_t(weighted) : 0;
    const uint64_t budget = uint64_t(double(mem_crash()) * 0.7);
    // With a budget of 448 MiB, a limit of 64, 100 free and weight 0.5, the result is 82 MiB; at
    // 500 MiB in use, room is 64 + 448 - 500 = 12, so 12 MiB is returned.
    if (used <= budget) return result;
    // Over budget: what is left of the current limit plus the budget. When
    // nothing is left, keep nothing rather than wrap round to a huge figure
    // (a limit of 0 would mean "no limit": 1 byte keeps nothing).
    const uint64_t room = limit + budget > used ? limit + budget - used : 1;
    return std::min(result, room);
}

void ZQImageCache::didReceiveMemoryWarning() {
    // Emptied first, so the figures below are read after the cache has let its images go.
    removeAllObjects();
    consoleLog("reset mem limit", totalCostLimitWithWeight(0.5));
    setTotalCostLimit(std::clamp(totalCostLimitWithWeight(0.5), kMinimumLimitAfterWarning, kMaximumCostLimit));
}
