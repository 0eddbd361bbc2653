/*
 * Runs core::HeapVector and a plain std::vector through the same edits and compares them after
 * each one. The comparison reads the holder by several routes, so an edit that leaves one of them
 * out of step is noticed at the step that caused it. A second test follows copies, an assignment
 * and a move to see that editing one holder does not reach another.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/HeapVector.h"

using core::HeapVector;

namespace {

using Items = std::vector<std::string>;

void expectSame(const HeapVector<std::string>& held, const Items& model, const std::string& step) {
    EXPECT_EQ(held.size(), model.size()) << step;
    EXPECT_EQ(held.empty(), model.empty()) << step;
    EXPECT_EQ(held.items(), model) << step;
    EXPECT_TRUE(held == model) << step;
    EXPECT_EQ(Items(held.begin(), held.end()), model) << step;
    // Compiles only as long as the holder converts to the plain vector type without a cast.
    const Items& converted = held;
    EXPECT_EQ(converted, model) << step;
    for (size_t i = 0; i < model.size(); ++i) EXPECT_EQ(held[i], model[i]) << step;
    // front() and back() are undefined on an empty vector, so they are compared only when there
    // are items.
    if (!model.empty()) {
        EXPECT_EQ(held.front(), model.front()) << step;
        EXPECT_EQ(held.back(), model.back()) << step;
    }
}

}  // namespace

// Each step runs on the holder and on a plain vector; after each they hold
// the same items, starting from nothing held.
TEST(HeapVectorTest, EditsLikeAVector) {
    struct Step {
        const char* name;
        std::function<void(HeapVector<std::string>&)> held;
        std::function<void(Items&)> model;
    };
    // The steps build on each other, so their order matters: after the pushes, the inserts and the
    // first erase the items are z, b, y; the write and the pop leave w, b. After "clear" the next
    // two edits meet an empty holder, where begin() and end() must still form a valid empty range.
    const std::vector<Step> steps = {
        {"push a", [](auto& v) { v.push_back("a"); }, [](auto& v) { v.push_back("a"); }},
        {"emplace b", [](auto& v) { v.emplace_back("b"); }, [](auto& v) { v.emplace_back("b"); }},
        {"insert z at front", [](auto& v) { v.insert(v.begin(), "z"); }, [](auto& v) { v.insert(v.begin(), "z"); }},
        {"insert y at end", [](auto& v) { v.insert(v.end(), "y"); }, [](auto& v) { v.insert(v.end(), "y"); }},
        {"erase the second", [](auto& v) { v.erase(v.begin() + 1); }, [](auto& v) { v.erase(v.begin() + 1); }},
        {"erase a", [](auto& v) { v.erase(std::remove(v.begin(), v.end(), "a"), v.end()); },
         [](auto& v) { v.erase(std::remove(v.begin(), v.end(), "a"), v.end()); }},
        {"write through []", [](auto& v) { v[0] = "w"; }, [](auto& v) { v[0] = "w"; }},
        {"pop", [](auto& v) { v.pop_back(); }, [](auto& v) { v.pop_back(); }},
        {"assign a list",
         [](auto& v) {
             v = Items{"p", "q", "r"};
         },
         [](auto& v) {
             v = Items{"p", "q", "r"};
         }},
        {"erase nothing", [](auto& v) { v.erase(v.begin(), v.begin()); },
         [](auto& v) { v.erase(v.begin(), v.begin()); }},
        {"clear", [](auto& v) { v.clear(); }, [](auto& v) { v.clear(); }},
        {"erase nothing when empty", [](auto& v) { v.erase(v.begin(), v.end()); },
         [](auto& v) { v.erase(v.begin(), v.end()); }},
        {"insert into empty", [](auto& v) { v.insert(v.begin(), "n"); }, [](auto& v) { v.insert(v.begin(), "n"); }},
        {"assign empty", [](auto& v) { v = Items(); }, [](auto& v) { v = Items(); }},
    };
    HeapVector<std::string> held;
    Items model;
    expectSame(held, model, "start");
    for (const auto& step : steps) {
        step.held(held);
        step.model(model);
        expectSame(held, model, step.name);
    }
}

// Copies are deep: editing one leaves the other alone; moves carry the items.
TEST(HeapVectorTest, CopiesAreIndependent) {
    HeapVector<std::string> a = Items{"x", "y"};
    HeapVector<std::string> b = a;
    b.push_back("z");
    b[0] = "changed";
    expectSame(a, {"x", "y"}, "original after editing its copy");
    expectSame(b, {"changed", "y", "z"}, "copy");
    // This assigns over a holder that already has items; clearing it afterwards must not reach
    // back into b.
    a = b;
    a.clear();
    expectSame(b, {"changed", "y", "z"}, "copy after clearing the other");
    HeapVector<std::string> moved = std::move(b);
    expectSame(moved, {"changed", "y", "z"}, "moved");
    EXPECT_FALSE(a == moved);
    // One holder was emptied and the other never held anything; they must compare equal.
    HeapVector<std::string> none;
    EXPECT_TRUE(a == none);
    EXPECT_THROW((void)none.at(0), std::out_of_range);
}
