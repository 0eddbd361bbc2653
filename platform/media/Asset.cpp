/*
 * Describes one photo file: its id and URL, its metadata, date and place, and pictures decoded at
 * several sizes. The id depends on the relative path alone, while the other answers come from the
 * file. EXIF is read once, on first use, through load(), and the getters that need it go through
 * that call. Pictures are not kept, so each request decodes the file again. AssetRepresentation
 * takes metadata from its Asset and loads the larger pictures and the raw bytes from the same
 * path.
 */
#include "platform/media/Asset.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/DateFormatter.h"
#include "platform/core/Digest.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/core/TimeZone.h"

namespace media {

namespace {

// Keeps only letters and digits, so the result can stand in a URL unescaped: "photo.jpeg" gives
// "JPEG". With nothing left it falls back to "JPG".
std::string upperExtension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    std::string clean;
    for (char c : ext)
        if (std::isalnum(static_cast<unsigned char>(c))) clean += char(std::toupper(static_cast<unsigned char>(c)));
    return clean.empty() ? "JPG" : clean;
}

// EXIF dates are wall-clock times of wherever the photo was taken; like the
// phone, we read them in the device's (default) zone.
std::optional<core::Date> parseExifDate(const std::string& text, bool utc) {
    static const core::DateFormatter local("yyyy:MM:dd HH:mm:ss");
    // GPS stamps are in UTC, unlike the camera's date, so they need a formatter of their own.
    static const core::DateFormatter universal = [] {
        core::DateFormatter f("yyyy:MM:dd HH:mm:ss");
        f.setTimeZone(core::TimeZone::utc());
        return f;
    }();
    return (utc ? universal : local).dateFromString(text);
}

// Puts a decoder's error into the library's error domain, keeping its message and naming the file
// without its directory.
core::Error unreadable(const std::filesystem::path& file, const core::Error& cause) {
    return core::Error("ALAssetsLibraryErrorDomain", -3310, "photo " + file.filename().string() + " unavailable: " + cause.message);
}

}  // namespace

Asset::Asset(std::filesystem::path file, std::string relative) : file_(std::move(file)), relative_(std::move(relative)) {}

std::string Asset::idForRelativePath(const std::string& relative) {
    // The 32 hex digits are cut into groups of 8-4-4-4-12, the shape of a UUID. The same relative
    // path gives the same id each time; a renamed or moved photo gets another.
    const std::string h = core::asciiUppercase(core::md5Hex(relative));
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20, 12);
}

core::Url Asset::url() const {
    const std::string ext = upperExtension(file_);
    auto u = core::Url::fromString("assets-library://asset/asset." + ext + "?id=" + idForRelativePath(relative_) + "&ext=" + ext);
    return *u;  // built from safe characters only
}

// The reverse of url(). An empty string stands for a foreign scheme or host and for a missing id.
std::string Asset::idFromUrl(const core::Url& url) {
    if (!url.isScheme("assets-library") || url.host() != "asset") return "";
    return url.queryValue("id").value_or("");
}

void Asset::load() const {
    // call_once lets const getters on several threads share one read. A failed read counts as done
    // too: exif_ keeps its defaults, exifOk_ stays false and there is no second try.
    std::call_once(loaded_, [this] {
        auto r = gfx::Exif::read(file_);
        if (r.ok()) {
            exif_ = *r;
            exifOk_ = true;
        }
    });
}

const gfx::Exif& Asset::exif() const {
    load();
    return exif_;
}

bool Asset::dateFromMetadata() const {
    load();
    // A date that is present but does not parse counts as absent, in line with date(), which then
    // falls back to the file's modification time.
    return exif_.dateTimeOriginal && parseExifDate(*exif_.dateTimeOriginal, false).has_value();
}

std::optional<core::Date> Asset::date() const {
    load();
    if (exif_.dateTimeOriginal)
        if (auto d = parseExifDate(*exif_.dateTimeOriginal, false)) return d;
    if (auto m = core::modificationDate(file_)) return core::Date(*m);
    return std::nullopt;
}

