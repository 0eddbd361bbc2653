#include "app/category/NSString+DateFormat.h"

#include "platform/core/DateFormatter.h"

namespace DateFormat {

std::optional<core::Date> dateWithDateFormat(std::string_view self, std::string_view pattern) {
    // One per thread: the pattern is set on every call.
    thread_local core::DateFormatter parser;
    parser.setDateFormat(pattern);
    return parser.dateFromString(self);
}

}  // namespace DateFormat
