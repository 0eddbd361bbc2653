/*
 * Keeps images in memory and, on disk, as one file per key in a folder named after the cache's
 * name space. Lookups try memory, then that folder, then the read-only folders, and an image found
 * on disk is put back into memory. Writes, deletions, cleaning and queryDiskCacheForKey run on one
 * serial I/O queue, which keeps them in the order they were asked for, and their callbacks go to
 * the main loop. Notifications registered by create() empty the memory or trim the disk.
 */
#include "app/photo/XJImageCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "platform/core/Date.h"
#include "platform/core/Digest.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"

namespace fs = std::filesystem;

namespace {

// Dot names are passed over by the cleaning and by calculateSizeWithCompletionBlock; getSize and
// getDiskCount do count them.
bool isHidden(const fs::path& p) {
    auto name = p.filename().string();
    return !name.empty() && name[0] == '.';
}

// Bytes the file takes on disk (whole blocks), as the size pass counts them.
uint64_t allocatedSize(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 0;
    // st_blocks is in units of 512 bytes: a 1000-byte file in one 4096-byte block has 8 of them
    // and counts as 4096. A file that cannot be examined counts as 0.
    return uint64_t(st.st_blocks) * 512u;
}

}  // namespace

std::shared_ptr<XJImageCache> XJImageCache::sharedImageCache() {
    static core::SharedInstance<XJImageCache> instance;
    return instance.get([] { return create("default"); });
}

std::shared_ptr<http::ImageDownloader> XJImageCache::downloader() {
    auto downloader = http::ImageDownloader::shared();
    auto cache = sharedImageCache();
    // Checked on each call, so the shared downloader gets this cache back if it was given another,
    // and is left alone otherwise.
    if (downloader->cache() != cache) downloader->setCache(cache);
    return downloader;
}

// Registration is a separate step because it needs shared_from_this, which does not work inside
// the constructor.
std::shared_ptr<XJImageCache> XJImageCache::create(const std::string& nameSpace) {
    auto cache = std::make_shared<XJImageCache>(nameSpace);
    cache->registerForNotifications();
    return cache;
}

// The name space picks both the memory cache's name and the folder. Two caches with the same one
// would share files but not the queue, so nothing would order their disk work.
XJImageCache::XJImageCache(const std::string& nameSpace)
    : memCache(std::make_shared<core::TypedMemoryCache<gfx::Image>>(std::string(kIdentifier) + "." + nameSpace)),
      diskCachePath((core::AppHome::caches() / (std::string(kIdentifier) + "." + nameSpace)).string()),
      ioQueue(std::make_shared<core::SerialQueue>(kIdentifier)) {}

XJImageCache::~XJImageCache() {
    // Unregisters by plain address, since no shared pointer to the cache can be had any more in
    // its destructor.
    core::NotificationCenter::defaultCenter()->removeObserver(this);
    // A task of the I/O queue may hold the last reference: a queue cannot
    // end itself from its own thread, so the main loop lets it go.
    if (ioQueue->isCurrent()) core::dispatchMain([queue = ioQueue] {});
}

void XJImageCache::registerForNotifications() {
    auto center = core::NotificationCenter::defaultCenter();
    std::shared_ptr<const void> owner = shared_from_this();
    // The handlers hold the cache weakly; strong ones would keep it alive, and the destructor that
    // unregisters them would not run.
    std::weak_ptr<XJImageCache> weak = weak_from_this();
    auto on = [&](const char* name, void (XJImageCache::*method)()) {
        center->addObserver(
            owner,
            [weak, method](const core::Notification&) {
                if (auto self = weak.lock()) ((*self).*method)();
            },
            name);
    };
    on(core::UIApplicationDidReceiveMemoryWarningNotification, &XJImageCache::clearMemory);
    // Termination uses the cleaning that waits until it is done, because the process is about to
    // end; going to the background uses the one that asks for extra running time.
    on(core::UIApplicationWillTerminateNotification, &XJImageCache::cleanDisk);
    on(core::UIApplicationDidEnterBackgroundNotification, &XJImageCache::backgroundCleanDisk);
}

