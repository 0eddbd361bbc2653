#pragma once
// Small readers the model classes and the screens share for values of the
// API's JSON, so a missing value never turns into a text such as "(null)".
//
// Each field holds one type of value. A value of another type, or outside
// the field's range of meaning, reads as missing, as an absent one does
// (absent, null, "<null>"): a wrong value never shows as data ("Time
// needed: 18446744073709551615", "-1 been here", "Phone: 1e+308"). Read a
// field with the reader of its type, never with a conversion that turns
// one type into another (core::toString, core::toInt).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Date.h"
#include "platform/core/Json.h"
#include "platform/core/Url.h"
#include "platform/geo/Coordinate.h"

namespace RLModelValues {

// ---- Texts ----
// A text as it is; nullopt for anything else (a number, a boolean, a
// container) and when missing.
std::optional<std::string> textFromValue(const Json* value);
// The same for the value under `key` of an object, and that text or "".
std::optional<std::string> textOf(const Json& dict, std::string_view key);
std::string textOrEmpty(const Json& dict, std::string_view key);
// A price: a text as it is, or a number from 0 to 1e12 as its text ("680",
// "680.5"); nullopt for anything else and when missing.
std::optional<std::string> priceTextFromValue(const Json* value);
// What names a thing in paths and stores (a country code, a map id): a text,
// or a whole number's digits; nullopt for anything else and when missing.
std::optional<std::string> keyTextFromValue(const Json* value);

// The URL of a text value. nullopt when the value is missing (absent, null,
// "<null>"), empty, not a text, or not a URL: such a URL is never requested.
std::optional<core::Url> urlFromValue(const Json* value);

// ---- Numbers ----
// A number, or a text that is one number and nothing else, finite and
// within [min, max].
std::optional<double> numberIn(const Json* value, double min, double max);
// The same, truncated to a whole number.
std::optional<int64_t> wholeIn(const Json* value, int64_t min, int64_t max);
// A count (people, photos, tips, comments, bytes): a whole number from 0 to
// INT32_MAX.
std::optional<int> countIn(const Json* value);
std::optional<int> countOf(const Json& dict, std::string_view key);
// The count under `key`, or 0 when it is missing or wrong.
int countOrZero(const Json& dict, std::string_view key);
// The digits of the count under `key`, for models that keep a count as text.
std::optional<std::string> countTextOf(const Json& dict, std::string_view key);
// A size in bytes: a whole number from 0 to 1 TiB (more than a device
// holds).
std::optional<int64_t> byteCountIn(const Json* value);
// A code (a type, a category, a state of the server's): a whole number
// from 0 to INT32_MAX; what it means is the reader's to check.
std::optional<int> codeIn(const Json* value);
// A rating: from 0 (none) to five stars, fractions kept.
std::optional<float> ratingIn(const Json* value);
// A distance in kilometres: from 0 to twice around the Earth.
std::optional<double> distanceKmOf(const Json* value);
// A count of days of a trip: from 1 to a hundred years of them.
std::optional<int> tripDaysOf(const Json* value);

// ---- Coordinates ----
// One member of a location object: an absent member reads as 0; a missing
// one (null, "<null>"), a wrong one or one beyond +-limit degrees is nullopt.
std::optional<double> degreesOf(const Json& location, std::string_view key, double limit);
// The coordinate of two members of a location object, a latitude within 90
// and a longitude within 180 degrees; `invalid` when either is not sound.
geo::Coordinate coordinateOf(const Json& location, std::string_view latKey, std::string_view lngKey,
                             geo::Coordinate invalid);

// ---- Dates ----
// A date from seconds since 1970 (a number or a text that is one number,
// fractions kept) within the years 1 to 9999; nullopt otherwise.
std::optional<core::Date> dateFromNumber(const Json* value);

}  // namespace RLModelValues
