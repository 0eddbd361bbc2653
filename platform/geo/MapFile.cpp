#include "platform/geo/MapFile.h"

#include <sqlite3.h>

#include <cstdio>

#include "platform/geo/MapGeometry.h"

namespace geo::mapfile {

core::Error error(const std::filesystem::path& path, const std::string& what) {
    return {kMapErrorDomain, kMapErrorTileSource, path.filename().string() + ": " + what};
}

core::Status openReadOnly(const std::filesystem::path& path, sqlite3*& db) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return error(path, "no such file");
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return error(path, std::string("cannot open: ") + (db ? sqlite3_errmsg(db) : "out of memory"));
    return {};
}

std::optional<int> wholeNumber(const char* text) {
    int value = 0;
    char extra = 0;
    if (!text || std::sscanf(text, "%d%c", &value, &extra) != 1) return std::nullopt;
    return value;
}

}  // namespace geo::mapfile
