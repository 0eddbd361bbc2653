#pragma once
// Parsing with another bound on nesting than kMaxJsonDepth, for readers of
// the app's own files whose writers nest deeper by design (keyed archives).
// The bound stays far below the depths that would run a thread out of stack
// when the value is printed, copied or compared.
#include <string_view>

#include "platform/core/Json.h"

namespace core {

// As parseJson(text), refusing nesting deeper than maxDepth instead.
Result<Json> parseJson(std::string_view text, int maxDepth);

}  // namespace core
