#include "app/category/NSTimeZone+Location.h"

#include <charconv>
#include <cmath>
#include <mutex>
#include <string>

#include <sqlite3.h>

#include "platform/core/Bundle.h"
#include "platform/core/Reset.h"

namespace Location {

namespace {

constexpr double kDegree = 0.01745327;
constexpr double kEarthRadiusKm = 6378.1;
constexpr double kMilesPerKm = 0.62137119223733;

std::mutex gMutex;
sqlite3* gDb = nullptr;  // open for the process's life once opened

const bool gRegistered = [] {
    core::registerResetHook([] {
        std::lock_guard lock(gMutex);
        if (gDb) sqlite3_close_v2(gDb);
        gDb = nullptr;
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

// "%f" without the C library's locale: six decimals, a dot.
std::string fixed6(double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (ec != std::errc()) return "nan";
    return std::string(buffer, end);
}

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
    return true;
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
    std::lock_guard lock(gMutex);
    if (!openLocked()) return core::TimeZone::systemTimeZone();
    const std::string sql = "SELECT * from timezone where distance(" + fixed6(location.latitude) + ", " +
                            fixed6(location.longitude) + ",lat,lng) < 100 limit 1";
    sqlite3_stmt* statement = nullptr;
    std::optional<core::TimeZone> zone;
    if (sqlite3_prepare_v2(gDb, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const char* name = sqlite3_column_name(statement, i);
            if (!name || std::string_view(name) != "tz_name") continue;
            if (const unsigned char* text = sqlite3_column_text(statement, i)) {
                zone = core::TimeZone::timeZoneWithName(reinterpret_cast<const char*>(text));
            }
            break;
        }
    }
    sqlite3_finalize(statement);
    return zone ? *zone : core::TimeZone::systemTimeZone();
}

}  // namespace Location
