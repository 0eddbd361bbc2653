// Build-time generator of the bundle resource "timezone": an SQLite database
// with one table `timezone` (lat, lng, tz_name, city, country, population)
// made from resources/data/cities-timezones.csv. Rows are stored by
// population, largest first, because the app takes the first stored row
// within 100 miles: that is then the nearest large city. Zone names the
// zone database does not know are left out (reported on stderr).
//
// Usage: gen_timezone_db <cities csv> <output file>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "platform/core/Files.h"
#include "platform/core/TimeZone.h"

namespace {

struct City {
    std::string name, country, zone;
    double lat = 0, lng = 0;
    long long population = 0;
};

// One CSV record: fields separated by commas, a field in double quotes may
// hold commas and doubled quotes.
std::vector<std::string> splitCsv(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return fields;
}

bool parseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0';
}

int fail(const std::string& message) {
    std::fprintf(stderr, "gen_timezone_db: %s\n", message.c_str());
    return 1;
}

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_timezone_db <cities csv> <output file>\n");
        return 2;
    }
    auto text = core::readText(argv[1]);
    if (!text) return fail(std::string("cannot read ") + argv[1]);

    std::vector<City> cities;
    size_t unknown = 0, lineNumber = 0, start = 0;
    while (start < text->size()) {
        size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        const std::string line = text->substr(start, end - start);
        start = end + 1;
        if (++lineNumber == 1 || line.empty()) continue;  // header
        auto f = splitCsv(line);
        City c;
        double pop = 0;
        if (f.size() != 6 || !parseNumber(f[2], c.lat) || !parseNumber(f[3], c.lng) || !parseNumber(f[4], pop)) {
            return fail("line " + std::to_string(lineNumber) + " is not city,iso2,lat,lng,pop,timezone");
        }
        c.name = f[0];
        c.country = f[1];
        c.population = static_cast<long long>(pop);
        c.zone = f[5];
        if (!core::TimeZone::timeZoneWithName(c.zone)) {
            ++unknown;
            std::fprintf(stderr, "gen_timezone_db: unknown zone %s (%s) left out\n", c.zone.c_str(), c.name.c_str());
            continue;
        }
        cities.push_back(std::move(c));
    }
    if (cities.empty()) return fail("no cities");
    std::stable_sort(cities.begin(), cities.end(),
                     [](const City& a, const City& b) { return a.population > b.population; });

    // Built beside the target and renamed over it, so a reader never sees half a database.
    const std::string target = argv[2];
    const std::string temp = target + ".tmp";
    std::error_code ec;
    core::fs::create_directories(core::fs::path(target).parent_path(), ec);
    std::remove(temp.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(temp.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return fail("cannot create " + temp);
    }
    bool ok = exec(db, "PRAGMA journal_mode=OFF") && exec(db, "BEGIN") &&
              exec(db,
                   "CREATE TABLE timezone (lat REAL NOT NULL, lng REAL NOT NULL, tz_name TEXT NOT NULL, "
                   "city TEXT, country TEXT, population INTEGER)");
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO timezone VALUES (?, ?, ?, ?, ?, ?)", -1, &insert, nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < cities.size(); ++i) {
        const City& c = cities[i];
        sqlite3_bind_double(insert, 1, c.lat);
        sqlite3_bind_double(insert, 2, c.lng);
        sqlite3_bind_text(insert, 3, c.zone.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, c.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 5, c.country.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 6, c.population);
        ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    sqlite3_finalize(insert);
    ok = ok && exec(db, "COMMIT") && exec(db, "VACUUM");
    if (!ok) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        std::remove(temp.c_str());
        return fail(message);
    }
    sqlite3_close(db);
    core::fs::rename(temp, target, ec);
    if (ec) return fail("cannot move the database into place: " + ec.message());
    std::printf("gen_timezone_db: %zu cities, %zu unknown zones left out\n", cities.size(), unknown);
    return 0;
}
