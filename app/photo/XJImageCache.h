#pragma once
// The app's one shared cache of remote images: decoded images in memory in
// front of a folder of image files under Caches, plus read-only folders that
// other parts register (the offline store's downloads). The shared image
// downloader uses it for every image it fetches (see downloader()).
//
// Folder format, shared with the offline store: the default folder is
// Caches/<kIdentifier>.<namespace> ("default" for the shared cache); it is
// flat, one file per key, named by the MD5 of the key's UTF-8 bytes in 32
// lower-case hex digits (a key that is not UTF-8 is hashed as ""). A file
// holds the bytes given to the store, or a JPEG at quality 1.0 of the image
// when none were given. Files are written whole (temporary file, then
// rename); a file's modification date is when it was written.
//
// Lookups search the default folder first, then the read-only folders in the
// order they were registered. Clean-ups, clears and sizes concern the
// default folder only; read-only folders are never changed.
//
// Threads: the memory cache and the synchronous lookups work on any thread.
// Writes, removals, clean-ups, asynchronous lookups and the asynchronous
// measurement run one at a time on the serial I/O queue; their results reach
// the main loop asynchronously, so nothing on the I/O queue ever waits for
// the main loop. syncClearDisk, cleanDisk and diskImageExistsWithKey wait
// for the I/O queue and must not be called from it. The read-only list is
// changed on the main loop; lookups read a copy. The cache may end on the
// I/O queue (a task held the last reference): the queue then ends on the
// main loop.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/MemoryCache.h"
#include "platform/http/ImageDownloader.h"

namespace core {
class SerialQueue;
}
namespace gfx {
class Image;
}

class XJImageCache : public http::ImageCache, public std::enable_shared_from_this<XJImageCache> {
public:
    using ImagePtr = std::shared_ptr<const gfx::Image>;
    using CacheType = http::ImageCacheType;

    // Names the default folder, the memory cache ("<id>.<namespace>") and the I/O queue ("<id>").
    static constexpr const char* kIdentifier = "com.roamlight.ImageCache";
    static constexpr int32_t kDefaultMaxCacheAge = 604800;  // 7 days

    // The shared instance ("default" namespace), made once.
    static std::shared_ptr<XJImageCache> sharedImageCache();
    // The shared image downloader, with the shared instance as its cache:
    // every download of the app goes through it.
    static std::shared_ptr<http::ImageDownloader> downloader();
    // A cache of its own namespace; registers for memory warnings (clear
    // memory), termination (clean-up) and entering the background (clean-up
    // in a background task). The folder is made by the first store or clear.
    static std::shared_ptr<XJImageCache> create(const std::string& nameSpace = "default");
    explicit XJImageCache(const std::string& nameSpace);  // use create()
    ~XJImageCache() override;
    XJImageCache(const XJImageCache&) = delete;
    XJImageCache& operator=(const XJImageCache&) = delete;

    // --- Settings ------------------------------------------------------------------
    int32_t maxCacheAge() const { return maxCacheAge_; }
    void setMaxCacheAge(int32_t seconds) { maxCacheAge_ = seconds; }
    // Bytes the default folder may hold before a clean-up trims it; 0 = no limit.
    uint64_t maxCacheSize() const { return maxCacheSize_; }
    void setMaxCacheSize(uint64_t bytes) { maxCacheSize_ = bytes; }
    // Images kept in memory at most; 0 = no limit (the initial value).
    void setMemCacheCountLimit(uint64_t count) { memCache->setCountLimit(count); }
    const std::shared_ptr<core::TypedMemoryCache<gfx::Image>> memCache;
    const std::string diskCachePath;
    const std::shared_ptr<core::SerialQueue> ioQueue;

    // --- Read-only folders (main loop) -----------------------------------------
    // Appends the folder unless it is listed already; the folder is not touched.
    void addReadOnlyCachePath(const std::string& path);
    // Removes every entry equal to `path`.
    void removeReadOnlyCachePath(const std::string& path);
    std::vector<std::string> customPaths() const;

    // --- Paths ----------------------------------------------------------------------
    static std::string cachedFileNameForKey(const std::string& key);
    static std::string cachePathForKey(const std::string& key, const std::string& folder);
    std::string defaultCachePathForKey(const std::string& key) const;

