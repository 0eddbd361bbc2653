/*
 * Moves photo metadata between image bytes, the Exif struct and a JSON dictionary. Reading opens
 * the bytes with exiv2 and copies checked fields out through extract(); writing opens them too,
 * lays the present fields over the existing tags with apply() and returns the whole new image.
 * Both run inside guarded(), which holds the one library lock and turns exceptions into errors, so
 * helpers that touch exiv2 belong within it. The file versions load and save around the in-memory
 * ones. The dictionary conversions use no exiv2 and take no lock.
 */
#include "platform/graphics/Exif.h"

#include <cmath>
#include <cstdio>
#include <mutex>

// exiv2 0.27 still hands out std::auto_ptr; the warnings are about its
// interface, not about how we use it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace gfx {

namespace {

// exiv2 keeps global state (XMP toolkit, log handler): one caller at a time.
std::mutex& libraryLock() {
    static std::mutex m;
    static std::once_flag once;
    // Runs once, on the first request for the lock and so before any image is opened. The XMP
    // parser has to be initialised before several threads use it, and muting the log keeps
    // warnings about broken photos off stderr.
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
    return m;
}

core::Error exifError(int code, const std::string& message) { return core::Error(kExifErrorDomain, code, message); }

// Camera strings are often padded to a fixed length with NULs or blanks. A value that is only
// padding comes out empty, which asciiOf() treats as an absent tag.
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\0' || s.back() == ' ' || s.back() == '\n')) s.pop_back();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

// The pointer leads into `data`, so it holds only while `data` lives and is not changed.
const Exiv2::Exifdatum* find(const Exiv2::ExifData& data, const char* key) {
    auto it = data.findKey(Exiv2::ExifKey(key));
    return it == data.end() ? nullptr : &*it;
}

std::optional<std::string> asciiOf(const Exiv2::ExifData& data, const char* key) {
    const auto* d = find(data, key);
    if (!d || d->count() == 0) return std::nullopt;
    std::string s = trimmed(d->toString());
    if (s.empty()) return std::nullopt;
    return s;
}

// The n-th rational of a tag as a double; nullopt for a zero denominator or
// anything unreadable. Read through the text form so unsigned 32-bit parts
// are not wrapped.
std::optional<double> rationalAt(const Exiv2::Exifdatum& d, long n) {
    if (n >= long(d.count())) return std::nullopt;
    const Exiv2::TypeId t = d.typeId();
    // Other types are refused rather than converted: a coordinate stored as text or as plain
    // integers counts as unreadable.
    if (t != Exiv2::unsignedRational && t != Exiv2::signedRational) return std::nullopt;
    std::string s = d.value().toString(n);
    long long num = 0, den = 0;
    if (std::sscanf(s.c_str(), "%lld/%lld", &num, &den) != 2 || den == 0) return std::nullopt;
    double v = double(num) / double(den);
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// Adds degrees, minutes / 60 and seconds / 3600, so 33/1 54/1 0/1 gives 33 + 0.9 = 33.9. A tag
// with only one or two parts is accepted, but a part that is there and unreadable drops the whole
// value, since leaving it out would give a slightly wrong place. The hemisphere is not applied
// here; extract() does that.
std::optional<double> degreesOf(const Exiv2::ExifData& data, const char* key) {
    const auto* d = find(data, key);
    if (!d || d->count() < 1) return std::nullopt;
    auto deg = rationalAt(*d, 0);
    if (!deg) return std::nullopt;
    double v = *deg;
    if (d->count() >= 2) {
        auto min = rationalAt(*d, 1);
        if (!min) return std::nullopt;
        v += *min / 60;
    }
    if (d->count() >= 3) {
        auto sec = rationalAt(*d, 2);
        if (!sec) return std::nullopt;
        v += *sec / 3600;
    }
    return v;
}

std::optional<std::string> gpsTimeOf(const Exiv2::ExifData& data) {
    const auto* d = find(data, "Exif.GPSInfo.GPSTimeStamp");
    if (!d || d->count() < 3) return std::nullopt;
    auto h = rationalAt(*d, 0), m = rationalAt(*d, 1), s = rationalAt(*d, 2);
    // Seconds may go up to just under 61, which leaves room for a leap second. The ranges also
    // keep hours and minutes to two digits.
    if (!h || !m || !s || *h < 0 || *h >= 24 || *m < 0 || *m >= 60 || *s < 0 || *s >= 61) return std::nullopt;
    char buf[32];
    double whole;
    // Whole seconds print as "10:20:30". With a fraction, 30.5 prints as "30.500": the width of 6
    // counts two digits, the point and three decimals.
    if (std::modf(*s, &whole) > 1e-9)
        std::snprintf(buf, sizeof buf, "%02d:%02d:%06.3f", int(*h), int(*m), *s);
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", int(*h), int(*m), int(*s));
    return std::string(buf);
}

// The image must have had readMetadata() called on it. Each field is checked on its own, so a bad
// one is left out and the others are kept.
Exif extract(Exiv2::Image& image) {
    Exif out;
    out.pixelWidth = image.pixelWidth();
    out.pixelHeight = image.pixelHeight();
    const Exiv2::ExifData& data = image.exifData();
    out.dateTimeOriginal = asciiOf(data, "Exif.Photo.DateTimeOriginal");
    out.model = asciiOf(data, "Exif.Image.Model");
    out.make = asciiOf(data, "Exif.Image.Make");
    // The count check keeps toLong(0) from reading an empty value.
    if (const auto* o = find(data, "Exif.Image.Orientation"); o && o->count() > 0 && o->typeId() == Exiv2::unsignedShort) {
        long v = o->toLong(0);
        if (v >= 1 && v <= 8) out.orientation = int(v);
    }
    auto lat = degreesOf(data, "Exif.GPSInfo.GPSLatitude");
    auto lon = degreesOf(data, "Exif.GPSInfo.GPSLongitude");
    // A position needs both coordinates; without them altitude, time and date are left out too.
    // The tags hold magnitudes, so a negative one is refused. The sign comes from the reference
    // tags, where a missing one counts as north or east.
    if (lat && lon && *lat >= 0 && *lat <= 90 && *lon >= 0 && *lon <= 180) {
        GpsPosition g;
        g.latitude = asciiOf(data, "Exif.GPSInfo.GPSLatitudeRef").value_or("N") == "S" ? -*lat : *lat;
        g.longitude = asciiOf(data, "Exif.GPSInfo.GPSLongitudeRef").value_or("E") == "W" ? -*lon : *lon;
        if (const auto* a = find(data, "Exif.GPSInfo.GPSAltitude")) {
            if (auto alt = rationalAt(*a, 0)) {
                const auto* ref = find(data, "Exif.GPSInfo.GPSAltitudeRef");
                // A reference of 1 means below sea level. Without the tag the height counts as
                // above it.
                bool below = ref && ref->count() > 0 && ref->toLong(0) == 1;
                g.altitude = below ? -*alt : *alt;
            }
        }
        if (const auto* dop = find(data, "Exif.GPSInfo.GPSDOP")) g.dop = rationalAt(*dop, 0);
        g.timeStamp = gpsTimeOf(data);
        g.dateStamp = asciiOf(data, "Exif.GPSInfo.GPSDateStamp");
        out.gps = g;
    }
    if (const std::string& packet = image.xmpPacket(); !packet.empty()) out.adjustmentXMP = packet;
    return out;
}

// `text` holds one or more "num/den" parts with spaces between them. Setting a typed value makes
// the tag unsigned rational whatever type it had before. setValue() copies, so the local value may
// be freed on return.
void setRationals(Exiv2::ExifData& data, const char* key, const std::string& text) {
    auto v = Exiv2::Value::create(Exiv2::unsignedRational);
    v->read(text);
    data[key].setValue(v.get());
}

// The sign is dropped because the tags are unsigned; for coordinates and altitude the reference
// tag carries it. 12.5 with denominator 1000 gives "12500/1000".
std::string rational(double v, unsigned den) {
    return std::to_string(static_cast<unsigned long long>(std::llround(std::fabs(v) * den))) + "/" + std::to_string(den);
}

// Degrees as d/1 m/1 s/1000000: exact to well under a centimetre.
std::string dmsOf(double degrees) {
    // 33.5125 gives 33 degrees, then 0.5125 * 60 = 30.75, so 30 minutes, then 0.75 * 60 = 45
    // seconds: "33/1 30/1 45000000/1000000".
    double a = std::fabs(degrees);
    double d = std::floor(a);
    double mFull = (a - d) * 60;
    double m = std::floor(mFull);
    double s = (mFull - m) * 60;
    return rational(d, 1) + " " + rational(m, 1) + " " + rational(s, 1000000);
}

// A field that is set but fails its check here is skipped without an error, and the tag in the
// file stays as it was.
void apply(const Exif& e, Exiv2::ExifData& data) {
    if (e.dateTimeOriginal) data["Exif.Photo.DateTimeOriginal"] = *e.dateTimeOriginal;
    if (e.model) data["Exif.Image.Model"] = *e.model;
    if (e.make) data["Exif.Image.Make"] = *e.make;
    // The cast makes exiv2 store an unsigned short, the only type extract() accepts for this tag.
    if (e.orientation && *e.orientation >= 1 && *e.orientation <= 8)
        data["Exif.Image.Orientation"] = static_cast<uint16_t>(*e.orientation);
    if (e.gps && std::isfinite(e.gps->latitude) && std::isfinite(e.gps->longitude)) {
        const GpsPosition& g = *e.gps;
        // This tag is made of bytes, so the value is created with that type and read() parses the
        // four numbers into it. The altitude reference below is a byte as well.
        auto version = Exiv2::Value::create(Exiv2::unsignedByte);
        version->read("2 2 0 0");
        data["Exif.GPSInfo.GPSVersionID"].setValue(version.get());
        data["Exif.GPSInfo.GPSLatitudeRef"] = std::string(g.latitude < 0 ? "S" : "N");
        setRationals(data, "Exif.GPSInfo.GPSLatitude", dmsOf(g.latitude));
        data["Exif.GPSInfo.GPSLongitudeRef"] = std::string(g.longitude < 0 ? "W" : "E");
        setRationals(data, "Exif.GPSInfo.GPSLongitude", dmsOf(g.longitude));
        if (g.altitude && std::isfinite(*g.altitude)) {
            auto ref = Exiv2::Value::create(Exiv2::unsignedByte);
            ref->read(*g.altitude < 0 ? "1" : "0");
            data["Exif.GPSInfo.GPSAltitudeRef"].setValue(ref.get());
            setRationals(data, "Exif.GPSInfo.GPSAltitude", rational(*g.altitude, 1000));
        }
        if (g.dop && std::isfinite(*g.dop)) setRationals(data, "Exif.GPSInfo.GPSDOP", rational(*g.dop, 1000));
        if (g.timeStamp) {
            int h = 0, m = 0;
            double s = 0;
            // A time that does not parse or is out of range is skipped, while the rest of the
            // position is still written. Seconds are kept to a thousandth: "10:20:30.5" becomes
            // "10/1 20/1 30500/1000".
            if (std::sscanf(g.timeStamp->c_str(), "%d:%d:%lf", &h, &m, &s) == 3 && h >= 0 && h < 24 && m >= 0 &&
                m < 60 && s >= 0 && s < 61)
                setRationals(data, "Exif.GPSInfo.GPSTimeStamp",
                             rational(h, 1) + " " + rational(m, 1) + " " + rational(s, 1000));
        }
        if (g.dateStamp) data["Exif.GPSInfo.GPSDateStamp"] = *g.dateStamp;
    }
}

// `code` is used for whatever is thrown; an error that `fn` returns passes through with its own
// code. The lock is taken inside the try, so a failing library setup is reported too. It is held
// until `fn` returns and is not recursive: `fn` must not call anything that uses guarded() again.
template <typename Fn>
auto guarded(Fn&& fn, int code) -> decltype(fn()) {
    try {
        std::lock_guard<std::mutex> lock(libraryLock());
        return fn();
    } catch (const Exiv2::AnyError& e) {
        return exifError(code, std::string("image metadata: ") + e.what());
    } catch (const std::exception& e) {
        return exifError(code, std::string("image metadata: ") + e.what());
    } catch (...) {
        return exifError(code, "image metadata: unknown failure");
    }
}

core::Result<core::Data> writeInto(const Exif& e, const core::Data& imageData) {
    if (imageData.empty()) return exifError(kExifErrorFormat, "no image data");
    return guarded(
        [&]() -> core::Result<core::Data> {
            auto image = Exiv2::ImageFactory::open(imageData.data(), long(imageData.size()));
            if (!image.get()) return exifError(kExifErrorFormat, "not an image");
            // Has to come before the write: writeMetadata() stores what the image object holds, so
            // tags that were not read first would be lost.
            image->readMetadata();
            Exiv2::ExifData data = image->exifData();
            apply(e, data);
            image->setExifData(data);
            image->writeMetadata();
            Exiv2::BasicIo& io = image->io();
            // io() is the in-memory file, which now holds the rewritten image. Rewinding makes the
            // read below start at the first byte.
            io.seek(0, Exiv2::BasicIo::beg);
            Exiv2::DataBuf buf = io.read(long(io.size()));
            if (buf.size_ <= 0) return exifError(kExifErrorWrite, "writing metadata produced no data");
            return core::Data(buf.pData_, buf.pData_ + buf.size_);
        },
        kExifErrorWrite);
}

}  // namespace

core::Result<Exif> Exif::read(const core::Data& imageData) {
    return readBytes(std::string_view(reinterpret_cast<const char*>(imageData.data()), imageData.size()));
}

// The bytes must stay valid until this returns. The result keeps copies of what it found and does
// not point into them.
core::Result<Exif> Exif::readBytes(std::string_view imageBytes) {
    if (imageBytes.empty()) return exifError(kExifErrorFormat, "no image data");
    return guarded(
        [&]() -> core::Result<Exif> {
            auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(imageBytes.data()),
                                                   long(imageBytes.size()));
            if (!image.get()) return exifError(kExifErrorFormat, "not an image");
            image->readMetadata();
            return extract(*image);
        },
        kExifErrorFormat);
}

