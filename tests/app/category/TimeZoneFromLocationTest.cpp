/*
 * Checks how a coordinate becomes a time zone, from the distance formula up to the bundled
 * database. The lookup takes the nearest row of the bundle's "timezone" database within 100 miles
 * and falls back to the system zone, which the fixtures set to a name found in none of the rows
 * they write. `FixtureDatabase` writes small databases to pin down the rule, while
 * `TimeZoneLookup` alone uses the generated one. The connection outlives a lookup, so a test that
 * replaces the file has to reset the process state first and then set the system zone and bundle
 * root again. The last test compares the generated rows with the machine's own zone data.
 */
#include <cmath>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "app/category/NSTimeZone+Location.h"
#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Reset.h"
#include "tests/support/TempHome.h"

namespace {

// A system zone no table row names, so a fallback is told apart from a hit.
const char* kSystemZone = "Atlantic/Reykjavik";

class TimeZoneLookup : public ::testing::Test {
protected:
    // The system zone is state of the whole process, so it is set before each test and not once.
    void SetUp() override { core::TimeZone::setSystemTimeZone(core::TimeZone::timeZoneWithName(kSystemZone)); }
    static std::string zoneAt(double lat, double lng) { return Location::timeZoneFromLocation({lat, lng}).name(); }
    rltest::TempHome home_;
};

// A bundle whose "timezone" database holds the given rows, in that order.
class FixtureDatabase : public TimeZoneLookup {
protected:
    // An empty optional is stored as SQL NULL.
    struct Row {
        std::optional<double> lat, lng;
        std::optional<std::string> zone;
    };
    // No database is written here, so a test that looks up a zone straight away meets a bundle
    // without one.
    void SetUp() override {
        TimeZoneLookup::SetUp();
        bundle_ = home_.root() / "Bundle";
        EXPECT_TRUE(core::createDirectories(bundle_ / "data").ok());
        core::Bundle::setRoot(bundle_);
    }
    // With `tree`, the rows' points also go into an R*Tree `timezone_box`,
    // as the generated database has them.
    void writeDatabase(const std::vector<Row>& rows, bool tree = false) {
        // SQLite would open a file left by an earlier call, and CREATE TABLE would then fail on
        // the existing table. On the first call there is nothing to remove, and that has to count
        // as success.
        EXPECT_TRUE(core::removeItem(bundle_ / "data" / "timezone").ok());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((bundle_ / "data" / "timezone").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE timezone (name TEXT, lat REAL, lng REAL, tz_name TEXT)", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        if (tree) {
            // An R*Tree keeps 32-bit floats by default and rounds the lower bound down and the
            // upper one up, so a box made from a single point still contains that point.
            ASSERT_EQ(sqlite3_exec(db, "CREATE VIRTUAL TABLE timezone_box USING rtree(id, minLat, maxLat, minLng, maxLng)",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            // Created before the first insert, so that every row with both coordinates also enters
            // the tree. The box takes the row's rowid as its id, which leads from a hit back to
            // the name. A row lacking a coordinate stays in the table only.
            ASSERT_EQ(sqlite3_exec(db, "CREATE TRIGGER boxed AFTER INSERT ON timezone WHEN new.lat IS NOT NULL AND "
                                       "new.lng IS NOT NULL BEGIN INSERT INTO timezone_box VALUES (new.rowid, "
                                       "new.lat, new.lat, new.lng, new.lng); END",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
        sqlite3_stmt* insert = nullptr;
        // One prepared statement serves all rows, and inserting them in order gives them rising
        // rowids, which is what "first stored" means in the cases below.
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO timezone VALUES ('x', ?, ?, ?)", -1, &insert, nullptr), SQLITE_OK);
        for (const auto& r : rows) {
            // Missing values are bound to NULL explicitly, because resetting a statement keeps its
            // bindings and the previous row's value would be stored again.
            r.lat ? sqlite3_bind_double(insert, 1, *r.lat) : sqlite3_bind_null(insert, 1);
            r.lng ? sqlite3_bind_double(insert, 2, *r.lng) : sqlite3_bind_null(insert, 2);
            r.zone ? sqlite3_bind_text(insert, 3, r.zone->c_str(), -1, SQLITE_TRANSIENT) : sqlite3_bind_null(insert, 3);
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
            // A stepped statement has to be reset before it accepts new bindings.
            sqlite3_reset(insert);
        }
        // Finalized before closing, since sqlite3_close refuses while a statement is still open.
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    // The connection is kept for the process: forget it before a new file.
    void reopen() {
        // The reset comes first; the zone and root set after it are then the ones the next lookup
        // sees when it opens its database.
        core::resetProcessState();
        core::TimeZone::setSystemTimeZone(core::TimeZone::timeZoneWithName(kSystemZone));
        core::Bundle::setRoot(bundle_);
    }
    core::fs::path bundle_;
};

// One degree of latitude in the app's miles.
constexpr double kMilesPerDegree = 0.01745327 * 6378.1 * 0.62137119223733;

}  // namespace

TEST(TimeZoneDistance, GreatCircleMilesWithTheAppsConstants) {
    // Radians per degree, the Earth's radius in kilometres and miles per kilometre multiply to
    // about 69.17 miles. On a sphere a degree along the equator is as long as one along a
    // meridian, so the next line expects the same.
    EXPECT_NEAR(Location::distance(0, 0, 1, 0), kMilesPerDegree, 1e-9);
    EXPECT_NEAR(Location::distance(0, 0, 0, 1), kMilesPerDegree, 1e-9);
    // Close to the opposite point the arc cosine is steep and magnifies rounding in its argument,
    // which the wider tolerance allows for.
    EXPECT_NEAR(Location::distance(0, 0, 0, 180), 180 * kMilesPerDegree, 1e-6);
    // A point on itself is 0, not NaN from an acos argument a hair above 1.
    for (double lat : {35.68502, 31.2, -33.86785, 89.9}) {
        EXPECT_EQ(Location::distance(lat, 139.75141, lat, 139.75141), 0.0) << lat;
    }
}

TEST(TimeZoneDistance, SqlFunctionTakesFourArgumentsAndPassesNullThrough) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // SQLite functions belong to one connection, so this one needs its own registration.
    ASSERT_TRUE(Location::registerDistanceFunction(db));
    // Keeps three outcomes apart: a number, an empty optional for NULL, and -1 when the statement
    // does not prepare. A distance is not negative, so -1 cannot be mistaken for one.
    auto evaluate = [&](const char* sql) -> std::optional<double> {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) return -1;
        std::optional<double> out;
        if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_NULL) out = sqlite3_column_double(s, 0);
        sqlite3_finalize(s);
        return out;
    };
    EXPECT_NEAR(evaluate("SELECT distance(0, 0, 1, 0)").value_or(-2), kMilesPerDegree, 1e-9);
    EXPECT_FALSE(evaluate("SELECT distance(NULL, 0, 1, 0)"));
    EXPECT_FALSE(evaluate("SELECT distance(0, 0, 1, NULL)"));
    // SQLite matches a function by name and argument count while preparing, so the failure comes
    // before the function could run.
    EXPECT_EQ(evaluate("SELECT distance(0, 0, 1)"), -1);  // wrong arity does not prepare
    sqlite3_close(db);
}

TEST_F(FixtureDatabase, NearestRowWithin100MilesWins) {
    // At the equator 0.1 degrees is about 7 miles and 1 degree about 69, so in the first case both
    // rows are in range and only distance decides. Across the 180th meridian, -179.9 and 179.9
    // differ by 359.8 in the columns but lie 0.2 degrees, about 14 miles, apart. Over the pole the
    // path is at most 0.5 + 0.4 = 0.9 degrees, about 62 miles, despite 170 degrees of longitude.
    struct Case {
        const char* what;
        std::vector<Row> rows;
        double lat, lng;
        // The system zone stands for "no row in range": 1.5 degrees at the equator is about 103.8
        // miles, just beyond the limit.
        const char* zone;
    } cases[] = {
        {"the nearer row, stored last", {{0.0, 1.0, "Asia/Tokyo"}, {0.0, 0.1, "Asia/Seoul"}}, 0, 0, "Asia/Seoul"},
        {"the same distance: the first stored", {{0.0, 0.5, "Asia/Tokyo"}, {0.0, -0.5, "Asia/Seoul"}}, 0, 0, "Asia/Tokyo"},
        {"across the 180th meridian, westwards",
         {{0.0, 170.0, "Asia/Tokyo"}, {0.0, 179.9, "Pacific/Fiji"}}, 0, -179.9, "Pacific/Fiji"},
        {"across the 180th meridian, eastwards",
         {{0.0, -179.9, "Pacific/Tongatapu"}, {0.0, -170.0, "Asia/Tokyo"}}, 0, 179.95, "Pacific/Tongatapu"},
        // 3.5 degrees of longitude are 83 miles at 70 degrees north.
        {"far along the parallel in the north", {{70.0, 3.5, "Europe/Oslo"}}, 70, 0, "Europe/Oslo"},
        {"over the pole", {{89.6, 170.0, "Arctic/Longyearbyen"}}, 89.5, 0, "Arctic/Longyearbyen"},
        {"the nearest beyond 100 miles: none", {{0.0, 1.5, "Asia/Tokyo"}}, 0, 0, kSystemZone},
    };
    // Every case runs against both layouts, so a lookup with the tree and one without it have to
    // agree.
    for (bool tree : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (tree ? " (with the tree)" : " (columns only)"));
            // The old connection is dropped before its file is replaced; otherwise the lookup
            // could go on answering from the previous case's rows.
            reopen();
            writeDatabase(c.rows, tree);
            EXPECT_EQ(zoneAt(c.lat, c.lng), c.zone);
        }
    }
}

TEST_F(FixtureDatabase, NothingWithin100MilesGivesTheSystemZone) {
    // Dividing by the miles in a degree turns 150 miles into about 2.17 degrees, one row due east
    // and one due north.
    writeDatabase({{0.0, 150 / kMilesPerDegree, "Asia/Tokyo"}, {150 / kMilesPerDegree, 0.0, "Asia/Seoul"}});
    EXPECT_EQ(zoneAt(0, 0), kSystemZone);                               // 150 miles from every row
    // Going 60 miles east leaves 150 - 60 = 90 miles to the first row, while the second is now
    // about 161 miles away.
    EXPECT_EQ(zoneAt(0, 60 / kMilesPerDegree), "Asia/Tokyo");           // 90 miles from the first
}

TEST_F(FixtureDatabase, PointExactlyOnARowMatchesIt) {
    writeDatabase({{35.68502, 139.75141, "Asia/Tokyo"}});
    // Zero distance is the delicate case: a NaN from the formula would satisfy no comparison, and
    // the row would be lost.
    EXPECT_EQ(zoneAt(35.68502, 139.75141), "Asia/Tokyo");
}

TEST_F(FixtureDatabase, RowsWithoutCoordinatesOrKnownZonesGiveNoZone) {
    writeDatabase({
        {std::nullopt, 0.0, "Asia/Tokyo"},      // never matches
        {10.0, 10.0, std::nullopt},             // no name
        {20.0, 20.0, "Mars/Olympus_Mons"},      // a name the zone database lacks
        {20.5, 20.5, "Asia/Seoul"},
    });
    // The row without a latitude has a NULL distance, which no comparison accepts, so it cannot
    // win even at its own longitude.
    EXPECT_EQ(zoneAt(0, 0), kSystemZone);
    EXPECT_EQ(zoneAt(10, 10), kSystemZone);
    // "Asia/Seoul" lies only about 47 miles away, yet it is not used: the nearest row decides, and
    // an unusable name there ends the search.
    EXPECT_EQ(zoneAt(20, 20), kSystemZone);
}

TEST_F(FixtureDatabase, MissingOrBrokenDatabaseGivesTheSystemZone) {
    EXPECT_EQ(zoneAt(31.2, 121.4), kSystemZone);
    core::resetProcessState();  // the connection is kept for the process; start over
    core::TimeZone::setSystemTimeZone(core::TimeZone::timeZoneWithName(kSystemZone));
    core::Bundle::setRoot(bundle_);
    // SQLite does not read the content when it opens a file, so this kind of damage first shows
    // when a statement is prepared or run.
    ASSERT_TRUE(core::writeAtomically(bundle_ / "data" / "timezone", std::string("not a database at all")).ok());
    EXPECT_EQ(zoneAt(31.2, 121.4), kSystemZone);
    EXPECT_EQ(zoneAt(NAN, 121.4), kSystemZone);
}

TEST_F(TimeZoneLookup, GeneratedDatabaseKnowsRealPlaces) {
    struct Case {
        double lat, lng;
        const char* zone;
    } cases[] = {
        {31.2304, 121.4737, "Asia/Shanghai"},
        {39.9087, 116.3975, "Asia/Shanghai"},
        {35.6895, 139.6917, "Asia/Tokyo"},
        {48.8566, 2.3522, "Europe/Paris"},
        {40.7128, -74.0060, "America/New_York"},
        {-33.8688, 151.2093, "Australia/Sydney"},
        {43.8266, 87.6169, "Asia/Urumqi"},
        {0.0, -150.0, kSystemZone},  // open Pacific
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zoneAt(c.lat, c.lng), c.zone) << c.lat << "," << c.lng;
    }
    // Beijing time outside Xinjiang, whichever of its zone names a city has.
    const core::Date may2014(1399334400);
    const geo::Coordinate beijingTime[] = {{29.6526, 91.1721}, {21.2000, 110.3800}, {29.5630, 106.5516}};
    for (const auto& c : beijingTime) {
        // Compares the offset, not the name, because several zone names share it. The fixed
        // instant keeps the answer independent of the day the test runs.
        EXPECT_EQ(Location::timeZoneFromLocation(c).secondsFromGMT(may2014), 8 * 3600) << c.latitude << "," << c.longitude;
    }
}

