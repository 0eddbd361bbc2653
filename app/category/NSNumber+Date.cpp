/*
 * Compares two numbers of seconds with a tolerance of 0.1.
 */
#include "app/category/NSNumber+Date.h"

namespace NumberDate {

bool laterThanDateNumber(const Json& self, const Json& number) {
    return core::toDouble(&self) - core::toDouble(&number) > 0.1;
}

}  // namespace NumberDate
