#pragma once
// Bounds-checked element access. An index past the end gives nil instead of
// a fault; JSON null and "<null>" elements count as nil too.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/Json.h"

namespace SmartGet {

// The element at `index`, or nullptr when the index is not below the count,
// the value is not an array, or the element is missing.
inline const Json* objectOrNilAtIndex(const Json& array, size_t index) { return core::element(array, index); }
inline const Json* firstObject(const Json& array) { return core::element(array, 0); }

template <typename T>
std::shared_ptr<T> objectOrNilAtIndex(const std::vector<std::shared_ptr<T>>& array, size_t index) {
    return index < array.size() ? array[index] : nullptr;
}
template <typename T>
std::shared_ptr<T> firstObject(const std::vector<std::shared_ptr<T>>& array) {
    return array.empty() ? nullptr : array.front();
}

}  // namespace SmartGet
