/*
 * Moves a coordinate between the two datums by finding its cell, going to zoom-18 pixels, adding
 * or subtracting the cell's offsets and going back to degrees. Both directions share shifted(),
 * which gets the table from LoadCoordinateOffsetGrid. `gGrid` publishes the table to readers
 * without a lock, while `gLoadMutex` guards loading and `gLoaded`, the list that owns the grids.
 */
#include "app/map/MarsCoordinate.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Json.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Reset.h"

namespace {

constexpr double kPi = 3.1415926;
constexpr double kTwoPi = 6.2831852;
constexpr int kZoom = 18;

// A grid loaded from one file, remembered so that a reset of the process
// state (tests) does not parse the same file again.
struct LoadedGrid {
    // Path, size and modification time together identify the file; a change in one of them leads
    // to a new parse.
    core::fs::path path;
    std::uintmax_t size = 0;
    std::optional<double> modified;
    std::unique_ptr<const CoordinateOffsetGrid> grid;
};

// Readers take the pointer without a lock; grids are never freed, so a
// pointer read once stays valid for the process's life.
std::atomic<const CoordinateOffsetGrid*> gGrid{nullptr};
std::mutex gLoadMutex;
std::vector<LoadedGrid> gLoaded;

// Registered during static initialisation. The hook clears only the published pointer; `gLoaded`
// keeps the grids, so pointers already handed out stay valid.
const bool gMarsResetRegistered = [] {
    core::registerResetHook([] {
        std::lock_guard lock(gLoadMutex);
        gGrid.store(nullptr, std::memory_order_release);
    });
    return true;
}();

// "%d" of a key read back: only canonical decimal texts can ever be asked for.
std::optional<int64_t> canonicalKey(std::string_view text) {
    int64_t key = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), key);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Texts such as "007" or "-0" parse but do not print back the same, so they are dropped; "12x"
    // already fails the end test above.
    if (std::to_string(key) != text) return std::nullopt;
    return key;
}

// Takes the bytes by value because they are descrambled in place. Data that is not a dictionary
// gives nullptr, while a single bad key only loses its own entry.
std::unique_ptr<const CoordinateOffsetGrid> parseGrid(core::Data bytes) {
    ScrambleCoordinateOffsetGrid(bytes);
    auto plist = core::PropertyList::propertyListWithData(bytes);
    if (!plist.ok() || !plist->is_object()) return nullptr;
    auto grid = std::make_unique<CoordinateOffsetGrid>();
    grid->offsets.reserve(plist->size());
    for (auto& [text, value] : plist->items()) {
        auto key = canonicalKey(text);
        if (!key) continue;
        // A value that is not a number (or numeric text) reads as 0.
        int64_t v = 0;
        if (value.is_number()) {
            v = value.is_number_float() ? static_cast<int64_t>(std::trunc(value.get<double>())) : core::toInt(&value);
        } else if (value.is_string()) {
            v = core::toInt(&value);
        }
        grid->offsets[*key] = v;
    }
    return grid;
}

// The caller must hold `gLoadMutex`, as this both searches and extends `gLoaded`.
const CoordinateOffsetGrid* loadLocked() {
    auto path = core::Bundle::pathForResource("localcache", "");
    if (!path) return nullptr;
    std::error_code ec;
    const auto size = core::fs::file_size(*path, ec);
    if (ec) return nullptr;
    const auto modified = core::modificationDate(*path);
    for (const auto& loaded : gLoaded) {
        if (loaded.path == *path && loaded.size == size && loaded.modified == modified) return loaded.grid.get();
    }
    auto bytes = core::readData(*path);
    if (!bytes) return nullptr;
    auto grid = parseGrid(std::move(*bytes));
    if (!grid) return nullptr;
    // Each grid sits behind its own unique_ptr, so growing the vector moves the owners and not the
    // grids that readers point to.
    gLoaded.push_back(LoadedGrid{*path, size, modified, std::move(grid)});
    return gLoaded.back().grid.get();
}

// Applies a cell's offsets, added (sign 1) or taken away (sign -1).
geo::Coordinate shifted(geo::Coordinate c, int sign) {
    auto key = CoordinateOffsetGridKey(c.latitude, c.longitude);
    if (!key) return c;
    const CoordinateOffsetGrid* grid = LoadCoordinateOffsetGrid();
    if (!grid) return c;
    auto it = grid->offsets.find(*key);
    if (it == grid->offsets.end()) return c;
    const int64_t v = it->second;
    // Unpacks the stored value with integer arithmetic: 20152010 gives dy = 2015 - 2000 = 15 and
    // dx = 2010 - 2000 = 10. Pixel y grows southwards, so adding a positive dy lowers the
    // latitude.
    const double dy = static_cast<double>(v / 10000 - 2000);
    const double dx = static_cast<double>(v % 10000 - 2000);
    geo::Coordinate out;
    out.longitude = LongitudeFromMercatorPixelX(MercatorPixelXFromLongitude(c.longitude, kZoom) + sign * dx, kZoom);
    out.latitude = LatitudeFromMercatorPixelY(MercatorPixelYFromLatitude(c.latitude, kZoom) + sign * dy, kZoom);
    return out;
}

}  // namespace

