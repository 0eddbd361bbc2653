/*
 * Turns image URLs into decoded images, with one network fetch shared by callers who want the same
 * URL. An operation goes from download() through lookUp() to fetch(), which joins or creates the
 * entry for its URL in fetches_; fetchEnded() then has the body decoded in the background, and
 * decoded() or fail() answers the waiters through finish(). State is touched on the main loop
 * only, so there are no locks. A fetch leaves the map before its waiters are answered, and
 * cancelling an operation takes it off the waiter list.
 */
#include "platform/http/ImageDownloader.h"

#include <algorithm>
#include <cassert>

#include "platform/core/RunLoop.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageDecoding.h"
#include "platform/http/HttpError.h"
#include "platform/http/Transport.h"

namespace http {

namespace {

bool isMainLoop() { return core::RunLoop::main().isMainThread(); }

bool isHttpUrl(const std::string& url) {
    const auto lower = core::asciiLowercase(url.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

}  // namespace

void ImageDownloadOperation::cancel() {
    RL_ASSERT_MAIN_THREAD();
    assert(isMainLoop());
    // A repeated cancel, or one after the report, stops here, so the handler below runs at most
    // once.
    if (cancelled_ || finished_) return;
    cancelled_ = true;
    if (lookup_) lookup_->cancel();
    if (auto downloader = downloader_.lock()) downloader->cancel(*this);
    // Nothing of the caller's is kept once it has let go.
    progress_ = nullptr;
    completion_ = nullptr;
    // Run last and from a local: the handler sees an operation already marked cancelled, off its
    // fetch and without callbacks, and may call cancel() again without effect.
    auto handler = std::move(cancellationHandler_);
    cancellationHandler_ = nullptr;
    if (handler) handler();
}

std::shared_ptr<ImageDownloader> ImageDownloader::shared() {
    static core::SharedInstance<ImageDownloader> instance;
    return instance.get([] { return std::make_shared<ImageDownloader>(); });
}

double ImageDownloader::scaleForKey(const std::string& key) {
    // The last eight characters (code points, not bytes).
    size_t start = key.size();
    for (int n = 0; n < 8 && start > 0;) {
        --start;
        if ((static_cast<unsigned char>(key[start]) & 0xc0) != 0x80) ++n;
    }
    return key.find("@2x.", start) != std::string::npos ? 2.0 : 1.0;
}

// Decodes on the calling thread, unlike the background path in fetchEnded(), but takes the scale
// from the key in the same way, so stored and fetched images agree in size.
core::Result<gfx::Image> ImageDownloader::decodedImage(const core::Data& bytes, const std::string& key) {
    gfx::DecodeOptions options;
    options.scale = scaleForKey(key);
    return gfx::Image::decode(bytes, options);
}

std::shared_ptr<ImageDownloadOperation> ImageDownloader::download(const std::string& url, unsigned options,
                                                                  ImageDownloadProgress progress,
                                                                  ImageDownloadCompletion completion) {
    RL_ASSERT_MAIN_THREAD();
    assert(isMainLoop());
    auto operation = std::make_shared<ImageDownloadOperation>();
    operation->url_ = url;
    operation->options_ = options;
    operation->progress_ = std::move(progress);
    operation->completion_ = std::move(completion);
    operation->downloader_ = weak_from_this();
    // Never answered from inside this call, so callers may keep the handle first.
    std::weak_ptr<ImageDownloader> weakSelf = weak_from_this();
    // The queued task owns the operation, so it survives a caller that drops the handle, while the
    // downloader is held only weakly.
    core::dispatchMain([weakSelf, operation] {
        auto self = weakSelf.lock();
        // Catches a cancel made between download() and this turn of the loop.
        if (!self || operation->isCancelled()) return;
        if (!isHttpUrl(operation->url()))
            return finish(operation, nullptr, makeError(kInvalidRequest, "not an image URL: " + operation->url()),
                          ImageCacheType::None);
        self->lookUp(operation);
    });
    return operation;
}

void ImageDownloader::lookUp(const std::shared_ptr<ImageDownloadOperation>& operation) {
    if (!cache_ || (operation->options_ & ImageDownloadRefreshCached)) return fetch(operation);
    std::weak_ptr<ImageDownloader> weakSelf = weak_from_this();
    // The lookup keeps the operation: callers need not hold the handle.
    operation->lookup_ = cache_->queryDiskCache(
        cacheKeyForURL(operation->url()), [weakSelf, op = operation](ImagePtr image, ImageCacheType type) {
            auto self = weakSelf.lock();
            // Checked again because the caller may have cancelled while the cache was searching.
            if (!self || op->isCancelled() || op->isFinished()) return;
            op->lookup_.reset();
            // A hit ends only this operation, with the source the cache named; a miss goes on to
            // the network.
            if (image) return finish(op, std::move(image), std::nullopt, type);
            self->fetch(op);
        });
}

void ImageDownloader::fetch(const std::shared_ptr<ImageDownloadOperation>& operation) {
    // operator[] leaves a null slot for a URL not being fetched, so null means a new fetch is due.
    // An entry stays until decoding is over, so a caller arriving during the decode joins it
    // without a second request.
    auto& slot = fetches_[operation->url()];
    if (slot) {
        slot->waiters.push_back(operation);
        return;
    }
    auto fetch = std::make_shared<Fetch>();
    fetch->url = operation->url();
    fetch->waiters.push_back(operation);
    // The map's pointer keeps the fetch alive while it is on the network, as the transport
    // callbacks hold it weakly. Once the entry is erased, a late callback finds nothing to act on.
    slot = fetch;

    Request request;
    request.url = fetch->url;
    request.maxBodyBytes = kPhotoMaxBodyBytes;
    setHeader(request.headers, "Accept", "image/*");
    TransferCallbacks callbacks;
    std::weak_ptr<ImageDownloader> weakSelf = weak_from_this();
    std::weak_ptr<Fetch> weakFetch = fetch;
    callbacks.downloadProgress = [weakFetch](const Progress& p) {
        auto f = weakFetch.lock();
        if (!f) return;
        const int64_t expected = p.totalBytes ? int64_t(*p.totalBytes) : -1;
        auto waiters = f->waiters;  // a callback may cancel itself or others
        for (const auto& w : waiters)
            if (!w->isCancelled() && w->progress_) w->progress_(int64_t(p.bytes), expected);
    };
    callbacks.completion = [weakSelf, weakFetch](Response response) {
        auto self = weakSelf.lock();
        auto f = weakFetch.lock();
        if (self && f) self->fetchEnded(f, std::move(response));
    };
    fetch->transfer = Transport::shared().start(std::move(request), std::move(callbacks));
}

void ImageDownloader::fetchEnded(const std::shared_ptr<Fetch>& fetch, Response response) {
    if (response.failed()) return fail(fetch, *response.error);
    if (response.statusCode < 200 || response.statusCode >= 300)
        return fail(fetch, makeError(kUnacceptableStatus, "image answer with status " +
                                                              std::to_string(response.statusCode)));
    // Set before decoding starts, because cancel() reads it to decide whether a fetch without
    // waiters is dropped.
    fetch->decoding = true;
    std::weak_ptr<ImageDownloader> weakSelf = weak_from_this();
    // Shared with the closure so that decoded() can give the cache the bytes as received, not a
    // re-encoded image.
    auto bytes = std::make_shared<core::Data>(std::move(response.body));
    gfx::DecodeOptions options;
    options.scale = scaleForKey(cacheKeyForURL(fetch->url));
    gfx::decodeInBackground(*bytes, options, [weakSelf, fetch, bytes](core::Result<gfx::Image> image) {
        if (auto self = weakSelf.lock()) self->decoded(fetch, std::move(image), *bytes);
    });
}

void ImageDownloader::decoded(const std::shared_ptr<Fetch>& fetch, core::Result<gfx::Image> result,
                              const core::Data& bytes) {
    if (!result) return fail(fetch, result.error());
    // Done before the completions run, so a cancel made from one of them finds no entry and leaves
    // the waiters alone.
    forget(fetch);
    auto image = std::make_shared<const gfx::Image>(std::move(*result));
    // An empty list means that every caller cancelled during the decode; the image then goes to
    // disk. Otherwise one waiter without the memory-only option is enough: memory-only plus no
    // options gives true, two memory-only waiters give false.
    bool toDisk = fetch->waiters.empty();
    for (const auto& w : fetch->waiters)
        if (!(w->options_ & ImageDownloadCacheMemoryOnly)) toDisk = true;
    if (cache_) cache_->storeDownloadedImage(image, bytes, cacheKeyForURL(fetch->url), toDisk);
    auto waiters = fetch->waiters;
    // Tested at each step, since one completion may cancel a waiter further down the list.
    for (const auto& w : waiters)
        if (!w->isCancelled()) finish(w, image, std::nullopt, ImageCacheType::None);
}

// Nothing is stored on failure, so a later download of the URL goes to the network again unless
// the cache already has it.
void ImageDownloader::fail(const std::shared_ptr<Fetch>& fetch, const core::Error& error) {
    forget(fetch);
    auto waiters = fetch->waiters;
    for (const auto& w : waiters)
        if (!w->isCancelled()) finish(w, nullptr, error, ImageCacheType::None);
}

void ImageDownloader::forget(const std::shared_ptr<Fetch>& fetch) {
    auto it = fetches_.find(fetch->url);
    // Compared by pointer so that only this very fetch is removed, not another one kept under the
    // same URL.
    if (it != fetches_.end() && it->second == fetch) fetches_.erase(it);
}

void ImageDownloader::cancel(ImageDownloadOperation& operation) {
    auto it = fetches_.find(operation.url());
    // No entry means the operation has not reached the network stage, or its fetch has already
    // been taken off the map.
    if (it == fetches_.end()) return;
    auto fetch = it->second;
    auto& w = fetch->waiters;
    w.erase(std::remove_if(w.begin(), w.end(), [&](const auto& p) { return p.get() == &operation; }), w.end());
    // A fetch already decoding runs on: its image is still worth keeping.
    if (w.empty() && !fetch->decoding) {
        if (fetch->transfer) fetch->transfer->cancel();
        fetches_.erase(it);
    }
}

void ImageDownloader::finish(const std::shared_ptr<ImageDownloadOperation>& operation, ImagePtr image,
                             const std::optional<core::Error>& error, ImageCacheType type) {
    // Set before the completion runs, so a cancel() from inside it does nothing. Moving the
    // completion out also frees whatever it captured once it returns.
    operation->finished_ = true;
    operation->cancellationHandler_ = nullptr;
    auto completion = std::move(operation->completion_);
    operation->progress_ = nullptr;
    if (completion) completion(std::move(image), error, type);
}

}  // namespace http
