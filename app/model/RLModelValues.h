#pragma once
// Small readers the model classes share for values of the API's JSON, so a
// missing value never turns into a text such as "(null)".
#include <optional>

#include "platform/core/Date.h"
#include "platform/core/Json.h"
#include "platform/core/Url.h"

namespace RLModelValues {

// The URL of a value's text form (a text, or a number's digits). nullopt
// when the value is missing (absent, null, "<null>"), empty, a container, or
// not a URL: such a URL is never requested.
std::optional<core::Url> urlFromValue(const Json* value);
// A date from seconds since 1970 (a number or a numeric text, fractions
// kept); nullopt when missing or not a number.
std::optional<core::Date> dateFromNumber(const Json* value);
// The text of a value: a text as it is, a number's digits; nullopt when
// missing or a container.
std::optional<std::string> textFromValue(const Json* value);
// The same for the value under `key` of an object, and that text or "".
std::optional<std::string> textOf(const Json& dict, std::string_view key);
std::string textOrEmpty(const Json& dict, std::string_view key);
// The whole number under `key` as the models keep counts (core::intValue).
int intOf(const Json& dict, std::string_view key);

// ---- Values with a range of meaning ----
// A value outside its range reads as missing, as an absent one does: a
// wrong type or a wild number never shows as data ("Phone: 1e+308",
// "-1 km").
// A field that holds text (a phone number, opening hours): a text only; a
// number or anything else there is missing.
std::optional<std::string> textFieldOf(const Json& dict, std::string_view key);
// A number, or a text that is one number and nothing else, finite and
// within [min, max].
std::optional<double> numberIn(const Json* value, double min, double max);
// The same, truncated to a whole number.
std::optional<int64_t> wholeIn(const Json* value, int64_t min, int64_t max);
// A distance in kilometres: from 0 to twice around the Earth.
std::optional<double> distanceKmOf(const Json* value);
// A count of days of a trip: from 1 to a hundred years of them.
std::optional<int> tripDaysOf(const Json* value);

}  // namespace RLModelValues
