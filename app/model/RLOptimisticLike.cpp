/*
 * Flips a like on screen first and posts it afterwards, with a set of object addresses marking
 * which likes still wait for an answer. The address is only compared, never dereferenced, and both
 * outcomes remove it.
 */
#include "app/model/RLOptimisticLike.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>

#include "app/net/RLInterfaceManager.h"
#include "platform/core/Reset.h"
#include "platform/core/ThreadCheck.h"

namespace likes {

namespace {

std::set<const void*>& underWay() {
    static std::set<const void*> keys;
    static std::once_flag registered;
    std::call_once(registered, [] { core::registerResetHook([] { keys.clear(); }); });
    return keys;
}

}  // namespace

bool toggle(const void* key, bool wasLiked, int oldCount, Apply apply, const std::function<void()>& shown,
            const Json& fields, Failure failure) {
    RL_ASSERT_MAIN_THREAD();
    if (!underWay().insert(key).second) return false;
    // Unliking at a count of 0 applies max(0, -1), which is 0.
    apply(!wasLiked, wasLiked ? std::max(0, oldCount - 1) : oldCount + 1);
    if (shown) shown();
    RLInterfaceManager::shared()->post(
        wasLiked ? "recommendations/delete/" : "recommendations/add/", fields,
        [key](const std::shared_ptr<RLJSONRequestOperation>&, Json&) { underWay().erase(key); },
        [key, apply, wasLiked, oldCount, failure](const std::optional<std::string>& message,
                                                  const std::optional<core::Error>& error) {
            // Released before the callbacks run, so `failure` can start a new toggle. The saved
            // count is restored rather than recomputed: 0 returns to 0, not 1.
            underWay().erase(key);
            apply(wasLiked, oldCount);
            if (failure) failure(message, error);
        });
    return true;
}

}  // namespace likes
