/*
 * Walks a JSON tree in place through two functions that call each other: one loops over a
 * container, the other replaces a binary value or descends again.
 */
#include "app/category/NSMutableDictionary+Base64.h"

#include "platform/core/Digest.h"

namespace Base64 {

namespace {
void convertValue(Json& value) {
    if (value.is_binary()) {
        // The text is complete before the assignment discards the bytes it was made from.
        value = core::base64Encode(static_cast<const std::vector<std::uint8_t>&>(value.get_binary()));
    } else if (value.is_object() || value.is_array()) {
        convertBinaryDataToBase64String(value);
    }
}
}  // namespace

void convertBinaryDataToBase64String(Json& container) {
    if (container.is_object()) {
        for (auto& item : container.items()) convertValue(item.value());
    } else if (container.is_array()) {
        for (auto& element : container) convertValue(element);
    }
}

}  // namespace Base64
