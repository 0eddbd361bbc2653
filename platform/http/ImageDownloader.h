#pragma once
// Downloads images by URL for the app's image views. One call gives one
// completion, on the main loop, with an image or an error, unless the
// returned operation was cancelled first (then nothing more is heard).
//
// Per call: the cache (when one is set) is asked first, in memory and then
// on disk; a miss fetches the URL with "Accept: image/*". Callers asking for
// a URL that is already being fetched share that one fetch: each hears its
// own progress and completion, and the fetch stops only when every caller
// has cancelled. The answer is decoded off the main loop (scale 2 when the
// key ends in "@2x.", see scaleForKey), stored in the cache with its bytes
// (to disk unless every caller asked for memory only) and handed out.
//
// The cache key of a URL is its absolute text. Errors: the transport's (see
// HttpError.h) for network failures, kUnacceptableStatus for an answer
// outside 2xx, kInvalidRequest for a URL that is not http(s), and the
// graphics layer's for a body that is not a whole image.
//
// Threads: download() and cancel() on the main loop only; every callback
// runs there. The cache is called on the main loop too.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Files.h"

namespace gfx {
class Image;
}

namespace http {

class Transfer;
struct Response;

using ImagePtr = std::shared_ptr<const gfx::Image>;

// Where an image came from: 0 none (no key, or the network), 1 disk, 2 memory.
enum class ImageCacheType { None = 0, Disk = 1, Memory = 2 };

// A cancel flag that work in progress checks (a disk lookup's handle).
class CancelFlag {
public:
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

private:
    std::atomic<bool> cancelled_{false};
};

// What the downloader needs of a cache; the app supplies its own.
class ImageCache {
public:
    virtual ~ImageCache() = default;
    // The image kept in memory under `key`, or nullptr.
    virtual ImagePtr imageFromMemory(const std::string& key) = 0;
    // Looks in memory, then on disk without blocking the main loop. `done`
    // runs on the main loop with the image (nullptr when none) and where it
    // was found, unless the returned flag is cancelled first. The cache may
    // call `done` at once (and answer nullptr) when memory answers.
    virtual std::shared_ptr<CancelFlag> queryDiskCache(const std::string& key,
                                                       std::function<void(ImagePtr, ImageCacheType)> done) = 0;
    // Keeps a downloaded image under `key` with its bytes as received;
    // `toDisk` false keeps it in memory only.
    virtual void storeDownloadedImage(ImagePtr image, const core::Data& bytes, const std::string& key,
                                      bool toDisk) = 0;
};

enum ImageDownloadOptions : unsigned {
    ImageDownloadNoOptions = 0,
    ImageDownloadCacheMemoryOnly = 1 << 0,  // do not write the download to disk
    ImageDownloadRefreshCached = 1 << 1,    // skip the cache lookups (the result is still stored)
};

// Bytes received so far and expected in all (-1 when the server did not say).
using ImageDownloadProgress = std::function<void(int64_t receivedSize, int64_t expectedSize)>;
using ImageDownloadCompletion =
    std::function<void(ImagePtr image, const std::optional<core::Error>& error, ImageCacheType cacheType)>;

class ImageDownloader;

// One call to download(): cancel it to hear nothing more.
class ImageDownloadOperation {
public:
    const std::string& url() const { return url_; }
    // Main loop only. No callback of this operation runs afterwards; the
    // fetch stops when no other caller waits for it.
    void cancel();
    bool isCancelled() const { return cancelled_; }
    bool isFinished() const { return finished_; }
    // Runs once, on the main loop, when cancel() stops the operation (never
    // after it finished): for whoever holds something until it ends.
    void setCancellationHandler(std::function<void()> handler) { cancellationHandler_ = std::move(handler); }

private:
    friend class ImageDownloader;
    std::string url_;
    std::function<void()> cancellationHandler_;
    unsigned options_ = 0;
    ImageDownloadProgress progress_;
    ImageDownloadCompletion completion_;
    std::weak_ptr<ImageDownloader> downloader_;
    std::shared_ptr<CancelFlag> lookup_;
    bool cancelled_ = false;
    bool finished_ = false;
};

class ImageDownloader : public std::enable_shared_from_this<ImageDownloader> {
public:
    // The app's one downloader (forgotten when the process state is reset).
    static std::shared_ptr<ImageDownloader> shared();
    ImageDownloader() = default;
    ImageDownloader(const ImageDownloader&) = delete;
    ImageDownloader& operator=(const ImageDownloader&) = delete;

    // The cache asked before and filled after each download; none by default.
    void setCache(std::shared_ptr<ImageCache> cache) { cache_ = std::move(cache); }
    const std::shared_ptr<ImageCache>& cache() const { return cache_; }

    std::shared_ptr<ImageDownloadOperation> download(const std::string& url, unsigned options,
                                                     ImageDownloadProgress progress,
                                                     ImageDownloadCompletion completion);

    // URLs being fetched from the network now.
    size_t runningFetches() const { return fetches_.size(); }

    // The image routines, usable from any thread: the cache key of a URL,
    // the scale a key implies (2 when its last eight characters hold "@2x.",
    // else 1), and the image made from downloaded or stored bytes with that
    // scale, its pixels ready to draw.
    static std::string cacheKeyForURL(const std::string& url) { return url; }
    static double scaleForKey(const std::string& key);
    static core::Result<gfx::Image> decodedImage(const core::Data& bytes, const std::string& key);

private:
    friend class ImageDownloadOperation;
    struct Fetch {
        std::string url;
        std::shared_ptr<Transfer> transfer;
        std::vector<std::shared_ptr<ImageDownloadOperation>> waiters;
        bool decoding = false;
    };
    void lookUp(const std::shared_ptr<ImageDownloadOperation>& operation);
    void fetch(const std::shared_ptr<ImageDownloadOperation>& operation);
    void fetchEnded(const std::shared_ptr<Fetch>& fetch, Response response);
    void decoded(const std::shared_ptr<Fetch>& fetch, core::Result<gfx::Image> image, const core::Data& bytes);
    void fail(const std::shared_ptr<Fetch>& fetch, const core::Error& error);
    void forget(const std::shared_ptr<Fetch>& fetch);
    void cancel(ImageDownloadOperation& operation);
    static void finish(const std::shared_ptr<ImageDownloadOperation>& operation, ImagePtr image,
                       const std::optional<core::Error>& error, ImageCacheType type);

    std::shared_ptr<ImageCache> cache_;
    std::map<std::string, std::shared_ptr<Fetch>> fetches_;
};

}  // namespace http
