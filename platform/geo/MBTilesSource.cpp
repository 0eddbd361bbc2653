/*
 * Serves map tiles from an SQLite file, as raw bytes or as decoded images. Opening checks the
 * file, prepares one tile query and reads the metadata, zoom range and bounds; only then is the
 * source handed out. tileImage looks in the cache first and falls back to tileData, which binds
 * and runs the shared statement, so each lookup must be finished before the next begins. Time
 * limits on queries and a count of consecutive timeouts keep a slow file from holding up the main
 * thread again and again.
 */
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
    // Zoom takes the top 8 bits, x the next 28 and y the lowest 28: zoom 3, x 5, y 2 gives
    // 0x0300000050000002.
    return (static_cast<uint64_t>(zoom & 0xff) << 56) | (static_cast<uint64_t>(x & 0x0fffffff) << 28) |
           static_cast<uint64_t>(y & 0x0fffffff);
}

}  // namespace

core::Result<std::shared_ptr<MBTilesSource>> MBTilesSource::open(const std::filesystem::path& path) {
    std::shared_ptr<MBTilesSource> source(new MBTilesSource(path));
    // On failure the half-opened source is dropped here, and its destructor releases whatever load
    // had acquired.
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
    // The statement goes first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(tile_);
    sqlite3_close(db_);
}

namespace {
// Why a query of the source stopped: its own error, or the time limit.
std::string queryFailure(sqlite3* db, const mapfile::QueryTimeLimit& limit) {
    return limit.ranOut() ? std::string("out of time") : std::string(sqlite3_errmsg(db));
}
}  // namespace

core::Error MBTilesSource::error(const std::string& what) const { return mapfile::error(path_, what); }

core::Status MBTilesSource::load() {
    if (auto opened = mapfile::openReadOnly(path_, db_); !opened) return opened;
    timeLimit_ = std::make_unique<mapfile::QueryTimeLimit>();
    timeLimit_->attach(db_);
    // Everything opening reads shares one limit.
    timeLimit_->arm(kOpenSeconds);
    // The first read tells whether this is SQLite at all, and whether it has tiles.
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(
        db_, "SELECT count(*) FROM sqlite_master WHERE name = 'tiles' AND type IN ('table', 'view')", -1, &s, nullptr);
    if (rc != SQLITE_OK) return error("not an MBTiles file: " + queryFailure(db_, *timeLimit_));
    rc = sqlite3_step(s);
    // Read before the finalize below, which ends the row.
    bool hasTiles = rc == SQLITE_ROW && sqlite3_column_int(s, 0) > 0;
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW) return error("not an MBTiles file: " + queryFailure(db_, *timeLimit_));
    if (!hasTiles) return error("no tiles table");
    // The length comes without the bytes; a tile too large is never read.
    if (sqlite3_prepare_v2(db_,
                           "SELECT length(tile_data), CASE WHEN length(tile_data) <= ?4 THEN tile_data END FROM tiles "
                           "WHERE zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3",
                           -1, &tile_, nullptr) != SQLITE_OK) {
        return error("unreadable tiles table: " + queryFailure(db_, *timeLimit_));
    }

    // Metadata is optional; a missing table is fine, and so is one cut short.
    if (sqlite3_prepare_v2(db_, "SELECT name, value FROM metadata", -1, &s, nullptr) == SQLITE_OK) {
        // Stops at the row cap, the end of the table or a failed step, keeping what was read so
        // far. When a name occurs twice, the later row wins.
        for (int row = 0; row < kMaxMetadataRows && sqlite3_step(s) == SQLITE_ROW; ++row) {
            auto text = [&](int column) {
                // The text is fetched before its size, since fetching may convert the value and
                // change its byte count.
                const unsigned char* t = sqlite3_column_text(s, column);
                const auto size = static_cast<size_t>(std::max(sqlite3_column_bytes(s, column), 0));
                return t ? std::string(reinterpret_cast<const char*>(t), std::min(size, kMaxMetadataText))
                         : std::string();
            };
            metadata_[text(0)] = text(1);
        }
    }
    // Also right when the prepare failed: SQLite then sets the statement to null, and finalizing
    // null does nothing.
    sqlite3_finalize(s);

    auto minZoom = mapfile::wholeNumber(metadata("minzoom").c_str());
    auto maxZoom = mapfile::wholeNumber(metadata("maxzoom").c_str());
    if (!minZoom || !maxZoom) {
        // Only the limit missing from the metadata is filled in. On an empty table min() still
        // yields one row, holding NULL, hence the type check.
        if (sqlite3_prepare_v2(db_, "SELECT min(zoom_level), max(zoom_level) FROM tiles", -1, &s, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_NULL) {
            if (!minZoom) minZoom = sqlite3_column_int(s, 0);
            if (!maxZoom) maxZoom = sqlite3_column_int(s, 1);
        }
        sqlite3_finalize(s);
    }
    // Keeps 0 <= minZoom_ <= maxZoom_ <= 30: a stated range of 5 to 3 becomes 5 to 5, and with
    // nothing known both are 0.
    minZoom_ = std::clamp(minZoom.value_or(0), 0, 30);
    maxZoom_ = std::clamp(maxZoom.value_or(minZoom_), minZoom_, 30);

    double w, south, e, north;
    char extra = 0;
    // The trailing %c catches leftovers: with text after the fourth number the count is 5 and the
    // bounds are ignored. Finiteness is tested because %lf also accepts "inf" and "nan".
    if (std::sscanf(metadata("bounds").c_str(), "%lf,%lf,%lf,%lf%c", &w, &south, &e, &north, &extra) == 4 &&
        std::isfinite(w) && std::isfinite(south) && std::isfinite(e) && std::isfinite(north) && w < e &&
        south < north) {
        // The text runs west, south, east, north, while the corners take latitude first:
        // "-10,50,2,60" becomes {50, -10} and {60, 2}.
        bounds_ = Bounds{{south, w}, {north, e}};
    }
    return {};
}

