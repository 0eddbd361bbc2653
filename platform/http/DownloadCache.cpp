/*
 * Stores each answer as one file named from a hash of its URL, in either a permanent or a session
 * folder. storeAnswer() writes before returning; storeAnswerLater() puts the answer in pending_
 * and queues writePending(), and lookups check pending_ before the disk. Two locks divide the
 * work: accessLock_ guards the members, and writeLock_, taken first wherever both are needed,
 * keeps file changes from overlapping. The background writer holds only writeLock_ during its disk
 * work, so readers carry on. The size methods walk a folder and see files only, not pending
 * answers.
 */
#include "platform/http/DownloadCache.h"

#include "platform/core/Digest.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Queues.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SharedInstance.h"

namespace http {

namespace fs = std::filesystem;

namespace {

core::Error traverseError(const fs::path& folder) {
    return core::Error("FailedToTraverseCacheDirectory", 0, "Listing cache directory failed at path '" + folder.string() + "'");
}

bool isHidden(const fs::path& p) {
    auto name = p.filename().string();
    return !name.empty() && name.front() == '.';
}

// Walks `folder` (hidden entries skipped), adding every entry's size.
core::Status walk(const fs::path& folder, unsigned& count, uint64_t& bytes) {
    std::error_code ec;
    // With an error code the iterator reports failure through ec instead of throwing, so ec is
    // checked after each step.
    fs::recursive_directory_iterator it(folder, ec), end;
    if (ec) return traverseError(folder);
    for (; it != end; it.increment(ec)) {
        if (ec) return traverseError(folder);
        if (isHidden(it->path())) {
            // Skipping the entry alone would still descend into it; this keeps the contents of a
            // hidden folder out of the totals too.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        bool dir = it->is_directory(ec);
        if (ec) return traverseError(folder);
        if (!dir) {
            auto size = it->file_size(ec);
            if (ec) return traverseError(folder);
            bytes += size;
        }
        // Folders count as entries but add no bytes: a 10-byte file plus a folder holding a 5-byte
        // file gives count 3 and bytes 15.
        ++count;
    }
    // A failed increment turns the iterator into the end iterator, so the loop can stop without
    // reaching its own check. Without this one a partial total would pass as complete.
    if (ec) return traverseError(folder);
    return {};
}

}  // namespace

std::shared_ptr<DownloadCache> DownloadCache::sharedCache() {
    static core::SharedInstance<DownloadCache> instance;
    return instance.get([] {
        auto cache = std::make_shared<DownloadCache>(core::AppHome::caches() / "DownloadCache");
        cache->clearCachedResponsesForStoragePolicy(CacheStoragePolicy::kCacheForSessionDuration);
        return cache;
    });
}

DownloadCache::DownloadCache() : writer_(std::make_unique<core::SerialQueue>("http.download-cache")) {}

DownloadCache::DownloadCache(fs::path storagePath) : DownloadCache() { storagePath_ = std::move(storagePath); }

DownloadCache::~DownloadCache() {
    // A writer still held would never finish, and the wait below would block forever. Queued jobs
    // use this object through a raw pointer, so they must all end before its members go.
    holdWritesForTesting(false);
    waitForPendingWrites();
}

void DownloadCache::setStoragePath(fs::path path) {
    std::lock_guard lock(accessLock_);
    // Files already stored are not moved. A queued write works out its folder when it runs, so it
    // lands under the new path.
    storagePath_ = std::move(path);
}

fs::path DownloadCache::storagePath() const {
    std::lock_guard lock(accessLock_);
    return storagePath_;
}

fs::path DownloadCache::permanentFolder() const {
    // Callers often hold accessLock_ already, which works because the mutex is recursive.
    std::lock_guard lock(accessLock_);
    return storagePath_.empty() ? fs::path() : storagePath_ / "PermanentStore";
}

fs::path DownloadCache::sessionFolder() const {
    std::lock_guard lock(accessLock_);
    return storagePath_.empty() ? fs::path() : storagePath_ / "SessionStore";
}

int DownloadCache::defaultCachePolicy() const {
    std::lock_guard lock(accessLock_);
    return defaultPolicy_;
}

void DownloadCache::setDefaultCachePolicy(int policy) {
    std::lock_guard lock(accessLock_);
    // The default may not refer to itself, or effectivePolicy() would hand back the placeholder 0
    // unresolved.
    defaultPolicy_ = policy == kUseDefaultCachePolicy ? kRevalidateStaleCache : policy;
}

// Only a policy of exactly 0 takes the default. With default 4, 0 becomes 4, while 2 stays 2 and
// does not gain the default's flags.
int DownloadCache::effectivePolicy(int policy) const { return policy == kUseDefaultCachePolicy ? defaultCachePolicy() : policy; }

fs::path DownloadCache::fileFor(const fs::path& folder, std::string_view url) const {
    return folder / (core::md5Hex(url) + ".cache");
}

std::optional<CachedAnswer> DownloadCache::cachedAnswerForURL(std::string_view url) {
    std::lock_guard lock(accessLock_);
    if (storagePath_.empty()) return std::nullopt;
    // A pending answer is newer than any file of the same URL, so it has to win over both folders.
    if (auto it = pending_.find(std::string(url)); it != pending_.end()) return *it->second.answer;
    for (const auto& folder : {sessionFolder(), permanentFolder()}) {
        fs::path file = fileFor(folder, url);
        auto bytes = core::readData(file);
        if (!bytes) continue;
        auto answer = CachedAnswer::deserialize(*bytes);
        // The stored URL is compared because the file name is only a hash; a readable file for
        // another URL must not answer this request.
        if (answer.ok() && answer->url == url) return std::move(answer.value());
        // A broken copy is worth nothing: drop it and look further.
        lastDropped_ = answer.ok() ? core::Error("http.cache", 2, "Cache file for another URL: " + file.string()) : answer.error();
        // Not removable: it is found broken and skipped again next time.
        core::removeItem(file).ignore();
    }
    return std::nullopt;
}

core::Status DownloadCache::storeAnswer(const CachedAnswer& answer, CacheStoragePolicy policy) {
    std::lock_guard write(writeLock_);
    std::lock_guard lock(accessLock_);
    // The job queued for this URL stays in the queue, but finds no entry when it runs and returns.
    pending_.erase(answer.url);
    if (storagePath_.empty()) return {};
    bool permanent = policy == CacheStoragePolicy::kCachePermanently;
    fs::path target = fileFor(permanent ? permanentFolder() : sessionFolder(), answer.url);
    // A copy left in the other folder could answer in place of this one.
    if (auto removed = core::removeItem(fileFor(permanent ? sessionFolder() : permanentFolder(), answer.url)); !removed)
        return removed;
    return core::writeAtomically(target, answer.serialize());
}

void DownloadCache::storeAnswerLater(CachedAnswer answer, CacheStoragePolicy policy) {
    // Copied first, because the answer is moved into pending_ below while the URL is still needed
    // as key and for the job.
    std::string url = answer.url;
    {
        std::lock_guard lock(accessLock_);
        if (storagePath_.empty()) return;
        // Storing a URL twice leaves one entry but two jobs. If neither has begun, the first
        // writes the newer answer and the second finds nothing to do.
        pending_[url] = Pending{std::make_shared<const CachedAnswer>(std::move(answer)), policy};
    }
    writer_->async([this, url = std::move(url)] { writePending(url); });
}

void DownloadCache::writePending(const std::string& url) {
    // Held until the file is done, so a removal or clear cannot slip in between and have its file
    // reappear afterwards.
    std::lock_guard write(writeLock_);
    Pending job;
    fs::path target, other;
    {
        std::lock_guard lock(accessLock_);
        auto it = pending_.find(url);
        if (it == pending_.end() || storagePath_.empty()) return;  // removed or stored anew meanwhile
        // The copy shares ownership of the answer, which keeps it alive for the write even if a
        // newer store replaces the map entry meanwhile.
        job = it->second;
        bool permanent = job.policy == CacheStoragePolicy::kCachePermanently;
        target = fileFor(permanent ? permanentFolder() : sessionFolder(), url);
        other = fileFor(permanent ? sessionFolder() : permanentFolder(), url);
    }
    {
        // Where a test holds the writer: the write lock taken, the file not yet begun.
        std::unique_lock hold(holdMutex_);
        holdChanged_.wait(hold, [this] { return !held_; });
    }
    // Readers are served from memory meanwhile; removals wait on writeLock_.
    core::Status status = core::removeItem(other);
    // Skipped when the other folder's copy could not be removed, so two copies of one URL do not
    // end up side by side.
    if (status.ok()) status = core::writeAtomically(target, job.answer->serialize());
    core::logIfFailed(status, "http", "answer not cached");
    std::lock_guard lock(accessLock_);
    // storeAnswerLater() does not take writeLock_, so a newer answer may have arrived during the
    // write. Comparing pointers leaves that one for its own job. After a failed write the entry
    // goes as well.
    if (auto it = pending_.find(url); it != pending_.end() && it->second.answer == job.answer) pending_.erase(it);
}

void DownloadCache::waitForPendingWrites() { writer_->waitIdle(); }

size_t DownloadCache::pendingWrites() const {
    std::lock_guard lock(accessLock_);
    return pending_.size();
}

void DownloadCache::holdWritesForTesting(bool hold) {
    {
        std::lock_guard lock(holdMutex_);
        held_ = hold;
    }
    holdChanged_.notify_all();
}

void DownloadCache::removeCachedDataForURL(std::string_view url) {
    // Waits for a write under way; erasing the pending entry then stops any write that has not
    // begun.
    std::lock_guard write(writeLock_);
    std::lock_guard lock(accessLock_);
    pending_.erase(std::string(url));
    if (storagePath_.empty()) return;
    core::logIfFailed(core::removeItem(fileFor(sessionFolder(), url)), "http", "cached answer not removed");
    core::logIfFailed(core::removeItem(fileFor(permanentFolder(), url)), "http", "cached answer not removed");
}

void DownloadCache::clearCachedResponsesForStoragePolicy(CacheStoragePolicy policy) {
    std::lock_guard write(writeLock_);
    std::lock_guard lock(accessLock_);
    // Entries meant for the other folder stay pending and are still written.
    std::erase_if(pending_, [policy](const auto& entry) { return entry.second.policy == policy; });
    if (storagePath_.empty()) return;
    core::logIfFailed(
        core::removeItem(policy == CacheStoragePolicy::kCachePermanently ? permanentFolder() : sessionFolder()), "http",
        "download cache not cleared");
}

core::Result<uint64_t> DownloadCache::getSize() {
    std::lock_guard lock(accessLock_);
    fs::path folder = permanentFolder();
    std::error_code ec;
    // A folder that does not exist yet counts as empty, not as an error.
    if (folder.empty() || !fs::exists(folder, ec)) return uint64_t{0};
    unsigned count = 0;
    uint64_t bytes = 0;
    auto status = walk(folder, count, bytes);
    if (!status.ok()) return status.error();
    return bytes;
}

core::Status DownloadCache::calculateSize(CacheStoragePolicy policy, std::function<void(unsigned, uint64_t)> block) {
    std::lock_guard lock(accessLock_);
    fs::path folder = policy == CacheStoragePolicy::kCachePermanently ? permanentFolder() : sessionFolder();
    std::error_code ec;
    if (folder.empty() || !fs::exists(folder, ec)) return {};
    unsigned count = 0;
    uint64_t bytes = 0;
    auto status = walk(folder, count, bytes);
    if (!status.ok()) return status;
    // The totals are captured by value, since the locals may be gone by the time the block runs.
    if (block) core::dispatchMain([block = std::move(block), count, bytes] { block(count, bytes); });
    return {};
}

std::optional<core::Error> DownloadCache::lastDroppedFileError() const {
    std::lock_guard lock(accessLock_);
    return lastDropped_;
}

}  // namespace http
