#pragma once
// Make a tree of containers writable as JSON: every binary value (photo
// metadata may hold raw bytes) becomes its Base64 text.
#include "platform/core/Json.h"

namespace Base64 {

// In place, for a dictionary or an array: each binary value is replaced,
// under the same key or at the same index, by its standard Base64 text (no
// line breaks); nested dictionaries and arrays are converted in turn; other
// values stay as they are.
void convertBinaryDataToBase64String(Json& container);

}  // namespace Base64
