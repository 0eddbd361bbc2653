#pragma once
// The basemap file being written: an MBTiles database whose tiles with the
// same pixels are stored once (a "map" table of tile ids over an "images"
// table, joined by the usual "tiles" view), plus two tables of its own:
//
//   outlines (cell_x, cell_y, fill, land, borders): the outline cells of
//       the zoom in the metadata "outlines_zoom" (rows counted from the
//       north), fill a geo::outline::CellFill, land and borders blobs of
//       platform/geo/OutlineCells.h; a cell without a row is open sea.
//   places (name, lat, lng, population): the cities labelled on the map,
//       largest first.
//
// Rows go in one transaction; finish() adds the indexes and commits. Errors
// end the generator (fail()).
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace worldmap {

class MapStore {
public:
    explicit MapStore(const std::filesystem::path& path);
    ~MapStore();
    MapStore(const MapStore&) = delete;
    MapStore& operator=(const MapStore&) = delete;

    void metadata(const std::string& name, const std::string& value);
    // `key` names the pixels; `png` is asked for only when they are new.
    template <typename EncodePng>
    void tile(int z, int x, int y, const std::string& key, EncodePng&& png) {
        if (known_.insert(key).second) image(key, png());
        mapTile(z, x, y, key);
    }
    void outlineCell(int x, int y, uint8_t fill, const std::vector<uint8_t>& land, const std::vector<uint8_t>& borders);
    void place(const std::string& name, double lat, double lng, int64_t population);
    void finish();

    size_t tiles() const { return tiles_; }
    size_t images() const { return known_.size(); }

private:
    void image(const std::string& key, const std::vector<unsigned char>& png);
    void mapTile(int z, int x, int y, const std::string& key);
    void exec(const char* sql);
    void prepare(sqlite3_stmt** s, const char* sql);
    void step(sqlite3_stmt* s);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* map_ = nullptr;
    sqlite3_stmt* image_ = nullptr;
    sqlite3_stmt* outline_ = nullptr;
    sqlite3_stmt* place_ = nullptr;
    std::unordered_set<std::string> known_;
    size_t tiles_ = 0;
};

}  // namespace worldmap
