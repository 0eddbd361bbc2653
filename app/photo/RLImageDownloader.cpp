/*
 * Chains a download, a write to the image cache and the caller's blocks, with one application
 * background task spanning the whole chain. The task's end is a single shared closure handed to
 * the expiry handler, the failed download, the finished write and the cancel, so whichever comes
 * first ends the task.
 */
#include "app/photo/RLImageDownloader.h"

#include "app/photo/XJImageCache.h"
#include "platform/core/ThreadCheck.h"
#include "platform/http/ImageDownloader.h"
#include "platform/ui/Application.h"

std::shared_ptr<http::ImageDownloadOperation> RLImageDownloader::downloadWithURL(const std::optional<core::Url>& url,
                                                                                 const std::string& folder,
                                                                                 Success success, Failure failure) {
    RL_ASSERT_MAIN_THREAD();
    auto app = ui::Application::sharedApplication();
    // Held through a shared pointer because endTask is built before the identifier exists; the
    // closure's copies all see the value assigned afterwards.
    auto task = std::make_shared<ui::BackgroundTaskIdentifier>(ui::BackgroundTaskInvalid);
    auto endTask = [app, task] {
        // Resetting the identifier after the first end makes later calls do nothing, for instance
        // when the write finishes after background time has expired.
        if (*task == ui::BackgroundTaskInvalid) return;
        app->endBackgroundTask(*task);
        *task = ui::BackgroundTaskInvalid;
    };
    *task = app->beginBackgroundTaskWithExpirationHandler(endTask);

    const std::string address = url ? url->absoluteString() : std::string();
    auto operation = XJImageCache::downloader()->download(
        address, http::ImageDownloadNoOptions, nullptr,
        [endTask, address, folder, success = std::move(success), failure = std::move(failure)](
            http::ImagePtr image, const std::optional<core::Error>& error, http::ImageCacheType) {
            if (!image) {
                endTask();
                // A missing image counts as failure even without an error, in which case a general
                // one is passed.
                failure(error.value_or(core::Error{"RLImageDownloader", -1, "The image could not be downloaded."}));
                return;
            }
            // Counted as kept only once its file is on disk: a trip marked
            // downloaded has every photo it counted.
            const std::string key = http::ImageDownloader::cacheKeyForURL(address);
            // The task is still open here, so the write is covered by background time as well.
            XJImageCache::sharedImageCache()->storeImageThen(
                image, key, folder, [endTask, image, success, failure](const core::Status& written) {
                    endTask();
                    if (written)
                        success(image);
                    else
                        failure(core::Error{"RLImageDownloader", -1,
                                            "The image could not be stored: " + written.error().message});
                });
        });
    // A cancelled download never completes: its task ends on the cancel, not
    // when background time runs out.
    if (operation) operation->setCancellationHandler(endTask);
    return operation;
}
