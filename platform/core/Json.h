#pragma once
// JSON values as the web API sends them. Readers treat null and the text
// "<null>" as missing, never throw on a wrong type, and read ids as exact
// unsigned 64-bit numbers from numbers or decimal texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/Error.h"

using Json = nlohmann::json;

namespace core {

// True for null, the text "<null>" and an absent value.
bool isMissing(const Json* value);
inline bool isMissing(const Json& value) { return isMissing(&value); }

// The value under `key` of an object, or nullptr when the container is not an
// object, the key is absent, or the value is missing (null / "<null>").
const Json* field(const Json& object, std::string_view key);
// The element at `index` of an array, or nullptr (same missing rules).
const Json* element(const Json& array, size_t index);

// Conversions of one value; `fallback` when missing or of an unusable type.
std::string toString(const Json* value, const std::string& fallback = "");  // numbers become their text
int64_t toInt(const Json* value, int64_t fallback = 0);      // texts: leading integer ("12abc" -> 12)
uint64_t toId(const Json* value, uint64_t fallback = 0);     // exact u64 from numbers or decimal texts
double toDouble(const Json* value, double fallback = 0.0);   // texts: leading number
bool toBool(const Json* value, bool fallback = false);       // texts: first of Y y T t 1-9 is true

// Keyed reads on an object.
inline std::string stringValue(const Json& o, std::string_view k, const std::string& fb = "") { return toString(field(o, k), fb); }
inline int64_t intValue(const Json& o, std::string_view k, int64_t fb = 0) { return toInt(field(o, k), fb); }
inline uint64_t idValue(const Json& o, std::string_view k, uint64_t fb = 0) { return toId(field(o, k), fb); }
inline double doubleValue(const Json& o, std::string_view k, double fb = 0.0) { return toDouble(field(o, k), fb); }
inline bool boolValue(const Json& o, std::string_view k, bool fb = false) { return toBool(field(o, k), fb); }
// Optional text: nullopt when missing (where nil and empty differ).
std::optional<std::string> optionalString(const Json& o, std::string_view k);
// The object / array under a key, or an empty one of that type.
const Json& objectValue(const Json& o, std::string_view k);
const Json& arrayValue(const Json& o, std::string_view k);
bool hasKey(const Json& o, std::string_view k);  // present and not missing

// Parsing and printing. Every kind of bad input (syntax, a number beyond a
// double such as 1e400, broken UTF-8, nesting deeper than kMaxJsonDepth) is
// an error, never an exception; parse errors carry the position in the
// message.
//
// The depth limit holds for every caller (JsonDepth.h: another bound, for
// the app's own archives): printing, copying and comparing a value walk it
// recursively, so a value nested a few ten thousand levels deep (a small
// hostile text) would run a thread out of stack wherever it is stored.
inline constexpr int kMaxJsonDepth = 512;
Result<Json> parseJson(std::string_view text);
std::string toCompactJson(const Json& value);
std::string toPrettyJson(const Json& value);

}  // namespace core