std::optional<AssetLocation> Asset::location() const {
    load();
    if (!exif_.gps) return std::nullopt;
    const gfx::GpsPosition& g = *exif_.gps;
    AssetLocation l;
    l.latitude = g.latitude;
    l.longitude = g.longitude;
    // Missing values become 0 here and in the next line, so 0 can also mean unknown.
    l.altitude = g.altitude.value_or(0);
    l.horizontalAccuracy = g.dop.value_or(0);
    std::optional<core::Date> stamp;
    // Eight characters are "HH:mm:ss"; the cut drops fractions the formatter has no pattern for,
    // so "10:20:30.50" is read as "10:20:30".
    if (g.dateStamp && g.timeStamp) stamp = parseExifDate(*g.dateStamp + " " + g.timeStamp->substr(0, 8), true);
    // Without a usable GPS stamp the photo's own date serves, and a default Date if there is none
    // either.
    if (!stamp) stamp = date();
    l.timestamp = stamp.value_or(core::Date());
    return l;
}

Json Asset::metadata() const {
    load();
    return exifOk_ ? exif_.toDictionary() : Json::object();
}

gfx::Image Asset::thumbnail() const {
    constexpr int kSide = 150;
    gfx::DecodeOptions opt;
    // Decoded only as large as the square needs: its short side 150. When
    // the size is unknown, 600 leaves 150 on the short side up to 4:1.
    opt.maxPixelSize = 600;
    const auto& info = exif();
    if (info.pixelWidth > 0 && info.pixelHeight > 0) {
        // Only the longer and shorter side matter, so it makes no difference whether EXIF turns
        // the picture.
        const int longSide = std::max(info.pixelWidth, info.pixelHeight);
        const int shortSide = std::min(info.pixelWidth, info.pixelHeight);
        // For 4000 x 3000 this is 150 * 4000 / 3000 = 200, a decode of about 200 x 150; for 6000 x
        // 1000 it is 900. Rounding up keeps the short side from falling below the square.
        opt.maxPixelSize = std::max(kSide, int(std::ceil(double(kSide) * longSide / shortSide)));
    }
    auto img = gfx::Image::load(file_, opt);
    // A file that cannot be decoded gives an empty image, not an error, here and in
    // aspectRatioThumbnail.
    return img.ok() ? img->aspectFilled(kSide, kSide, gfx::Interpolation::High) : gfx::Image();
}

gfx::Image Asset::aspectRatioThumbnail() const {
    gfx::DecodeOptions opt;
    opt.maxPixelSize = 256;
    auto img = gfx::Image::load(file_, opt);
    return img.ok() ? img->rotatedToUp() : gfx::Image();
}

// ---- AssetRepresentation -------------------------------------------------------

core::Url AssetRepresentation::url() const { return asset_->url(); }
std::string AssetRepresentation::filename() const { return asset_->path().filename().string(); }

// The error code overload does not throw when the file is gone; 0 then stands for the failure.
uint64_t AssetRepresentation::size() const {
    std::error_code ec;
    auto n = std::filesystem::file_size(asset_->path(), ec);
    return ec ? 0 : n;
}

int AssetRepresentation::pixelWidth() const { return asset_->exif().pixelWidth; }
int AssetRepresentation::pixelHeight() const { return asset_->exif().pixelHeight; }

gfx::Orientation AssetRepresentation::orientation() const {
    // A missing tag is read as 1, the EXIF value for upright.
    return gfx::orientationFromExif(asset_->exif().orientation.value_or(1));
}

Json AssetRepresentation::metadata() const { return asset_->metadata(); }

// The picture is returned as loaded, without being turned upright here; fullScreenImage does turn
// it.
core::Result<gfx::Image> AssetRepresentation::fullResolutionImage() const {
    auto img = gfx::Image::load(asset_->path());
    if (!img) return unreadable(asset_->path(), img.error());
    return img;
}

core::Result<gfx::Image> AssetRepresentation::fullScreenImage() const {
    gfx::DecodeOptions opt;
    // The limit applies during decoding, so a large photo is not first expanded to full size by
    // this code.
    opt.maxPixelSize = 1920;
    auto img = gfx::Image::load(asset_->path(), opt);
    if (!img) return unreadable(asset_->path(), img.error());
    return img->rotatedToUp();
}

// Returns the file's bytes undecoded, so metadata and compression stay as they are on disk.
core::Result<core::Data> AssetRepresentation::data() const {
    auto d = core::readData(asset_->path());
    if (!d) return core::Error("ALAssetsLibraryErrorDomain", -3310, "photo " + filename() + " cannot be read");
    return *d;
}

}  // namespace media
