/*
 * Keeps answers under the MD5 of their URL in two tiers guarded by one mutex: a memory map with a
 * recency list, and one file per answer in the disk directory. A lookup tries memory, then the
 * disk index, and puts a disk hit back into memory; a store goes to both tiers. The directory is
 * scanned on first need, so lookups, stores and single removals load the index before they touch
 * disk_. Methods ending in Locked expect the caller to hold the mutex, which is not recursive.
 */
#include "platform/http/UrlCache.h"

#include <algorithm>
#include <vector>

#include "platform/core/Digest.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Reset.h"
#include "platform/core/SharedInstance.h"

namespace http {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSuffix = ".cache";

}  // namespace

std::shared_ptr<UrlCache> UrlCache::sharedURLCache() {
    static core::SharedInstance<UrlCache> instance;
    return instance.get([] {
        return std::make_shared<UrlCache>(4u << 20, 20u << 20, core::AppHome::caches() / "URLCache");
    });
}

UrlCache::UrlCache(uint64_t memoryCapacity, uint64_t diskCapacity, std::optional<fs::path> diskPath)
    : memoryCapacity_(memoryCapacity), diskCapacity_(diskCapacity), diskPath_(std::move(diskPath)) {}

// Flat allowances stand in for bookkeeping: a 1000-byte body, a 20-byte URL and one header of 4 +
// 6 characters cost 1000 + 20 + 64 + 14 = 1098. The result is kept in the entry, so a drop
// subtracts exactly what was added.
uint64_t UrlCache::costOf(const CachedAnswer& a) {
    uint64_t cost = a.body.size() + a.url.size() + 64;
    for (const auto& [k, v] : a.headers) cost += k.size() + v.size() + 4;
    return cost;
}

// Dereferences diskPath_, so callers must have checked that it is set. The key is a hex digest,
// which makes any URL usable as a file name.
fs::path UrlCache::fileFor(const std::string& key) const { return *diskPath_ / (key + kSuffix); }

uint64_t UrlCache::memoryCapacity() const {
    std::lock_guard lock(mutex_);
    return memoryCapacity_;
}

void UrlCache::setMemoryCapacity(uint64_t bytes) {
    std::lock_guard lock(mutex_);
    memoryCapacity_ = bytes;
    trimMemoryLocked();
}

uint64_t UrlCache::diskCapacity() const {
    std::lock_guard lock(mutex_);
    return diskCapacity_;
}

void UrlCache::setDiskCapacity(uint64_t bytes) {
    std::lock_guard lock(mutex_);
    diskCapacity_ = bytes;
    // Without the index diskUsage_ would still be 0 and files left from earlier runs would escape
    // the new limit.
    loadDiskIndexLocked();
    trimDiskLocked();
}

uint64_t UrlCache::currentMemoryUsage() const {
    std::lock_guard lock(mutex_);
    return memoryUsage_;
}

uint64_t UrlCache::currentDiskUsage() const {
    std::lock_guard lock(mutex_);
    const_cast<UrlCache*>(this)->loadDiskIndexLocked();
    return diskUsage_;
}

void UrlCache::putInMemoryLocked(const std::string& key, std::shared_ptr<const CachedAnswer> answer) {
    // The old entry goes first, so a replaced answer is not counted twice and leaves no stray node
    // in lru_. It also goes when the new answer proves too large, so memory never keeps the
    // outdated one.
    dropFromMemoryLocked(key);
    uint64_t cost = costOf(*answer);
    if (cost > memoryCapacity_) return;
    lru_.push_front(key);
    // The stored iterator stays valid while other nodes come and go, because std::list does not
    // move its nodes.
    memory_[key] = MemoryEntry{std::move(answer), cost, lru_.begin()};
    memoryUsage_ += cost;
    trimMemoryLocked();
}

void UrlCache::dropFromMemoryLocked(std::string key) {
    auto it = memory_.find(key);
    if (it == memory_.end()) return;
    memoryUsage_ -= it->second.cost;
    lru_.erase(it->second.lru);
    memory_.erase(it);
}

void UrlCache::trimMemoryLocked() {
    while (memoryUsage_ > memoryCapacity_ && !lru_.empty()) dropFromMemoryLocked(lru_.back());
}

