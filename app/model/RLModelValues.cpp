#include "app/model/RLModelValues.h"

#include <cmath>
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

}  // namespace RLModelValues
