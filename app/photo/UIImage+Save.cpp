/*
 * Writes images to the photo album in three ways and prepares the metadata one of them needs.
 * saveToAlbum copies the image, moves to the main loop and reports by toast and callback;
 * saveWithMetadata passes the dictionary through both fix functions and reports to its callback
 * alone; saveWithLatitude reports nothing. Each write makes its own PhotoLibrary, which the
 * answer's closure holds until the album has replied. The fix functions return new dictionaries,
 * so the caller's metadata is not altered.
 */
#include "app/photo/UIImage+Save.h"

#include <cmath>
#include <ctime>

#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Toast.h"

namespace Save {

namespace {

// "HH:mm:ss" and "yyyy:MM:dd" of a moment, in UTC.
std::pair<std::string, std::string> utcStamps(double secondsSince1970) {
    // Rounds to the earlier second before 1970 as well: -0.5 becomes -1, which is 23:59:59 on
    // 1969:12:31, where a bare cast would give 0, midnight of the next day.
    std::time_t t = std::time_t(std::floor(secondsSince1970));
    std::tm tm{};
    gmtime_r(&t, &tm);
    // Sixteen bytes hold the 8 characters of the time or the 10 of a date with a four-digit year,
    // plus the terminator.
    char time[16], date[16];
    std::strftime(time, sizeof time, "%H:%M:%S", &tm);
    std::strftime(date, sizeof date, "%Y:%m:%d", &tm);
    return {time, date};
}

}  // namespace

void saveToAlbum(const gfx::Image& image, std::function<void(bool)> done) {
    // The closure runs later, when the caller's reference may be gone, so it owns a copy; sharing
    // that copy keeps the pixels from being copied again with the closure.
    auto copy = std::make_shared<gfx::Image>(image);
    core::dispatchMain([copy, done = std::move(done)] {
        auto library = media::PhotoLibrary::create();
        library->writeImageToSavedPhotosAlbum(
            *copy, copy->orientation(), [library, done](std::optional<core::Url>, std::optional<core::Error> error) {
                // A save on the way to something else (a share) must not hide
                // what that tells the user: this toast waits its turn.
                ui::Toast::showWhenFree(core::localized(error ? "PHOTO_SAVE_FAILED" : "PHOTO_SAVED"),
                                        ui::ToastPosition::Center, ui::Toast::kDefaultDurationMs);
                // An absent error means success, so `done` gets true then; it runs after the toast
                // has been requested.
                if (done) done(!error);
            });
    });
}

void saveWithMetadata(const gfx::Image& image, const std::optional<Json>& metadata,
                      const std::optional<geo::Location>& location, std::function<void(bool)> done) {
    // Missing metadata, or a value that is no dictionary, starts as an empty one so that entries
    // can be set by key.
    Json fixed = metadata && metadata->is_object() ? *metadata : Json::object();
    fixed = fixGPSMetadata(fixOrientationMetadata(image, fixed), location);
    auto library = media::PhotoLibrary::create();
    library->writeImageToSavedPhotosAlbum(image, fixed,
                                          [library, done = std::move(done)](std::optional<core::Url>,
                                                                            std::optional<core::Error> error) {
                                              if (done) done(!error);
                                          });
}

void saveWithLatitude(const gfx::Image& image, float, float) {
    auto library = media::PhotoLibrary::create();
    library->writeImageToSavedPhotosAlbum(image, image.orientation(),
                                          [library](std::optional<core::Url>, std::optional<core::Error>) {});
}

Json fixOrientationMetadata(const gfx::Image& image, const Json& metadata) {
    Json out = metadata.is_object() ? metadata : Json::object();
    out["Orientation"] = gfx::exifOrientation(image.orientation());
    return out;
}

Json fixGPSMetadata(const Json& metadata, const std::optional<geo::Location>& location) {
    if (!location) return metadata;
    Json out = metadata.is_object() ? metadata : Json::object();
    // Starts from the GPS entries already there, so those not set below survive; a "{GPS}" that is
    // not a dictionary is replaced.
    Json gps = out.contains("{GPS}") && out["{GPS}"].is_object() ? out["{GPS}"] : Json::object();
    const double latitude = location->coordinate.latitude, longitude = location->coordinate.longitude;
    auto [time, date] = utcStamps(location->timestamp.timeIntervalSince1970());
    gps["TimeStamp"] = time;
    gps["DateStamp"] = date;
    // The sign moves into the reference letter and the number stays positive: -33.5 becomes "S"
    // and 33.5. Zero counts as "N", and as "E" for the longitude.
    gps["LatitudeRef"] = latitude < 0 ? "S" : "N";
    gps["Latitude"] = float(std::fabs(latitude));
    gps["LongitudeRef"] = longitude < 0 ? "W" : "E";
    gps["Longitude"] = float(std::fabs(longitude));
    gps["DOP"] = float(location->horizontalAccuracy);
    // Below sea level is a positive altitude with reference 1.
    gps["Altitude"] = float(std::fabs(location->altitude));
    // An altitude of -12 is written as 12 with reference 1; sea level itself gets reference 0.
    gps["AltitudeRef"] = location->altitude < 0 ? 1 : 0;
    // `gps` is a separate copy, so the changes take effect when it is put back.
    out["{GPS}"] = gps;
    return out;
}

}  // namespace Save
