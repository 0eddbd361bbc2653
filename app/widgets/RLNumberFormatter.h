#pragma once
// Short counts for cards, lists and profiles: 1234 -> "1.2K" with the
// English table, 12345 -> "1.2万" with the Chinese one. The value is divided
// by the largest power of the table's group base it reaches and written with
// two or three significant digits and that power's suffix; smaller values
// and negative ones are written whole, with at most four significant digits.
//
// The tables: "en_US" picks English (K, M, B, T; groups of 3 digits),
// "zh_CN" Chinese (万, 亿, 万亿, 亿亿; groups of 4), any other locale, or none,
// the string table's own ("NUMBER_FORMAT_SHORT_THOUSAND" ...,
// "NUMBER_FORMAT_GROUPING_SIZE"). A string table without a usable group size
// (missing, or below 1) falls back to the English table. The locale only
// picks the table; digits and separators follow the current locale.
//
// A value that rounds up to the next power within its suffix moves to the
// next suffix (999999 is "1M", not "1,000K"), as long as the table has one.
//
// One shared formatter serves the class operations; its settings are
// rewritten on every call, so a result depends only on the arguments and the
// current locale. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/NumberFormatter.h"

class RLNumberFormatter : public core::NumberFormatter {
public:
    RLNumberFormatter();

    // The shared formatter's answers (made on first use).
    static std::string abbreviationStringWithNumber(double number);
    static std::string abbreviationStringWithNumber(double number, const std::optional<core::Locale>& locale);

    // The string table's suffixes (no locale).
    std::string abbreviationString(double number);
    // The table the locale picks.
    std::string abbreviationString(double number, const std::optional<core::Locale>& locale);
    // `suffixes[k]` belongs to 10^(groupSize x (k + 1)). A group size of 0
    // abbreviates nothing.
    std::string abbreviationString(double number, unsigned groupSize, const std::vector<std::string>& suffixes);

    static std::shared_ptr<RLNumberFormatter> shared();
};
