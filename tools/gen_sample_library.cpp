// A small photo library of drawn scenes, so the photo pickers and photo
// sheets show real photos. Two albums (Alpine lakes and peaks, city towers
// by the river), 1024 x 768 JPEGs named IMG_NNNN.JPG, each with an EXIF
// date, camera and GPS position of the places the stand-in knows, and a file
// time equal to its date so the library lists them oldest first. The last
// photo was edited in the library: its edits (a crop and colour changes) are
// kept in its XMP packet, the pixels are as taken. Nothing is downloaded.
//
// The build draws the fixed library the tests and tours use (June and
// October 2014). `make run` draws the device's own with --recent: each album
// moved by whole days so that it ends in the last days (the mountains four
// days ago, the city yesterday), its times of day and the days between its
// photos kept, as a phone's library holds what was taken lately.
//
// Usage: gen_sample_library [--recent] <output folder>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/Format.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Exif.h"
#include "platform/media/Adjustments.h"

namespace fs = std::filesystem;
using gfx::Canvas;
using gfx::Color;
using gfx::Path;

namespace {

struct Shot {
    double lat, lng;
    std::string local;  // "yyyy:MM:dd HH:mm:ss"
    std::string utc;    // the same moment in UTC
    media::AdjustmentChain edits = {};
};

struct Album {
    const char* name;
    bool city;
    std::vector<Shot> shots;
    int endsDaysAgo;  // where --recent puts its last photo's day
};

// The day of a "yyyy:MM:dd ..." text.
std::optional<std::chrono::sys_days> dayOf(const std::string& text) {
    int y = 0;
    unsigned m = 0, d = 0;
    if (std::sscanf(text.c_str(), "%d:%u:%u", &y, &m, &d) != 3) return std::nullopt;
    const std::chrono::year_month_day day{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
    if (!day.ok()) return std::nullopt;
    return std::chrono::sys_days{day};
}

// The text with its day moved by `days`, its time of day kept.
std::string movedBy(const std::string& text, std::chrono::days days) {
    const auto day = dayOf(text);
    if (!day) return text;
    const std::chrono::year_month_day moved{*day + days};
    return core::format("%04d:%02u:%02u", static_cast<int>(moved.year()), static_cast<unsigned>(moved.month()),
                        static_cast<unsigned>(moved.day())) +
           text.substr(10);
}

// Each album moved so that its last photo was taken `endsDaysAgo` days
// before `today` (UTC days; the local days move alike).
void moveToRecentDays(std::vector<Album>& albums, std::chrono::sys_days today) {
    for (auto& album : albums) {
        if (album.shots.empty()) continue;
        const auto last = dayOf(album.shots.back().utc);
        if (!last) continue;
        const std::chrono::days shift = today - std::chrono::days{album.endsDaysAgo} - *last;
        for (auto& shot : album.shots) {
            shot.local = movedBy(shot.local, shift);
            shot.utc = movedBy(shot.utc, shift);
        }
    }
}

// Deterministic variety: the same library on every build.
double wave(int i, double a) { return std::sin(i * 1.7 + a) * 0.5 + 0.5; }

void drawAlpine(Canvas& c, int i) {
    const double w = 1024, h = 768;
    c.fillLinearGradient(Path::rect({0, 0, w, h}), {Color::fromBytes(92, 150, 214), Color::fromBytes(214, 232, 246)},
                         {0, 1}, {0, 0}, {0, h * 0.6});
    c.fillOval({700 - 120 * wave(i, 1), 90 + 40 * wave(i, 2), 90, 90}, Color::fromBytes(255, 236, 170));
    // Three ridges, far to near.
    const Color ridge[] = {Color::fromBytes(150, 164, 190), Color::fromBytes(92, 112, 140),
                           Color::fromBytes(58, 92, 74)};
    for (int r = 0; r < 3; ++r) {
        Path p;
        const double base = 430 + r * 70;
        p.moveTo({0, h});
        p.lineTo({0, base});
        for (int x = 0; x <= 8; ++x) {
            const double peak = (x % 2 ? 150 : 40) * (0.6 + 0.6 * wave(i + x + r, r));
            p.lineTo({x * w / 8, base - peak});
        }
        p.lineTo({w, h});
        p.close();
        c.fillPath(p, ridge[r]);
        if (r == 0) {  // snow on the far peaks
            for (int x = 1; x < 8; x += 2) {
                const double peak = 150 * (0.6 + 0.6 * wave(i + x + r, r));
                Path snow;
                snow.moveTo({x * w / 8 - 30, base - peak + 45});
                snow.lineTo({x * w / 8, base - peak});
                snow.lineTo({x * w / 8 + 30, base - peak + 45});
                snow.close();
                c.fillPath(snow, Color::white());
            }
        }
    }
    // The lake.
    c.fillLinearGradient(Path::rect({0, 620, w, h - 620}),
                         {Color::fromBytes(70, 130, 170), Color::fromBytes(30, 70, 110)}, {0, 1}, {0, 620}, {0, h});
    for (int s = 0; s < 6; ++s)
        c.fillRect({120.0 + s * 140 + 40 * wave(i, s), 660.0 + 14 * s % 70, 90, 3}, Color::colorWithWhite(1, 0.35));
}

void drawCity(Canvas& c, int i) {
    const double w = 1024, h = 768;
    c.fillLinearGradient(Path::rect({0, 0, w, h}), {Color::fromBytes(250, 170, 120), Color::fromBytes(120, 110, 170)},
                         {0, 1}, {0, 0}, {0, h * 0.7});
    for (int b = 0; b < 14; ++b) {
        const double bw = 50 + 30 * wave(i + b, 3), bh = 120 + 300 * wave(i + 2 * b, 5);
        const double x = b * 74 - 10;
        const Color body = Color::fromBytes(40 + b * 5 % 40, 44 + b * 7 % 50, 70 + b * 3 % 40);
        c.fillRect({x, 560 - bh, bw, bh}, body);
        if (b % 4 == 1) {  // a tower with a sphere
            c.fillRect({x + bw / 2 - 4, 560 - bh - 90, 8, 90}, body);
            c.fillOval({x + bw / 2 - 22, 560 - bh - 70, 44, 44}, Color::fromBytes(200, 90, 140));
        }
        for (int row = 0; row < int(bh / 28); ++row)
            for (int col = 0; col < int(bw / 18); ++col)
                if ((row + col + b + i) % 3)
                    c.fillRect({x + 6 + col * 18, 560 - bh + 10 + row * 28, 8, 12},
                               Color::fromBytes(255, 220, 140, 0.8));
    }
    // The river and the embankment.
    c.fillRect({0, 560, w, h - 560}, Color::fromBytes(60, 80, 110));
    for (int s = 0; s < 9; ++s)
        c.fillRect({30.0 + s * 110 + 30 * wave(i, s), 600.0 + (s * 23) % 140, 70, 3},
                   Color::fromBytes(255, 200, 150, 0.5));
    c.fillRect({0, 552, w, 10}, Color::fromBytes(150, 140, 130));
}

bool writeShot(const fs::path& file, const Album& album, int i, const Shot& shot) {
    Canvas canvas({1024, 768}, 1.0, true);
    if (album.city)
        drawCity(canvas, i);
    else
        drawAlpine(canvas, i);
    auto jpeg = canvas.image().jpegData(0.85);
    if (!jpeg.ok()) return false;
    gfx::Exif exif;
    exif.dateTimeOriginal = shot.local;
    exif.make = "Apple";
    exif.model = i % 2 ? "iPhone 5s" : "iPhone 5";
    gfx::GpsPosition gps;
    gps.latitude = shot.lat;
    gps.longitude = shot.lng;
    gps.altitude = album.city ? 8 : 560 + 20 * i;
    const std::string utc = shot.utc;
    gps.dateStamp = utc.substr(0, 10);
    gps.timeStamp = utc.substr(11);
    exif.gps = gps;
    auto written = exif.write(*jpeg);
    if (!written.ok()) return false;
    if (!shot.edits.empty()) {
        written = media::jpegWithPacket(*written, media::adjustmentPacket(shot.edits));
        if (!written.ok()) return false;
    }
    if (!core::writeAtomically(file, *written).ok()) return false;
    // The file time is the photo's time, so the library lists the album in shooting order.
    std::tm tm{};
    if (!strptime(shot.utc.c_str(), "%Y:%m:%d %H:%M:%S", &tm)) return false;
    const auto seconds = timegm(&tm);
    std::error_code ec;
    fs::last_write_time(file, fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(seconds)), ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    const bool recent = argc == 3 && std::string(argv[1]) == "--recent";
    if (argc != 2 && !recent) {
        std::fprintf(stderr, "usage: gen_sample_library [--recent] <output folder>\n");
        return 2;
    }
    const fs::path out = argv[argc - 1];
    std::vector<Album> albums = {
        {"Switzerland",
         false,
         {{47.0517, 8.3075, "2014:06:02 15:41:10", "2014:06:02 13:41:10"},
          {47.0504, 8.3059, "2014:06:02 16:05:42", "2014:06:02 14:05:42"},
          {46.6863, 7.8632, "2014:06:04 11:22:03", "2014:06:04 09:22:03"},
          {46.6871, 7.8644, "2014:06:04 11:48:30", "2014:06:04 09:48:30"},
          {46.5935, 7.9091, "2014:06:05 10:16:51", "2014:06:05 08:16:51"},
          {46.5939, 7.9096, "2014:06:05 10:31:07", "2014:06:05 08:31:07"},
          {46.9480, 7.4474, "2014:06:06 14:02:15", "2014:06:06 12:02:15"},
          {46.9487, 7.4480, "2014:06:06 19:33:40", "2014:06:06 17:33:40"},
          {46.2074, 6.1556, "2014:06:07 16:21:09", "2014:06:07 14:21:09"}},
         4},
        {"Shanghai",
         true,
         {{31.2400, 121.4900, "2014:10:02 08:31:44", "2014:10:02 00:31:44"},
          {31.2405, 121.4903, "2014:10:02 08:52:12", "2014:10:02 00:52:12"},
          {31.2272, 121.4920, "2014:10:02 11:02:37", "2014:10:02 03:02:37"},
          {31.2397, 121.4998, "2014:10:02 19:15:05", "2014:10:02 11:15:05"},
          {31.2401, 121.4996, "2014:10:02 19:40:58", "2014:10:02 11:40:58"},
          {31.2304,
           121.4737,
           "2014:10:03 09:12:26",
           "2014:10:03 01:12:26",
           {{media::Adjustment::Kind::Crop, {0.1, 0.1, 0.8, 0.8}},
            {media::Adjustment::Kind::Contrast, {1.2}},
            {media::Adjustment::Kind::Saturation, {0.2}}}}},
         1},
    };
    if (recent)
        moveToRecentDays(albums, std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    int number = 1;
    for (const auto& album : albums) {
        const fs::path folder = out / album.name;
        if (!core::createDirectories(folder).ok()) return 1;
        for (size_t i = 0; i < album.shots.size(); ++i) {
            const fs::path file = folder / core::format("IMG_%04d.JPG", number++);
            if (!writeShot(file, album, int(i), album.shots[i])) {
                std::fprintf(stderr, "gen_sample_library: cannot write %s\n", file.c_str());
                return 1;
            }
        }
    }
    return 0;
}
