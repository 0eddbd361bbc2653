/*
 * Writes a map into a SQLite database: tiles, outlines, places and metadata. The constructor
 * creates the tables and opens one transaction, the row methods insert into it, and finish() adds
 * the indexes and commits, so it must come last for the rows to be kept. Images are stored apart
 * from tile positions and joined by key in the tiles view, which lets many positions share one
 * picture.
 */
#include "tools/world_map/MapStore.h"

#include <sqlite3.h>

#include "tools/world_map/WorldShapes.h"

namespace worldmap {

MapStore::MapStore(const std::filesystem::path& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) fail("cannot create " + path.string());
    // Creating a table that exists is an error, so the path must name a new or empty database.
    // Without journal and syncing the writes are quick, but an interrupted run can leave an
    // unusable file.
    exec(
        "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;"
        "CREATE TABLE metadata (name TEXT, value TEXT);"
        "CREATE TABLE map (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_id TEXT);"
        "CREATE TABLE images (tile_data BLOB, tile_id TEXT);"
        "CREATE VIEW tiles AS SELECT map.zoom_level AS zoom_level, map.tile_column AS tile_column,"
        " map.tile_row AS tile_row, images.tile_data AS tile_data FROM map"
        " JOIN images ON images.tile_id = map.tile_id;"
        "CREATE TABLE outlines (cell_x INTEGER, cell_y INTEGER, fill INTEGER, land BLOB, borders BLOB);"
        "CREATE TABLE places (name TEXT, lat REAL, lng REAL, population INTEGER);");
    // Prepared after the tables exist, since SQLite resolves table names while preparing.
    prepare(&map_, "INSERT INTO map VALUES (?, ?, ?, ?)");
    prepare(&image_, "INSERT INTO images VALUES (?, ?)");
    prepare(&outline_, "INSERT INTO outlines VALUES (?, ?, ?, ?, ?)");
    prepare(&place_, "INSERT INTO places VALUES (?, ?, ?, ?)");
}

MapStore::~MapStore() {
    // Statements go first: sqlite3_close refuses a connection that still has some. Finalizing a
    // null one does nothing.
    for (sqlite3_stmt* s : {map_, image_, outline_, place_}) sqlite3_finalize(s);
    sqlite3_close(db_);
}

void MapStore::metadata(const std::string& name, const std::string& value) {
    sqlite3_stmt* s = nullptr;
    prepare(&s, "INSERT INTO metadata VALUES (?, ?)");
    sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, value.c_str(), -1, SQLITE_TRANSIENT);
    step(s);
    sqlite3_finalize(s);
}

// Each key may be stored once only; a second image under it makes the unique index in finish()
// fail.
void MapStore::image(const std::string& key, const std::vector<unsigned char>& png) {
    sqlite3_bind_blob(image_, 1, png.data(), static_cast<int>(png.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(image_, 2, key.c_str(), -1, SQLITE_TRANSIENT);
    step(image_);
}

void MapStore::mapTile(int z, int x, int y, const std::string& key) {
    sqlite3_bind_int(map_, 1, z);
    sqlite3_bind_int(map_, 2, x);
    // Zoom 3 has 8 rows, so y 2 from the north is stored as row 5.
    sqlite3_bind_int(map_, 3, (1 << z) - 1 - y);  // TMS: rows count from the south
    sqlite3_bind_text(map_, 4, key.c_str(), -1, SQLITE_TRANSIENT);
    step(map_);
    ++tiles_;
}

void MapStore::outlineCell(int x, int y, uint8_t fill, const std::vector<uint8_t>& land,
                           const std::vector<uint8_t>& borders) {
    sqlite3_bind_int(outline_, 1, x);
    sqlite3_bind_int(outline_, 2, y);
    sqlite3_bind_int(outline_, 3, fill);
    // An empty shape is left unbound and stored as NULL, which works because step() clears the
    // bindings of the cell before.
    if (!land.empty()) sqlite3_bind_blob(outline_, 4, land.data(), static_cast<int>(land.size()), SQLITE_TRANSIENT);
    if (!borders.empty())
        sqlite3_bind_blob(outline_, 5, borders.data(), static_cast<int>(borders.size()), SQLITE_TRANSIENT);
    step(outline_);
}

void MapStore::place(const std::string& name, double lat, double lng, int64_t population) {
    sqlite3_bind_text(place_, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(place_, 2, lat);
    sqlite3_bind_double(place_, 3, lng);
    sqlite3_bind_int64(place_, 4, population);
    step(place_);
}

// Building the indexes after the rows is cheaper than updating them at each insert. A repeated
// tile, key or cell fails here, and as SQLite stops at the first error, the COMMIT is then not
// reached.
void MapStore::finish() {
    exec(
        "CREATE UNIQUE INDEX map_index ON map (zoom_level, tile_column, tile_row);"
        "CREATE UNIQUE INDEX images_id ON images (tile_id);"
        "CREATE UNIQUE INDEX outlines_cell ON outlines (cell_x, cell_y); COMMIT;");
}

void MapStore::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) fail(error ? error : "SQL failed");
}

void MapStore::prepare(sqlite3_stmt** s, const char* sql) {
    if (sqlite3_prepare_v2(db_, sql, -1, s, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(db_));
}

// For statements that return no rows: anything but SQLITE_DONE counts as a failure. The reset
// readies the statement for its next use, but does not drop bound values, hence the separate
// clearing.
void MapStore::step(sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE) fail(sqlite3_errmsg(db_));
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

}  // namespace worldmap
