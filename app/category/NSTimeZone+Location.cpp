#include "app/category/NSTimeZone+Location.h"

#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "platform/core/Bundle.h"
#include "platform/core/Reset.h"

namespace Location {

namespace {

constexpr double kDegree = 0.01745327;
constexpr double kEarthRadiusKm = 6378.1;
constexpr double kMilesPerKm = 0.62137119223733;

// Rows inside the box [minLat, maxLat] x [minLng, maxLng], parameters 1 to 4.
constexpr const char* kTreeQuery =
    "SELECT t.rowid, t.lat, t.lng, t.tz_name FROM timezone_box AS b JOIN timezone AS t ON t.rowid = b.id "
    "WHERE b.maxLat >= ?1 AND b.minLat <= ?2 AND b.maxLng >= ?3 AND b.minLng <= ?4";
constexpr const char* kColumnQuery =
    "SELECT rowid, lat, lng, tz_name FROM timezone WHERE lat BETWEEN ?1 AND ?2 AND lng BETWEEN ?3 AND ?4";

std::mutex gMutex;
// Open for the process's life once opened, with its one prepared query.
sqlite3* gDb = nullptr;
sqlite3_stmt* gQuery = nullptr;

void closeLocked() {
    if (gQuery) sqlite3_finalize(gQuery);
    gQuery = nullptr;
    if (gDb) sqlite3_close_v2(gDb);
    gDb = nullptr;
}

const bool gZoneLocationResetRegistered = [] {
    core::registerResetHook([] {
        std::lock_guard lock(gMutex);
        closeLocked();
    });
    return true;
}();

void distanceFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (argc != 4) {
        sqlite3_result_null(context);
        return;
    }
    double v[4];
    for (int i = 0; i < 4; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
        v[i] = sqlite3_value_double(argv[i]);
    }
    sqlite3_result_double(context, distance(v[0], v[1], v[2], v[3]));
}

bool hasTable(sqlite3* db, const char* name) {
    sqlite3_stmt* s = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = ?1", -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(s, 1, name, -1, SQLITE_STATIC);
        found = sqlite3_step(s) == SQLITE_ROW;
    }
    sqlite3_finalize(s);
    return found;
}

// The connection and its query. A database without the table (or a file
// that is not a database) opens, and then has no query: every lookup gives
// the system zone, as a failed query always has.
bool openLocked() {
    if (gDb) return true;
    auto path = core::Bundle::pathForResource("timezone", "");
    // A missing resource leaves an empty database, whose query then fails.
    const std::string file = path ? path->string() : std::string(":memory:");
    if (sqlite3_open_v2(file.c_str(), &gDb, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(gDb);
        gDb = nullptr;
        return false;
    }
    registerDistanceFunction(gDb);
    const char* sql = hasTable(gDb, "timezone_box") ? kTreeQuery : kColumnQuery;
    if (sqlite3_prepare_v3(gDb, sql, -1, SQLITE_PREPARE_PERSISTENT, &gQuery, nullptr) != SQLITE_OK) gQuery = nullptr;
    return true;
}

struct Range {
    double low, high;
};

// The longitudes within `angle` (radians, the app's degree factor) of a
// place at `latitude`: one range, two across the 180th meridian, or every
// longitude when the circle reaches a pole.
std::vector<Range> longitudeRanges(double latitude, double longitude, double angle) {
    const double latRadians = latitude * kDegree;
    const double reach = std::sin(angle) / std::cos(latRadians);
    if (!(reach < 1) || std::fabs(latitude) + angle / kDegree >= 90) return {{-180, 180}};
    // A little wider than the circle: rounding never loses a row on its edge.
    const double half = std::asin(reach) / kDegree * 1.01 + 1e-6;
    const double low = longitude - half, high = longitude + half;
    if (low < -180) return {{low + 360, 180}, {-180, high}};
    if (high > 180) return {{low, 180}, {-180, high - 360}};
    return {{low, high}};
}

struct Nearest {
    double miles = 0;
    sqlite3_int64 rowid = 0;
    std::optional<std::string> zone;
    bool found = false;
};

void scanBox(const geo::Coordinate& place, double latLow, double latHigh, const Range& lng, Nearest& best) {
    sqlite3_bind_double(gQuery, 1, latLow);
    sqlite3_bind_double(gQuery, 2, latHigh);
    sqlite3_bind_double(gQuery, 3, lng.low);
    sqlite3_bind_double(gQuery, 4, lng.high);
    while (sqlite3_step(gQuery) == SQLITE_ROW) {
        if (sqlite3_column_type(gQuery, 1) == SQLITE_NULL || sqlite3_column_type(gQuery, 2) == SQLITE_NULL) continue;
        const double miles = distance(place.latitude, place.longitude, sqlite3_column_double(gQuery, 1),
                                      sqlite3_column_double(gQuery, 2));
        if (!(miles < kTimeZoneRadiusMiles)) continue;
        const sqlite3_int64 rowid = sqlite3_column_int64(gQuery, 0);
        if (best.found && (miles > best.miles || (miles == best.miles && rowid > best.rowid))) continue;
        best.found = true;
        best.miles = miles;
        best.rowid = rowid;
        const unsigned char* text = sqlite3_column_text(gQuery, 3);
        best.zone = text ? std::optional<std::string>(reinterpret_cast<const char*>(text)) : std::nullopt;
    }
    sqlite3_reset(gQuery);
    sqlite3_clear_bindings(gQuery);
}

}  // namespace

double distance(double lat1, double lng1, double lat2, double lng2) {
    double c = std::sin(lat1 * kDegree) * std::sin(lat2 * kDegree) +
               std::cos(lat1 * kDegree) * std::cos(lat2 * kDegree) * std::cos(lng1 * kDegree - lng2 * kDegree);
    // Rounding can take the cosine of a zero angle just above 1.
    c = std::fmin(1.0, std::fmax(-1.0, c));
    return std::acos(c) * kEarthRadiusKm * kMilesPerKm;
}

bool registerDistanceFunction(sqlite3* db) {
    return sqlite3_create_function(db, "distance", 4, SQLITE_UTF8, nullptr, distanceFunction, nullptr, nullptr) ==
           SQLITE_OK;
}

core::TimeZone timeZoneFromLocation(geo::Coordinate location) {
    if (!std::isfinite(location.latitude) || !std::isfinite(location.longitude) || std::fabs(location.latitude) > 90 ||
        std::fabs(location.longitude) > 180)
        return core::TimeZone::systemTimeZone();
    std::lock_guard lock(gMutex);
    if (!openLocked() || !gQuery) return core::TimeZone::systemTimeZone();
    // The angle of the radius, and the latitudes it spans (a little wider).
    const double angle = kTimeZoneRadiusMiles / (kEarthRadiusKm * kMilesPerKm);
    const double latHalf = angle / kDegree * 1.01 + 1e-6;
    Nearest best;
    for (const Range& range : longitudeRanges(location.latitude, location.longitude, angle))
        scanBox(location, location.latitude - latHalf, location.latitude + latHalf, range, best);
    std::optional<core::TimeZone> zone;
    if (best.zone) zone = core::TimeZone::timeZoneWithName(*best.zone);
    return zone ? *zone : core::TimeZone::systemTimeZone();
}

}  // namespace Location
