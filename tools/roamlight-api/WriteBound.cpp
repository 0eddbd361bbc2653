/*
 * Keeps a token bucket per user: a call first adds the tokens earned since the last one, then
 * spends one or tells how long to wait.
 */
#include "tools/roamlight-api/WriteBound.h"

#include <algorithm>

namespace standin {

double WriteBound::take(uint64_t user, double now) {
    if (perSecond_ <= 0) return 0;
    std::lock_guard lock(mutex_);
    // Buckets full again are forgotten, so the map holds only recent writers.
    if (buckets_.size() > 4096)
        std::erase_if(buckets_, [&](const auto& entry) {
            return entry.second.tokens + (now - entry.second.at) * perSecond_ >= burst_;
        });
    auto [it, fresh] = buckets_.try_emplace(user, Bucket{burst_, now});
    Bucket& b = it->second;
    // At 0.5 per second, 0.2 tokens become 0.7 after one second, so the wait is 0.3 / 0.5 = 0.6
    // seconds. A clock that steps back adds nothing.
    b.tokens = std::min(burst_, b.tokens + std::max(0.0, now - b.at) * perSecond_);
    b.at = now;
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return 0;
    }
    return (1 - b.tokens) / perSecond_;
}

}  // namespace standin
