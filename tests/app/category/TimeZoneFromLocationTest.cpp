#include <cmath>
#include <gtest/gtest.h>

#include <sqlite3.h>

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
    void SetUp() override { core::TimeZone::setSystemTimeZone(core::TimeZone::timeZoneWithName(kSystemZone)); }
    static std::string zoneAt(double lat, double lng) { return Location::timeZoneFromLocation({lat, lng}).name(); }
    rltest::TempHome home_;
};

// A bundle whose "timezone" database holds the given rows, in that order.
class FixtureDatabase : public TimeZoneLookup {
protected:
    struct Row {
        std::optional<double> lat, lng;
        std::optional<std::string> zone;
    };
    void SetUp() override {
        TimeZoneLookup::SetUp();
        bundle_ = home_.root() / "Bundle";
        core::createDirectories(bundle_ / "data");
        core::Bundle::setRoot(bundle_);
    }
    void writeDatabase(const std::vector<Row>& rows) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((bundle_ / "data" / "timezone").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE timezone (name TEXT, lat REAL, lng REAL, tz_name TEXT)", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO timezone VALUES ('x', ?, ?, ?)", -1, &insert, nullptr), SQLITE_OK);
        for (const auto& r : rows) {
            r.lat ? sqlite3_bind_double(insert, 1, *r.lat) : sqlite3_bind_null(insert, 1);
            r.lng ? sqlite3_bind_double(insert, 2, *r.lng) : sqlite3_bind_null(insert, 2);
            r.zone ? sqlite3_bind_text(insert, 3, r.zone->c_str(), -1, SQLITE_TRANSIENT) : sqlite3_bind_null(insert, 3);
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    core::fs::path bundle_;
};

// One degree of latitude in the app's miles.
constexpr double kMilesPerDegree = 0.01745327 * 6378.1 * 0.62137119223733;

}  // namespace

TEST(TimeZoneDistance, GreatCircleMilesWithTheAppsConstants) {
    EXPECT_NEAR(Location::distance(0, 0, 1, 0), kMilesPerDegree, 1e-9);
    EXPECT_NEAR(Location::distance(0, 0, 0, 1), kMilesPerDegree, 1e-9);
    EXPECT_NEAR(Location::distance(0, 0, 0, 180), 180 * kMilesPerDegree, 1e-6);
    // A point on itself is 0, not NaN from an acos argument a hair above 1.
    for (double lat : {35.68502, 31.2, -33.86785, 89.9}) {
        EXPECT_EQ(Location::distance(lat, 139.75141, lat, 139.75141), 0.0) << lat;
    }
}

TEST(TimeZoneDistance, SqlFunctionTakesFourArgumentsAndPassesNullThrough) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_TRUE(Location::registerDistanceFunction(db));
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
    EXPECT_EQ(evaluate("SELECT distance(0, 0, 1)"), -1);  // wrong arity does not prepare
    sqlite3_close(db);
}

TEST_F(FixtureDatabase, FirstStoredRowWithin100MilesWinsNotTheNearest) {
    writeDatabase({
        {0.0, 1.0, "Asia/Tokyo"},  // about 69 miles away, stored first
        {0.0, 0.1, "Asia/Seoul"},  // about 7 miles away
    });
    EXPECT_EQ(zoneAt(0, 0), "Asia/Tokyo");
}

TEST_F(FixtureDatabase, NothingWithin100MilesGivesTheSystemZone) {
    writeDatabase({{0.0, 150 / kMilesPerDegree, "Asia/Tokyo"}, {150 / kMilesPerDegree, 0.0, "Asia/Seoul"}});
    EXPECT_EQ(zoneAt(0, 0), kSystemZone);                               // 150 miles from every row
    EXPECT_EQ(zoneAt(0, 60 / kMilesPerDegree), "Asia/Tokyo");           // 90 miles from the first
}

TEST_F(FixtureDatabase, PointExactlyOnARowMatchesIt) {
    writeDatabase({{35.68502, 139.75141, "Asia/Tokyo"}});
    EXPECT_EQ(zoneAt(35.68502, 139.75141), "Asia/Tokyo");
}

TEST_F(FixtureDatabase, RowsWithoutCoordinatesOrKnownZonesGiveNoZone) {
    writeDatabase({
        {std::nullopt, 0.0, "Asia/Tokyo"},      // never matches
        {10.0, 10.0, std::nullopt},             // no name
        {20.0, 20.0, "Mars/Olympus_Mons"},      // a name the zone database lacks
        {20.5, 20.5, "Asia/Seoul"},
    });
    EXPECT_EQ(zoneAt(0, 0), kSystemZone);
    EXPECT_EQ(zoneAt(10, 10), kSystemZone);
    EXPECT_EQ(zoneAt(20, 20), kSystemZone);
}

TEST_F(FixtureDatabase, MissingOrBrokenDatabaseGivesTheSystemZone) {
    EXPECT_EQ(zoneAt(31.2, 121.4), kSystemZone);
    core::resetProcessState();  // the connection is kept for the process; start over
    core::TimeZone::setSystemTimeZone(core::TimeZone::timeZoneWithName(kSystemZone));
    core::Bundle::setRoot(bundle_);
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
        EXPECT_EQ(Location::timeZoneFromLocation(c).secondsFromGMT(may2014), 8 * 3600) << c.latitude << "," << c.longitude;
    }
}

TEST_F(TimeZoneLookup, ManyThreadsShareTheOneConnection) {
    std::vector<std::thread> threads;
    std::vector<int> wrong(6, 0);
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                if (Location::timeZoneFromLocation({35.6895, 139.6917}).name() != "Asia/Tokyo") ++wrong[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong, std::vector<int>(6, 0));
}
