#pragma once
// What the readers of SQLite map files (MBTilesSource, BasemapOutlines)
// share: opening a file read-only, errors that name the file, and the
// whole-number texts of their metadata.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/Error.h"

struct sqlite3;

namespace geo::mapfile {

// A map-file error (kMapErrorTileSource) that starts with the file's name.
core::Error error(const std::filesystem::path& path, const std::string& what);

// Opens `path` read-only into `db`. An error when it is no regular file or
// SQLite cannot open it; `db` may then still hold a handle, which the
// caller closes with the rest of its state.
[[nodiscard]] core::Status openReadOnly(const std::filesystem::path& path, sqlite3*& db);

// The whole number a text holds and nothing else; none for anything else.
std::optional<int> wholeNumber(const char* text);

}  // namespace geo::mapfile
