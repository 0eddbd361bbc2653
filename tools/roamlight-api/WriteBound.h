#pragma once
// How fast one user may write what reaches other people (comments,
// messages): a bucket of `burst` writes that fills again by `perSecond`.
// A write that finds it empty is answered 429 with the seconds until the
// next one may go ("Retry-After") and changes nothing, so a client posting
// thousands of comments is slowed to the pace of a person, and the people it
// writes to get a bounded inbox. Kept in memory. Thread-safe.
#include <cstdint>
#include <map>
#include <mutex>

namespace standin {

class WriteBound {
public:
    WriteBound(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}

    // 0 when `user` may write now (and the write is counted); else the
    // seconds until it may. A rate of 0 bounds nothing.
    [[nodiscard]] double take(uint64_t user, double now);

private:
    struct Bucket {
        double tokens = 0;
        double at = 0;  // when `tokens` was counted
    };
    const double perSecond_, burst_;
    std::mutex mutex_;
    std::map<uint64_t, Bucket> buckets_;  // under mutex_
};

}  // namespace standin
