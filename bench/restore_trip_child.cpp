// The process the trip benchmark starts to measure the peak memory of a
// restore: `restore_trip_child DIR restore` restores the trip the benchmark
// saved in DIR (app.data and points) as the store does at launch;
// `restore_trip_child DIR start` only starts. It links the trip model and is
// linked "as needed", so it loads only the libraries a restore calls: its
// idle memory is that of such a process, not of a benchmark program that
// links every screen. It writes to DIR/peak, in KiB:
//   <peak RSS> <RSS before the restore> <peak RSS over the restore> <heap high-water of the restore>
// RSS figures come from /proc/self/status (the peak reset just before the
// restore through /proc/self/clear_refs); the heap high-water counts every
// operator new block (its usable size) alive at once during the restore.
// Exit status 0 when all went well.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "app/model/OstraLocalCache.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "bench/TripBench.h"
#include "platform/core/Files.h"
#include "platform/core/KeyedUnarchiver.h"

namespace {

std::atomic<size_t> heapInUse{0};
std::atomic<size_t> heapHighWater{0};

void* counted(void* block) {
    if (!block) return nullptr;
    const size_t now =
        heapInUse.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) + malloc_usable_size(block);
    size_t high = heapHighWater.load(std::memory_order_relaxed);
    while (now > high && !heapHighWater.compare_exchange_weak(high, now, std::memory_order_relaxed)) {}
    return block;
}

void uncounted(void* block) {
    if (!block) return;
    heapInUse.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
    std::free(block);
}

void* allocate(size_t size, size_t alignment) {
    if (size == 0) size = 1;
    void* block = alignment > alignof(std::max_align_t)
                      ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                      : std::malloc(size);
    if (!block) throw std::bad_alloc();
    return counted(block);
}

// A figure of /proc/self/status in KiB ("VmHWM:", "VmRSS:"), else -1.
long statusKiB(const char* field) {
    auto status = core::readText("/proc/self/status");
    const auto at = status ? status->find(field) : std::string::npos;
    return at == std::string::npos ? -1 : std::atol(status->c_str() + at + std::strlen(field));
}

}  // namespace

void* operator new(size_t size) { return allocate(size, 0); }
void* operator new[](size_t size) { return allocate(size, 0); }
void* operator new(size_t size, std::align_val_t align) { return allocate(size, static_cast<size_t>(align)); }
void* operator new[](size_t size, std::align_val_t align) { return allocate(size, static_cast<size_t>(align)); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { uncounted(block); }
void operator delete[](void* block) noexcept { uncounted(block); }
void operator delete(void* block, size_t) noexcept { uncounted(block); }
void operator delete[](void* block, size_t) noexcept { uncounted(block); }
void operator delete(void* block, std::align_val_t) noexcept { uncounted(block); }
void operator delete[](void* block, std::align_val_t) noexcept { uncounted(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { uncounted(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { uncounted(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { uncounted(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { uncounted(block); }

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const core::fs::path folder(argv[1]);
    const bool restore = std::strcmp(argv[2], "restore") == 0;
    const long before = statusKiB("VmRSS:");
    long peak = statusKiB("VmHWM:");
    long overRestore = 0;
    size_t heapPeak = 0;
    if (restore) {
        // From here on VmHWM is the peak since the restore's start.
        if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", refs);
            std::fclose(refs);
        }
        const size_t heapBefore = heapInUse.load();
        heapHighWater.store(heapBefore);
        auto trip = core::KeyedUnarchiver::unarchiveObjectOfClassWithFile<OstraTrip>(folder / "app.data");
        auto points = OstraLocalCache::readPointsFile(folder / "points");
        if (!trip.ok() || !points) return 1;
        (*trip)->points = std::move(*points);
        if ((*trip)->points.size() != rlbench::kWaypoints + rlbench::kTrackpoints) return 1;
        heapPeak = heapHighWater.load() - heapBefore;
        const long restorePeak = statusKiB("VmHWM:");
        overRestore = restorePeak - before;
        peak = std::max(peak, restorePeak);
    }
    char line[128];
    std::snprintf(line, sizeof line, "%ld %ld %ld %zu", peak, before, overRestore, heapPeak / 1024);
    return core::writeAtomically(folder / "peak", std::string(line)).ok() ? 0 : 1;
}
