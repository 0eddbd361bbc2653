// Taking and picking photos on a newer screen. Every photo reaches
// didPickPhoto with:
//   image     the edited image, else the original one; nothing for a movie;
//   date      camera: the EXIF capture time ("yyyy:MM:dd HH:mm:ss"), else
//             now (also when that text does not parse); library: the
//             asset's date, now when the asset cannot be found;
//   location  library photos with a GPS position, in the China offset
//             datum; else the invalid coordinate (2147483647, 2147483647);
//   fromExif  whether a library asset carries an EXIF capture time;
//   metadata  the camera's, or the library asset's; nothing when not found.
// Camera photos are also written to the saved-photos album. The library
// lookup answers later, on the main loop, and the hook runs there.
#include "app/category/NSDate+DateFormat.h"
#include "app/photo/PhotoPick.h"
#include "app/shell/RLViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Json.h"
#include "platform/core/ThreadCheck.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/PopoverController.h"

namespace {

const Json* exifDateTimeOriginal(const Json& metadata) {
    if (!metadata.is_object()) return nullptr;
    auto exif = metadata.find("{Exif}");
    if (exif == metadata.end() || !exif->is_object()) return nullptr;
    auto date = exif->find("DateTimeOriginal");
    return date == exif->end() ? nullptr : &*date;
}

}  // namespace

void RLViewController::takePhoto() {
    RL_ASSERT_MAIN_THREAD();
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::Camera)) {
        showAlertTitle(core::localized("ALERT_DEFAULT_TITLE"), core::localized("ERROR_NO_CAMERA"));
        return;
    }
    auto picker = ui::ImagePickerController::create();
    picker->setSourceType(ui::ImagePickerControllerSourceType::Camera);
    picker->setDelegate(sharedAs<RLViewController>());
    presentViewController(picker, true);
}

void RLViewController::choosePhoto(const ui::Rect& rect) {
    RL_ASSERT_MAIN_THREAD();
    auto picker = ui::ImagePickerController::create();
    picker->setSourceType(ui::ImagePickerControllerSourceType::PhotoLibrary);
    picker->setDelegate(sharedAs<RLViewController>());
    auto bar = picker->navigationBar();
    bar->barStyle = ui::BarStyle::Black;
    bar->translucent = false;
    auto popover = ui::PopoverController::create(picker);
    imagePickerPopoverController = popover;
    if (core::Device::compareSystemVersion("7.0") >= 0) popover->backgroundColor = gfx::Color::white();
    popover->presentPopoverFromRect(rect, view(), ui::PopoverArrowDirectionLeft, true);
}

void RLViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
    (void)picker;
    if (imagePickerPopoverController) imagePickerPopoverController->dismissPopoverAnimated(true);
}

void RLViewController::didPickPhoto(ui::ImagePtr image, std::optional<core::Date> date, geo::Coordinate location,
                                    bool fromExif, const std::optional<Json>& metadata) {
    (void)image, (void)date, (void)location, (void)fromExif, (void)metadata;
    if (imagePickerPopoverController) imagePickerPopoverController->dismissPopoverAnimated(true);
}

bool RLViewController::isEXIFAsset(const media::Asset& asset) {
    return exifDateTimeOriginal(asset.defaultRepresentation().metadata()) != nullptr;
}

void RLViewController::didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                     const ui::ImagePickerMediaInfo& info) {
    RL_ASSERT_MAIN_THREAD();
    std::weak_ptr<RLViewController> weak = sharedAs<RLViewController>();
    PhotoPick::resolve(
        picker, info,
        [](const std::shared_ptr<media::Asset>& asset) -> std::pair<std::optional<core::Date>, bool> {
            return {DateFormat::dateWithAsset(*asset), isEXIFAsset(*asset)};
        },
        [weak](PhotoPick::Picked p) {
            if (auto self = weak.lock()) self->didPickPhoto(p.image, p.date, p.location, p.fromExif, p.metadata);
        });
}
