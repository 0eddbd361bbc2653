/*
 * Turns loosely typed JSON fields into checked values, giving nullopt or the caller's fallback for
 * a wrong type or a number out of range. Numbers pass through numberIn, which also takes numeric
 * strings, or wholeIn, which keeps JSON integers exact and leaves the rest to numberIn. The
 * readers for counts, ratings, distances and dates add little more than their own range.
 */
#include "app/model/RLModelValues.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace RLModelValues {

namespace {

// Seconds since 1970 of 0001-01-01 and of 9999-12-31 23:59:59 (UTC).
constexpr double kFirstDate = -62135596800.0;
constexpr double kLastDate = 253402300799.0;

}  // namespace

std::optional<std::string> textFromValue(const Json* value) {
    if (core::isMissing(value) || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<std::string> textOf(const Json& dict, std::string_view key) {
    return textFromValue(core::field(dict, key));
}

std::string textOrEmpty(const Json& dict, std::string_view key) { return textOf(dict, key).value_or(""); }

std::optional<std::string> priceTextFromValue(const Json* value) {
    if (core::isMissing(value)) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    // Strings have already gone back unparsed; this bars negative numbers, those above 1e12 and
    // other JSON types. The parsed double is dropped, and the text is made from the JSON value
    // itself.
    if (!numberIn(value, 0, 1e12)) return std::nullopt;
    return core::toString(value);
}

std::optional<std::string> keyTextFromValue(const Json* value) {
    if (core::isMissing(value)) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number_integer()) return core::toString(value);
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // Only whole floats make a key: 42.0 passes, 42.5 does not. Below 1e15 a double holds
        // every whole number exactly, so neighbouring keys stay distinct.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
            return core::toString(value);
    }
    return std::nullopt;
}

std::optional<core::Url> urlFromValue(const Json* value) {
    auto text = textFromValue(value);
    if (!text || text->empty()) return std::nullopt;
    return core::Url::fromString(*text);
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
        // The whole text must be a number: "12" passes, "12km" stops at the k and is refused.
        // Empty text needs its own test, since there the end pointer equals the start.
        if (text.empty() || end != text.c_str() + text.size()) return std::nullopt;
    } else {
        return std::nullopt;
    }
    // strtod also reads "nan" and "inf", and NaN would slip through both comparisons, so
    // finiteness is tested first.
    if (!std::isfinite(number) || number < min || number > max) return std::nullopt;
    return number;
}

std::optional<int64_t> wholeIn(const Json* value, int64_t min, int64_t max) {
    if (value && value->is_number_integer()) {
        // An unsigned value above INT64_MAX has no int64_t equal, so it is refused before the read
        // below.
        const bool fits = value->is_number_unsigned() ? value->get<uint64_t>() <= uint64_t(INT64_MAX) : true;
        if (!fits) return std::nullopt;
        const int64_t whole = value->get<int64_t>();
        if (whole < min || whole > max) return std::nullopt;
        return whole;
    }
    // The range is tested before the fraction is cut: with a minimum of 0, 2.9 gives 2 but -0.5
    // gives nullopt.
    auto number = numberIn(value, double(min), double(max));
    if (!number) return std::nullopt;
    return std::clamp(static_cast<int64_t>(std::trunc(*number)), min, max);
}

std::optional<int> countIn(const Json* value) {
    // The upper bound makes the cast to int lossless; a larger count gives nullopt, not a cut
    // number.
    auto count = wholeIn(value, 0, INT32_MAX);
    return count ? std::optional<int>(static_cast<int>(*count)) : std::nullopt;
}

std::optional<int> countOf(const Json& dict, std::string_view key) { return countIn(core::field(dict, key)); }

int countOrZero(const Json& dict, std::string_view key) { return countOf(dict, key).value_or(0); }

std::optional<std::string> countTextOf(const Json& dict, std::string_view key) {
    auto count = countOf(dict, key);
    return count ? std::optional<std::string>(std::to_string(*count)) : std::nullopt;
}

std::optional<int64_t> byteCountIn(const Json* value) { return wholeIn(value, 0, int64_t(1) << 40); }

std::optional<int> codeIn(const Json* value) { return countIn(value); }

std::optional<float> ratingIn(const Json* value) {
    auto rating = numberIn(value, 0, 5);
    return rating ? std::optional<float>(static_cast<float>(*rating)) : std::nullopt;
}

std::optional<double> distanceKmOf(const Json* value) { return numberIn(value, 0, 2 * 40075.0); }

std::optional<int> tripDaysOf(const Json* value) {
    auto days = wholeIn(value, 1, 36525);
    return days ? std::optional<int>(static_cast<int>(*days)) : std::nullopt;
}

std::optional<double> degreesOf(const Json& location, std::string_view key, double limit) {
    if (!location.is_object()) return std::nullopt;
    auto it = location.find(key);
    // An absent key reads as 0 degrees, while a key holding null or an out-of-range number gives
    // nullopt.
    if (it == location.end()) return 0.0;
    return numberIn(&*it, -limit, limit);
}

// Both halves must be readable: latitude 91 gives `invalid` whatever the longitude, while a
// location with only latitude 10 gives (10, 0).
geo::Coordinate coordinateOf(const Json& location, std::string_view latKey, std::string_view lngKey,
                             geo::Coordinate invalid) {
    auto latitude = degreesOf(location, latKey, 90);
    auto longitude = degreesOf(location, lngKey, 180);
    if (!latitude || !longitude) return invalid;
    return {*latitude, *longitude};
}

std::optional<core::Date> dateFromNumber(const Json* value) {
    // Negative seconds are accepted, as they stand for dates before 1970.
    auto seconds = numberIn(value, kFirstDate, kLastDate);
    return seconds ? std::optional<core::Date>(core::Date(*seconds)) : std::nullopt;
}

}  // namespace RLModelValues
