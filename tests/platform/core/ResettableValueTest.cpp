/*
 * Exercises a process-wide setting: a set value holds until resetProcessState() brings back the
 * default, and a reader racing a writer gets a whole string.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/ResettableValue.h"

namespace {

core::ResettableValue<std::string>& host() {
    // Never deleted, so no destructor runs at exit.
    static auto& setting = *new core::ResettableValue<std::string>("http://default.example");
    return setting;
}

TEST(ResettableValueTest, SetHoldsUntilTheProcessStateIsReset) {
    host().set("http://127.0.0.1:8080");
    EXPECT_EQ(host().get(), "http://127.0.0.1:8080");
    core::resetProcessState();
    EXPECT_EQ(host().get(), "http://default.example");
}

TEST(ResettableValueTest, ReadersNeverSeeATornValue) {
    const std::string a(4096, 'a'), b(4096, 'b');
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) host().set(i % 2 ? a : b);
    });
    for (int i = 0; i < 2000; ++i) {
        auto v = host().get();
        // The default is allowed because a read may come before the first write.
        EXPECT_TRUE(v == a || v == b || v == "http://default.example") << v.substr(0, 16);
    }
    writer.join();
    core::resetProcessState();
}

}  // namespace
