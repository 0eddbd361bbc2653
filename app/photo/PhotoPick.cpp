/*
 * Turns what the image picker reports into one Picked value and hands it to a callback, and
 * presents a screen's own picker. Camera photos take their date from the picker's metadata and
 * finish inside the call. Library photos go through an asset lookup, where the caller's rule
 * supplies the date; every way of finding no asset ends in one shared fallback. The own-picker
 * functions choose a presenting screen, create the picker lazily and offer a ready date rule for
 * the lookup.
 */
#include "app/photo/PhotoPick.h"

#include "app/category/NSString+DateFormat.h"
#include "app/map/MarsCoordinate.h"
#include "app/model/OstraModel.h"
#include "app/photo/UIImage+Save.h"
#include "platform/core/RunLoop.h"
#include "platform/media/Asset.h"
#include "platform/media/PhotoLibrary.h"

namespace PhotoPick {

namespace {

// The camera's capture time in its metadata; nullopt when missing or not a date.
std::optional<core::Date> cameraCaptureDate(const Json& metadata) {
    const Json& exif = core::objectValue(metadata, "{Exif}");
    auto text = core::optionalString(exif, "DateTimeOriginal");
    if (!text) return std::nullopt;
    // EXIF writes colons between year, month and day too, so 5 March 2020 reads "2020:03:05
    // 14:30:00".
    return DateFormat::dateWithDateFormat(*text, "yyyy:MM:dd HH:mm:ss");
}

}  // namespace

void resolve(const ui::ImagePickerController& picker, const ui::ImagePickerMediaInfo& info, LibraryDate libraryDate,
             std::function<void(Picked)> done) {
    Picked picked;
    if (info.mediaType == ui::kUTTypeImage) picked.image = info.editedImage ? info.editedImage : info.originalImage;
    // Taken once, before any lookup, so a photo whose asset is not found is dated to the pick and
    // not to the end of the lookup.
    const core::Date now = core::Date::now();

    if (picker.sourceType() == ui::ImagePickerControllerSourceType::Camera) {
        // A capture time that does not parse counts as none: the photo was taken now.
        picked.date = cameraCaptureDate(info.mediaMetadata).value_or(now);
        picked.metadata = info.mediaMetadata;
        if (picked.image) Save::saveWithLatitude(*picked.image, 0, 0);
        done(std::move(picked));
        return;
    }

    // Holds its own copies of picked and done, because the lookup's block below moves from its
    // copies.
    auto notFound = [done, picked, now]() mutable {
        picked.date = now;
        done(picked);
    };
    if (!info.referenceUrl) {
        // Posted to the main loop so that a library pick answers after this call has returned,
        // even when there is nothing to look up.
        core::dispatchMain(notFound);
        return;
    }
    auto library = media::PhotoLibrary::create();
    // The found block captures the library object as well, so the object lives at least as long as
    // that block is held.
    library->assetForUrl(
        *info.referenceUrl,
        [picked, notFound, libraryDate, done, library](std::shared_ptr<media::Asset> asset) mutable {
            if (!asset) return notFound();
            if (auto found = asset->location())
                picked.location = MarsCoordinateFromWGS84(geo::Coordinate{found->latitude, found->longitude});
            std::tie(picked.date, picked.fromExif) = libraryDate(asset);
            picked.metadata = asset->defaultRepresentation().metadata();
            done(std::move(picked));
        },
        [notFound](const core::Error&) mutable { notFound(); });
}

std::shared_ptr<ui::ViewController> properController(const std::shared_ptr<ui::ViewController>& fallback) {
    auto model = OstraModel::sharedInstance();
    if (auto visible = model ? model->visibleViewController() : nullptr) return visible;
    return fallback;
}

OwnPickerStart presentOwnPicker(std::shared_ptr<ui::ImagePickerController>& picker,
                                const std::shared_ptr<ui::ImagePickerControllerDelegate>& delegate,
                                ui::ImagePickerControllerSourceType source,
                                const std::shared_ptr<ui::ViewController>& presenter) {
    if (!picker) {
        // The caller keeps the picker through the reference, so later calls reuse it along with
        // the delegate given the first time.
        picker = ui::ImagePickerController::create();
        picker->setDelegate(delegate);
    }
    // Tested before the source is set: on NoCamera the picker keeps its previous source.
    if (source == ui::ImagePickerControllerSourceType::Camera && !ui::ImagePickerController::isSourceTypeAvailable(source))
        return OwnPickerStart::NoCamera;
    picker->setSourceType(source);
    if (presenter) presenter->presentViewController(picker, true);
    return OwnPickerStart::Presented;
}

std::pair<std::optional<core::Date>, bool> exifOrAssetDate(const std::shared_ptr<media::Asset>& asset) {
    if (auto exifDate = OstraModel::dateFromAsset(asset)) return {exifDate, true};
    return {asset->date(), false};
}

}  // namespace PhotoPick