// --- Read-only folders ------------------------------------------------------------

void XJImageCache::addReadOnlyCachePath(const std::string& path) {
    std::lock_guard lock(pathsMutex_);
    // A folder is listed once, and the order of adding is the order of searching.
    if (std::find(customPaths_.begin(), customPaths_.end(), path) == customPaths_.end()) customPaths_.push_back(path);
}

void XJImageCache::removeReadOnlyCachePath(const std::string& path) {
    std::lock_guard lock(pathsMutex_);
    customPaths_.erase(std::remove(customPaths_.begin(), customPaths_.end(), path), customPaths_.end());
}

// Returns a copy made under the lock, so a search can read files without holding it while the list
// changes.
std::vector<std::string> XJImageCache::customPaths() const {
    std::lock_guard lock(pathsMutex_);
    return customPaths_;
}

// --- Paths ----------------------------------------------------------------------------

std::string XJImageCache::cachedFileNameForKey(const std::string& key) {
    // The digest is 32 hex digits, so a key full of slashes, such as a URL, still gives a plain
    // file name of fixed length.
    return core::md5Hex(core::isValidUtf8(key) ? key : std::string());
}

// The name depends on the key alone, so files in a read-only folder are found just when they are
// named in this same way.
std::string XJImageCache::cachePathForKey(const std::string& key, const std::string& folder) {
    return folder + "/" + cachedFileNameForKey(key);
}

std::string XJImageCache::defaultCachePathForKey(const std::string& key) const {
    return cachePathForKey(key, diskCachePath);
}

// An image 100 wide and 50 high at scale 2 costs 10000. A zero or negative product gives 0, as a
// negative double must not be converted to an unsigned number.
uint64_t XJImageCache::costForImage(const gfx::Image& image) {
    double cost = image.width() * image.height() * image.scale();
    return cost > 0 ? uint64_t(cost) : 0;
}

// --- Storing ------------------------------------------------------------------------

namespace {

// On the I/O queue: the given bytes, or a JPEG of the image, written whole
// into `dir`. A failed write leaves no file: the next lookup misses and the
// image is fetched again.
core::Status writeImageFile(const gfx::Image& image, const std::optional<core::Data>& data, const std::string& key,
                            const std::string& dir) {
    core::Data bytes;
    // Given bytes are written as they are, in their own format. Without them the image is encoded
    // anew as JPEG, which has no transparency.
    if (data) {
        bytes = *data;
    } else {
        auto jpeg = image.jpegData(1.0);
        if (!jpeg) return core::Error("XJImageCache", -1, "The image could not be encoded");
        bytes = std::move(*jpeg);
    }
    if (bytes.empty()) return core::Error("XJImageCache", -1, "The image has no bytes");
    // Done at each write, since a folder named by the caller may not exist yet.
    if (auto made = core::createDirectories(dir); !made) return made;
    // Written atomically because some lookups read from other threads: they meet the former file
    // or the whole new one, not a part.
    return core::writeAtomically(XJImageCache::cachePathForKey(key, dir), bytes);
}

}  // namespace

// Memory is filled before returning, so a lookup right afterwards can be served while the file
// still waits in the queue. Without an image or a key nothing is stored.
void XJImageCache::storeImage(ImagePtr image, const std::optional<core::Data>& imageData, const std::string& key,
                              bool toDisk, const std::optional<std::string>& folder) {
    if (!image || key.empty()) return;
    memCache->setObject(key, image, costForImage(*image));
    if (!toDisk) return;
    std::string dir = folder ? *folder : diskCachePath;
    // The task captures values and not the cache, so a pending write does not keep the cache
    // alive.
    ioQueue->async([image, data = imageData, key, dir] { writeImageFile(*image, data, key, dir).ignore(); });
}

