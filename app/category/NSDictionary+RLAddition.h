#pragma once
// Null-safe dictionary lookups: a value that is absent, JSON null or the text
// "<null>" reads as nil (or the given default). A receiver that is not a
// dictionary reads as empty.
#include <string_view>

#include "platform/core/Json.h"

namespace RLAddition {

// The value under `key`, or nullptr. Points into `dict`.
inline const Json* objectForKeyOrNil(const Json& dict, std::string_view key) { return core::field(dict, key); }

// The value under `key`, or `fallback` when it is missing.
inline Json objectForKey(const Json& dict, std::string_view key, Json fallback) {
    const Json* v = core::field(dict, key);
    return v ? *v : std::move(fallback);
}

}  // namespace RLAddition