core::Result<Exif> Exif::read(const std::filesystem::path& file) {
    auto data = core::readData(file);
    if (!data) return exifError(kExifErrorUnreadable, "cannot read " + file.string());
    auto r = read(*data);
    // Keeps the inner code, so callers can still tell the kinds of failure apart, and adds the
    // path to the message.
    if (!r) return exifError(r.error().code, r.error().message + " (" + file.string() + ")");
    return r;
}

core::Result<core::Data> Exif::write(const core::Data& imageData) const { return writeInto(*this, imageData); }

core::Status Exif::write(const std::filesystem::path& file) const {
    auto data = core::readData(file);
    if (!data) return exifError(kExifErrorUnreadable, "cannot read " + file.string());
    // The new image is complete in memory before the file is touched, so a metadata failure leaves
    // the file unchanged.
    auto out = writeInto(*this, *data);
    if (!out) return exifError(out.error().code, out.error().message + " (" + file.string() + ")");
    return core::writeAtomically(file, *out);
}

Json Exif::toDictionary() const {
    Json d = Json::object();
    Json exif = Json::object(), tiff = Json::object();
    if (pixelWidth > 0 && pixelHeight > 0) {
        d["PixelWidth"] = pixelWidth;
        d["PixelHeight"] = pixelHeight;
        exif["PixelXDimension"] = pixelWidth;
        exif["PixelYDimension"] = pixelHeight;
    }
    if (orientation) {
        d["Orientation"] = *orientation;
        tiff["Orientation"] = *orientation;
    }
    if (dateTimeOriginal) exif["DateTimeOriginal"] = *dateTimeOriginal;
    if (model) tiff["Model"] = *model;
    if (make) tiff["Make"] = *make;
    // A group with nothing in it is left out, so its presence means that it holds at least one
    // value.
    if (!exif.empty()) d["{Exif}"] = exif;
    if (!tiff.empty()) d["{TIFF}"] = tiff;
    if (adjustmentXMP) d["AdjustmentXMP"] = *adjustmentXMP;
    if (gps) {
        Json g = Json::object();
        // Coordinates go out as a magnitude and a letter: -33.9 becomes 33.9 with "S".
        // fromDictionary() joins the two again.
        g["Latitude"] = std::fabs(gps->latitude);
        g["LatitudeRef"] = gps->latitude < 0 ? "S" : "N";
        g["Longitude"] = std::fabs(gps->longitude);
        g["LongitudeRef"] = gps->longitude < 0 ? "W" : "E";
        if (gps->altitude) {
            g["Altitude"] = std::fabs(*gps->altitude);
            g["AltitudeRef"] = *gps->altitude < 0 ? 1 : 0;
        }
        if (gps->dop) g["DOP"] = *gps->dop;
        if (gps->timeStamp) g["TimeStamp"] = *gps->timeStamp;
        if (gps->dateStamp) g["DateStamp"] = *gps->dateStamp;
        d["{GPS}"] = g;
    }
    return d;
}