std::string MBTilesSource::metadata(std::string_view name) const {
    auto it = metadata_.find(std::string(name));
    return it == metadata_.end() ? std::string() : it->second;
}

// An empty optional means there is no such tile, including coordinates outside the grid; an error
// means the lookup itself failed.
core::Result<std::optional<core::Data>> MBTilesSource::tileData(int zoom, int x, int y) {
    RL_ASSERT_MAIN_THREAD();
    if (zoom < 0 || zoom > 30) return std::optional<core::Data>();
    // The zoom cap keeps this shift in range even where long has 32 bits: 1 << 30 is 1073741824.
    const long n = 1L << zoom;
    if (x < 0 || y < 0 || x >= n || y >= n) return std::optional<core::Data>();
    if (gaveUp()) return error("given up: its queries keep running out of time");
    // An earlier lookup that found no row returns without a reset, and SQLite accepts new bindings
    // only on a reset statement.
    sqlite3_reset(tile_);
    sqlite3_bind_int(tile_, 1, zoom);
    sqlite3_bind_int(tile_, 2, x);
    // MBTiles counts rows from the south, callers from the north: at zoom 3 n is 8, so y 2 is row
    // 5.
    sqlite3_bind_int64(tile_, 3, n - 1 - y);
    sqlite3_bind_int64(tile_, 4, static_cast<sqlite3_int64>(kMaxTileBytes));
    timeLimit_->arm(kTileQuerySeconds);
    int rc = sqlite3_step(tile_);
    // Only queries out of time one after the other give the file up: a
    // busy moment of the device is not the file's fault.
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) queriesOutOfTime_ = 0;
    if (rc == SQLITE_DONE) return std::optional<core::Data>();
    if (rc != SQLITE_ROW) {
        // A failure of another kind leaves the count as it was; only a query that completes clears
        // it.
        if (timeLimit_->ranOut()) ++queriesOutOfTime_;
        auto e = error("tile query failed: " + queryFailure(db_, *timeLimit_));
        sqlite3_reset(tile_);
        return e;
    }
    const sqlite3_int64 length = sqlite3_column_int64(tile_, 0);
    if (length > static_cast<sqlite3_int64>(kMaxTileBytes)) {
        sqlite3_reset(tile_);
        return error("tile " + std::to_string(zoom) + "/" + std::to_string(x) + "/" + std::to_string(y) +
                     " is too large (" + std::to_string(length) + " bytes)");
    }
    // The blob belongs to the statement and lasts only until the reset, so it is copied into data
    // first.
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(tile_, 1));
    int size = sqlite3_column_bytes(tile_, 1);
    core::Data data(bytes, bytes + std::max(size, 0));
    sqlite3_reset(tile_);
    return std::optional<core::Data>(std::move(data));
}

// A null image without an error means the file has no such tile. Cached errors are returned as
// they were first reported.
core::Result<ui::ImagePtr> MBTilesSource::tileImage(int zoom, int x, int y) {
    uint64_t key = cacheKey(zoom, x, y);
    if (const CachedTile* cached = cache_.find(key)) {
        if (cached->error) return *cached->error;
        return cached->image;
    }
    auto data = tileData(zoom, x, y);
    // Failures other than timeouts and giving up are not cached, so the next call runs the query
    // again.
    if (!data) {
        // A tile whose query ran out of time is not asked for again: the
        // next frame would wait as long.
        if (timeLimit_->ranOut() || gaveUp()) cache_.put(key, CachedTile{nullptr, data.error()});
        return data.error();
    }
    ui::ImagePtr image;
    if (data->has_value()) {
        gfx::DecodeOptions options;
        // The byte limit in tileData covers only the encoded tile, and a small file can unpack to
        // a very large picture.
        options.maxPixels = kMaxTilePixels;
        auto decoded = gfx::Image::decode(**data, options);
        if (!decoded) {
            auto e = error("tile " + std::to_string(zoom) + "/" + std::to_string(x) + "/" + std::to_string(y) +
                           " is not an image: " + decoded.error().message);
            // Decoded once, not every frame.
            cache_.put(key, CachedTile{nullptr, e});
            return e;
        }
        image = std::make_shared<const gfx::Image>(std::move(*decoded));
    }
    // Missing tiles are cached too: the parent lookup asks again every frame.
    const size_t bytes = image ? static_cast<size_t>(image->pixelWidth()) * static_cast<size_t>(image->pixelHeight()) * 4 : 0;
    // The cost is the decoded size at 4 bytes a pixel, 262144 for a 256 by 256 tile. A missing
    // tile costs 0.
    cache_.put(key, CachedTile{image, std::nullopt}, bytes);
    return image;
}

void MBTilesSource::setCacheLimit(size_t limit) { cache_.setLimit(limit); }
// Weighed against the decoded sizes tileImage passes to the cache, not the tiles' sizes in the
// file.
void MBTilesSource::setCacheByteLimit(size_t bytes) { cache_.setCostLimit(bytes); }

}  // namespace geo
