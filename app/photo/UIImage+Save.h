#pragma once
// Writing photos into the device's photo album: plainly with the image's
// orientation (the zoom viewer and the photo browser, which then show
// PHOTO_SAVED or PHOTO_SAVE_FAILED), or with a metadata dictionary whose
// orientation and GPS entries are corrected first (the waypoint editor).
//
// Metadata dictionaries have the shape gfx::Exif reads and writes
// ("Orientation", "{GPS}": {"Latitude", "LatitudeRef", ...}).
//
// Main loop only; the album answers later on the main loop.
#include <functional>
#include <optional>

#include "platform/core/Json.h"
#include "platform/geo/Location.h"

namespace gfx {
class Image;
}

namespace Save {

// Writes the pixels with the image's orientation, then shows a centred
// toast (2000 ms): PHOTO_SAVED, or PHOTO_SAVE_FAILED when the album refused.
// The toast waits while another shows in the centre (ui::Toast::
// showWhenFree), so it never replaces what a caller tells meanwhile.
// `done` (optional) hears whether it worked, when the album answers.
void saveToAlbum(const gfx::Image& image, std::function<void(bool saved)> done = {});
// Writes the image with fixOrientationMetadata and, when a location (global
// datum) is given, fixGPSMetadata applied to `metadata` (none: empty).
// Nothing is shown.
void saveWithMetadata(const gfx::Image& image, const std::optional<Json>& metadata,
                      const std::optional<geo::Location>& location, std::function<void(bool saved)> done = {});
// A plain save; the coordinate is not written.
void saveWithLatitude(const gfx::Image& image, float latitude, float longitude);

// A copy of `metadata` with "Orientation" set to the EXIF value of the image's orientation.
Json fixOrientationMetadata(const gfx::Image& image, const Json& metadata);
// A copy of `metadata` with the location in its "{GPS}" dictionary
// (entries the location does not set are kept): absolute latitude and
// longitude with their N/S and E/W references, the horizontal accuracy as
// DOP, the altitude (absolute, reference 1 below sea level), and the fix's
// UTC time of day ("HH:mm:ss") and date ("yyyy:MM:dd"). Without a location
// the metadata comes back unchanged.
Json fixGPSMetadata(const Json& metadata, const std::optional<geo::Location>& location);

}  // namespace Save
