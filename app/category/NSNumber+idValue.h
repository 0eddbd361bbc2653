#pragma once
// Server ids from JSON values. The API sends an id as a number or as a
// decimal text, so one call reads it whatever the type.
#include <cstdint>
#include <string_view>

#include "platform/core/Json.h"

namespace idValue {

// A number's unsigned 64-bit value; a text is read as a signed 64-bit
// decimal (leading blanks and sign allowed, trailing garbage ignored,
// saturating at the 64-bit limits) and then taken as unsigned. Missing
// values (null, "<null>", absent) and containers give 0.
uint64_t idValue(const Json* value);
inline uint64_t idValue(const Json& value) { return idValue(&value); }

// The text rule alone: "123abc" -> 123, "abc" -> 0.
uint64_t idValue(std::string_view text);

}  // namespace idValue
