/*
 * Gets one picture into a trip's folder by the nearest source that has it: the file already there,
 * the shared cache's file, then a transfer. The object's state is touched on the main thread and
 * file work runs on the global queue, each step handing its result back. The steps capture weak
 * pointers and check ended_ on return, so the caller must hold on to what start() returns, or the
 * fetch dies and never calls back. finish() and cancel() are the two endings, and each gives the
 * background task back.
 */
#include "app/offline/RLTripPhotoFetch.h"

#include "app/photo/XJImageCache.h"
#include "platform/core/Files.h"
#include "platform/core/Queues.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Image.h"
#include "platform/http/Headers.h"
#include "platform/http/HttpError.h"
#include "platform/http/Transport.h"
#include "platform/ui/Application.h"

namespace {

// Written whole, unless the bytes are no picture.
core::Status writePhoto(const std::filesystem::path& file, const core::Data& bytes) {
    // Checked before the write, because lookOnDisk() accepts a file by its size alone: an error
    // page stored here would pass for the photo on the next start.
    if (gfx::Image::sniff(bytes.data(), bytes.size()) == gfx::ImageFormat::Unknown)
        return core::Error(gfx::kImageErrorDomain, gfx::kImageErrorUnknownFormat,
                           "the answer is not a picture (" + std::to_string(bytes.size()) + " bytes)");
    return core::writeAtomically(file, bytes.data(), bytes.size());
}

}  // namespace

std::shared_ptr<RLTripPhotoFetch> RLTripPhotoFetch::start(const std::string& url, const std::filesystem::path& folder,
                                                          Done done) {
    RL_ASSERT_MAIN_THREAD();
    auto fetch = std::make_shared<RLTripPhotoFetch>(
        url, folder / XJImageCache::cachedFileNameForKey(http::ImageDownloader::cacheKeyForURL(url)), std::move(done));
    auto app = ui::Application::sharedApplication();
    // Weak, so that the expiration handler does not keep a dropped fetch alive.
    std::weak_ptr<RLTripPhotoFetch> weak = fetch;
    fetch->backgroundTask_ = app->beginBackgroundTaskWithExpirationHandler([weak] {
        auto self = weak.lock();
        if (!self || !self->backgroundTask_) return;
        ui::Application::sharedApplication()->endBackgroundTask(self->backgroundTask_);
        // Running out of background time ends only the task, not the fetch. The zero keeps
        // finish(), cancel() and the destructor from ending the same task again.
        self->backgroundTask_ = 0;
    });
    // Not called from the constructor, since weak_from_this() yields nothing until a shared_ptr
    // owns the object.
    fetch->lookOnDisk();
    return fetch;
}

RLTripPhotoFetch::RLTripPhotoFetch(std::string url, std::filesystem::path file, Done done)
    : url_(std::move(url)), file_(std::move(file)), done_(std::move(done)) {}

RLTripPhotoFetch::~RLTripPhotoFetch() {
    if (transfer_) transfer_->cancel();
    if (backgroundTask_) ui::Application::sharedApplication()->endBackgroundTask(backgroundTask_);
}

void RLTripPhotoFetch::cancel() {
    RL_ASSERT_MAIN_THREAD();
    // A second cancel, or one after finish(), does nothing.
    if (ended_) return;
    ended_ = true;
    done_ = nullptr;
    if (transfer_) transfer_->cancel();
    transfer_.reset();
    if (backgroundTask_) ui::Application::sharedApplication()->endBackgroundTask(backgroundTask_);
    backgroundTask_ = 0;
}

void RLTripPhotoFetch::lookOnDisk() {
    // The shared cache's own copy of a photo shown before.
    const auto cached = XJImageCache::sharedImageCache()->defaultCachePathForKey(http::ImageDownloader::cacheKeyForURL(url_));
    std::weak_ptr<RLTripPhotoFetch> weak = weak_from_this();
    core::dispatchGlobal([weak, file = file_, cached] {
        // Three outcomes: unset when no local copy exists, ok when the file is in place, an error
        // when copying failed. The last two differ only here, as unset and failed both lead to
        // fetch().
        std::optional<core::Status> stored;
        std::error_code ec;
        // An empty file does not count as a stored photo.
        if (std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) > 0) {
            stored = core::Status();
        } else if (auto bytes = core::readData(cached); bytes && !bytes->empty()) {
            stored = writePhoto(file, *bytes);
        }
        core::dispatchMain([weak, stored] {
            auto self = weak.lock();
            if (!self || self->ended_) return;
            if (stored && stored->ok()) return self->finish(*stored);
            self->fetch();  // a copy that failed: the network may still serve it
        });
    });
}

void RLTripPhotoFetch::fetch() {
    http::Request request;
    request.url = url_;
    request.maxBodyBytes = http::kPhotoMaxBodyBytes;
    http::setHeader(request.headers, "Accept", "image/*");
    std::weak_ptr<RLTripPhotoFetch> weak = weak_from_this();
    http::TransferCallbacks callbacks;
    callbacks.completion = [weak](http::Response response) {
        auto self = weak.lock();
        if (!self || self->ended_) return;
        // The transfer is over, so a later cancel() or the destructor must not cancel it.
        self->transfer_.reset();
        if (response.failed()) return self->finish(*response.error);
        if (response.statusCode < 200 || response.statusCode >= 300)
            return self->finish(http::makeError(http::kUnacceptableStatus,
                                                "image answer with status " + std::to_string(response.statusCode)));
        self->storeBytes(std::move(response.body));
    };
    transfer_ = http::Transport::shared().start(std::move(request), std::move(callbacks));
}

void RLTripPhotoFetch::storeBytes(core::Data bytes) {
    std::weak_ptr<RLTripPhotoFetch> weak = weak_from_this();
    // The write does not need the fetch itself: file and bytes are captured by value, so it
    // completes even after a cancel.
    core::dispatchGlobal([weak, file = file_, bytes = std::move(bytes)] {
        core::Status stored = writePhoto(file, bytes);
        core::dispatchMain([weak, stored] {
            auto self = weak.lock();
            if (self && !self->ended_) self->finish(stored);
        });
    });
}

void RLTripPhotoFetch::finish(const core::Status& stored) {
    ended_ = true;
    // State is settled before the callback runs, so `done` may call cancel() or drop its reference
    // to the fetch; the callers' locked pointer keeps the object alive until this returns.
    auto done = std::move(done_);
    done_ = nullptr;
    if (backgroundTask_) ui::Application::sharedApplication()->endBackgroundTask(backgroundTask_);
    backgroundTask_ = 0;
    if (done) done(stored);
}
