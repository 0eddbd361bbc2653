/*
 * Starts the camera or the library through PhotoPick and brings the result back to photo_taken.
 * Both entry points pass the same picker member and differ in source type; only the camera path
 * acts on the outcome. A picked item is resolved first and reaches the hook through a callback,
 * while cancel and the base hook dismiss through the screen properController names at that moment.
 */
#include "app/photo/OstraViewControllerBasePhoto.h"

#include "app/photo/PhotoPick.h"
#include "platform/core/Bundle.h"
#include "platform/core/ThreadCheck.h"

std::shared_ptr<ui::ViewController> OstraViewControllerBasePhoto::properController() {
    return PhotoPick::properController(sharedAs<OstraViewControllerBasePhoto>());
}

void OstraViewControllerBasePhoto::photo_dotake() {
    RL_ASSERT_MAIN_THREAD();
    if (PhotoPick::presentOwnPicker(imagePickerController_, sharedAs<OstraViewControllerBasePhoto>(),
                                    ui::ImagePickerControllerSourceType::Camera,
                                    properController()) == PhotoPick::OwnPickerStart::NoCamera) {
        showAlert(core::localized("ALERT_DEFAULT_TITLE"), core::localized("ERROR_NO_CAMERA"));
        photo_dotake_failed();
    }
}

void OstraViewControllerBasePhoto::photo_dochoose() {
    RL_ASSERT_MAIN_THREAD();
    (void)PhotoPick::presentOwnPicker(imagePickerController_, sharedAs<OstraViewControllerBasePhoto>(),
                                      ui::ImagePickerControllerSourceType::PhotoLibrary, properController());
}

void OstraViewControllerBasePhoto::imagePickerControllerDidCancel(ui::ImagePickerController&) {
    // The presenter is looked up again here, not remembered from the presentation, so it can be
    // null and is tested.
    if (auto presenter = properController()) presenter->dismissViewControllerAnimated(false);
}

void OstraViewControllerBasePhoto::photo_taken(ui::ImagePtr, std::optional<core::Date>, geo::Coordinate, bool,
                                               const std::optional<Json>&) {
    if (auto presenter = properController()) presenter->dismissViewControllerAnimated(false);
}

void OstraViewControllerBasePhoto::didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                 const ui::ImagePickerMediaInfo& info) {
    RL_ASSERT_MAIN_THREAD();
    // Held weakly so that a pending lookup does not keep a closed screen alive; its result is then
    // dropped.
    std::weak_ptr<OstraViewControllerBasePhoto> weak = sharedAs<OstraViewControllerBasePhoto>();
    PhotoPick::resolve(
        picker, info,
        PhotoPick::exifOrAssetDate,
        [weak](PhotoPick::Picked p) {
            if (auto self = weak.lock()) self->photo_taken(p.image, p.date, p.location, p.fromExif, p.metadata);
        });
}
