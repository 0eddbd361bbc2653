#include "app/model/RLModelValues.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace RLModelValues {

std::optional<core::Url> urlFromValue(const Json* value) {
    if (core::isMissing(value)) return std::nullopt;
    if (!value->is_string() && !value->is_number()) return std::nullopt;
    std::string text = core::toString(value);
    if (text.empty()) return std::nullopt;
    return core::Url::fromString(text);
}

std::optional<core::Date> dateFromNumber(const Json* value) {
    if (core::isMissing(value)) return std::nullopt;
    if (value->is_number()) {
        double seconds = value->get<double>();
        if (!std::isfinite(seconds)) return std::nullopt;
        return core::Date(seconds);
    }
    if (value->is_string()) {
        const std::string& text = value->get_ref<const std::string&>();
        char* end = nullptr;
        double seconds = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || !std::isfinite(seconds)) return std::nullopt;
        return core::Date(seconds);
    }
    return std::nullopt;
}

std::optional<std::string> textFromValue(const Json* value) {
    if (core::isMissing(value)) return std::nullopt;
    if (value->is_string() || value->is_number() || value->is_boolean()) return core::toString(value);
    return std::nullopt;
}

std::optional<std::string> textOf(const Json& dict, std::string_view key) {
    return textFromValue(core::field(dict, key));
}

std::string textOrEmpty(const Json& dict, std::string_view key) { return textOf(dict, key).value_or(""); }

int intOf(const Json& dict, std::string_view key) { return static_cast<int>(core::intValue(dict, key)); }

std::optional<std::string> textFieldOf(const Json& dict, std::string_view key) {
    const Json* value = core::field(dict, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<double> numberIn(const Json* value, double min, double max) {
    if (core::isMissing(value)) return std::nullopt;
    double number = 0;
    if (value->is_number()) {
        number = value->get<double>();
    } else if (value->is_string()) {
        const std::string& text = value->get_ref<const std::string&>();
        char* end = nullptr;
        number = std::strtod(text.c_str(), &end);
        if (text.empty() || end != text.c_str() + text.size()) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(number) || number < min || number > max) return std::nullopt;
    return number;
}

std::optional<int64_t> wholeIn(const Json* value, int64_t min, int64_t max) {
    if (value && value->is_number_integer()) {
        const bool fits = value->is_number_unsigned() ? value->get<uint64_t>() <= uint64_t(INT64_MAX) : true;
        if (!fits) return std::nullopt;
        const int64_t whole = value->get<int64_t>();
        if (whole < min || whole > max) return std::nullopt;
        return whole;
    }
    auto number = numberIn(value, double(min), double(max));
    if (!number) return std::nullopt;
    return std::clamp(static_cast<int64_t>(std::trunc(*number)), min, max);
}

std::optional<double> distanceKmOf(const Json* value) { return numberIn(value, 0, 2 * 40075.0); }

std::optional<int> tripDaysOf(const Json* value) {
    auto days = wholeIn(value, 1, 36525);
    return days ? std::optional<int>(static_cast<int>(*days)) : std::nullopt;
}

}  // namespace RLModelValues