// Reports how the write went, always on the main loop, also when there is nothing to store. `done`
// is called without a test, so it must not be empty.
void XJImageCache::storeImageThen(ImagePtr image, const std::string& key, const std::string& folder,
                                  std::function<void(core::Status)> done) {
    if (!image || key.empty()) {
        core::dispatchMain([done = std::move(done)] { done(core::Error("XJImageCache", -1, "No image to store")); });
        return;
    }
    memCache->setObject(key, image, costForImage(*image));
    // An empty folder stands for the cache's own one here, whereas storeImage expects an absent
    // value for that.
    std::string dir = folder.empty() ? diskCachePath : folder;
    // Mutable so that the callback can be moved on to the main loop; in a const closure it would
    // be copied.
    ioQueue->async([image, key, dir, done = std::move(done)]() mutable {
        core::Status written = writeImageFile(*image, std::nullopt, key, dir);
        core::dispatchMain([written, done = std::move(done)] { done(written); });
    });
}

void XJImageCache::storeImage(ImagePtr image, const std::optional<core::Data>& imageData, const std::string& key,
                              bool toDisk) {
    storeImage(std::move(image), imageData, key, toDisk, std::nullopt);
}

void XJImageCache::storeImage(ImagePtr image, const std::string& key) {
    storeImage(std::move(image), std::nullopt, key, true);
}

void XJImageCache::storeImage(ImagePtr image, const std::string& key, bool toDisk) {
    storeImage(std::move(image), std::nullopt, key, toDisk);
}

// --- Looking up ----------------------------------------------------------------------

XJImageCache::ImagePtr XJImageCache::imageFromMemoryCacheForKey(const std::string& key) {
    return memCache->objectForKey(key);
}

// Reads and decodes on the calling thread, not on the I/O queue, so a large image holds up the
// caller, and a file whose write is still queued is not found.
XJImageCache::ImagePtr XJImageCache::imageFromDiskCacheForKey(const std::string& key) {
    if (auto image = imageFromMemoryCacheForKey(key)) return image;
    auto image = diskImageForKey(key);
    if (image) memCache->setObject(key, image, costForImage(*image));
    return image;
}

std::optional<core::Data> XJImageCache::diskImageDataBySearchingAllPathsForKey(const std::string& key) const {
    // The cache's own folder wins over the read-only ones. The first file that can be read ends
    // the search, even if its bytes later fail to decode.
    if (auto data = core::readData(defaultCachePathForKey(key))) return data;
    for (const auto& folder : customPaths())
        if (auto data = core::readData(cachePathForKey(key, folder))) return data;
    return std::nullopt;
}

XJImageCache::ImagePtr XJImageCache::diskImageForKey(const std::string& key) const {
    auto data = diskImageDataBySearchingAllPathsForKey(key);
    if (!data) return nullptr;
    auto image = http::ImageDownloader::decodedImage(*data, key);
    if (!image) return nullptr;
    return std::make_shared<const gfx::Image>(std::move(*image));
}

// Returns a flag when the answer is still to come. Null means that `done` has already run inside
// this call, for an empty key or a memory hit, or that there was no `done`; callers must be ready
// for it to run before they have the return value.
std::shared_ptr<http::CancelFlag> XJImageCache::queryDiskCacheForKey(const std::string& key,
                                                                     std::function<void(ImagePtr, CacheType)> done) {
    if (!done) return nullptr;
    if (key.empty()) {
        done(nullptr, CacheType::None);
        return nullptr;
    }
    if (auto image = imageFromMemoryCacheForKey(key)) {
        done(image, CacheType::Memory);
        return nullptr;
    }
    auto flag = std::make_shared<http::CancelFlag>();
    // Keeps the cache alive until the lookup is over. The task may then hold the last reference,
    // which is the case the destructor provides for.
    auto self = shared_from_this();
    ioQueue->async([self, flag, key, done = std::move(done)] {
        // A lookup cancelled while it waited in the queue costs no reading or decoding.
        if (flag->isCancelled()) return;
        auto image = self->diskImageForKey(key);
        // Kept in memory even if the cancel comes during decoding, so the work serves the next
        // lookup.
        if (image) self->memCache->setObject(key, image, costForImage(*image));
        // Handed to the main loop without waiting for it.
        core::dispatchMain([flag, image, done] {
            // Tested again because the cancel may come while this waits for the main loop. A miss
            // also arrives as Disk, with a null image, so callers must test the image and not the
            // type.
            if (!flag->isCancelled()) done(image, CacheType::Disk);
        });
    });
    return flag;
}

