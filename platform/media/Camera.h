#pragma once
// The camera stand-in. "Taking" a photo hands over the picture and metadata
// that a test or the runner configured (a file, or an image and a metadata
// dictionary); without one it hands over a generated 1280 x 960 picture
// dated now. The answer arrives on the main loop a turn later; a camera that
// is not available answers an error.
#include <filesystem>
#include <functional>

#include "platform/core/Error.h"
#include "platform/core/Json.h"
#include "platform/graphics/Image.h"

namespace media {

inline constexpr const char* kCameraErrorDomain = "media.Camera";
enum CameraErrorCode { kCameraUnavailable = 1, kCameraBadPhoto = 2 };

struct CapturedPhoto {
    gfx::Image image;
    Json metadata = Json::object();  // the dictionary shape of gfx::Exif
};

class Camera {
public:
    static bool isAvailable();
    static void setAvailable(bool available);
    // The photo every later capture hands over.
    static void setNextPhoto(gfx::Image image, Json metadata);
    // Decodes the file now; its metadata comes from its EXIF block.
    static core::Status setNextPhotoFromFile(const std::filesystem::path& file);
    static void clearNextPhoto();
    static void takePicture(std::function<void(core::Result<CapturedPhoto>)> done);
    static int picturesTaken();
};

}  // namespace media