namespace {

// Takes a number, or text that begins with one: strtod stops at the first character it cannot use,
// so "12.5m" gives 12.5. If `end` has not moved, no number was found. NaN and infinity count as
// absent.
std::optional<double> numberAt(const Json& o, const char* key) {
    const Json* v = core::field(o, key);
    if (!v) return std::nullopt;
    if (v->is_number()) {
        double d = v->get<double>();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        char* end = nullptr;
        double d = std::strtod(s.c_str(), &end);
        if (end != s.c_str() && std::isfinite(d)) return d;
    }
    return std::nullopt;
}

// An empty string counts as absent, so the defaults that callers give with value_or() apply to it
// too.
std::optional<std::string> textAt(const Json& o, const char* key) {
    const Json* v = core::field(o, key);
    if (!v || !v->is_string() || v->get_ref<const std::string&>().empty()) return std::nullopt;
    return v->get<std::string>();
}

// Fractions are refused, not rounded: 6 and "6" both give 6, but 6.5 gives nothing.
std::optional<int> orientationAt(const Json& o, const char* key) {
    auto v = numberAt(o, key);
    if (!v || *v < 1 || *v > 8 || *v != std::floor(*v)) return std::nullopt;
    return int(*v);
}

}  // namespace

Exif Exif::fromDictionary(const Json& d) {
    Exif e;
    if (!d.is_object()) return e;
    const Json& exif = core::objectValue(d, "{Exif}");
    const Json& tiff = core::objectValue(d, "{TIFF}");
    const Json& gps = core::objectValue(d, "{GPS}");
    e.dateTimeOriginal = textAt(exif, "DateTimeOriginal");
    e.model = textAt(tiff, "Model");
    e.make = textAt(tiff, "Make");
    auto pw = numberAt(d, "PixelWidth"), ph = numberAt(d, "PixelHeight");
    // The size is taken only when both sides are usable. The upper bound keeps the casts to int in
    // range.
    if (pw && ph && *pw > 0 && *ph > 0 && *pw < 1e6 && *ph < 1e6) {
        e.pixelWidth = int(*pw);
        e.pixelHeight = int(*ph);
    }
    e.orientation = orientationAt(d, "Orientation");
    // The top-level entry wins; the TIFF one is used only when that is missing or invalid.
    if (!e.orientation) e.orientation = orientationAt(tiff, "Orientation");
    auto lat = numberAt(gps, "Latitude"), lon = numberAt(gps, "Longitude");
    if (lat && lon && std::fabs(*lat) <= 90 && std::fabs(*lon) <= 180) {
        GpsPosition g;
        // With "S" or "W" the result is negative whether or not the number already was: 33.9 and
        // -33.9 both give -33.9. With other letters the number keeps its own sign, so signed
        // coordinates work without a reference.
        g.latitude = textAt(gps, "LatitudeRef").value_or("N") == "S" ? -std::fabs(*lat) : *lat;
        g.longitude = textAt(gps, "LongitudeRef").value_or("E") == "W" ? -std::fabs(*lon) : *lon;
        if (auto alt = numberAt(gps, "Altitude")) {
            auto ref = numberAt(gps, "AltitudeRef");
            g.altitude = ref && *ref == 1 ? -std::fabs(*alt) : *alt;
        }
        g.dop = numberAt(gps, "DOP");
        g.dateStamp = textAt(gps, "DateStamp");
        if (auto ts = textAt(gps, "TimeStamp")) {
            int y, mo, da, h, mi;
            double s;
            char sep1, sep2;
            // Tries a whole date first: all eight parts must be read, with the same separator
            // twice. "2014-05-01 10:20:30" gives the date "2014:05:01", which replaces the
            // DateStamp read above, and the time "10:20:30". A fraction of a second is dropped
            // here.
            if (std::sscanf(ts->c_str(), "%4d%c%2d%c%2d %d:%d:%lf", &y, &sep1, &mo, &sep2, &da, &h, &mi, &s) == 8 &&
                sep1 == sep2 && (sep1 == '-' || sep1 == ':')) {
                char date[16], time[32];
                std::snprintf(date, sizeof date, "%04d:%02d:%02d", y, mo, da);
                std::snprintf(time, sizeof time, "%02d:%02d:%02d", h, mi, int(s));
                g.dateStamp = std::string(date);
                g.timeStamp = std::string(time);
            } else {
                // A plain "10:20:30" stops after five parts and lands here. It is kept as given,
                // unchecked; apply() tests it when writing.
                g.timeStamp = ts;
            }
        }
        e.gps = g;
    }
    return e;
}

}  // namespace gfx

#pragma GCC diagnostic pop