// Waits behind the work already queued, so a store asked for earlier is taken into account.
// Neither memory nor the read-only folders are looked at.
bool XJImageCache::diskImageExistsWithKey(const std::string& key) {
    bool exists = false;
    std::string path = defaultCachePathForKey(key);
    ioQueue->sync([&] { exists = core::fileExists(path); });
    return exists;
}

// --- Removing and clearing -------------------------------------------------------------

void XJImageCache::removeImageForKey(const std::string& key) { removeImageForKey(key, true); }

// Memory is emptied of the key at once, while the file goes in queue order, so an earlier store
// still waiting cannot bring it back afterwards. Copies in read-only folders stay and can still be
// found.
void XJImageCache::removeImageForKey(const std::string& key, bool fromDisk) {
    if (key.empty()) return;
    memCache->removeObjectForKey(key);
    if (!fromDisk) return;
    std::string path = defaultCachePathForKey(key);
    ioQueue->async([path] { core::logIfFailed(core::removeItem(path), "XJImageCache", "image file not removed"); });
}

void XJImageCache::clearMemory() { memCache->removeAllObjects(); }

namespace {
// Deletes and makes again a folder; true when something was deleted.
bool recreate(const std::string& folder) {
    // False both when there was no folder and when it could not be removed; in either case the
    // next step still tries to make it.
    bool removed = core::fileExists(folder) && core::removeItem(folder).ok();
    // A folder that cannot be made fails the stores into it: the images are fetched again.
    core::createDirectories(folder).ignore();
    return removed;
}
}  // namespace

// Images in memory stay and are still found by lookups; clearMemory removes those.
void XJImageCache::clearDisk() {
    std::string folder = diskCachePath;
    ioQueue->async([folder] { recreate(folder); });
}

// Waits for its turn in the queue, so the local result is set before it is returned.
bool XJImageCache::syncClearDisk() {
    bool removed = false;
    ioQueue->sync([&] { removed = recreate(diskCachePath); });
    return removed;
}

void XJImageCache::cleanDisk() {
    auto self = shared_from_this();
    ioQueue->sync([self] { self->doCleanDisk(); });
}

void XJImageCache::backgroundCleanDisk() {
    auto app = ui::Application::sharedApplication();
    // Shared because the handler has to be passed to the very call that returns the identifier;
    // both see the value once it is filled in.
    auto task = std::make_shared<ui::BackgroundTaskIdentifier>(ui::BackgroundTaskInvalid);
    std::weak_ptr<ui::Application> weakApp = app;
    auto endTask = [weakApp, task] {
        // The expiry handler and the finished cleaning both end up here. The first resets the
        // identifier, so the second finds it invalid and the task is ended once.
        if (*task == ui::BackgroundTaskInvalid) return;
        if (auto a = weakApp.lock()) a->endBackgroundTask(*task);
        *task = ui::BackgroundTaskInvalid;
    };
    *task = app->beginBackgroundTaskWithExpirationHandler(endTask);
    auto self = shared_from_this();
    ioQueue->async([self, endTask] {
        self->doCleanDisk();
        // Sent to the main loop so that the I/O queue does not touch the identifier itself.
        core::dispatchMain(endTask);
    });
}

