// The StandInSeed fixture's entry point (tests/CMakeLists.txt): CTest runs it
// once, before the stand-in's and the runner's tests, which then copy its
// seed instead of seeding in every process. It is not a test of its own, so
// CTest does not list it, and it skips unless RL_STANDIN_SEEDED names where
// the seed goes.
#include <stdlib.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/tools/standin/StandInTestSupport.h"

namespace standintest {
namespace {

TEST(DISABLED_StandInSeedEntry, SeedsTheSharedData) {
    const std::filesystem::path target = sharedSeedDir();
    if (target.empty()) GTEST_SKIP() << "RL_STANDIN_SEEDED is not set";
    // Seeded beside its place and moved there whole: no test copies half a seed.
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    std::string pattern = (target.parent_path() / (target.filename().string() + ".new-XXXXXX")).string();
    ASSERT_TRUE(::mkdtemp(pattern.data())) << pattern;
    const std::filesystem::path fresh = pattern;
    const auto made = seedInto(fresh / "data");
    if (made.ok()) {
        std::filesystem::remove_all(target, ec);
        std::filesystem::rename(fresh / "data", target, ec);
    }
    std::error_code ignored;
    std::filesystem::remove_all(fresh, ignored);
    ASSERT_TRUE(made.ok()) << made.error().message;
    ASSERT_FALSE(ec) << "cannot move the seed to " << target << ": " << ec.message();
    EXPECT_TRUE(std::filesystem::exists(target / "standin.sqlite"));
}

}  // namespace
}  // namespace standintest