TEST_F(TimeZoneLookup, ManyThreadsShareTheOneConnection) {
    std::vector<std::thread> threads;
    // One counter per thread, so no two threads write to the same element and no lock is needed.
    std::vector<int> wrong(6, 0);
    for (int t = 0; t < 6; ++t) {
        // `t` is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                if (Location::timeZoneFromLocation({35.6895, 139.6917}).name() != "Asia/Tokyo") ++wrong[t];
            }
        });
    }
    // Joining first makes the counters complete and visible to this thread before they are
    // compared.
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong, std::vector<int>(6, 0));
}

TEST_F(TimeZoneLookup, BorderTownsGetTheZoneOfTheirOwnSide) {
    // Newer zone data splits Chihuahua's border strip off; older data has
    // no such zone and the generator keeps the older name.
    const std::string juarez =
        core::TimeZone::timeZoneWithName("America/Ciudad_Juarez") ? "America/Ciudad_Juarez" : "America/Ojinaga";
    // Some of these pairs are very close: Heihe and Blagoveshchensk about 3.6 miles, Ciudad Juarez
    // and El Paso about 3.3. Both sides are well within 100 miles, so the answer depends on which
    // side's row is nearest.
    struct Case {
        const char* place;
        double lat, lng;
        std::string zone;
    } cases[] = {
        {"Kaliningrad (Gdansk, larger, is within 100 miles)", 54.7104, 20.4522, "Europe/Kaliningrad"},
        {"Heihe (Blagoveshchensk is across the Amur)", 50.2449, 127.4902, "Asia/Shanghai"},
        {"Blagoveshchensk", 50.2906, 127.5272, "Asia/Yakutsk"},
        {"Tuba City, Navajo Nation", 36.1350, -111.2396, "America/Denver"},
        {"Flagstaff", 35.1983, -111.6513, "America/Phoenix"},
        {"Ciudad Juarez", 31.7200, -106.4600, juarez},
        {"El Paso", 31.7619, -106.4850, "America/Denver"},
        // Alias names of the source come out canonical.
        {"Chongqing", 29.5630, 106.5516, "Asia/Shanghai"},
        {"Harbin", 45.7500, 126.6500, "Asia/Shanghai"},
        {"Kashgar", 39.4704, 75.9898, "Asia/Urumqi"},
    };
    for (const auto& c : cases) EXPECT_EQ(zoneAt(c.lat, c.lng), c.zone) << c.place;
}

