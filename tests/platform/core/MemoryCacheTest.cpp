/*
 * Tests a keyed cache of shared values that evicts the least recently used entries once a count or
 * total-cost limit is exceeded. A parameterised suite replays scripted steps against a new cache
 * and compares the final cost and surviving keys. The other tests cover lowered limits, null
 * values, destructors that call back into the cache, and bookkeeping under concurrent use.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/MemoryCache.h"

namespace {

using Cache = core::TypedMemoryCache<std::string>;

std::shared_ptr<const std::string> value(std::string s) { return std::make_shared<const std::string>(std::move(s)); }

// Which of the keys are still cached (without touching their order).
std::string present(Cache& cache, const std::vector<std::string>& keys) {
    std::string out;
    for (const auto& k : keys) {
        // objectForKey refreshes recency; these checks happen after the scenario.
        if (cache.objectForKey(k)) out += k;
    }
    return out;
}

struct LimitCase {
    const char* name;
    // Zero switches a limit off, for the count and the cost alike.
    uint64_t countLimit;
    uint64_t costLimit;
    // Steps: "+k:cost" stores k, "?k" reads k, "-k" removes k.
    std::vector<std::string> steps;
    std::string expectedKeys;  // of "abcde", in that order
    uint64_t expectedCost;
};

class MemoryCacheLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(MemoryCacheLimits, KeepsTheMostRecentlyUsedWithinBothLimits) {
    const auto& c = GetParam();
    Cache cache("test");
    cache.setCountLimit(c.countLimit);
    cache.setTotalCostLimit(c.costLimit);
    for (const auto& step : c.steps) {
        // The key is the single character at index 1 and the cost starts at index 3, past the
        // colon: "+e:99" stores e at cost 99.
        std::string key = step.substr(1, 1);
        if (step[0] == '+') cache.setObject(key, value(key), std::stoull(step.substr(3)));
        if (step[0] == '?') cache.objectForKey(key);
        if (step[0] == '-') cache.removeObjectForKey(key);
    }
    EXPECT_EQ(cache.totalCost(), c.expectedCost);
    EXPECT_EQ(present(cache, {"a", "b", "c", "d", "e"}), c.expectedKeys);
}

// In ReplaceUpdatesCostAndRecency the total goes 3, 6, then 9 as a's cost changes from 3 to 6.
// Adding c makes 11, so b, now the oldest, is evicted and 8 remains. BothLimits ends at exactly
// 100, so a total equal to the limit is allowed. In TooCostlyAloneDoesNotStay the entry of cost 11
// pushes out a and is then dropped itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryCacheLimits,
    ::testing::Values(
        LimitCase{"NoLimits", 0, 0, {"+a:5", "+b:7", "+c:9"}, "abc", 21},
        LimitCase{"CountDropsOldest", 2, 0, {"+a:1", "+b:1", "+c:1"}, "bc", 2},
        LimitCase{"ReadRefreshes", 2, 0, {"+a:1", "+b:1", "?a", "+c:1"}, "ac", 2},
        LimitCase{"CostDropsOldestUntilUnder", 0, 10, {"+a:4", "+b:4", "+c:4"}, "bc", 8},
        LimitCase{"CostDropsSeveral", 0, 10, {"+a:3", "+b:3", "+c:3", "+d:9"}, "d", 9},
        LimitCase{"TooCostlyAloneDoesNotStay", 0, 10, {"+a:3", "+b:11"}, "", 0},
        LimitCase{"ReplaceUpdatesCostAndRecency", 0, 10, {"+a:3", "+b:3", "+a:6", "+c:2"}, "ac", 8},
        LimitCase{"RemoveFreesCost", 0, 10, {"+a:5", "+b:5", "-a", "+c:5"}, "bc", 10},
        LimitCase{"BothLimits", 3, 100, {"+a:1", "+b:1", "+c:1", "+d:1", "+e:99"}, "de", 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryCacheTest, LoweringALimitTrimsAtOnce) {
    Cache cache;
    for (std::string k : {"a", "b", "c", "d"}) cache.setObject(k, value(k), 10);
    cache.setCountLimit(3);
    EXPECT_EQ(cache.count(), 3u);
    EXPECT_FALSE(cache.objectForKey("a"));
    // Three entries cost 30. Dropping b leaves 20, still over 15, so c goes too and d stays at 10.
    cache.setTotalCostLimit(15);
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_TRUE(cache.objectForKey("d"));
    cache.removeAllObjects();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.totalCost(), 0u);
    EXPECT_FALSE(cache.objectForKey("d"));
}

TEST(MemoryCacheTest, ANullValueRemovesAndValuesAreShared) {
    Cache cache;
    auto v = value("x");
    cache.setObject("k", v, 4);
    EXPECT_EQ(cache.objectForKey("k").get(), v.get()) << "the cache shares the value, it does not copy it";
    // Storing null acts as a removal: the cost passed with it is not charged, and the 4 held for
    // the old value is given back.
    cache.setObject("k", nullptr, 4);
    EXPECT_FALSE(cache.objectForKey("k"));
    EXPECT_EQ(cache.totalCost(), 0u);
}

// A value whose destructor reads the cache: dropping it inside the cache's
// lock would deadlock.
struct Reentrant {
    // Not owned, so the cache must still be alive whenever one of these values is destroyed.
    core::MemoryCache* cache;
    ~Reentrant() { cache->count(); }
};

TEST(MemoryCacheTest, DroppedValuesMayUseTheCacheWhileTheyDie) {
    core::MemoryCache cache;
    cache.setCountLimit(1);
    // The temporary handed to make_shared runs the destructor as well, but at the end of the
    // statement, after setObject has returned.
    cache.setObject("a", std::make_shared<const Reentrant>(Reentrant{&cache}));
    cache.setObject("b", std::make_shared<const Reentrant>(Reentrant{&cache}));  // evicts a
    cache.setObject("b", std::make_shared<const Reentrant>(Reentrant{&cache}));  // replaces b
    cache.removeObjectForKey("b");
    cache.setObject("c", std::make_shared<const Reentrant>(Reentrant{&cache}));
    // Empties the cache while it is still alive, so that no value calls count() on a cache being
    // destroyed.
    cache.removeAllObjects();
    EXPECT_EQ(cache.count(), 0u);
}

TEST(MemoryCacheTest, ManyThreadsKeepTheBooksStraight) {
    Cache cache;
    cache.setCountLimit(50);
    cache.setTotalCostLimit(400);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&cache, t] {
            for (int i = 0; i < 2000; ++i) {
                // The threads share the keys "0" to "96" and so compete for the same entries. At i
                // = 1, thread 0 uses key 7 and thread 1 uses key 8.
                std::string key = std::to_string((i * 7 + t) % 97);
                // Multiples of 3 read, the remaining multiples of 11 remove, and the rest store at
                // a cost of 0 to 12. Entries of cost 0 can be held back by the count limit alone.
                if (i % 3 == 0)
                    cache.objectForKey(key);
                else if (i % 11 == 0)
                    cache.removeObjectForKey(key);
                else
                    cache.setObject(key, value(key), uint64_t(i % 13));
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_LE(cache.count(), 50u);
    EXPECT_LE(cache.totalCost(), 400u);
    // The running total matches what is held: removing every key one by one
    // brings it to exactly zero.
    for (int k = 0; k < 97; ++k) cache.removeObjectForKey(std::to_string(k));
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.totalCost(), 0u);
}

}  // namespace
