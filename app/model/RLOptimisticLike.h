#pragma once
// The like and unlike of trips and waypoints: shown at once, sent after, put
// back when the server refuses. One like per object is under way at a time;
// a tap meanwhile is ignored. Main loop only.
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Json.h"

namespace likes {

using Apply = std::function<void(bool liked, int count)>;
using Failure = std::function<void(const std::optional<std::string>& message, const std::optional<core::Error>& error)>;

// From (wasLiked, oldCount): `apply` the opposite state with the count one
// up (liked now) or one down (never below 0), run `shown`, then POST
// "recommendations/delete/" (was liked) or ".../add/" with `fields`. On
// failure `apply` gets the old state and count back before `failure` runs.
// False, and nothing done, while `key`'s earlier like is under way.
bool toggle(const void* key, bool wasLiked, int oldCount, Apply apply, const std::function<void()>& shown,
            const Json& fields, Failure failure);

}  // namespace likes