void UrlCache::loadDiskIndexLocked() {
    if (diskIndexLoaded_ || !diskPath_) return;
    // Set before the scan, so it runs at most once even if the directory is missing or empty.
    diskIndexLoaded_ = true;
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    for (const auto& name : core::listDirectory(*diskPath_)) {
        // A file named just ".cache" would give an empty key and is skipped.
        if (name.size() <= std::string_view(kSuffix).size() || !name.ends_with(kSuffix)) continue;
        fs::path p = *diskPath_ / name;
        auto size = fs::file_size(p, ec);
        if (ec) continue;
        // On an error this yields the smallest time value, so such a file sorts as the oldest and
        // is dropped first.
        auto time = fs::last_write_time(p, ec);
        std::string key = name.substr(0, name.size() - std::string_view(kSuffix).size());
        disk_[key] = DiskEntry{size, 0};
        diskUsage_ += size;
        found.emplace_back(time, key);
    }
    std::sort(found.begin(), found.end());
    // Orders are handed out from oldest to newest, and stores go on counting from the same
    // nextOrder_, so anything stored later ranks as newer than every scanned file.
    for (const auto& [time, key] : found) disk_[key].order = nextOrder_++;
}

void UrlCache::dropFromDiskLocked(std::string key) {
    auto it = disk_.find(key);
    if (it != disk_.end()) {
        diskUsage_ -= it->second.size;
        disk_.erase(it);
    }
    // Runs even when the index has no such key. A failure is only logged; the size has already
    // been subtracted.
    if (diskPath_) core::logIfFailed(core::removeItem(fileFor(key)), "http", "cached response not removed");
}

void UrlCache::trimDiskLocked() {
    while (diskUsage_ > diskCapacity_ && !disk_.empty()) {
        // Order is set by a scan or a store and not by reads, so a disk hit does not prolong a
        // file's life. With orders 3, 7 and 5, the entry with 3 goes first.
        auto oldest = std::min_element(disk_.begin(), disk_.end(),
                                       [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
        dropFromDiskLocked(oldest->first);
    }
}

std::optional<CachedAnswer> UrlCache::cachedResponseForRequest(std::string_view url) {
    std::string key = core::md5Hex(url);
    std::lock_guard lock(mutex_);
    // The URL is compared as well as the digest, so two URLs with the same MD5 cannot receive each
    // other's answer.
    if (auto it = memory_.find(key); it != memory_.end() && it->second.answer->url == url) {
        lru_.splice(lru_.begin(), lru_, it->second.lru);
        return *it->second.answer;
    }
    if (!diskPath_) return std::nullopt;
    loadDiskIndexLocked();
    if (!disk_.count(key)) return std::nullopt;
    auto bytes = core::readData(fileFor(key));
    auto answer = bytes ? CachedAnswer::deserialize(*bytes) : core::Result<CachedAnswer>(core::Error("http.cache", 1, "missing"));
    if (!answer.ok() || answer->url != url) {
        dropFromDiskLocked(key);  // broken or foreign file: not worth keeping
        return std::nullopt;
    }
    auto shared = std::make_shared<const CachedAnswer>(std::move(answer.value()));
    // Memory may refuse an answer above its capacity; the local pointer still holds it for the
    // return.
    putInMemoryLocked(key, shared);
    return *shared;
}

void UrlCache::storeCachedResponse(const CachedAnswer& answer) {
    std::string key = core::md5Hex(answer.url);
    auto shared = std::make_shared<const CachedAnswer>(answer);
    std::lock_guard lock(mutex_);
    putInMemoryLocked(key, shared);
    if (!diskPath_) return;
    loadDiskIndexLocked();
    // Done before the size check and the write, so if either one stops the store, no older answer
    // for this URL stays indexed.
    dropFromDiskLocked(key);
    auto bytes = answer.serialize();
    if (bytes.size() > diskCapacity_) return;
    if (!core::writeAtomically(fileFor(key), bytes).ok()) return;
    disk_[key] = DiskEntry{bytes.size(), nextOrder_++};
    diskUsage_ += bytes.size();
    trimDiskLocked();
}

void UrlCache::removeCachedResponseForRequest(std::string_view url) {
    std::string key = core::md5Hex(url);
    std::lock_guard lock(mutex_);
    dropFromMemoryLocked(key);
    loadDiskIndexLocked();
    dropFromDiskLocked(key);
}

void UrlCache::removeAllCachedResponses() {
    std::lock_guard lock(mutex_);
    memory_.clear();
    lru_.clear();
    memoryUsage_ = 0;
    disk_.clear();
    diskUsage_ = 0;
    // The emptied index counts as loaded, so a file that cannot be removed below is not picked up
    // again by a later scan.
    diskIndexLoaded_ = true;
    if (diskPath_) {
        for (const auto& name : core::listDirectory(*diskPath_)) {
            if (name.ends_with(kSuffix))
                core::logIfFailed(core::removeItem(*diskPath_ / name), "http", "cached response not removed");
        }
    }
}

}  // namespace http
