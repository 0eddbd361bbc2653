#pragma once
// The response cache of the newer client: answers to GET requests by URL,
// in memory (least recently used dropped first) and on disk (oldest dropped
// first), each part bounded by its capacity. The transport stores 200
// answers of requests that carry a UrlCache; a request's UrlCachePolicy says
// whether it reads the cache, the network, or both. Thread-safe.
#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/http/CachedAnswer.h"

namespace http {

enum class UrlCachePolicy : int {
    UseProtocolCachePolicy = 0,        // a fresh stored answer, else the network
    ReloadIgnoringLocalCacheData = 1,  // always the network
    ReturnCacheDataElseLoad = 2,       // any stored answer, else the network
    ReturnCacheDataDontLoad = 3,       // only a stored answer; never the network (kNotCached)
    ReloadIgnoringLocalAndRemoteCacheData = 4,  // always the network (as 1: no cache sits between)
};

class UrlCache {
public:
    // The shared cache (disk part under AppHome::caches()/"URLCache"),
    // 4 MiB in memory and 20 MiB on disk until the app sets its own sizes.
    static std::shared_ptr<UrlCache> sharedURLCache();

    UrlCache(uint64_t memoryCapacity, uint64_t diskCapacity, std::optional<std::filesystem::path> diskPath);

    uint64_t memoryCapacity() const;
    void setMemoryCapacity(uint64_t bytes);  // drops entries above the new size
    uint64_t diskCapacity() const;
    void setDiskCapacity(uint64_t bytes);
    uint64_t currentMemoryUsage() const;
    uint64_t currentDiskUsage() const;

    // The stored answer for `url` from memory, else from disk (a broken disk
    // file is removed).
    std::optional<CachedAnswer> cachedResponseForRequest(std::string_view url);
    void storeCachedResponse(const CachedAnswer& answer);
    void removeCachedResponseForRequest(std::string_view url);
    void removeAllCachedResponses();

private:
    struct MemoryEntry {
        std::shared_ptr<const CachedAnswer> answer;
        uint64_t cost = 0;
        std::list<std::string>::iterator lru;
    };
    struct DiskEntry {
        uint64_t size = 0;
        uint64_t order = 0;  // smaller is older
    };

    static uint64_t costOf(const CachedAnswer& a);
    std::filesystem::path fileFor(const std::string& key) const;
    void putInMemoryLocked(const std::string& key, std::shared_ptr<const CachedAnswer> answer);
    void dropFromMemoryLocked(std::string key);  // by value: callers pass keys the call erases
    void trimMemoryLocked();
    void loadDiskIndexLocked();
    void dropFromDiskLocked(std::string key);
    void trimDiskLocked();

    mutable std::mutex mutex_;
    uint64_t memoryCapacity_;
    uint64_t diskCapacity_;
    std::optional<std::filesystem::path> diskPath_;
    std::unordered_map<std::string, MemoryEntry> memory_;
    std::list<std::string> lru_;  // front: most recently used
    uint64_t memoryUsage_ = 0;
    bool diskIndexLoaded_ = false;
    std::map<std::string, DiskEntry> disk_;
    uint64_t diskUsage_ = 0;
    uint64_t nextOrder_ = 0;
};

}  // namespace http
