#pragma once
// What the readers of SQLite map files (MBTilesSource, BasemapOutlines)
// share: opening a file read-only, errors that name the file, the
// whole-number texts of their metadata, the whole-file check of a
// downloaded one and the time limit of queries into an untrusted one.
#include <chrono>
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

// Whether the file at `path` is a whole map file: SQLite opens it, its
// integrity check finds nothing wrong and it has a "tiles" table or view.
// The error says what is wrong. It reads the whole file: any thread, and off
// the main loop for a large file.
[[nodiscard]] core::Status verifyWhole(const std::filesystem::path& path);

// A time limit for the queries of one connection (a file's views and
// triggers can make any query endless): armed, a query still running at the
// deadline stops with SQLITE_INTERRUPT. The connection's thread only.
class QueryTimeLimit {
public:
    QueryTimeLimit() = default;
    QueryTimeLimit(const QueryTimeLimit&) = delete;
    QueryTimeLimit& operator=(const QueryTimeLimit&) = delete;
    // Watches `db`'s queries from now on (`db` must outlive the watch).
    void attach(sqlite3* db);
    // The queries from now on stop `seconds` from now.
    void arm(double seconds);
    // The last armed deadline passed during a query.
    bool ranOut() const { return ranOut_; }

private:
    static int check(void* self);
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
    bool ranOut_ = false;
};

}  // namespace geo::mapfile
