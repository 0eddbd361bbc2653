/*
 * Downloads images by URL and passes each result to the delegates waiting for it. Two maps keyed
 * by URL hold the state: the waiting delegates and the current download. A finished or failed
 * download ends in serve, which drops both entries and then calls the waiters, with a null image
 * for a failure. The object must be owned by a shared pointer, because the download callbacks
 * reach it through a weak one and do nothing without it.
 */
#include "app/photo/OstraImageCache.h"

#include <algorithm>
#include <cassert>

#include "app/photo/XJImageCache.h"
#include "platform/core/RunLoop.h"
#include "platform/http/ImageDownloader.h"

void OstraImageCache::requireImageWithUrl(const std::string& url, const DelegatePtr& delegate) {
    // A delegate already waiting for this URL starts nothing new. Another delegate joins the list
    // through loadImageFromNet, which also starts the download anew.
    auto it = urlDelegatePair.find(url);
    if (it == urlDelegatePair.end() || std::find(it->second.begin(), it->second.end(), delegate) == it->second.end())
        loadImageFromNet(url, delegate);
}

void OstraImageCache::loadImageFromNet(const std::string& url, const DelegatePtr& delegate) {
    // The maps have no lock, so they rely on being used from the main thread.
    assert(core::RunLoop::main().isMainThread());
    // A null delegate is not listed, since serve calls each waiter unchecked; the download still
    // runs.
    if (delegate) {
        auto& waiters = urlDelegatePair[url];
        if (std::find(waiters.begin(), waiters.end(), delegate) == waiters.end()) waiters.push_back(delegate);
    }
    if (auto it = urlOperationPair.find(url); it != urlOperationPair.end() && it->second) it->second->cancel();

    auto loader = downloader ? downloader : XJImageCache::downloader();
    std::weak_ptr<OstraImageCache> weak = weak_from_this();
    urlOperationPair[url] = loader->download(
        url, http::ImageDownloadNoOptions,
        [weak, url](int64_t received, int64_t expected) {
            auto self = weak.lock();
            if (!self) return;
            // As single-precision numbers: an unknown size (-1) gives a negative fraction.
            float fraction = (float(received) * 100.0f) / (float(expected) * 100.0f);
            // With a known size the fraction goes from 0 to 1: 50 of 200 bytes gives 0.25.
            self->updateProgressView(fraction, url);
        },
        [weak, url](http::ImagePtr image, const std::optional<core::Error>& error, http::ImageCacheType) {
            auto self = weak.lock();
            if (!self) return;
            // An image counts as success whatever the error says; with neither, a stand-by error
            // is made up so that the waiters still get an answer.
            if (image)
                self->didFinishWithImage(std::move(image), url);
            else
                self->didFailWithError(error.value_or(core::Error("OstraImageCache", 0, "no image")), url);
        });
}

// Withdraws the delegate from the first URL it is found under and stops there, so one waiting for
// several URLs needs a call for each.
void OstraImageCache::cancelForDelegate(const DelegatePtr& delegate) {
    for (auto& [url, waiters] : urlDelegatePair) {
        auto it = std::find(waiters.begin(), waiters.end(), delegate);
        if (it == waiters.end()) continue;
        waiters.erase(it);
        // The download is shared by the URL's waiters, so it is cancelled only when the last one
        // has withdrawn.
        if (waiters.empty())
            if (auto op = urlOperationPair.find(url); op != urlOperationPair.end() && op->second) op->second->cancel();
        return;
    }
}

bool OstraImageCache::isDelegate(const DelegatePtr& delegate, const std::string& url) const {
    auto it = urlDelegatePair.find(url);
    return it != urlDelegatePair.end() && std::find(it->second.begin(), it->second.end(), delegate) != it->second.end();
}

void OstraImageCache::didFinishWithImage(std::shared_ptr<const gfx::Image> image, const std::string& url) {
    serve(url, image);
}

void OstraImageCache::didFailWithError(const core::Error&, const std::string& url) { serve(url, nullptr); }

void OstraImageCache::serve(const std::string& url, const std::shared_ptr<const gfx::Image>& image) {
    // The URL's entries go before anyone is served: a waiter that asks again
    // (for this URL or another) while being served starts afresh.
    std::vector<DelegatePtr> waiters;
    if (auto it = urlDelegatePair.find(url); it != urlDelegatePair.end()) {
        waiters = std::move(it->second);
        urlDelegatePair.erase(it);
    }
    urlOperationPair.erase(url);
    for (const auto& waiter : waiters) waiter->imageCacheLoadImage(image);
}

void OstraImageCache::updateProgressView(float fraction, const std::string& url) {
    auto it = urlDelegatePair.find(url);
    // Progress for a URL that nobody waits for is dropped.
    if (it == urlDelegatePair.end()) return;
    auto waiters = it->second;  // a waiter may withdraw while told
    for (const auto& waiter : waiters) waiter->updateProgressView(fraction);
}
