#pragma once
// What the world basemap file keeps besides its tiles (see
// tools/world_map/MapStore.h): the outline cells of one zoom (land rings and
// border lines, OutlineCells.h), which the map views draw themselves beyond
// the basemap's deepest tiles, and the cities they label.
//
// Errors (domain kMapErrorDomain, code kMapErrorTileSource): the file is
// missing, not SQLite, or has no "outlines" table or "outlines_zoom"; a
// cell whose row cannot be read or decoded is that cell's error only.
//
// Decoded cells are kept in a small cache (the most recently used ones).
// Main thread only; it owns its SQLite connection.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/geo/Coordinate.h"
#include "platform/geo/MapGeometry.h"
#include "platform/geo/OutlineCells.h"
#include "platform/geo/RecentCache.h"

struct sqlite3;
struct sqlite3_stmt;

namespace geo {

class BasemapOutlines {
public:
    static core::Result<std::shared_ptr<BasemapOutlines>> open(const std::filesystem::path& path);
    ~BasemapOutlines();
    BasemapOutlines(const BasemapOutlines&) = delete;
    BasemapOutlines& operator=(const BasemapOutlines&) = delete;

    // The zoom whose tiles the cells are.
    int cellZoom() const { return zoom_; }

    struct Cell {
        outline::CellFill fill = outline::CellFill::Sea;
        std::vector<outline::CellRing> land;  // filled even-odd
        std::vector<outline::CellRing> borders;  // open lines
    };
    // The cell in column x, row y (from the north); nullptr for open sea.
    core::Result<std::shared_ptr<const Cell>> cell(int x, int y);

    struct Place {
        std::string name;
        Coordinate coordinate;
        MapPoint point;
        int64_t population = 0;
    };
    // The labelled cities, largest first; read on first use (none when the
    // file has no "places" table).
    const std::vector<Place>& places();

    // How many decoded cells the cache keeps (default 256).
    void setCacheLimit(size_t limit);

private:
    explicit BasemapOutlines(std::filesystem::path path);
    core::Status load();
    core::Error error(const std::string& what) const;

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* cell_ = nullptr;
    int zoom_ = 0;
    bool placesRead_ = false;
    std::vector<Place> places_;

    RecentCache<std::shared_ptr<const Cell>> cache_{256};
};

using BasemapOutlinesPtr = std::shared_ptr<BasemapOutlines>;

}  // namespace geo
