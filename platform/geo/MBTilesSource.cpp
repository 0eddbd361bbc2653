#include "platform/geo/MBTilesSource.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Bundle.h"
#include "platform/geo/MainThread.h"
#include "platform/geo/MapFile.h"
#include "platform/geo/MapGeometry.h"
#include "platform/graphics/Image.h"

namespace geo {

namespace {

uint64_t cacheKey(int zoom, int x, int y) {
    return (static_cast<uint64_t>(zoom & 0xff) << 56) | (static_cast<uint64_t>(x & 0x0fffffff) << 28) |
           static_cast<uint64_t>(y & 0x0fffffff);
}

}  // namespace

core::Result<std::shared_ptr<MBTilesSource>> MBTilesSource::open(const std::filesystem::path& path) {
    std::shared_ptr<MBTilesSource> source(new MBTilesSource(path));
    if (auto s = source->load(); !s) return s.error();
    return source;
}

core::Result<std::shared_ptr<MBTilesSource>> MBTilesSource::fromResource(std::string_view name, std::string_view type) {
    auto path = core::Bundle::pathForResource(name, type);
    if (!path) {
        return core::Error(kMapErrorDomain, kMapErrorTileSource,
                           "No bundle resource " + std::string(name) + "." + std::string(type));
    }
    return open(*path);
}

MBTilesSource::MBTilesSource(std::filesystem::path path) : path_(std::move(path)) {}

MBTilesSource::~MBTilesSource() {
    sqlite3_finalize(tile_);
    sqlite3_close(db_);
}

core::Error MBTilesSource::error(const std::string& what) const { return mapfile::error(path_, what); }

core::Status MBTilesSource::load() {
    if (auto opened = mapfile::openReadOnly(path_, db_); !opened) return opened;
    // The first read tells whether this is SQLite at all, and whether it has tiles.
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(
        db_, "SELECT count(*) FROM sqlite_master WHERE name = 'tiles' AND type IN ('table', 'view')", -1, &s, nullptr);
    if (rc != SQLITE_OK) return error(std::string("not an MBTiles file: ") + sqlite3_errmsg(db_));
    rc = sqlite3_step(s);
    bool hasTiles = rc == SQLITE_ROW && sqlite3_column_int(s, 0) > 0;
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW) return error(std::string("not an MBTiles file: ") + sqlite3_errmsg(db_));
    if (!hasTiles) return error("no tiles table");
    if (sqlite3_prepare_v2(db_, "SELECT tile_data FROM tiles WHERE zoom_level = ? AND tile_column = ? AND tile_row = ?",
                           -1, &tile_, nullptr) != SQLITE_OK) {
        return error(std::string("unreadable tiles table: ") + sqlite3_errmsg(db_));
    }

    // Metadata is optional; a missing table is fine.
    if (sqlite3_prepare_v2(db_, "SELECT name, value FROM metadata", -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            auto text = [&](int column) {
                const unsigned char* t = sqlite3_column_text(s, column);
                return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
            };
            metadata_[text(0)] = text(1);
        }
    }
    sqlite3_finalize(s);

    auto minZoom = mapfile::wholeNumber(metadata("minzoom").c_str());
    auto maxZoom = mapfile::wholeNumber(metadata("maxzoom").c_str());
    if (!minZoom || !maxZoom) {
        if (sqlite3_prepare_v2(db_, "SELECT min(zoom_level), max(zoom_level) FROM tiles", -1, &s, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_NULL) {
            if (!minZoom) minZoom = sqlite3_column_int(s, 0);
            if (!maxZoom) maxZoom = sqlite3_column_int(s, 1);
        }
        sqlite3_finalize(s);
    }
    minZoom_ = std::clamp(minZoom.value_or(0), 0, 30);
    maxZoom_ = std::clamp(maxZoom.value_or(minZoom_), minZoom_, 30);

    double w, south, e, north;
    char extra = 0;
    if (std::sscanf(metadata("bounds").c_str(), "%lf,%lf,%lf,%lf%c", &w, &south, &e, &north, &extra) == 4 &&
        std::isfinite(w) && std::isfinite(south) && std::isfinite(e) && std::isfinite(north) && w < e &&
        south < north) {
        bounds_ = Bounds{{south, w}, {north, e}};
    }
    return {};
}

std::string MBTilesSource::metadata(std::string_view name) const {
    auto it = metadata_.find(std::string(name));
    return it == metadata_.end() ? std::string() : it->second;
}

core::Result<std::optional<core::Data>> MBTilesSource::tileData(int zoom, int x, int y) const {
    RL_ASSERT_MAIN_THREAD();
    if (zoom < 0 || zoom > 30) return std::optional<core::Data>();
    const long n = 1L << zoom;
    if (x < 0 || y < 0 || x >= n || y >= n) return std::optional<core::Data>();
    sqlite3_reset(tile_);
    sqlite3_bind_int(tile_, 1, zoom);
    sqlite3_bind_int(tile_, 2, x);
    sqlite3_bind_int64(tile_, 3, n - 1 - y);
    int rc = sqlite3_step(tile_);
    if (rc == SQLITE_DONE) return std::optional<core::Data>();
    if (rc != SQLITE_ROW) {
        auto e = error(std::string("tile query failed: ") + sqlite3_errmsg(db_));
        sqlite3_reset(tile_);
        return e;
    }
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(tile_, 0));
    int size = sqlite3_column_bytes(tile_, 0);
    core::Data data(bytes, bytes + std::max(size, 0));
    sqlite3_reset(tile_);
    return std::optional<core::Data>(std::move(data));
}

core::Result<ui::ImagePtr> MBTilesSource::tileImage(int zoom, int x, int y) {
    uint64_t key = cacheKey(zoom, x, y);
    if (const ui::ImagePtr* cached = cache_.find(key)) return *cached;
    auto data = tileData(zoom, x, y);
    if (!data) return data.error();
    ui::ImagePtr image;
    if (data->has_value()) {
        auto decoded = gfx::Image::decode(**data);
        if (!decoded) {
            return error("tile " + std::to_string(zoom) + "/" + std::to_string(x) + "/" + std::to_string(y) +
                         " is not an image: " + decoded.error().message);
        }
        image = std::make_shared<const gfx::Image>(std::move(*decoded));
    }
    // Missing tiles are cached too: the parent lookup asks again every frame.
    cache_.put(key, image);
    return image;
}

void MBTilesSource::setCacheLimit(size_t limit) { cache_.setLimit(limit); }

}  // namespace geo