void ScrambleCoordinateOffsetGrid(core::Data& bytes) {
    const size_t n = kCoordinateOffsetGridKey.size();
    // The start depends only on the length, which XOR leaves unchanged, so both passes line up.
    // With 20 bytes it is key index 3, and after index 16 the key wraps to 0.
    size_t k = bytes.size() % n;
    for (auto& b : bytes) {
        b ^= static_cast<uint8_t>(kCoordinateOffsetGridKey[k]);
        k = (k + 1) % n;
    }
}

std::optional<int64_t> CoordinateOffsetGridKey(double latitude, double longitude) {
    // Written as a negated test so that NaN, which fails each comparison, is rejected too.
    if (!(latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180)) return std::nullopt;
    // 39.9087, 116.3975 gives 399 and 1164, hence key 3991164. Truncation goes towards zero, so
    // -33.87 becomes -338, not -339; the table's keys must follow the same rule.
    const auto r = [](double x) { return static_cast<int64_t>(std::trunc(x * 10 + 0.5)); };
    return r(latitude) * 10000 + r(longitude);
}

const CoordinateOffsetGrid* LoadCoordinateOffsetGrid() {
    if (auto* grid = gGrid.load(std::memory_order_acquire)) return grid;
    std::lock_guard lock(gLoadMutex);
    // Another thread may have finished loading while this one waited for the lock.
    if (auto* grid = gGrid.load(std::memory_order_acquire)) return grid;
    const CoordinateOffsetGrid* grid = loadLocked();
    // The release store pairs with the acquire loads above, so a reader that sees the pointer also
    // sees the filled table.
    gGrid.store(grid, std::memory_order_release);
    return grid;
}

// A result of 0 can also be a stored 0; IsCoordinateInOffsetGrid tells the two apart.
int64_t CoordinateOffsetForGridKey(int64_t key) {
    const CoordinateOffsetGrid* grid = LoadCoordinateOffsetGrid();
    if (!grid) return 0;
    auto it = grid->offsets.find(key);
    return it == grid->offsets.end() ? 0 : it->second;
}

// At zoom 18 the world is 67,108,864 pixels wide, and longitude 0 falls on 33,554,432. `zoom` must
// not exceed 22, since 256 << 23 no longer fits a 32-bit int.
double MercatorPixelXFromLongitude(double longitude, int zoom) {
    return (longitude + 180) * static_cast<double>(256 << zoom) / 360;
}

double LongitudeFromMercatorPixelX(double x, int zoom) { return x * 360 / static_cast<double>(256 << zoom) - 180; }

double MercatorPixelYFromLatitude(double latitude, int zoom) {
    const double s = std::sin(latitude * kPi / 180);
    return static_cast<double>(128 << zoom) * (1 - std::log((1 + s) / (1 - s)) / kTwoPi);
}

double LatitudeFromMercatorPixelY(double y, int zoom) {
    // Undoes the logarithm: e equals (1 + s) / (1 - s) for the sine s of the latitude, so s is (e
    // - 1) / (e + 1).
    const double e = std::exp((1 - y / static_cast<double>(128 << zoom)) * kTwoPi);
    return std::asin((e - 1) / (e + 1)) * 180 / kPi;
}

geo::Coordinate MarsCoordinateFromWGS84(geo::Coordinate coordinate) { return shifted(coordinate, 1); }

geo::Coordinate WGS84CoordinateFromMars(geo::Coordinate coordinate) { return shifted(coordinate, -1); }

geo::Coordinate WGS84CoordinateFromMarsBeforeIOS6(geo::Coordinate coordinate) {
    // Version 6.0 itself compares as 0 and so returns the input.
    if (core::Device::compareSystemVersion("6.0") < 0) return WGS84CoordinateFromMars(coordinate);
    return coordinate;
}

bool IsCoordinateInOffsetGrid(double latitude, double longitude) {
    auto key = CoordinateOffsetGridKey(latitude, longitude);
    if (!key) return false;
    const CoordinateOffsetGrid* grid = LoadCoordinateOffsetGrid();
    return grid && grid->offsets.count(*key) > 0;
}
