/*
 * Checks that the dictionary keeps its keys in order while values stay reachable by key and by
 * position. make() fills one through setObject(), whose calls set the order; the tests then
 * replace, remove or sort and check that allKeys(), indexOfKey() and the lookups still agree.
 * Missing keys give nullptr or kNotFound, while asking for a key past the end throws.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/OrderedDictionary.h"

using Dict = core::OrderedDictionary<std::string, int>;

namespace {

Dict make(const std::vector<std::pair<std::string, int>>& entries) {
    Dict d;
    for (const auto& [k, v] : entries) d.setObject(v, k);
    return d;
}

TEST(OrderedDictionary, KeepsInsertionOrderAndReplacesInPlace) {
    Dict d = make({{"b", 1}, {"a", 2}, {"c", 3}});
    d.setObject(20, "a");

    EXPECT_EQ(d.allKeys(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(d.count(), 3u);
    EXPECT_EQ(*d.objectForKey("a"), 20);
    EXPECT_EQ(d.objectAtIndex(1), 20);
    EXPECT_EQ(d.keyAtIndex(2), "c");
    EXPECT_EQ(d.objectForKey("z"), nullptr);
    EXPECT_THROW(d.keyAtIndex(3), std::out_of_range);
}

TEST(OrderedDictionary, PositionsFollowRemovals) {
    Dict d = make({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}});
    d.removeObjectAtIndex(1);
    EXPECT_EQ(d.allKeys(), (std::vector<std::string>{"a", "c", "d"}));
    // Keys after the removed one move up, so c is now found at 1 instead of 2.
    EXPECT_EQ(d.indexOfKey("c"), 1u);
    EXPECT_EQ(d.indexOfKey("b"), Dict::kNotFound);

    d.removeObjectForKey("a");
    EXPECT_EQ(d.indexOfKey("d"), 1u);
    EXPECT_EQ(*d.objectForKey("d"), 4);

    d.removeObjectAtIndex(7);  // past the end: nothing
    d.removeObjectForKey("missing");
    EXPECT_EQ(d.allKeys(), (std::vector<std::string>{"c", "d"}));

    d.setObject(5, "a");  // a removed key comes back at the end
    EXPECT_EQ(d.indexOfKey("a"), 2u);
}

TEST(OrderedDictionary, SortsByKeysStablyAndReindexes) {
    Dict d = make({{"2_b", 1}, {"1_x", 2}, {"2_a", 3}, {"1_y", 4}});
    // Only the number before "_" counts: equal days keep their order.
    d.sortUsingComparator([](const std::string& a, const std::string& b) { return a[0] < b[0]; });

    // Equal numbers keep insertion order: 2_b was added before 2_a and stays before it, though its
    // letter sorts later.
    EXPECT_EQ(d.allKeys(), (std::vector<std::string>{"1_x", "1_y", "2_b", "2_a"}));
    EXPECT_EQ(d.indexOfKey("2_a"), 3u);
    EXPECT_EQ(*d.objectForKey("2_b"), 1);
    int sum = 0;
    for (const auto& [key, value] : d) sum += value;
    EXPECT_EQ(sum, 10);
}

}  // namespace
