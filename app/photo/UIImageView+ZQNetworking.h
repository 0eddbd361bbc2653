#pragma once
// Loading a remote image into an image view with one call: one request per
// view (a new load cancels the view's previous one), run on one shared
// queue by the newer client's image operations, decoded images kept in the
// shared ZQImageCache. There is no disk cache here: repeated fetches are
// served by the response cache, which these requests read first.
//
// A cache hit answers at once: with a success block the block gets the
// image (no request, no response) and the view is left alone; without one
// the view shows it. Otherwise the placeholder (if any) shows until the
// answer; an image arriving for the view's current request is shown (or
// handed to the success block), and every image that arrives is cached,
// wanted or not. A failure changes nothing but calls the failure block.
//
// Main loop only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/http/Request.h"
#include "platform/http/Response.h"

namespace gfx {
class Image;
}
namespace http {
class ImageRequestOperation;
class ImageRequestQueue;
}  // namespace http
namespace ui {
class ImageView;
}
class ZQImageCache;

namespace ZQNetworking {

using ImagePtr = std::shared_ptr<const gfx::Image>;
// Request and response are absent for a cache hit.
using SuccessBlock = std::function<void(const std::optional<http::Request>& request,
                                        const std::optional<http::Response>& response, ImagePtr image)>;
using FailureBlock = std::function<void(const http::Request& request, const std::optional<http::Response>& response,
                                        const core::Error& error)>;

// GET of `url` with "Accept: image/*", answered from the response cache
// when it has the URL (cache policy 2).
void setImageWithURL(const std::shared_ptr<ui::ImageView>& view, const std::string& url);
void setImageWithURL(const std::shared_ptr<ui::ImageView>& view, const std::string& url, ImagePtr placeholder);
void setImageWithURL(const std::shared_ptr<ui::ImageView>& view, const std::string& url, ImagePtr placeholder,
                     SuccessBlock success);
void setImageWithURLRequest(const std::shared_ptr<ui::ImageView>& view, http::Request request, ImagePtr placeholder,
                            SuccessBlock success, FailureBlock failure);
void cancelImageRequestOperation(const std::shared_ptr<ui::ImageView>& view);
// Empties the shared cache on a background queue.
void clearCachedImages();

// The view's current operation (nullptr when idle).
std::shared_ptr<http::ImageRequestOperation> zq_imageRequestOperation(const std::shared_ptr<ui::ImageView>& view);
std::shared_ptr<ZQImageCache> zq_sharedImageCache();
std::shared_ptr<http::ImageRequestQueue> zq_sharedImageRequestOperationQueue();

}  // namespace ZQNetworking
