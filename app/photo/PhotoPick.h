#pragma once
// What a photo taken or picked through the image picker brings, as both
// screen bases hand it to their hooks:
//   image     the edited image, else the original one; nothing for a movie;
//   date      camera: the EXIF capture time ("yyyy:MM:dd HH:mm:ss") of the
//             picker's metadata, else now (also when it does not parse);
//             library: as the caller's rule reads it from the asset; now
//             when the asset cannot be found;
//   location  library photos with a GPS position, in the China offset
//             datum; else (2147483647, 2147483647);
//   fromExif  as the caller's rule says for a library asset; else false;
//   metadata  the camera's, or the library asset's; nothing when the asset
//             cannot be found.
// Camera photos are also written to the saved-photos album. A camera photo
// is answered at once; a library photo after the library's lookup, on the
// main loop. Main loop only.
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/core/Date.h"
#include "platform/core/Json.h"
#include "platform/geo/Coordinate.h"
#include "platform/ui/ImagePickerController.h"

namespace media {
class Asset;
}

namespace PhotoPick {

inline constexpr double kUnknownCoordinate = 2147483647;

struct Picked {
    ui::ImagePtr image;
    std::optional<core::Date> date;
    geo::Coordinate location{kUnknownCoordinate, kUnknownCoordinate};
    bool fromExif = false;
    std::optional<Json> metadata;
};

// A library asset's date and whether it came from the EXIF data.
using LibraryDate = std::function<std::pair<std::optional<core::Date>, bool>(const std::shared_ptr<media::Asset>&)>;

void resolve(const ui::ImagePickerController& picker, const ui::ImagePickerMediaInfo& info, LibraryDate libraryDate,
             std::function<void(Picked)> done);

// ---- A screen's own picker (photo_dotake, photo_dochoose) ----

// The screen pickers are presented from and dismissed by: the app state's
// visible screen, else `fallback`.
std::shared_ptr<ui::ViewController> properController(const std::shared_ptr<ui::ViewController>& fallback);
enum class OwnPickerStart { Presented, NoCamera };
// Makes `picker` on first use (its delegate `delegate`), sets `source` and
// presents it animated from `presenter`. Asked for a camera the device does
// not have, it presents nothing and answers NoCamera.
OwnPickerStart presentOwnPicker(std::shared_ptr<ui::ImagePickerController>& picker,
                                const std::shared_ptr<ui::ImagePickerControllerDelegate>& delegate,
                                ui::ImagePickerControllerSourceType source,
                                const std::shared_ptr<ui::ViewController>& presenter);
// The own pickers' date of a library photo: its EXIF capture time (fromExif
// true), else the library's date of the asset.
std::pair<std::optional<core::Date>, bool> exifOrAssetDate(const std::shared_ptr<media::Asset>& asset);

}  // namespace PhotoPick
