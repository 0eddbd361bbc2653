#pragma once
// Photo metadata: date taken, GPS position, orientation and camera of JPEG
// files and in-memory JPEG data (exiv2). Readers never throw: broken or
// absurd metadata gives an error or leaves the field out (an orientation
// outside 1..8, a latitude beyond 90°, a zero denominator...). Safe to call
// from any thread (calls into the library are serialised).
//
// The metadata is also offered in the dictionary shape the app reads:
//   {"Orientation": 6, "PixelWidth": 4032, "PixelHeight": 3024,
//    "{Exif}": {"DateTimeOriginal": "2014:05:01 10:20:30", "PixelXDimension", "PixelYDimension"},
//    "{TIFF}": {"Model": "...", "Make": "...", "Orientation": 6},
//    "{GPS}":  {"Latitude": 33.9, "LatitudeRef": "S", "Longitude": 18.4, "LongitudeRef": "W",
//               "Altitude": 12.5, "AltitudeRef": 0, "DOP": 5, "TimeStamp": "10:20:30", "DateStamp": "2014:05:01"},
//    "AdjustmentXMP": "<x:xmpmeta ...>"}
// Only present values appear.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Error.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"

namespace gfx {

inline constexpr const char* kExifErrorDomain = "gfx.Exif";
enum ExifErrorCode {
    kExifErrorUnreadable = 1,  // missing or unreadable file
    kExifErrorFormat = 2,      // not an image the metadata library knows, or broken data
    kExifErrorWrite = 3,
};

struct GpsPosition {
    double latitude = 0;   // degrees, south negative
    double longitude = 0;  // degrees, west negative
    std::optional<double> altitude;  // metres, below sea level negative
    std::optional<double> dop;       // dilution of precision (the app stores its accuracy in metres here)
    std::optional<std::string> timeStamp;  // UTC "HH:mm:ss" (fraction kept when written with one)
    std::optional<std::string> dateStamp;  // UTC "yyyy:MM:dd"
};

class Exif {
public:
    std::optional<std::string> dateTimeOriginal;  // as stored: "yyyy:MM:dd HH:mm:ss", local time
    std::optional<int> orientation;               // 1..8
    std::optional<std::string> model;
    std::optional<std::string> make;
    std::optional<GpsPosition> gps;
    // The file's XMP packet, where photo editors keep the edits made to a
    // photo. Read only: writing leaves a file's packet as it is.
    std::optional<std::string> adjustmentXMP;
    int pixelWidth = 0;   // of the image read; 0 when unknown
    int pixelHeight = 0;

    bool hasAnything() const { return dateTimeOriginal || orientation || model || make || gps; }

    static core::Result<Exif> read(const std::filesystem::path& file);
    static core::Result<Exif> read(const core::Data& imageData);
    // The same from bytes held elsewhere (an upload's body), read in place
    // rather than copied.
    static core::Result<Exif> readBytes(std::string_view imageBytes);

    // Writes the present fields into the image's metadata; absent fields and
    // every other tag stay as they were. The file is replaced atomically.
    core::Status write(const std::filesystem::path& file) const;
    // The same image data with these fields written.
    core::Result<core::Data> write(const core::Data& imageData) const;

    Json toDictionary() const;
    // Reads the dictionary shape; wrong types and missing entries leave the
    // field out. "TimeStamp" may also carry a whole "yyyy-MM-dd HH:mm:ss" (or
    // "yyyy:MM:dd HH:mm:ss") date, which fills both GPS stamps.
    static Exif fromDictionary(const Json& dictionary);
};

}  // namespace gfx
