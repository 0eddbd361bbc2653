#pragma once
// A URL worth opening: one whose absolute text is not empty. Text that did
// not parse as a URL (nullopt) is not valid either.
#include <optional>

#include "platform/core/Url.h"

namespace Validate {

inline bool isValid(const core::Url& url) { return !url.absoluteString().empty(); }
inline bool isValid(const std::optional<core::Url>& url) { return url && isValid(*url); }

}  // namespace Validate
