#pragma once
// The system's photo picker and camera screen, over media::PhotoLibrary and
// media::Camera. It is a navigation controller: the app presents it
// modally (phone) or puts it in a popover (tablet; a library picker
// presented modally there is reported, as the platform refuses it, and
// still shown). Its navigation bars take the appearance registered for
// "ImagePickerController".
//
// Library: the picker lists the saved-photos group (a grid of thumbnails,
// Cancel on the right) once the library answers; a tap on a photo, or
// pickPhotoAtIndex / pickAsset, finishes with the photo. Camera: a black
// screen with a shutter and Cancel; the shutter (or takePicture) takes the
// camera stand-in's photo. Finishing tells the delegate the media info:
// media type "public.image", the original image (as stored, with its
// orientation), with editing the edited image (the upright centre square,
// at most 640 pixels) and its crop rectangle, the metadata (the camera's,
// or the library photo's) and, for library photos, the reference URL.
// The picker does not dismiss itself when it finishes; Cancel tells the
// delegate, whose default dismisses the picker.
//
// Refusals (an unavailable source, a pick out of range, a library that
// refuses access) are kept in reports() and never crash. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Json.h"
#include "platform/core/Url.h"
#include "platform/ui/NavigationController.h"

namespace media {
class Asset;
struct CapturedPhoto;
}  // namespace media

namespace ui {

class ImagePickerController;

enum class ImagePickerControllerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
enum class ImagePickerControllerCameraDevice { Rear = 0, Front = 1 };

inline constexpr const char* kUTTypeImage = "public.image";

struct ImagePickerMediaInfo {
    std::string mediaType = kUTTypeImage;
    ImagePtr originalImage;
    ImagePtr editedImage;  // with allowsEditing
    std::optional<Rect> cropRect;  // in pixels of the upright original, with allowsEditing
    Json mediaMetadata;  // the photo's metadata dictionary (gfx::Exif shape)
    std::optional<core::Url> referenceUrl;  // library photos only
};

class ImagePickerControllerDelegate : public NavigationControllerDelegate {
public:
    virtual void didFinishPickingMediaWithInfo(ImagePickerController& picker, const ImagePickerMediaInfo& info) {
        (void)picker, (void)info;
    }
    // The default dismisses the picker (what the platform does for a
    // delegate that does not answer).
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
};

class ImagePickerController : public NavigationController {
public:
    static constexpr int kEditedImageMaxPixels = 640;

    ImagePickerController();
    ~ImagePickerController() override;
    static std::shared_ptr<ImagePickerController> create() { return std::make_shared<ImagePickerController>(); }
    std::string className() const override { return "ImagePickerController"; }

    static bool isSourceTypeAvailable(ImagePickerControllerSourceType type);
    static std::vector<std::string> availableMediaTypesForSourceType(ImagePickerControllerSourceType type);
    static bool isCameraDeviceAvailable(ImagePickerControllerCameraDevice device);

    ImagePickerControllerSourceType sourceType() const { return sourceType_; }
    // An unavailable source is reported and not taken. Set before the view loads.
    void setSourceType(ImagePickerControllerSourceType type);
    std::vector<std::string> mediaTypes{kUTTypeImage};
    bool allowsEditing = false;
    ImagePickerControllerCameraDevice cameraDevice = ImagePickerControllerCameraDevice::Rear;
    bool showsCameraControls = true;
    std::shared_ptr<View> cameraOverlayView;

    // The delegate is also the navigation delegate (kept weakly).
    void setDelegate(const std::shared_ptr<ImagePickerControllerDelegate>& delegate);
    std::shared_ptr<ImagePickerControllerDelegate> pickerDelegate() const;

    // ---- What it shows ----
    // Library: the photos have arrived (or the library refused: loadError).
    bool isLoaded() const { return loaded_; }
    const std::vector<std::shared_ptr<media::Asset>>& assets() const { return assets_; }
    const std::optional<core::Error>& loadError() const { return loadError_; }

    // ---- A finger (tests, the runner) ----
    bool pickPhotoAtIndex(int index);
    bool pickAsset(const std::shared_ptr<media::Asset>& asset);
    // The shutter: the answer arrives on the main loop.
    bool takePicture();
    // The Cancel button.
    bool cancel();
    // The picker the user sees now (front-most in a window), if any.
    static std::shared_ptr<ImagePickerController> visiblePicker();

    const std::vector<core::Error>& reports() const { return reports_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotate() const override { return false; }

private:
    void report(int code, const std::string& message);
    // The grid (library) or the camera screen, as the source says.
    void buildScreens();
    void loadLibrary();
    void finish(ImagePickerMediaInfo info, const gfx::Image& picture);

    ImagePickerControllerSourceType sourceType_ = ImagePickerControllerSourceType::PhotoLibrary;
    bool loaded_ = false;
    bool loading_ = false;
    bool shooting_ = false;
    std::vector<std::shared_ptr<media::Asset>> assets_;
    std::optional<core::Error> loadError_;
    std::vector<core::Error> reports_;
};

}  // namespace ui
