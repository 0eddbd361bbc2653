#pragma once
// The photos the photo browser pages through. A GVPhoto holds one image,
// given at once or fetched from a URL on demand through the shared image
// downloader (and so the shared image cache), and announces the end of
// every loading with GVPHOTO_LOADING_DID_END_NOTIFICATION (the photo as
// object, as a std::shared_ptr<GVPhotoProtocol>). An RLPhoto adds the
// waypoint and the trip day it belongs to; the browser's toolbar, captions
// and actions read the waypoint.
//
// The end of a loading that needed a download, or that had nothing to load,
// is announced on a later turn of the main loop, never inside the call that
// started it. A photo given as an image keeps it when unloaded; a fetched
// image is dropped and fetched again (from the cache) when needed.
//
// Main loop only.
#include <memory>
#include <optional>
#include <string>

namespace gfx {
class Image;
}
namespace http {
class ImageDownloadOperation;
}
class OstraDay;
class OstraWaypoint;

inline constexpr const char* GVPHOTO_LOADING_DID_END_NOTIFICATION = "GVPHOTO_LOADING_DID_END_NOTIFICATION";

// What pages load and show photos through.
class GVPhotoProtocol : public std::enable_shared_from_this<GVPhotoProtocol> {
public:
    virtual ~GVPhotoProtocol() = default;
    // The image, or nullptr.
    virtual std::shared_ptr<const gfx::Image> underlyingImage() const = 0;
    // Makes the image available, then posts the notification.
    virtual void loadUnderlyingImageAndNotify() = 0;
    // Stops loading and drops a fetched image.
    virtual void unloadUnderlyingImage() = 0;
    virtual std::optional<std::string> caption() const { return std::nullopt; }
};

class GVPhoto : public GVPhotoProtocol {
public:
    using ImagePtr = std::shared_ptr<const gfx::Image>;

    static std::shared_ptr<GVPhoto> photoWithImage(ImagePtr image);
    static std::shared_ptr<GVPhoto> photoWithURL(const std::string& url);
    GVPhoto() = default;
    ~GVPhoto() override;

    void initWithImage(ImagePtr image) { underlyingImage_ = std::move(image); }
    void initWithURL(const std::string& url) { photoURL_ = url; }

    ImagePtr underlyingImage() const override { return underlyingImage_; }
    void setUnderlyingImage(ImagePtr image) { underlyingImage_ = std::move(image); }
    void loadUnderlyingImageAndNotify() override;
    void unloadUnderlyingImage() override;
    // End of a loading: not in progress any more, and the notification.
    void imageLoadingComplete();

    std::optional<std::string> caption() const override { return caption_; }
    void setCaption(std::optional<std::string> caption) { caption_ = std::move(caption); }
    const std::optional<std::string>& photoURL() const { return photoURL_; }
    bool loadingInProgress() const { return loadingInProgress_; }
    const std::shared_ptr<http::ImageDownloadOperation>& currentImageOperation() const {
        return currentImageOperation_;
    }

private:
    void cancelDownload();

    std::optional<std::string> photoURL_;
    std::shared_ptr<http::ImageDownloadOperation> currentImageOperation_;
    ImagePtr underlyingImage_;
    std::optional<std::string> caption_;
    bool loadingInProgress_ = false;
};

class RLPhoto : public GVPhoto {
public:
    static std::shared_ptr<RLPhoto> photoWithImage(ImagePtr image);
    static std::shared_ptr<RLPhoto> photoWithURL(const std::string& url);

    // Negative when this photo's waypoint is dated before the other's, 0
    // when equal or either has no waypoint.
    int compareDateWith(const RLPhoto& other) const;

    std::shared_ptr<OstraWaypoint> waypoint;
    // Set only for photos of one trip's pages.
    std::shared_ptr<OstraDay> day;
};