    // --- Storing --------------------------------------------------------------------
    // Nothing without an image or a key. The image goes into memory at once;
    // with toDisk, the bytes (or a JPEG of the image) are written on the I/O
    // queue into `folder` (default folder when none), made when missing.
    void storeImage(ImagePtr image, const std::optional<core::Data>& imageData, const std::string& key, bool toDisk,
                    const std::optional<std::string>& folder);
    void storeImage(ImagePtr image, const std::optional<core::Data>& imageData, const std::string& key, bool toDisk);
    void storeImage(ImagePtr image, const std::string& key);
    void storeImage(ImagePtr image, const std::string& key, bool toDisk);
    // Stores a JPEG of `image` as above into `folder` (the default folder when
    // empty), then runs `done` on the main loop once the file is written
    // whole, or with why it is not: a download that keeps its images (the
    // offline trips) counts one only then.
    void storeImageThen(ImagePtr image, const std::string& key, const std::string& folder,
                        std::function<void(core::Status)> done);

    // --- Looking up -----------------------------------------------------------------
    ImagePtr imageFromMemoryCacheForKey(const std::string& key);
    // Memory, else the folders on the calling thread (a found image goes into memory).
    ImagePtr imageFromDiskCacheForKey(const std::string& key);
    // The bytes of the first folder that has a readable file for the key.
    std::optional<core::Data> diskImageDataBySearchingAllPathsForKey(const std::string& key) const;
    // Those bytes decoded with the key's scale; nullptr when none or broken.
    ImagePtr diskImageForKey(const std::string& key) const;
    // Without `done`: nothing (nullptr). No key: done(nullptr, None) at once.
    // A memory hit: done(image, Memory) at once. Otherwise the folders are
    // read on the I/O queue and done(image or nullptr, Disk) runs on the main
    // loop later, unless the returned flag was cancelled before.
    std::shared_ptr<http::CancelFlag> queryDiskCacheForKey(const std::string& key,
                                                           std::function<void(ImagePtr, CacheType)> done);
    // Whether the default folder has the key's file (waits for the I/O queue).
    bool diskImageExistsWithKey(const std::string& key);

    // --- Removing and clearing ------------------------------------------------------
    void removeImageForKey(const std::string& key);
    void removeImageForKey(const std::string& key, bool fromDisk);
    void clearMemory();
    // Deletes and makes again the default folder (asynchronously / waiting:
    // false when there was nothing to delete or it could not be deleted).
    void clearDisk();
    bool syncClearDisk();
    // The clean-up: files older than maxCacheAge go; then, above
    // maxCacheSize, the oldest go until less than half of it remains.
    void cleanDisk();            // waits for it
    void backgroundCleanDisk();  // inside a background task
    void asyncCleanDiskWithCompletion(std::function<void()> completion);  // completion on the main loop
    void doCleanDisk();          // the pass itself, on the calling thread (the I/O queue)

    // --- Measuring --------------------------------------------------------------------
    // Of the default folder, on the calling thread: the sizes of its files
    // and the number of its entries (hidden ones included).
    uint64_t getSize() const;
    int32_t getDiskCount() const;
    // Files and bytes (hidden ones skipped), measured on the I/O queue;
    // `completion` on the main loop.
    void calculateSizeWithCompletionBlock(std::function<void(uint64_t fileCount, uint64_t totalSize)> completion);

    // The memory cost of an image: points x points x scale.
    static uint64_t costForImage(const gfx::Image& image);

    // --- As the downloader's cache -----------------------------------------------------
    ImagePtr imageFromMemory(const std::string& key) override { return imageFromMemoryCacheForKey(key); }
    std::shared_ptr<http::CancelFlag> queryDiskCache(const std::string& key,
                                                     std::function<void(ImagePtr, CacheType)> done) override {
        return queryDiskCacheForKey(key, std::move(done));
    }
    void storeDownloadedImage(ImagePtr image, const core::Data& bytes, const std::string& key, bool toDisk) override {
        storeImage(std::move(image), bytes, key, toDisk);
    }

private:
    void registerForNotifications();

    std::atomic<int32_t> maxCacheAge_{kDefaultMaxCacheAge};
    std::atomic<uint64_t> maxCacheSize_{0};
    mutable std::mutex pathsMutex_;
    std::vector<std::string> customPaths_;
};
