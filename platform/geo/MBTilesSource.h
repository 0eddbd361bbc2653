#pragma once
// A tile source reading an MBTiles file (SQLite, opened read-only): map
// tiles by zoom, column and row, with the file's metadata (zoom range,
// bounds). Rows are given from the top (as on screen); the file's TMS rows,
// counted from the south, are converted here.
//
// Errors (domain kMapErrorDomain, code kMapErrorTileSource) say what is
// wrong: the file is missing or not SQLite, it has no "tiles" table or view,
// a query fails, or a tile's image cannot be decoded. A source that opened
// keeps answering; one broken tile is that tile's error only.
//
// The file is untrusted (a downloaded route map): a tile is read only up to
// kMaxTileBytes and decoded only up to kMaxTilePixels; every query runs
// under a time limit (opening kOpenSeconds, a tile kTileQuerySeconds), and
// after kMaxQueriesOutOfTime tile queries in a row ran out of it the source
// gives up on the file: every tile not in the cache is then an error, at once.
//
// Decoded tiles are kept in a small cache (the most recently used ones, at
// most 96 and kCacheBytes of pixels); a tile's error is kept there too.
// Main thread only; the source owns its SQLite connection.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/Error.h"
#include "platform/core/Files.h"
#include "platform/geo/Coordinate.h"
#include "platform/geo/RecentCache.h"
#include "platform/ui/Layer.h"

struct sqlite3;
struct sqlite3_stmt;

namespace geo {
namespace mapfile {
class QueryTimeLimit;
}  // namespace mapfile

class MBTilesSource {
public:
    static constexpr size_t kMaxTileBytes = 4u << 20;
    static constexpr uint64_t kMaxTilePixels = 1024 * 1024;
    static constexpr size_t kCacheBytes = 32u << 20;
    static constexpr double kOpenSeconds = 2.0;
    static constexpr double kTileQuerySeconds = 0.25;
    static constexpr int kMaxQueriesOutOfTime = 3;
    // Metadata beyond these is left unread.
    static constexpr int kMaxMetadataRows = 256;
    static constexpr size_t kMaxMetadataText = 64u << 10;

    // The file at `path`; an error when it cannot be read as MBTiles.
    static core::Result<std::shared_ptr<MBTilesSource>> open(const std::filesystem::path& path);
    // The bundle resource `name`.`type` (for instance "world_map", "mbtiles").
    static core::Result<std::shared_ptr<MBTilesSource>> fromResource(std::string_view name, std::string_view type);
    ~MBTilesSource();
    MBTilesSource(const MBTilesSource&) = delete;
    MBTilesSource& operator=(const MBTilesSource&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The zoom range: the metadata's "minzoom"/"maxzoom", else the tiles'.
    int minZoom() const { return minZoom_; }
    int maxZoom() const { return maxZoom_; }
    // The metadata's "bounds" (west, south, east, north), when given and sound.
    struct Bounds {
        Coordinate southWest;
        Coordinate northEast;
    };
    const std::optional<Bounds>& bounds() const { return bounds_; }
    // A metadata value; empty when missing.
    std::string metadata(std::string_view name) const;

    // The tile's stored bytes; nullopt when the file has no such tile; an
    // error when the query fails or runs out of time, or the tile is larger
    // than kMaxTileBytes.
    core::Result<std::optional<core::Data>> tileData(int zoom, int x, int y);
    // The decoded tile, from the cache when it is there; nullptr when the
    // file has no such tile; an error when it cannot be read or decoded.
    core::Result<ui::ImagePtr> tileImage(int zoom, int x, int y);
    // The source gave up on the file (its queries kept running out of time).
    bool gaveUp() const { return queriesOutOfTime_ >= kMaxQueriesOutOfTime; }

    // How many decoded tiles the cache keeps (default 96), and how many
    // bytes of pixels (default kCacheBytes).
    void setCacheLimit(size_t limit);
    void setCacheByteLimit(size_t bytes);
    size_t cachedBytes() const { return cache_.cost(); }

private:
    explicit MBTilesSource(std::filesystem::path path);
    core::Status load();
    core::Error error(const std::string& what) const;

    // A decoded tile (nullptr: none in the file) or why it cannot be drawn.
    struct CachedTile {
        ui::ImagePtr image;
        std::optional<core::Error> error;
    };

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* tile_ = nullptr;
    std::unique_ptr<mapfile::QueryTimeLimit> timeLimit_;
    int queriesOutOfTime_ = 0;
    int minZoom_ = 0;
    int maxZoom_ = 0;
    std::optional<Bounds> bounds_;
    std::unordered_map<std::string, std::string> metadata_;

    RecentCache<CachedTile> cache_{96, kCacheBytes};
};

using MBTilesSourcePtr = std::shared_ptr<MBTilesSource>;

}  // namespace geo
