// Build-time generator of the bundle resource "timezone": an SQLite database
// with one table `timezone` (lat, lng, tz_name, city, country, population)
// made from resources/data/cities-timezones.csv, and the R*Tree
// `timezone_box` over its points (id = the row's rowid) through which the
// app reads only the rows near a place.
//
// Zone names are made canonical with the zone data of the build machine
// (its tzdata.zi links and zone.tab): an alias becomes the zone it links to
// when that zone belongs to the row's own country (Asia/Chongqing and
// Asia/Harbin become Asia/Shanghai); an alias that names another country's
// zone (Europe/Bratislava) stays, as the name a traveller there expects.
// A zone newer than the app's zone data falls back to the zone older data
// used for that place. Zone names the app's zone data does not know are
// left out, and rows whose zone is not one of their country's are reported
// (both on stderr).
//
// Usage: gen_timezone_db <cities csv> <zoneinfo folder> <output file>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/core/TimeZone.h"

namespace {

struct City {
    std::string name, country, zone;
    double lat = 0, lng = 0;
    long long population = 0;
};

// Zones added to the zone data lately, and what older data calls the place.
const std::map<std::string, std::string> kOlderZone = {
    {"America/Ciudad_Juarez", "America/Ojinaga"},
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

// What the zone data says about zone names: alias -> target ("L" lines of
// tzdata.zi), zone -> the country it is named for (zone.tab), and zone ->
// every country it serves (zone.tab and zone1970.tab).
struct ZoneData {
    std::map<std::string, std::string> links;
    std::map<std::string, std::string> home;
    std::map<std::string, std::set<std::string>> countries;
    bool empty() const { return links.empty() && countries.empty(); }
};

ZoneData readZoneData(const core::fs::path& folder) {
    ZoneData data;
    if (auto text = core::readText(folder / "tzdata.zi")) {
        for (const auto& line : core::split(*text, "\n")) {
            auto f = core::split(line, " ");
            if (f.size() == 3 && f[0] == "L") data.links[f[2]] = f[1];
        }
    }
    for (const char* table : {"zone.tab", "zone1970.tab"}) {
        auto text = core::readText(folder / table);
        if (!text) continue;
        for (const auto& line : core::split(*text, "\n")) {
            if (line.empty() || line[0] == '#') continue;
            auto f = core::split(line, "\t");
            if (f.size() < 3) continue;
            for (const auto& code : core::split(f[0], ",")) data.countries[f[2]].insert(code);
            if (std::string_view(table) == "zone.tab") data.home[f[2]] = f[0];
        }
    }
    return data;
}

// An alias serves the countries of its own entry and of the zone it names.
bool serves(const ZoneData& data, const std::string& zone, const std::string& country) {
    auto it = data.countries.find(zone);
    if (it != data.countries.end() && it->second.count(country) > 0) return true;
    auto link = data.links.find(zone);
    return link != data.links.end() && link->second != zone && serves(data, link->second, country);
}

// The name stored for a row's zone; nullopt when the app cannot use it.
std::optional<std::string> storedZone(const ZoneData& data, const City& c) {
    std::string zone = c.zone;
    auto link = data.links.find(zone);
    auto home = link == data.links.end() ? data.home.end() : data.home.find(link->second);
    if (home != data.home.end() && home->second == c.country && core::TimeZone::timeZoneWithName(link->second))
        zone = link->second;
    if (!core::TimeZone::timeZoneWithName(zone)) {
        auto older = kOlderZone.find(zone);
        if (older == kOlderZone.end() || !core::TimeZone::timeZoneWithName(older->second)) return std::nullopt;
        zone = older->second;
    }
    return zone;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: gen_timezone_db <cities csv> <zoneinfo folder> <output file>\n");
        return 2;
    }
    auto text = core::readText(argv[1]);
    if (!text) return fail(std::string("cannot read ") + argv[1]);
    const ZoneData zoneData = readZoneData(argv[2]);
    if (zoneData.empty()) std::fprintf(stderr, "gen_timezone_db: no zone data in %s; names kept as they are\n", argv[2]);

    std::vector<City> cities;
    size_t unknown = 0, renamed = 0, lineNumber = 0, start = 0;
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
        auto zone = storedZone(zoneData, c);
        if (!zone) {
            ++unknown;
            std::fprintf(stderr, "gen_timezone_db: unknown zone %s (%s) left out\n", c.zone.c_str(), c.name.c_str());
            continue;
        }
        if (*zone != c.zone) ++renamed;
        c.zone = *zone;
        // Codes that name no country ("-99", "") cannot disagree.
        if (c.country.size() == 2 && !zoneData.countries.empty() && !serves(zoneData, c.zone, c.country))
            std::fprintf(stderr, "gen_timezone_db: %s (%s) has the zone %s of another country\n", c.name.c_str(),
                         c.country.c_str(), c.zone.c_str());
        cities.push_back(std::move(c));
    }
    if (cities.empty()) return fail("no cities");
    std::stable_sort(cities.begin(), cities.end(),
                     [](const City& a, const City& b) { return a.population > b.population; });

    // Built beside the target and renamed over it, so a reader never sees half a database.
    const std::string target = argv[3];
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
                   "city TEXT, country TEXT, population INTEGER)") &&
              exec(db, "CREATE VIRTUAL TABLE timezone_box USING rtree(id, minLat, maxLat, minLng, maxLng)");
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* box = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO timezone VALUES (?, ?, ?, ?, ?, ?)", -1, &insert, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO timezone_box VALUES (?, ?, ?, ?, ?)", -1, &box, nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < cities.size(); ++i) {
        const City& c = cities[i];
        sqlite3_bind_double(insert, 1, c.lat);
        sqlite3_bind_double(insert, 2, c.lng);
        sqlite3_bind_text(insert, 3, c.zone.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, c.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 5, c.country.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 6, c.population);
        ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
        // The tree keeps single-precision bounds, rounded outwards: a box
        // query finds the point, the exact distance decides.
        sqlite3_bind_int64(box, 1, sqlite3_last_insert_rowid(db));
        sqlite3_bind_double(box, 2, c.lat);
        sqlite3_bind_double(box, 3, c.lat);
        sqlite3_bind_double(box, 4, c.lng);
        sqlite3_bind_double(box, 5, c.lng);
        ok = ok && sqlite3_step(box) == SQLITE_DONE && sqlite3_reset(box) == SQLITE_OK;
    }
    sqlite3_finalize(insert);
    sqlite3_finalize(box);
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
    std::printf("gen_timezone_db: %zu cities, %zu zone names made canonical, %zu unknown zones left out\n",
                cities.size(), renamed, unknown);
    return 0;
}