void XJImageCache::asyncCleanDiskWithCompletion(std::function<void()> completion) {
    auto self = shared_from_this();
    ioQueue->async([self, completion = std::move(completion)] {
        self->doCleanDisk();
        if (completion) core::dispatchMain(completion);
    });
}

// Works in two passes: files past the maximum age go first, then, if the rest is over the size
// limit, the oldest go until less than half the limit is left. The callers here run it on the I/O
// queue, so no queued store writes meanwhile.
void XJImageCache::doCleanDisk() {
    struct File {
        fs::path path;
        double modified;
        uint64_t size;
    };
    std::vector<File> kept;
    uint64_t total = 0;
    // The newest modification time that counts as expired: at 1000000 seconds with a maximum age
    // of 600000, files from 400000 or before go.
    const double expiration = core::Date::now().timeIntervalSince1970() - double(maxCacheAge_.load());
    std::error_code ec;
    // With error codes in place of exceptions, a missing folder or a failed step just ends the
    // walk.
    for (auto it = fs::recursive_directory_iterator(diskCachePath, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code e;
        if (isHidden(it->path())) {
            // Keeps the walk out of a hidden folder, so its contents are neither deleted nor
            // counted.
            if (it->is_directory(e)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory(e)) continue;
        auto modified = core::modificationDate(it->path());
        // A file whose date cannot be read is left in place and not counted, as its age is
        // unknown.
        if (!modified) continue;
        if (*modified <= expiration) {
            // One that will not go is tried again by the next cleaning.
            core::removeItem(it->path()).ignore();
            continue;
        }
        uint64_t size = allocatedSize(it->path());
        total += size;
        kept.push_back({it->path(), *modified, size});
    }
    const uint64_t limit = maxCacheSize_;
    // A limit of 0 means no limit on size, so just the age pass applies.
    if (limit == 0 || total <= limit) return;
    const uint64_t target = limit / 2;
    // Oldest first. With a limit of 100 and files of 40, 50 and 30 from old to new, the total of
    // 120 is over; the target is 50, removing 40 leaves 80, removing 50 leaves 30, and the last
    // file stays.
    std::sort(kept.begin(), kept.end(), [](const File& a, const File& b) { return a.modified < b.modified; });
    for (const auto& f : kept) {
        std::error_code rm;
        // Subtracted just when the file really went, so a failed deletion makes the loop go on to
        // the next file.
        if (fs::remove(f.path, rm) && !rm) total -= f.size;
        if (total < target) break;
    }
}

// --- Measuring ------------------------------------------------------------------------------

uint64_t XJImageCache::getSize() const {
    // Adds up file lengths, hidden files included, where the cleaning counts whole blocks, so the
    // two totals differ. The walk runs on the calling thread.
    uint64_t size = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(diskCachePath, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code e;
        if (it->is_regular_file(e)) size += it->file_size(e);
    }
    return size;
}

// Counts folders and hidden entries as well as files, at all depths, on the calling thread.
int32_t XJImageCache::getDiskCount() const {
    int32_t count = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(diskCachePath, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        ++count;
    return count;
}

// Measures on the I/O queue after the work already waiting there, then hands over the entry count
// first and the byte total second.
void XJImageCache::calculateSizeWithCompletionBlock(std::function<void(uint64_t, uint64_t)> completion) {
    std::string folder = diskCachePath;
    ioQueue->async([folder, completion = std::move(completion)] {
        uint64_t count = 0, total = 0;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            std::error_code e;
            if (isHidden(it->path())) {
                if (it->is_directory(e)) it.disable_recursion_pending();
                continue;
            }
            // Visible subfolders add to the count but not to the total, which takes regular files
            // alone.
            ++count;
            if (it->is_regular_file(e)) total += it->file_size(e);
        }
        if (completion) core::dispatchMain([completion, count, total] { completion(count, total); });
    });
}
