/*
 * Opens SQLite map files read-only, checks a whole one and puts a deadline on queries. The check
 * uses a connection of its own and closes it before answering. A time limit is first attached to a
 * connection, then armed; SQLite calls back while a query runs, and the callback compares the
 * clock with the deadline.
 */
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
    // With an error code passed in, a path that cannot be examined gives false here instead of an
    // exception.
    if (!std::filesystem::is_regular_file(path, ec)) return error(path, "no such file");
    // SQLite usually leaves a handle even when opening fails, and its message is read from there.
    // NOMUTEX leaves it to the caller to use the connection from one thread at a time.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return error(path, std::string("cannot open: ") + (db ? sqlite3_errmsg(db) : "out of memory"));
    return {};
}

std::optional<int> wholeNumber(const char* text) {
    int value = 0;
    char extra = 0;
    // The %c matches only when something follows the number: "12" converts one item and passes,
    // "12a" and "12 " convert two and are refused.
    if (!text || std::sscanf(text, "%d%c", &value, &extra) != 1) return std::nullopt;
    return value;
}

core::Status verifyWhole(const std::filesystem::path& path) {
    sqlite3* db = nullptr;
    auto opened = openReadOnly(path, db);
    auto close = [&db] {
        sqlite3_close(db);
        db = nullptr;
    };
    if (!opened) {
        close();
        return opened;
    }
    // The first row of the check is "ok" for a sound file; otherwise the
    // first problem it found (or the reason it could not read the file).
    std::string verdict;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(s, 0);
        verdict = text ? reinterpret_cast<const char*>(text) : "";
    } else {
        verdict = sqlite3_errmsg(db);
    }
    // Finalized before the connection closes: sqlite3_close refuses while a statement is open.
    sqlite3_finalize(s);
    if (verdict != "ok") {
        close();
        return error(path, "damaged: " + verdict);
    }
    bool hasTiles = false;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE name = 'tiles' AND type IN ('table', 'view')",
                           -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        hasTiles = sqlite3_column_int(s, 0) > 0;
    sqlite3_finalize(s);
    close();
    if (!hasTiles) return error(path, "no tiles table");
    return {};
}

void QueryTimeLimit::attach(sqlite3* db) {
    // Every thousand steps of the query engine: a few microseconds apart.
    sqlite3_progress_handler(db, 1000, &QueryTimeLimit::check, this);
}

void QueryTimeLimit::arm(double seconds) {
    deadline_ = std::chrono::steady_clock::now() +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    ranOut_ = false;
}

int QueryTimeLimit::check(void* self) {
    auto* limit = static_cast<QueryTimeLimit*>(self);
    // Zero lets the query go on; any other value makes SQLite interrupt it.
    if (std::chrono::steady_clock::now() < limit->deadline_) return 0;
    limit->ranOut_ = true;
    return 1;
}

}  // namespace geo::mapfile
