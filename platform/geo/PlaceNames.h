#pragma once
// City names on the basemap in the app's language where the data has one:
// the cities of the time-zone database that name a zone have a Chinese name
// in the system's zone data (its exemplar cities); others keep their own.
// Any thread.
#include <string>

namespace geo {

// `english` in the first preferred language: the Chinese exemplar name of
// the zone city of that English name when the app is in Chinese, else
// `english` itself.
std::string localPlaceName(const std::string& english);

}  // namespace geo
