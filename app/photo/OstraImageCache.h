#pragma once
// Lets any number of waiters (image views, through UIImageView+ImageCache)
// wait for the same remote image while one download of that URL runs, and
// tells every waiter of the download's progress and end. Downloads go
// through the shared image downloader, whose cache is the shared
// XJImageCache. The app state owns the one loader (OstraModel::imageCache).
//
// A second waiter asking for a URL that is being downloaded restarts that
// download, and the new download serves every waiter. A waiter withdrawn
// from its URL hears nothing more; the last one withdrawn cancels the
// download. Waiters are kept while they wait.
//
// Main loop only: callers, the tables and every call to a waiter. A waiter
// may ask for another URL (or the same one again) while it is being served.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Error.h"

namespace gfx {
class Image;
}
namespace http {
class ImageDownloadOperation;
class ImageDownloader;
}  // namespace http

class OstraImageCacheDelegate {
public:
    virtual ~OstraImageCacheDelegate() = default;
    // The image, or nullptr when the download failed.
    virtual void imageCacheLoadImage(std::shared_ptr<const gfx::Image> image) = 0;
    // The fraction received, normally 0 to 1 (negative when the size is unknown).
    virtual void updateProgressView(float fraction) = 0;
};

class OstraImageCache : public std::enable_shared_from_this<OstraImageCache> {
public:
    using DelegatePtr = std::shared_ptr<OstraImageCacheDelegate>;

    OstraImageCache() = default;
    OstraImageCache(const OstraImageCache&) = delete;
    OstraImageCache& operator=(const OstraImageCache&) = delete;

    // Waiters by URL, in the order they came; running downloads by URL.
    std::map<std::string, std::vector<DelegatePtr>> urlDelegatePair;
    std::map<std::string, std::shared_ptr<http::ImageDownloadOperation>> urlOperationPair;

    // Starts (or restarts) the URL's download unless the delegate already waits for it.
    void requireImageWithUrl(const std::string& url, const DelegatePtr& delegate);
    // Adds the delegate (if any) to the URL's waiters, cancels the URL's
    // running download and starts a new one.
    void loadImageFromNet(const std::string& url, const DelegatePtr& delegate);
    // Withdraws the delegate from the first URL (in URL order) it waits for.
    void cancelForDelegate(const DelegatePtr& delegate);
    bool isDelegate(const DelegatePtr& delegate, const std::string& url) const;

    // The download's reports.
    void didFinishWithImage(std::shared_ptr<const gfx::Image> image, const std::string& url);
    void didFailWithError(const core::Error& error, const std::string& url);
    void updateProgressView(float fraction, const std::string& url);

    // The downloader used (the shared one unless a test sets another).
    std::shared_ptr<http::ImageDownloader> downloader;

private:
    void serve(const std::string& url, const std::shared_ptr<const gfx::Image>& image);
};
