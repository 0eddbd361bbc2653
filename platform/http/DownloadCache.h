#pragma once
// The download cache of the older request stack: answers to GET requests
// kept on disk, in a folder of permanently stored answers and a folder of
// answers kept for this launch only. Files are named by the MD5 of the URL
// and written whole; a broken file is dropped on read. Thread-safe: every
// operation holds the cache's access lock (the network thread reads and
// writes it while the main thread may ask for sizes).
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Error.h"
#include "platform/http/CachedAnswer.h"

namespace http {

// How a request uses the download cache; flags, combined with "|".
enum CachePolicy : int {
    kUseDefaultCachePolicy = 0,      // the cache's defaultCachePolicy()
    kDontReadFromCache = 1,          // never answer from the cache
    kDontWriteToCache = 2,           // never store the answer
    kRevalidateStaleCache = 4,       // a fresh copy answers; a stale one is checked with the server
    kAlwaysRevalidateCache = 8,      // every stored copy is checked with the server first
    kUseCacheIfPresent = 16,         // any stored copy answers, fresh or stale
    kCacheOnly = 32,                 // never the network: the stored copy, or a kNotCached failure
    kFallBackToCacheOnFailure = 64,  // a load that fails is answered by the stored copy
};

// Where an answer is stored.
enum class CacheStoragePolicy : int {
    kCacheForSessionDuration = 0,  // dropped at the next launch
    kCachePermanently = 1,
};

class DownloadCache {
public:
    // The shared cache under AppHome::caches()/"DownloadCache"; creating it
    // empties the session folder left by the previous launch.
    static std::shared_ptr<DownloadCache> sharedCache();

    DownloadCache() = default;  // no storage folder: stores and finds nothing
    explicit DownloadCache(std::filesystem::path storagePath);

    void setStoragePath(std::filesystem::path path);
    std::filesystem::path storagePath() const;
    std::filesystem::path permanentFolder() const;  // empty without a storage path
    std::filesystem::path sessionFolder() const;

    int defaultCachePolicy() const;
    void setDefaultCachePolicy(int policy);
    // kUseDefaultCachePolicy replaced by the default.
    int effectivePolicy(int policy) const;

    // The stored answer for `url` (session copy first), or nullopt. A file
    // that does not read back is removed.
    std::optional<CachedAnswer> cachedAnswerForURL(std::string_view url);
    // Stores `answer` under its URL in the policy's folder and drops a copy
    // in the other folder.
    core::Status storeAnswer(const CachedAnswer& answer, CacheStoragePolicy policy);
    void removeCachedDataForURL(std::string_view url);
    void clearCachedResponsesForStoragePolicy(CacheStoragePolicy policy);

    // Total bytes of the files in the permanent folder (sub-folders included,
    // hidden files skipped); 0 without a folder. A folder that cannot be
    // listed gives the error "FailedToTraverseCacheDirectory".
    core::Result<uint64_t> getSize();
    // Counts the entries (files and folders, hidden ones skipped) of the
    // folder of `policy` and their total bytes, then runs `block` with them
    // on the main loop. Without a folder nothing happens; a listing failure
    // returns the error and runs nothing.
    core::Status calculateSize(CacheStoragePolicy policy, std::function<void(unsigned count, uint64_t bytes)> block);

    // Why the last dropped file was dropped (tests, logs).
    std::optional<core::Error> lastDroppedFileError() const;

private:
    std::filesystem::path fileFor(const std::filesystem::path& folder, std::string_view url) const;

    mutable std::recursive_mutex accessLock_;
    std::filesystem::path storagePath_;
    int defaultPolicy_ = kRevalidateStaleCache;
    std::optional<core::Error> lastDropped_;
};

}  // namespace http
