/*
 * Gets a picture from a URL or the bundle icon and delivers it as small encoded image data. A
 * download races a timer, and whichever ends first settles the choice between the picture and the
 * fallback. The chosen image is then fitted and encoded on the global queue, and the result is
 * posted back to the main loop.
 */
#include "app/notification/RLShareThumbnail.h"

#include <memory>

#include "app/category/UIImage+WeiXin.h"
#include "platform/core/Log.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/http/ImageDownloader.h"
#include "platform/ui/NamedImages.h"

namespace {

void shareThumbnailEncode(std::shared_ptr<const gfx::Image> image, RLThumbnailFormat format,
                     std::function<void(std::optional<core::Data>)> done) {
    // With nothing to encode, `done` runs directly, possibly before load has returned.
    if (!image) {
        done(std::nullopt);
        return;
    }
    core::dispatchGlobal([image, format, done = std::move(done)]() mutable {
        std::optional<core::Data> data;
        if (format == RLThumbnailFormat::PNG) {
            // Both formats use the same thumbnail side. An empty image or a failed JPEG encoding
            // leaves the data unset, so `done` gets nullopt.
            data = WeiXin::thumbnailData(*image);
        } else if (!image->empty()) {
            auto side = WeiXin::kThumbnailSide;
            if (auto jpeg = image->aspectFilled(side, side, gfx::Interpolation::Low).jpegData(1.0); jpeg.ok())
                data = std::move(jpeg).value();
        }
        core::dispatchMain([data = std::move(data), done = std::move(done)]() mutable { done(std::move(data)); });
    });
}

std::shared_ptr<const gfx::Image> shareThumbnailFallback(RLThumbnailFallback fallback) {
    return fallback == RLThumbnailFallback::Icon ? ui::imageNamed("Icon") : nullptr;
}

}  // namespace

void RLShareThumbnail::load(const std::optional<std::string>& url, RLThumbnailFallback withoutUrl,
                            RLThumbnailFallback unloadable, RLThumbnailFormat format,
                            std::function<void(std::optional<core::Data>)> done) {
    if (!url || url->empty()) {
        shareThumbnailEncode(shareThumbnailFallback(withoutUrl), format, std::move(done));
        return;
    }
    // Shared by the timer's and the download's copies of `finish`, so each sees whether the other
    // came first.
    struct Pending {
        bool finished = false;
        core::RunLoop::TaskId timeout = 0;
        std::shared_ptr<http::ImageDownloadOperation> download;
    };
    auto pending = std::make_shared<Pending>();
    auto finish = [pending, unloadable, format, done = std::move(done)](std::shared_ptr<const gfx::Image> image) {
        if (pending->finished) return;
        // Set before the cancels below, so a callback they might cause stops at the check above.
        pending->finished = true;
        core::RunLoop::main().cancel(pending->timeout);
        // Still null if the downloader calls back before download() has returned.
        if (pending->download) pending->download->cancel();
        shareThumbnailEncode(image ? image : shareThumbnailFallback(unloadable), format, done);
    };
    // Posted before the download starts, so an immediate answer finds a timer to cancel.
    pending->timeout = core::RunLoop::main().postAfter(kTimeout, [finish] { finish(nullptr); });
    pending->download = http::ImageDownloader::shared()->download(
        *url, 0, nullptr, [finish](http::ImagePtr image, const std::optional<core::Error>& error, http::ImageCacheType) {
            if (!image) core::logInfo("RLShareThumbnail", "no thumbnail: " + (error ? error->message : ""));
            finish(image);
        });
}
