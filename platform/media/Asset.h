#pragma once
// One photo of the photo library: a JPEG or PNG file below Pictures/. An
// asset is an immutable handle; its metadata is read on first use (once,
// thread-safe), so assets may be handed to background queues. Images are
// decoded on every call (nothing large is kept).
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/Date.h"
#include "platform/core/Error.h"
#include "platform/core/Json.h"
#include "platform/core/Url.h"
#include "platform/graphics/Exif.h"
#include "platform/graphics/Image.h"

namespace media {

inline constexpr const char* kAssetTypePhoto = "ALAssetTypePhoto";

// Where a photo was taken (global datum, from its GPS metadata).
struct AssetLocation {
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    double horizontalAccuracy = 0;  // the GPS DOP entry, 0 when absent
    core::Date timestamp;           // GPS date and time (UTC), else the asset's date
};

class Asset;

// The file behind an asset, as the library's "default representation".
class AssetRepresentation {
public:
    explicit AssetRepresentation(std::shared_ptr<const Asset> asset) : asset_(std::move(asset)) {}
    core::Url url() const;
    std::string filename() const;
    uint64_t size() const;  // bytes
    int pixelWidth() const;
    int pixelHeight() const;
    double scale() const { return 1.0; }
    gfx::Orientation orientation() const;
    Json metadata() const;
    // The stored pixels with their orientation (not turned upright).
    core::Result<gfx::Image> fullResolutionImage() const;
    // Upright, the longer side at most 1920 pixels.
    core::Result<gfx::Image> fullScreenImage() const;
    core::Result<core::Data> data() const;

private:
    std::shared_ptr<const Asset> asset_;
};

class Asset : public std::enable_shared_from_this<Asset> {
public:
    // `relative` is the path below the library folder ("IMG_0001.JPG", "Trips/a.jpg").
    Asset(std::filesystem::path file, std::string relative);

    const std::filesystem::path& path() const { return file_; }
    const std::string& relativePath() const { return relative_; }
    std::string type() const { return kAssetTypePhoto; }
    // Stable across launches: "assets-library://asset/asset.JPG?id=<ID>&ext=JPG",
    // the id derived from the relative path.
    core::Url url() const;
    // The metadata's "DateTimeOriginal" read in the default time zone; else
    // the file's modification time.
    std::optional<core::Date> date() const;
    bool dateFromMetadata() const;
    std::optional<AssetLocation> location() const;
    // The metadata dictionary ("{Exif}", "{TIFF}", "{GPS}", "Orientation",
    // "PixelWidth", "PixelHeight"); an empty object for a broken file.
    Json metadata() const;
    const gfx::Exif& exif() const;
    AssetRepresentation defaultRepresentation() const { return AssetRepresentation(shared_from_this()); }
    // Upright, aspect-filled 150 x 150; empty for a broken file.
    gfx::Image thumbnail() const;
    // Upright, aspect kept, fitting 256 x 256; empty for a broken file.
    gfx::Image aspectRatioThumbnail() const;

    // "<ID>" of a URL made by url(), or "" when the URL is not an asset URL.
    static std::string idFromUrl(const core::Url& url);
    static std::string idForRelativePath(const std::string& relative);

private:
    void load() const;
    std::filesystem::path file_;
    std::string relative_;
    mutable std::once_flag loaded_;
    mutable gfx::Exif exif_;
    mutable bool exifOk_ = false;
};

}  // namespace media
