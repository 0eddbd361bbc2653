#pragma once
// The time zone of a place, from the bundle's SQLite database "timezone"
// (table `timezone` with `lat`, `lng`, `tz_name`): the zone of the nearest
// row within 100 miles, the system time zone beyond that.
//
// Only the rows inside a latitude/longitude box around the place are read:
// through the R*Tree `timezone_box` (id = the row's rowid; minLat, maxLat,
// minLng, maxLng) when the database has one, else by the `lat` and `lng`
// columns. The generated database has the tree, so a lookup reads a handful
// of rows instead of all of them.
//
// One connection for the process, opened on the first lookup with the SQL
// function `distance` registered on it. The open and every query run under
// one lock, so any thread may ask (the photo import does, off the main loop).
#include "platform/core/TimeZone.h"
#include "platform/geo/Coordinate.h"

struct sqlite3;

namespace Location {

// The radius within which a row names the zone of a place.
inline constexpr double kTimeZoneRadiusMiles = 100;

// Never fails: a missing or broken database, no row within 100 miles, or a
// nearest row whose zone name the zone database does not know all give the
// system time zone. Of rows at the same distance the first stored wins.
core::TimeZone timeZoneFromLocation(geo::Coordinate location);

// Miles along the great circle between two points in degrees (the app's
// constants: 0.01745327 per degree, radius 6378.1 km). The cosine is clamped
// to [-1, 1], so a point on a row is 0 miles from it, never NaN.
double distance(double lat1, double lng1, double lat2, double lng2);

// Registers `distance` (four arguments, NULL when any is NULL) on a
// connection; false when SQLite refuses.
bool registerDistanceFunction(sqlite3* db);

}  // namespace Location
