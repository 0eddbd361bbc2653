/*
 * Runs a photo's loading as a small cycle: a load request reuses the held image, starts a download
 * or finds nothing to fetch, and all three paths end in imageLoadingComplete, which posts the
 * notification. A failed download ends the same way with a null image, so listeners must look at
 * underlyingImage to tell success from failure. At most one download operation is held at a time,
 * and starting a new one, unloading or destroying the photo cancels it.
 */
#include "app/photo/GVPhoto.h"

#include "app/model/OstraWaypoint.h"
#include "app/photo/XJImageCache.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Image.h"
#include "platform/http/ImageDownloader.h"

std::shared_ptr<GVPhoto> GVPhoto::photoWithImage(ImagePtr image) {
    auto photo = std::make_shared<GVPhoto>();
    photo->initWithImage(std::move(image));
    return photo;
}

std::shared_ptr<GVPhoto> GVPhoto::photoWithURL(const std::string& url) {
    auto photo = std::make_shared<GVPhoto>();
    photo->initWithURL(url);
    return photo;
}

GVPhoto::~GVPhoto() { cancelDownload(); }

void GVPhoto::cancelDownload() {
    if (currentImageOperation_) currentImageOperation_->cancel();
    currentImageOperation_ = nullptr;
}

void GVPhoto::loadUnderlyingImageAndNotify() {
    RL_ASSERT_MAIN_THREAD();
    loadingInProgress_ = true;
    // An image already held is announced inside this call, so observers must be registered before
    // it is made.
    if (underlyingImage_) {
        imageLoadingComplete();
        return;
    }
    // Weak, so that a pending download or queued announcement does not keep a dropped photo alive.
    // shared_from_this needs the photo to be owned by a shared_ptr, as the factory methods
    // arrange.
    std::weak_ptr<GVPhoto> weak = std::static_pointer_cast<GVPhoto>(shared_from_this());
    if (photoURL_) {
        cancelDownload();
        // The completion may come at once (a memory hit): the operation is
        // stored first so that it is cleared, not overwritten, by the answer.
        auto operation = XJImageCache::downloader()->download(
            *photoURL_, http::ImageDownloadNoOptions, nullptr,
            [weak](http::ImagePtr image, const std::optional<core::Error>&, http::ImageCacheType) {
                auto self = weak.lock();
                if (!self) return;
                self->currentImageOperation_ = nullptr;
                self->underlyingImage_ = std::move(image);
                core::dispatchMain([weak] {
                    if (auto s = weak.lock()) s->imageLoadingComplete();
                });
            });
        // Only an operation still running is worth keeping, as a finished one has nothing left to
        // cancel.
        if (!operation->isFinished()) currentImageOperation_ = std::move(operation);
        return;
    }
    underlyingImage_ = nullptr;
    core::dispatchMain([weak] {
        if (auto s = weak.lock()) s->imageLoadingComplete();
    });
}

void GVPhoto::unloadUnderlyingImage() {
    RL_ASSERT_MAIN_THREAD();
    loadingInProgress_ = false;
    cancelDownload();
    // Without a URL the image could not be fetched again, so it stays.
    if (photoURL_) underlyingImage_ = nullptr;
}

void GVPhoto::imageLoadingComplete() {
    loadingInProgress_ = false;
    core::NotificationCenter::defaultCenter()->post(GVPHOTO_LOADING_DID_END_NOTIFICATION,
                                                    core::AnyObject(shared_from_this()));
}

std::shared_ptr<RLPhoto> RLPhoto::photoWithImage(ImagePtr image) {
    auto photo = std::make_shared<RLPhoto>();
    photo->initWithImage(std::move(image));
    return photo;
}

std::shared_ptr<RLPhoto> RLPhoto::photoWithURL(const std::string& url) {
    auto photo = std::make_shared<RLPhoto>();
    photo->initWithURL(url);
    return photo;
}

int RLPhoto::compareDateWith(const RLPhoto& other) const {
    if (!waypoint || !other.waypoint) return 0;
    return waypoint->compareDateWith(*other.waypoint);
}
