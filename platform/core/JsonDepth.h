#pragma once
// Parsing under other bounds than parseJson's: another bound on nesting, for
// readers of the app's own files whose writers nest deeper by design (keyed
// archives), and a budget of work and memory, for answers of a server that
// must not make the app hold more than an answer of their kind needs.
// The nesting bound stays far below the depths that would run a thread out
// of stack when the value is printed, copied or compared.
#include <cstdint>
#include <string_view>

#include "platform/core/Json.h"

namespace core {

// As parseJson(text), refusing nesting deeper than maxDepth instead.
Result<Json> parseJson(std::string_view text, int maxDepth);

// What one parse may make. Values are every scalar, array and object; the
// memory is the parsed value's estimated size in the heap (values, their
// containers, object members with their keys, long texts).
struct JsonBudget {
    uint64_t maxValues = 0;
    uint64_t maxMemoryBytes = 0;
    int maxDepth = kMaxJsonDepth;
};

// The error code of an input past its budget (domain "core.json"; bad JSON
// is 3840).
inline constexpr int kJsonOverBudget = 3841;

// As parseJson(text), building the value as it reads and stopping as soon
// as it would pass the budget: the error (kJsonOverBudget) says which bound,
// and nothing of the value is kept. Bad JSON is an error as in parseJson.
Result<Json> parseJson(std::string_view text, const JsonBudget& budget);

}  // namespace core
