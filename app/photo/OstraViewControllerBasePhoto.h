#pragma once
// The base of older screens that take one photo with the camera or pick one
// from the library (sign-up, avatar upload, the older profile page) and
// receive it with its date, place and metadata in photo_taken (the values
// of PhotoPick.h; a library photo's date is its EXIF capture time, with
// fromExif true, else the asset's own date).
//
// Camera photos are also written to the saved-photos album. Without a
// camera, photo_dotake shows ERROR_NO_CAMERA and calls photo_dotake_failed.
// The picker is made on first use and presented (animated) and dismissed
// (at once) by properController, the screen the user sees. The library
// lookup answers later on the main loop; the hook runs there. Subclasses
// override photo_taken and chain to the base, which dismisses the picker.
//
// Main loop only.
#include <memory>
#include <optional>

#include "app/photo/PhotoPick.h"
#include "app/shell/OstraViewControllerBase.h"
#include "platform/core/Date.h"
#include "platform/core/Json.h"
#include "platform/geo/Coordinate.h"
#include "platform/ui/ImagePickerController.h"

class OstraViewControllerBasePhoto : public OstraViewControllerBase, public ui::ImagePickerControllerDelegate {
public:
    static constexpr double kUnknownCoordinate = PhotoPick::kUnknownCoordinate;

    std::string className() const override { return "OstraViewControllerBasePhoto"; }

    void photo_dotake();
    void photo_dochoose();
    virtual void photo_taken(ui::ImagePtr photo, std::optional<core::Date> date, geo::Coordinate location,
                             bool fromExif, const std::optional<Json>& metadata);
    virtual void photo_dotake_failed() {}
    // The app state's visible screen (this screen when the app state shows none).
    std::shared_ptr<ui::ViewController> properController();

    void didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                       const ui::ImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

    // nullptr until the first photo_dotake or photo_dochoose.
    const std::shared_ptr<ui::ImagePickerController>& imagePickerController() const { return imagePickerController_; }

private:
    std::shared_ptr<ui::ImagePickerController> imagePickerController_;
};
