#pragma once
// Copies of nested JSON containers in which every level is new, so the copy
// can be changed without touching the original (the waypoint upload edits a
// copy of a photo's metadata, the offline stores edit copies of their index).
// JSON values are copied by value, so the immutable and the mutable deep copy
// are the same operation; both names are kept for the callers.
#include "platform/core/Json.h"

namespace RLDeepCopy {

// Arrays and dictionaries alike.
inline Json deepCopy(const Json& container) { return container; }
inline Json mutableDeepCopy(const Json& container) { return container; }

}  // namespace RLDeepCopy
