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

}  // namespace PhotoPick
