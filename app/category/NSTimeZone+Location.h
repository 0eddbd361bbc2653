#pragma once
// The time zone of a place, from the bundle's SQLite database "timezone"
// (table `timezone` with `lat`, `lng`, `tz_name`): the first stored row
// within 100 miles, in the table's own order (the generated database holds
// cities by population, largest first, so that is the nearest large city).
//
// One connection for the process, opened on the first lookup with the SQL
// function `distance` registered on it. The open and every query run under
// one lock, so any thread may ask (the photo import does, off the main loop).
#include "platform/core/TimeZone.h"
#include "platform/geo/Coordinate.h"

struct sqlite3;

namespace Location {

// Never fails: a missing or broken database, no row within 100 miles, or a
// zone name the zone database does not know all give the system time zone.
core::TimeZone timeZoneFromLocation(geo::Coordinate location);

// Miles along the great circle between two points in degrees (the app's
// constants: 0.01745327 per degree, radius 6378.1 km). The cosine is clamped
// to [-1, 1], so a point on a row is 0 miles from it, never NaN.
double distance(double lat1, double lng1, double lat2, double lng2);

// Registers `distance` (four arguments, NULL when any is NULL) on a
// connection; false when SQLite refuses.
bool registerDistanceFunction(sqlite3* db);

}  // namespace Location
