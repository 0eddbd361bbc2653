/*
 * Reads 64-bit ids from text or JSON under two rules. idValue is lenient: it gives 0 for what it
 * cannot read and clamps what is too large. positiveId is strict and gives nullopt instead. In
 * each pair the JSON overload handles numbers itself and passes strings to the text overload.
 */
#include "app/category/NSNumber+idValue.h"

#include <cmath>
#include <limits>

namespace idValue {

uint64_t idValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate as unsigned and clamp to the signed range, like a long-long parse.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    uint64_t v = 0;
    bool saturated = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        uint64_t d = uint64_t(text[i] - '0');
        // Tests whether v * 10 + d would pass the limit without overflowing. With the positive
        // limit 9223372036854775807 and v = 922337203685477580, digit 7 still fits but 8
        // saturates.
        if (saturated || v > (limit - d) / 10) {
            saturated = true;
            continue;
        }
        v = v * 10 + d;
    }
    if (saturated) v = limit;
    // Unsigned negation wraps, so "-1" gives 2^64 - 1, the same bits as a signed -1.
    return negative ? uint64_t(0) - v : v;
}

uint64_t idValue(const Json* value) {
    if (core::isMissing(value)) return 0;
    if (value->is_number_unsigned()) return value->get<uint64_t>();
    if (value->is_number_integer()) return static_cast<uint64_t>(value->get<int64_t>());
    if (value->is_number_float()) {
        double d = value->get<double>();
        if (!std::isfinite(d)) return 0;
        // As a double this literal rounds to 2^64, from where the cast below would be undefined.
        if (d >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
        if (d <= -9223372036854775808.0) return uint64_t(1) << 63;
        // Negative values go through int64_t because casting -1 or less straight to unsigned is
        // undefined; -1.5 becomes -1, then 2^64 - 1.
        return d >= 0 ? static_cast<uint64_t>(d) : static_cast<uint64_t>(static_cast<int64_t>(d));
    }
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_string()) return idValue(std::string_view(value->get_ref<const std::string&>()));
    return 0;
}

std::optional<uint64_t> positiveId(std::string_view text) {
    // 2^64 - 1 has 20 digits, so longer text is refused, even if the extra digits are leading
    // zeros.
    if (text.empty() || text.size() > 20) return std::nullopt;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        uint64_t d = uint64_t(c - '0');
        if (v > (std::numeric_limits<uint64_t>::max() - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    if (v == 0) return std::nullopt;
    return v;
}

std::optional<uint64_t> positiveId(const Json* value) {
    if (core::isMissing(value)) return std::nullopt;
    if (value->is_number_unsigned()) {
        uint64_t v = value->get<uint64_t>();
        return v ? std::optional<uint64_t>(v) : std::nullopt;
    }
    if (value->is_number_integer()) {
        int64_t v = value->get<int64_t>();
        return v > 0 ? std::optional<uint64_t>(static_cast<uint64_t>(v)) : std::nullopt;
    }
    if (value->is_number_float()) {
        double d = value->get<double>();
        // The upper bound keeps the cast defined, and the floor test refuses 12.5 rather than
        // cutting it to 12.
        if (!std::isfinite(d) || d < 1 || d >= 18446744073709551616.0 || std::floor(d) != d) return std::nullopt;
        return static_cast<uint64_t>(d);
    }
    if (value->is_string()) return positiveId(std::string_view(value->get_ref<const std::string&>()));
    return std::nullopt;
}

}  // namespace idValue
