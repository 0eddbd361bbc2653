#pragma once
// A group of library photos: the saved-photos group (every photo of the
// library, camera roll first in the list) or an album (one sub-folder).
// Enumeration is synchronous on the calling thread, oldest photo first (by
// file time, then name), and ends with one call without an asset.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Url.h"
#include "platform/graphics/Image.h"
#include "platform/media/Asset.h"

namespace media {

// Group types, numbered as the original library numbers them (a mask).
enum AssetsGroupType : unsigned {
    kAssetsGroupLibrary = 1,
    kAssetsGroupAlbum = 2,
    kAssetsGroupEvent = 4,
    kAssetsGroupFaces = 8,
    kAssetsGroupSavedPhotos = 16,
    kAssetsGroupPhotoStream = 32,
    kAssetsGroupAll = 0xffffffffu,
};

enum class AssetsFilter { AllAssets, AllPhotos, AllVideos };

class AssetsGroup {
public:
    using AssetBlock = std::function<void(std::shared_ptr<Asset> asset, int index, bool& stop)>;

    // `folder` holds the photos; `recursive` takes the sub-folders too.
    AssetsGroup(std::string name, AssetsGroupType type, std::filesystem::path folder, bool recursive);

    const std::string& name() const { return name_; }
    AssetsGroupType type() const { return type_; }
    core::Url url() const;  // "assets-library://group/?id=<ID>"
    const std::filesystem::path& folder() const { return folder_; }

    void setAssetsFilter(AssetsFilter filter) { filter_ = filter; }
    AssetsFilter assetsFilter() const { return filter_; }
    // Counts the photos now on disk under the filter (only photos exist).
    int numberOfAssets() const;
    // Thumbnail of the newest photo; empty when the group is empty.
    gfx::Image posterImage() const;
    // Calls `block` with each asset and its index, then once with nullptr
    // and index -1 (unless stopped). `reverse` starts with the newest.
    void enumerateAssets(const AssetBlock& block, bool reverse = false) const;
    std::vector<std::shared_ptr<Asset>> assets() const;

private:
    std::vector<std::filesystem::path> files() const;
    std::string name_;
    AssetsGroupType type_;
    std::filesystem::path folder_;
    bool recursive_;
    AssetsFilter filter_ = AssetsFilter::AllAssets;
};

}  // namespace media
