#include "app/photo/OstraViewControllerBasePhoto.h"

#include "app/model/OstraModel.h"
#include "app/photo/PhotoPick.h"
#include "platform/core/Bundle.h"
#include "platform/core/ThreadCheck.h"
#include "platform/media/Asset.h"

std::shared_ptr<ui::ViewController> OstraViewControllerBasePhoto::properController() {
    auto model = OstraModel::sharedInstance();
    if (auto visible = model ? model->visibleViewController() : nullptr) return visible;
    return sharedAs<OstraViewControllerBasePhoto>();
}

void OstraViewControllerBasePhoto::preparePicker() {
    if (imagePickerController_) return;
    imagePickerController_ = ui::ImagePickerController::create();
    imagePickerController_->setDelegate(sharedAs<OstraViewControllerBasePhoto>());
}

void OstraViewControllerBasePhoto::photo_dotake() {
    RL_ASSERT_MAIN_THREAD();
    preparePicker();
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::Camera)) {
        showAlert(core::localized("ALERT_DEFAULT_TITLE"), core::localized("ERROR_NO_CAMERA"));
        photo_dotake_failed();
        return;
    }
    imagePickerController_->setSourceType(ui::ImagePickerControllerSourceType::Camera);
    if (auto presenter = properController()) presenter->presentViewController(imagePickerController_, true);
}

void OstraViewControllerBasePhoto::photo_dochoose() {
    RL_ASSERT_MAIN_THREAD();
    preparePicker();
    imagePickerController_->setSourceType(ui::ImagePickerControllerSourceType::PhotoLibrary);
    if (auto presenter = properController()) presenter->presentViewController(imagePickerController_, true);
}

void OstraViewControllerBasePhoto::imagePickerControllerDidCancel(ui::ImagePickerController&) {
    if (auto presenter = properController()) presenter->dismissViewControllerAnimated(false);
}

void OstraViewControllerBasePhoto::photo_taken(ui::ImagePtr, std::optional<core::Date>, geo::Coordinate, bool,
                                               const std::optional<Json>&) {
    if (auto presenter = properController()) presenter->dismissViewControllerAnimated(false);
}

void OstraViewControllerBasePhoto::didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                 const ui::ImagePickerMediaInfo& info) {
    RL_ASSERT_MAIN_THREAD();
    std::weak_ptr<OstraViewControllerBasePhoto> weak = sharedAs<OstraViewControllerBasePhoto>();
    PhotoPick::resolve(
        picker, info,
        [](const std::shared_ptr<media::Asset>& asset) -> std::pair<std::optional<core::Date>, bool> {
            // The EXIF capture time, else the asset's own date.
            if (auto exifDate = OstraModel::dateFromAsset(asset)) return {exifDate, true};
            return {asset->date(), false};
        },
        [weak](PhotoPick::Picked p) {
            if (auto self = weak.lock()) self->photo_taken(p.image, p.date, p.location, p.fromExif, p.metadata);
        });
}
