/*
 * Reads outline cells and labelled cities from the basemap's SQLite file. open() builds the object
 * and load() checks the metadata and prepares the cell query, so callers never get a half-opened
 * one. cell() then looks in the cache first, and on a miss runs the prepared statement and decodes
 * its blobs. places() reads its table once and keeps the list. The one statement and the cache are
 * shared between calls without a lock, which is why both methods assert the main thread.
 */
#include "platform/geo/BasemapOutlines.h"

#include <sqlite3.h>

#include <algorithm>

#include "platform/geo/MainThread.h"
#include "platform/geo/MapFile.h"

namespace geo {

core::Result<std::shared_ptr<BasemapOutlines>> BasemapOutlines::open(const std::filesystem::path& path) {
    // The constructor is private, so std::make_shared cannot reach it. If load() fails, the
    // destructor releases whatever was opened.
    std::shared_ptr<BasemapOutlines> outlines(new BasemapOutlines(path));
    if (auto s = outlines->load(); !s) return s.error();
    return outlines;
}

BasemapOutlines::BasemapOutlines(std::filesystem::path path) : path_(std::move(path)) {}

BasemapOutlines::~BasemapOutlines() {
    // The statement goes before the connection: sqlite3_close refuses to close while a statement
    // is unfinalised. Both calls accept null, as after a failed load.
    sqlite3_finalize(cell_);
    sqlite3_close(db_);
}

core::Error BasemapOutlines::error(const std::string& what) const { return mapfile::error(path_, what); }

core::Status BasemapOutlines::load() {
    if (auto opened = mapfile::openReadOnly(path_, db_); !opened) return opened;
    sqlite3_stmt* s = nullptr;
    int zoom = -1;
    if (sqlite3_prepare_v2(db_, "SELECT value FROM metadata WHERE name = 'outlines_zoom'", -1, &s, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
        zoom = mapfile::wholeNumber(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))).value_or(-1);
    }
    sqlite3_finalize(s);
    // A missing row leaves -1 and ends here. The upper limit keeps 1 << zoom_, and with it each
    // valid column and row, well within an int.
    if (zoom < 0 || zoom > 20) return error("no outline zoom in its metadata");
    zoom_ = zoom;
    if (sqlite3_prepare_v2(db_, "SELECT fill, land, borders FROM outlines WHERE cell_x = ? AND cell_y = ?", -1,
                           &cell_, nullptr) != SQLITE_OK)
        return error(std::string("no outlines: ") + sqlite3_errmsg(db_));
    return {};
}

core::Result<std::shared_ptr<const BasemapOutlines::Cell>> BasemapOutlines::cell(int x, int y) {
    RL_ASSERT_MAIN_THREAD();
    const long n = 1L << zoom_;
    if (x < 0 || y < 0 || x >= n || y >= n) return std::shared_ptr<const Cell>();
    // Row in the upper 32 bits, column in the lower: x = 5, y = 2 gives 8589934597. The range
    // check above rules out negative values, so two cells cannot share a key.
    const uint64_t key = (static_cast<uint64_t>(y) << 32) | static_cast<uint32_t>(x);
    // The test is on the pointer to the entry, so a cached null cell (open sea) counts as a hit.
    if (const auto* cached = cache_.find(key)) return *cached;
    sqlite3_reset(cell_);
    sqlite3_bind_int(cell_, 1, x);
    sqlite3_bind_int(cell_, 2, y);
    std::shared_ptr<Cell> read;
    const int rc = sqlite3_step(cell_);
    if (rc == SQLITE_ROW) {
        read = std::make_shared<Cell>();
        const int fill = sqlite3_column_int(cell_, 0);
        if (fill < 0 || fill > static_cast<int>(outline::CellFill::Mixed)) {
            sqlite3_reset(cell_);
            return error("cell " + std::to_string(x) + "/" + std::to_string(y) + " has an unknown fill");
        }
        read->fill = static_cast<outline::CellFill>(fill);
        for (int column : {1, 2}) {
            // The blob belongs to the statement and is valid until it is stepped or reset, so it
            // must be decoded before the reset.
            const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(cell_, column));
            const int size = sqlite3_column_bytes(cell_, column);
            if (!bytes || size <= 0) continue;
            auto rings = outline::decodeRings(bytes, static_cast<size_t>(size));
            if (!rings) {
                // Each way out resets the statement, ready for the next bind. A failed cell is not
                // cached and is read again when next asked for.
                sqlite3_reset(cell_);
                return error("cell " + std::to_string(x) + "/" + std::to_string(y) + " is not an outline");
            }
            (column == 1 ? read->land : read->borders) = std::move(*rings);
        }
    } else if (rc != SQLITE_DONE) {
        auto e = error(std::string("outline query failed: ") + sqlite3_errmsg(db_));
        sqlite3_reset(cell_);
        return e;
    }
    sqlite3_reset(cell_);
    // Open sea is cached too: the same cells are asked for every frame.
    cache_.put(key, read);
    return std::shared_ptr<const Cell>(read);
}

const std::vector<BasemapOutlines::Place>& BasemapOutlines::places() {
    RL_ASSERT_MAIN_THREAD();
    if (placesRead_) return places_;
    // Set before the query, so a file without the table is asked once and then gives the empty
    // list.
    placesRead_ = true;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT name, lat, lng, population FROM places ORDER BY population DESC, rowid", -1,
                           &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return places_;
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        const Coordinate c{sqlite3_column_double(s, 1), sqlite3_column_double(s, 2)};
        if (!name || !*name || !CoordinateIsValid(c)) continue;
        places_.push_back({name, c, MapPointForCoordinate(c), sqlite3_column_int64(s, 3)});
    }
    sqlite3_finalize(s);
    return places_;
}

void BasemapOutlines::setCacheLimit(size_t limit) { cache_.setLimit(limit); }

}  // namespace geo
