/*
 * Loads remote images into image views through a shared cache of decoded images and one shared
 * operation queue. The setImageWithURL overloads lead down to setImageWithURLRequest, which
 * cancels the view's previous operation, tries the cache and otherwise queues a new operation,
 * recorded in a table under the view. When that operation answers, the record decides whether the
 * result still belongs to the view. The table and both shared objects are made on first use.
 */
#include "app/photo/UIImageView+ZQNetworking.h"

#include "app/category/AttachedValues.h"
#include "app/photo/ZQImageCache.h"
#include "platform/core/Queues.h"
#include "platform/core/SharedInstance.h"
#include "platform/graphics/Image.h"
#include "platform/http/Headers.h"
#include "platform/http/ImageRequestOperation.h"
#include "platform/ui/ImageView.h"

namespace ZQNetworking {

namespace {

AttachedValues<std::shared_ptr<http::ImageRequestOperation>>& operations() {
    static AttachedValues<std::shared_ptr<http::ImageRequestOperation>> table;
    return table;
}

// A null operation removes the entry, so an idle view has none and zq_imageRequestOperation
// answers null for it.
void setOperation(const std::shared_ptr<ui::ImageView>& view, std::shared_ptr<http::ImageRequestOperation> op) {
    if (op)
        operations().set(view, std::move(op));
    else
        operations().remove(view.get());
}

// Headers and the body limit are not compared: two requests differing just in those count as the
// same.
bool sameRequest(const http::Request& a, const http::Request& b) {
    return a.url == b.url && a.method == b.method && a.urlCachePolicy == b.urlCachePolicy;
}

}  // namespace

std::shared_ptr<ZQImageCache> zq_sharedImageCache() {
    static core::SharedInstance<ZQImageCache> instance;
    return instance.get([] { return ZQImageCache::create(); });
}

std::shared_ptr<http::ImageRequestQueue> zq_sharedImageRequestOperationQueue() {
    static core::SharedInstance<http::ImageRequestQueue> instance;
    return instance.get([] { return std::make_shared<http::ImageRequestQueue>(); });
}

// Hands out its own shared reference, so the operation stays valid for the caller after the table
// entry is removed.
std::shared_ptr<http::ImageRequestOperation> zq_imageRequestOperation(const std::shared_ptr<ui::ImageView>& view) {
    auto* op = operations().get(view.get());
    return op ? *op : nullptr;
}

void setImageWithURL(const std::shared_ptr<ui::ImageView>& view, const std::string& url) {
    setImageWithURL(view, url, nullptr);
}

void setImageWithURL(const std::shared_ptr<ui::ImageView>& view, const std::string& url, ImagePtr placeholder) {
    setImageWithURL(view, url, std::move(placeholder), nullptr);
}

void setImageWithURL(const std::shared_ptr<ui::ImageView>& view, const std::string& url, ImagePtr placeholder,
                     SuccessBlock success) {
    http::Request request;
    request.url = url;
    request.maxBodyBytes = http::kPhotoMaxBodyBytes;
    http::setHeader(request.headers, "Accept", "image/*");
    request.urlCachePolicy = http::UrlCachePolicy::ReturnCacheDataElseLoad;
    setImageWithURLRequest(view, std::move(request), std::move(placeholder), std::move(success), nullptr);
}

void setImageWithURLRequest(const std::shared_ptr<ui::ImageView>& view, http::Request request, ImagePtr placeholder,
                            SuccessBlock success, FailureBlock failure) {
    if (!view) return;
    // Comes before the cache lookup, so that after a hit the earlier operation no longer counts as
    // the view's and cannot put its image over the cached one.
    cancelImageRequestOperation(view);

    if (auto cached = zq_sharedImageCache()->cachedImageForRequest(request)) {
        setOperation(view, nullptr);
        if (success)
            success(std::nullopt, std::nullopt, cached);
        else
            view->setImage(cached);
        return;
    }

    // Without a placeholder the view keeps its present image until the answer comes.
    if (placeholder) view->setImage(placeholder);
    // The table holds the operation and the operation holds these closures, so a strong pointer
    // here would keep the view alive as long as the load.
    std::weak_ptr<ui::ImageView> weakView = view;
    // The operation reaches itself through this slot, filled once it exists.
    auto self = std::make_shared<std::weak_ptr<http::ImageRequestOperation>>();
    // Gives the view while it lives and its recorded operation has an equal request, else null. If
    // URL A is loaded and then B, a late answer for A finds B recorded and leaves the view alone.
    auto isCurrent = [weakView](const http::Request& finished) -> std::shared_ptr<ui::ImageView> {
        auto v = weakView.lock();
        if (!v) return nullptr;
        auto current = zq_imageRequestOperation(v);
        return current && sameRequest(current->request(), finished) ? v : nullptr;
    };
    auto operation = std::make_shared<http::ImageRequestOperation>(
        request,
        [self, isCurrent, success](const http::Request& req, const http::Response& response, ImagePtr image) {
            if (auto v = isCurrent(req)) {
                // The same URL may have been asked for again: the requests match, but the entry
                // belongs to the newer operation and must stay.
                if (zq_imageRequestOperation(v) == self->lock()) setOperation(v, nullptr);
                // Runs after the entry is cleared, so a block that starts another load on this
                // view does not have its new entry removed.
                if (success)
                    success(req, response, image);
                else if (image)
                    v->setImage(image);
            }
            // Outside the test, so the image is kept even when the view is gone or has moved on.
            // It follows the success block, which therefore cannot yet find this answer in the
            // cache.
            zq_sharedImageCache()->cacheImage(image, req);
        },
        [self, isCurrent, failure](const http::Request& req, const std::optional<http::Response>& response,
                                   const core::Error& error) {
            if (auto v = isCurrent(req)) {
                // The same ownership test as on success. Without a failure block, clearing the
                // entry is all that happens, and the view keeps the image it shows.
                if (zq_imageRequestOperation(v) == self->lock()) setOperation(v, nullptr);
                if (failure) failure(req, response, error);
            }
        });
    *self = operation;
    setOperation(view, operation);
    // Queued last: the answer looks at both the slot and the table entry, and without the entry it
    // would be taken for an outdated one.
    zq_sharedImageRequestOperationQueue()->addOperation(operation);
}

void cancelImageRequestOperation(const std::shared_ptr<ui::ImageView>& view) {
    if (!view) return;
    // Once the entry is gone as well, an answer that still arrives fails the isCurrent test and
    // does not touch the view.
    if (auto op = zq_imageRequestOperation(view)) op->cancel();
    setOperation(view, nullptr);
}

// The emptying runs later on the background queue, so a load started right after this call may
// still hit the cache.
void clearCachedImages() {
    auto cache = zq_sharedImageCache();
    core::dispatchGlobal([cache] { cache->removeAllObjects(); });
}

}  // namespace ZQNetworking