namespace {

// zone -> the countries it serves, zone -> the country it is named for, and
// alias -> zone, from the system's zone data.
struct ZoneTables {
    // A set, because one zone can serve several countries and both files add to it.
    std::map<std::string, std::set<std::string>> countries;
    std::map<std::string, std::string> home;
    std::map<std::string, std::string> links;
};

ZoneTables readZoneTables() {
    ZoneTables t;
    // zone.tab has one country code on a line and zone1970.tab a comma-separated list; splitting
    // at commas handles both. A file that cannot be opened simply adds nothing.
    for (const char* name : {"zone.tab", "zone1970.tab"}) {
        std::ifstream in(std::string("/usr/share/zoneinfo/") + name);
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            std::string codes, position, zone;
            std::getline(fields, codes, '\t');
            // Read only to get past the coordinates to the zone name in the third column.
            std::getline(fields, position, '\t');
            std::getline(fields, zone, '\t');
            std::istringstream each(codes);
            for (std::string code; std::getline(each, code, ',');) t.countries[zone].insert(code);
            // Taken from zone.tab alone, where `codes` is a single country and can be stored
            // whole.
            if (std::string_view(name) == "zone.tab") t.home[zone] = codes;
        }
    }
    std::ifstream zi("/usr/share/zoneinfo/tzdata.zi");
    for (std::string line; std::getline(zi, line);) {
        std::istringstream fields(line);
        std::string kind, target, alias;
        // A link line names the target before the alias, and the map turns that round: "L
        // Asia/Shanghai Asia/Chongqing" is stored under "Asia/Chongqing". Lines with fewer than
        // three fields fail to extract and are skipped.
        if (fields >> kind >> target >> alias && kind == "L") t.links[alias] = target;
    }
    return t;
}

}  // namespace

