#pragma once
// The device photo library, as a folder of real photos: AppHome::root() /
// "Pictures". Photos directly in it and in its sub-folders form the
// saved-photos group ("Camera Roll", "相机胶卷" in Chinese, unless renamed); every sub-folder is also
// an album of its own. Results and failures reach the caller on the main
// loop, a turn later, as on the phone. Access follows the authorisation
// status, which tests and the runner set; "not determined" turns into the
// configured answer on first use.
//
// Saving encodes on the global queue and writes the file whole
// (core::writeAtomically) as "IMG_0001.JPG", "IMG_0002.JPG"...; metadata in
// the dictionary shape (gfx::Exif) goes into the file's EXIF block.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Json.h"
#include "platform/core/Url.h"
#include "platform/graphics/Image.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetsGroup.h"

namespace media {

inline constexpr const char* kAssetsLibraryErrorDomain = "ALAssetsLibraryErrorDomain";
enum AssetsLibraryErrorCode {
    kAssetsLibraryUnknownError = -1,
    kAssetsLibraryWriteFailedError = -3300,
    kAssetsLibraryWriteInvalidDataError = -3302,
    kAssetsLibraryDataUnavailableError = -3310,
    kAssetsLibraryAccessUserDeniedError = -3311,
    kAssetsLibraryAccessGloballyDeniedError = -3312,
};

enum class AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

class PhotoLibrary : public std::enable_shared_from_this<PhotoLibrary> {
public:
    using GroupBlock = std::function<void(std::shared_ptr<AssetsGroup> group, bool& stop)>;
    using FailureBlock = std::function<void(const core::Error& error)>;
    using AssetBlock = std::function<void(std::shared_ptr<Asset> asset)>;
    using WriteBlock = std::function<void(std::optional<core::Url> assetUrl, std::optional<core::Error> error)>;

    static std::shared_ptr<PhotoLibrary> create() { return std::make_shared<PhotoLibrary>(); }

    // --- Settings (tests and the runner) ---------------------------------
    static std::filesystem::path folder();  // AppHome::root() / "Pictures"
    static AuthorizationStatus authorizationStatus();
    static void setAuthorizationStatus(AuthorizationStatus status);
    // What "not determined" becomes when the app first uses the library (default: authorised).
    static void setAnswerWhenAsked(AuthorizationStatus answer);
    // Default (and after an empty name): "Camera Roll", or "相机胶卷" on a device
    // whose first language is Chinese.
    static void setSavedPhotosName(std::string name);
    static std::string savedPhotosName();
    // Called on the main loop with the name of every group the library
    // hands the app (the runner counts them as the user's content); nullptr
    // stops it.
    static void setGroupNameObserver(std::function<void(const std::string& name)> observer);

    // --- Reading ----------------------------------------------------------------
    // The groups whose type is in `types`: saved photos first, then albums by
    // name; then one call with nullptr. Refused access calls only `failure`.
    void enumerateGroups(unsigned types, GroupBlock result, FailureBlock failure);
    // The asset of a URL made by Asset::url(); nullptr when there is none.
    void assetForUrl(const core::Url& url, AssetBlock result, FailureBlock failure);
    // Creates the album folder; the result is nullptr when the name is taken
    // or not usable as a folder name.
    void addAssetsGroupAlbum(const std::string& name, std::function<void(std::shared_ptr<AssetsGroup>)> result,
                             FailureBlock failure);

    // --- Saving -------------------------------------------------------------------
    // The stored pixels with this orientation written into the EXIF block.
    void writeImageToSavedPhotosAlbum(const gfx::Image& image, gfx::Orientation orientation, WriteBlock done);
    // With a metadata dictionary (its "Orientation" wins over the image's).
    void writeImageToSavedPhotosAlbum(const gfx::Image& image, const Json& metadata, WriteBlock done);
    // Encoded image data (JPEG or PNG) stored as it is, metadata written into it.
    void writeImageDataToSavedPhotosAlbum(const core::Data& data, const Json& metadata, WriteBlock done);
    // Into the album of that name (its folder is made when missing); the
    // photo is then also part of the saved-photos group.
    void saveImage(const gfx::Image& image, const Json& metadata, const std::string& album, WriteBlock done);

    // JPEG quality of saved images.
    static constexpr double kSaveQuality = 0.92;

private:
    // Resolves "not determined"; nullopt when access is allowed.
    static std::optional<core::Error> accessError();
    void write(std::function<core::Result<core::Data>()> encode, const Json& metadata, std::string album,
               std::string extension, WriteBlock done);
};

}  // namespace media
