#include <thread>

#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "tests/support/TempHome.h"

namespace {
void mainLoopOnlyEntryPoint() { RL_ASSERT_MAIN_THREAD(); }
}  // namespace

TEST(ThreadCheck, TheMainLoopsThreadPassesAndOthersDoNot) {
    rltest::TempHome home;
    EXPECT_TRUE(core::isMainThread());
    mainLoopOnlyEntryPoint();  // no effect here
    bool elsewhere = true;
    std::thread([&] { elsewhere = core::isMainThread(); }).join();
    EXPECT_FALSE(elsewhere);
}

#ifndef NDEBUG
TEST(ThreadCheckDeathTest, ACallFromAnotherThreadStopsNamingTheFunction) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    rltest::TempHome home;  // the main loop, made on this thread
    EXPECT_DEATH(std::thread(mainLoopOnlyEntryPoint).join(),
                 "\\[thread\\] error: mainLoopOnlyEntryPoint is main loop only, called from another thread "
                 "\\(.*ThreadCheckTest.cpp:10\\)");
}
#endif