TEST_F(TimeZoneLookup, GeneratedRowsNameCanonicalZonesOfTheirOwnCountry) {
    const ZoneTables tables = readZoneTables();
    // Without this stop, empty tables would make every checked row fail with a misleading message.
    ASSERT_FALSE(tables.countries.empty()) << "the system's zone data (tzdata) is missing";
    auto path = core::Bundle::pathForResource("timezone", "");
    ASSERT_TRUE(path.has_value());
    sqlite3* db = nullptr;
    // Opened read-only, so a missing file is an error and SQLite does not create an empty database
    // in its place.
    ASSERT_EQ(sqlite3_open_v2(path->c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* rows = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT city, country, tz_name FROM timezone", -1, &rows, nullptr), SQLITE_OK);
    // An alias serves the countries of its own entry and of the zone it names.
    auto servesDirectly = [&](const std::string& zone, const std::string& country) {
        auto it = tables.countries.find(zone);
        return it != tables.countries.end() && it->second.count(country) > 0;
    };
    auto serves = [&](const std::string& zone, const std::string& country) {
        auto link = tables.links.find(zone);
        // Follows a single link, not a chain of them.
        return servesDirectly(zone, country) || (link != tables.links.end() && servesDirectly(link->second, country));
    };
    size_t count = 0;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        ++count;
        // The column pointers are valid only until the next step, so the text is copied at once.
        const std::string city = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
        const std::string country = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
        const std::string zone = reinterpret_cast<const char*>(sqlite3_column_text(rows, 2));
        // Comes after the count, so these rows still add to the total checked at the end.
        if (country.size() != 2) continue;  // the source's codes for places of no country
        EXPECT_TRUE(serves(zone, country)) << city << " (" << country << ") has " << zone;
        // An alias of a zone named for the row's own country is not canonical.
        auto link = tables.links.find(zone);
        // `tables.home.end()` also serves as the answer for a zone that is no alias. A Chinese row
        // with "Asia/Chongqing" fails, since that links to "Asia/Shanghai", a zone named for CN.
        // An alias whose target is named for another country may stay.
        auto home = link == tables.links.end() ? tables.home.end() : tables.home.find(link->second);
        if (home != tables.home.end()) {
            EXPECT_NE(home->second, country) << city << " has the alias " << zone;
        }
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    // An empty or shortened table would pass the loop with few checks or none, so the number of
    // rows is tested as well.
    EXPECT_GT(count, 7000u);
}
