#pragma once
// Texts to dates with a fixed pattern.
#include <optional>
#include <string_view>

#include "platform/core/Date.h"

namespace DateFormat {

// The text parsed with `pattern` in the device's (default) zone; nullopt
// when it does not match the whole pattern. Safe on any thread.
std::optional<core::Date> dateWithDateFormat(std::string_view self, std::string_view pattern);

}  // namespace DateFormat
