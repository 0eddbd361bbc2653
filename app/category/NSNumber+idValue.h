#pragma once
// Server ids from JSON values. The API sends an id as a number or as a
// decimal text, so one call reads it whatever the type.
#include <cstdint>
#include <optional>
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

// The strict rule for ids that come from outside (links, pages, pushes) and
// decide what opens: a positive whole number, or a text of decimal digits
// only (no sign, no blanks) within 64 bits and above 0; nullopt otherwise,
// so "12abc", "-1", "0" and "" open nothing rather than id 12 or 0.
std::optional<uint64_t> positiveId(std::string_view text);
std::optional<uint64_t> positiveId(const Json* value);

}  // namespace idValue
