#pragma once
// The multi-photo picker: a navigation controller over the album list
// (PIKAlbumPickerController) and one album's photo grid
// (PIKAssetTablePicker). The user picks any number of photos of one album,
// or turns to the camera. Done with none or one photo hands the assets
// straight to the delegate; two or more go first to the photo-to-place
// binder ("RLImagePOIBinderViewController", made through the class registry
// with the keys "imagePicker" and "assets" and pushed on the picker's own
// stack, so it keeps the picker weakly), which hands every photo back
// through finishImagePicker once they are bound. Without a registered
// binder the photos go back unbound at once.
// The delegate gets library assets, never images, and decides when the
// picker goes: it never dismisses itself.
//
// Opening: createWithLibrary (album list, picker, the album list's parent),
// then the trip and the delegate, then present it. Portrait only.
//
// Main loop only.
#include <memory>
#include <vector>

#include "platform/ui/NavigationController.h"

namespace media {
class Asset;
class PhotoLibrary;
}  // namespace media
class OstraTrip;
class PIKAsset;
class PIKImagePickerController;

using PIKAssetList = std::vector<std::shared_ptr<media::Asset>>;

class PIKImagePickerControllerDelegate : public ui::NavigationControllerDelegate {
public:
    // The picked photos: none or one straight from the grid, or every photo
    // once the binder is done (bound ones first, place by place).
    virtual void pikImagePickerController(PIKImagePickerController& picker, const PIKAssetList& info) = 0;
    virtual void pikImagePickerControllerDidCancel(PIKImagePickerController& picker) = 0;
    virtual void takePhoto() = 0;
};

// Who hears the assets chosen in a grid.
class PIKAssetSelectionDelegate {
public:
    virtual ~PIKAssetSelectionDelegate() = default;
    virtual void selectedAssets(const PIKAssetList& assets) = 0;
};

// Who hears a grid photo becoming selected (optional).
class PIKAssetDelegate {
public:
    virtual ~PIKAssetDelegate() = default;
    virtual void assetSelected(PIKAsset& asset) { (void)asset; }
};

class PIKImagePickerController : public ui::NavigationController, public PIKAssetSelectionDelegate {
public:
    // The class name under which the binder is made.
    static constexpr const char* kBinderClassName = "RLImagePOIBinderViewController";

    // The album list over `library` (a new one when none), as the root of a
    // new picker whose parent it is.
    static std::shared_ptr<PIKImagePickerController> createWithLibrary(std::shared_ptr<media::PhotoLibrary> library);
    std::string className() const override { return "PIKImagePickerController"; }

    // The delegate is also the navigation delegate (kept weakly).
    void setDelegate(const std::shared_ptr<PIKImagePickerControllerDelegate>& delegate) { this->delegate = delegate; }
    std::shared_ptr<PIKImagePickerControllerDelegate> pickerDelegate() const;
    std::shared_ptr<OstraTrip> trip;  // the trip the photos are picked for

    void cancelImagePicker();
    void takePhoto();
    void selectedAssets(const PIKAssetList& assets) override;
    void bindPOI(const PIKAssetList& assets);
    void finishImagePicker(const PIKAssetList& assets);

    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskPortrait; }
};
