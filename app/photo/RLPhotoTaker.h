#pragma once
// One photo from the camera or the photo library through the system image
// picker, handed to the caller with the best date and place known for it
// (see PhotoPick.h): a camera photo with its EXIF capture time (else now),
// the invalid coordinate and fromExif false, also written to the album; a
// library photo with its EXIF time (fromExif true) or the library's date,
// and its GPS position in the offset datum. A library item that cannot be
// read still arrives, with the pick time and no place or metadata.
//
// The picker is presented and dismissed by the app state's visible screen.
// The caller keeps the taker alive until the block ran; cancelling calls no
// block. Main loop only.
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/Date.h"
#include "platform/core/Json.h"
#include "platform/geo/Coordinate.h"
#include "platform/ui/ImagePickerController.h"

class RLPhotoTaker : public ui::ImagePickerControllerDelegate, public std::enable_shared_from_this<RLPhotoTaker> {
public:
    using PhotoTakenBlock =
        std::function<void(ui::ImagePtr image, std::optional<core::Date> date, geo::Coordinate location, bool fromExif,
                           const std::optional<Json>& metadata)>;

    // init: the picker, with the taker as its delegate.
    static std::shared_ptr<RLPhotoTaker> create();

    // The camera picker; without a camera, the visible screen's alert
    // (ALERT_DEFAULT_TITLE, ERROR_NO_CAMERA) and no picker.
    void takePhoto();
    // The photo-library picker.
    void choosePhoto();
    void setPhotoTakenBlock(PhotoTakenBlock block) { photoTakenBlock_ = std::move(block); }
    const std::shared_ptr<ui::ImagePickerController>& pickerController() const { return pickerController_; }

    void didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                       const ui::ImagePickerMediaInfo& info) override;
    // Dismisses the picker at once; no block.
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    // The library's screens show the status bar black translucent.
    void navigationControllerWillShowViewController(ui::NavigationController& navigationController,
                                                    const std::shared_ptr<ui::ViewController>& viewController,
                                                    bool animated) override;

private:
    std::shared_ptr<ui::ImagePickerController> pickerController_;
    PhotoTakenBlock photoTakenBlock_;
};
