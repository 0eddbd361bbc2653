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

}  // namespace RLModelValues
