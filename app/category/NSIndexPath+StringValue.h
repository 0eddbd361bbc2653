#pragma once
// An index path as a text key ("2-5" for section 2, row 5), used by the
// offline stores as dictionary keys.
#include <string>

#include "platform/ui/IndexPath.h"

namespace StringValue {

inline std::string stringValue(const ui::IndexPath& indexPath) {
    return std::to_string(indexPath.section) + "-" + std::to_string(indexPath.row);
}

}  // namespace StringValue
