#include "app/photo/OstraViewControllerBasePhoto.h"

#include "app/category/NSString+DateFormat.h"
#include "app/map/MarsCoordinate.h"
#include "app/model/OstraModel.h"
#include "app/photo/UIImage+Save.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/media/Asset.h"
#include "platform/media/PhotoLibrary.h"

namespace {

// The camera's capture time in its metadata; nullopt when missing or not a date.
std::optional<core::Date> cameraCaptureDate(const Json& metadata) {
    const Json& exif = core::objectValue(metadata, "{Exif}");
    auto text = core::optionalString(exif, "DateTimeOriginal");
    if (!text) return std::nullopt;
    return DateFormat::dateWithDateFormat(*text, "yyyy:MM:dd HH:mm:ss");
}

}  // namespace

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
    const core::Date now = core::Date::now();
    const geo::Coordinate unknown{kUnknownCoordinate, kUnknownCoordinate};
    ui::ImagePtr photo;
    if (info.mediaType == ui::kUTTypeImage) photo = info.editedImage ? info.editedImage : info.originalImage;

    if (picker.sourceType() == ui::ImagePickerControllerSourceType::Camera) {
        // A capture time that does not parse counts as none: the photo was taken now.
        const core::Date date = cameraCaptureDate(info.mediaMetadata).value_or(now);
        if (photo) Save::saveWithLatitude(*photo, 0, 0);
        photo_taken(photo, date, unknown, false, info.mediaMetadata);
        return;
    }

    std::weak_ptr<OstraViewControllerBasePhoto> weak = sharedAs<OstraViewControllerBasePhoto>();
    auto notFound = [weak, photo, now, unknown] {
        if (auto self = weak.lock()) self->photo_taken(photo, now, unknown, false, std::nullopt);
    };
    if (!info.referenceUrl) {
        core::dispatchMain(notFound);
        return;
    }
    auto library = media::PhotoLibrary::create();
    library->assetForUrl(
        *info.referenceUrl,
        [weak, photo, unknown, notFound, library](std::shared_ptr<media::Asset> asset) {
            auto self = weak.lock();
            if (!self) return;
            if (!asset) return notFound();
            geo::Coordinate place = unknown;
            if (auto found = asset->location())
                place = MarsCoordinateFromWGS84(geo::Coordinate{found->latitude, found->longitude});
            std::optional<core::Date> date = OstraModel::dateFromAsset(asset);
            const bool fromExif = date.has_value();
            if (!date) date = asset->date();
            self->photo_taken(photo, date, place, fromExif, asset->defaultRepresentation().metadata());
        },
        [notFound](const core::Error&) { notFound(); });
}
