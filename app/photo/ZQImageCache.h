#pragma once
// The memory cache of the image-view loader (UIImageView+ZQNetworking): up
// to 64 decoded images by URL, within a total cost that follows the
// machine's free memory and a memory threshold chosen by its machine
// identifier, kept between kMinimumCostLimit and kMaximumCostLimit (after a
// memory warning kMinimumLimitAfterWarning): a machine whose figures leave
// nothing would decode every picture again for each view that shows it, and
// one with gigabytes free would keep every picture it ever showed. Memory
// figures come from core::Device (vmStatistics and memory, which tests set).
// All byte counts are 64-bit.
//
// Threads: lookups and stores from any thread; a memory warning empties it
// on the thread that posts the warning and lowers the limit.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/MemoryCache.h"

namespace gfx {
class Image;
}
namespace http {
struct Request;
}

class ZQImageCache : public core::TypedMemoryCache<gfx::Image>, public std::enable_shared_from_this<ZQImageCache> {
public:
    static constexpr uint64_t kCountLimit = 64;
    static constexpr uint64_t kMinimumLimitAfterWarning = 10485760;  // 10 MiB
    static constexpr uint64_t kMinimumCostLimit = 32ull << 20;
    static constexpr uint64_t kMaximumCostLimit = 64ull << 20;

    // Sets the cost limit (70 % weight, within the bounds) and the count
    // limit, writes "init cache mem: <MiB>" of that limit and observes
    // memory warnings.
    static std::shared_ptr<ZQImageCache> create();
    ZQImageCache();  // use create()
    ~ZQImageCache() override;

    // nullptr for a request that reloads ignoring the local cache (policies 1 and 4).
    std::shared_ptr<const gfx::Image> cachedImageForRequest(const http::Request& request);
    // Keyed by the request's URL, costing points wide x points high x 4.
    void cacheImage(std::shared_ptr<const gfx::Image> image, const http::Request& request);

    // w x (free memory + the current cost limit), or less when the memory in
    // use is above 70 % of the threshold: then at most what is left of the
    // current limit plus that budget (nothing when none is left).
    uint64_t totalCostLimitWithWeight(double weight);
    // Refreshes the figures below; writes "Failed to fetch vm statistics"
    // when the statistics cannot be read (the figures are then 0).
    void get_current_memory_info();
    uint64_t mem_used() const;
    uint64_t mem_free() const;
    uint64_t mem_total() const;
    uint64_t mem_physical() const;
    // The machine's threshold, worked out on first use and kept.
    uint64_t mem_crash();
    static uint64_t memoryThresholdForMachine(const std::string& machine);

    // Empties the cache, writes "reset mem limit: <MiB>", then sets the limit
    // to the 50 % weight, never below kMinimumLimitAfterWarning nor above
    // kMaximumCostLimit.
    void didReceiveMemoryWarning();

    static uint64_t costForImage(const gfx::Image& image);

private:
    mutable std::mutex memMutex_;
    uint64_t used_ = 0, free_ = 0, physical_ = 0, crash_ = 0;
};
