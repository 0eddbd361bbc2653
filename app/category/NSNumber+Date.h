#pragma once
// Comparing update times sent as numbers of seconds. (The namespace is
// NumberDate: "Date" alone would read as core::Date.)
#include "platform/core/Json.h"

namespace NumberDate {

// True when self minus `number`, both as seconds, exceeds 0.1 (so a
// difference of exactly 0.1 is not later). Missing values count as 0.
bool laterThanDateNumber(const Json& self, const Json& number);

}  // namespace NumberDate
