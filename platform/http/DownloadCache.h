#pragma once
// The download cache of the older request stack: answers to GET requests
// kept on disk, in a folder of permanently stored answers and a folder of
// answers kept for this launch only. Files are named by the MD5 of the URL
// and written whole; a broken file is dropped on read. Thread-safe: every
// operation holds the cache's access lock (the network thread reads and
// writes it while the main thread may ask for sizes), except the file write
// of storeAnswerLater, which runs on the cache's own writer queue without it
// so that reads never wait for a big answer's file.
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/Error.h"
#include "platform/http/CachedAnswer.h"

namespace core {
class SerialQueue;
}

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

    DownloadCache();  // no storage folder: stores and finds nothing
    explicit DownloadCache(std::filesystem::path storagePath);
    // Finishes the writes still queued first.
    ~DownloadCache();
    DownloadCache(const DownloadCache&) = delete;
    DownloadCache& operator=(const DownloadCache&) = delete;

    void setStoragePath(std::filesystem::path path);
    std::filesystem::path storagePath() const;
    std::filesystem::path permanentFolder() const;  // empty without a storage path
    std::filesystem::path sessionFolder() const;

    int defaultCachePolicy() const;
    void setDefaultCachePolicy(int policy);
    // kUseDefaultCachePolicy replaced by the default.
    int effectivePolicy(int policy) const;

    // The stored answer for `url`: one still being written, else the session
    // copy, else the permanent one; nullopt when there is none. A file that
    // does not read back is removed.
    std::optional<CachedAnswer> cachedAnswerForURL(std::string_view url);
    // Stores `answer` under its URL in the policy's folder and drops a copy
    // in the other folder, before returning. A write of the URL still queued
    // is dropped: this answer is newer.
    core::Status storeAnswer(const CachedAnswer& answer, CacheStoragePolicy policy);
    // The same on the writer queue: returns at once, and from then on the
    // cache answers for the URL with `answer` (from memory until its file is
    // written). Writes run one at a time in the order they were asked for; a
    // newer store, a removal of the URL or a clear of its folder drops a
    // write not yet begun and waits for one under way. A failed write is
    // logged and the answer is no longer served.
    void storeAnswerLater(CachedAnswer answer, CacheStoragePolicy policy);
    // Blocks until every write asked for so far is done (tests, shutdown).
    void waitForPendingWrites();
    // Answers asked to be stored whose files are not written yet.
    [[nodiscard]] size_t pendingWrites() const;
    // Tests: while held, the writer stops before its next file (as a slow
    // disk would), keeping the cache's write lock; reads go on.
    void holdWritesForTesting(bool hold);

    void removeCachedDataForURL(std::string_view url);
    void clearCachedResponsesForStoragePolicy(CacheStoragePolicy policy);

    // Total bytes of the files in the permanent folder (answers still being
    // written not yet counted) (sub-folders included,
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
    struct Pending {
        std::shared_ptr<const CachedAnswer> answer;
        CacheStoragePolicy policy;
    };
    std::filesystem::path fileFor(const std::filesystem::path& folder, std::string_view url) const;
    void writePending(const std::string& url);

    // Taken before accessLock_ by whatever writes or removes files, so a
    // write under way ends before a removal of its URL; reads never take it.
    std::mutex writeLock_;
    mutable std::recursive_mutex accessLock_;
    std::unordered_map<std::string, Pending> pending_;  // by URL; guarded by accessLock_
    std::mutex holdMutex_;
    std::condition_variable holdChanged_;
    bool held_ = false;
    std::filesystem::path storagePath_;
    int defaultPolicy_ = kRevalidateStaleCache;
    std::optional<core::Error> lastDropped_;
    std::unique_ptr<core::SerialQueue> writer_;  // last: destroyed first
};

}  // namespace http
