/*
 * Parses text to a date by handing it and the pattern to the formatter's one-call parser.
 */
#include "app/category/NSString+DateFormat.h"

#include "platform/core/DateFormatter.h"

namespace DateFormat {

std::optional<core::Date> dateWithDateFormat(std::string_view self, std::string_view pattern) {
    return core::DateFormatter::dateFromStringWithPattern(self, pattern, std::nullopt);
}

}  // namespace DateFormat
