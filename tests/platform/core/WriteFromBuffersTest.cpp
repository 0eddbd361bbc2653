/*
 * Checks core::writeAtomically, given either a list of pieces or one string, by reading the target
 * back and looking for temporary files beside it. The tests first write normally, then arm a
 * simulated full disk or crash and check what the failed write leaves behind. The simulation
 * switches sit outside the fixture, so they are reset after each test.
 */
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Files.h"
#include "tests/support/TempHome.h"

namespace {

std::string joined(const std::vector<std::string_view>& pieces) {
    std::string text;
    for (const auto piece : pieces) text += piece;
    return text;
}

class WriteFromBuffersTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so files written by one test do not count in
    // another's leftovers.
    rltest::TempHome home;
    core::fs::path file() const { return core::AppHome::documents() / "points"; }
    // Temporary files a write left beside the target.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& name : core::listDirectory(file().parent_path()))
            if (name.starts_with("points.tmp-")) names.push_back(name);
        return names;
    }
    // Runs even when an ASSERT ends a test early, so an armed failure cannot reach the next test.
    void TearDown() override {
        core::simulateCrashOnNextWrite(false);
        core::simulateCrashOnNextWriteOf(std::nullopt);
        core::simulateFullDisk(false);
    }
};

TEST_F(WriteFromBuffersTest, TheFileHoldsThePiecesOneAfterTheOther) {
    const std::string big(3 << 20, 'x');
    std::vector<std::string> many;  // more pieces than one system call takes
    // Lengths cycle through 0 to 6, so every seventh piece is empty; the 300 pieces hold 897 bytes
    // in all.
    for (int i = 0; i < 300; ++i) many.push_back(std::string(static_cast<size_t>(i % 7), char('a' + i % 26)));
    // The views point into the strings of many, which must stay unchanged while the cases are in
    // use.
    std::vector<std::string_view> manyViews(many.begin(), many.end());
    const std::vector<std::pair<const char*, std::vector<std::string_view>>> cases = {
        {"no piece", {}},
        {"empty pieces", {"", ""}},
        {"one piece", {"{\"root\":1}"}},
        {"empty pieces between", {"", "head", "", "", "[1,2]", "tail", ""}},
        {"a large piece between small ones", {"[", big, "]"}},
        {"hundreds of pieces", manyViews},
    };
    for (const auto& [name, pieces] : cases) {
        SCOPED_TRACE(name);
        // Every case replaces the same file, so the 897 bytes written after the 3 MiB case would
        // also show a stale tail.
        ASSERT_TRUE(core::writeAtomically(file(), pieces).ok());
        EXPECT_EQ(core::readText(file()), joined(pieces));
        EXPECT_TRUE(leftovers().empty());
    }
}

TEST_F(WriteFromBuffersTest, AFailedWriteKeepsThePreviousFile) {
    ASSERT_TRUE(core::writeAtomically(file(), std::string("before")).ok());
    const std::vector<std::string_view> pieces = {"0123", "", "4567", "abcdefghij"};  // 18 bytes

    core::simulateFullDisk(true);
    auto full = core::writeAtomically(file(), pieces);
    core::simulateFullDisk(false);
    ASSERT_FALSE(full.ok());
    EXPECT_EQ(full.error().code, ENOSPC);
    EXPECT_EQ(core::readText(file()), "before");
    EXPECT_TRUE(leftovers().empty());

    // A process dying mid-write (here halfway, inside the last piece) leaves
    // its temporary file with part of the bytes, never the target.
    core::simulateCrashOnNextWrite(true);
    ASSERT_FALSE(core::writeAtomically(file(), pieces).ok());
    EXPECT_EQ(core::readText(file()), "before");
    const auto left = leftovers();
    ASSERT_EQ(left.size(), 1u);
    // Half of 18 bytes is 9: four from the first piece, none from the empty one, four from the
    // third and one from the last.
    EXPECT_EQ(core::readText(file().parent_path() / left.front()), "01234567a");
}

TEST_F(WriteFromBuffersTest, ACrashAimedAtOneFileSparesWritesOfOthers) {
    const auto other = core::AppHome::documents() / "other";
    core::simulateCrashOnNextWriteOf(file());
    EXPECT_TRUE(core::writeAtomically(other, std::string("whole")).ok());
    EXPECT_EQ(core::readText(other), "whole");
    EXPECT_FALSE(core::writeAtomically(file(), std::string("half")).ok());
    // The target did not exist before this write, so the failure must not create it.
    EXPECT_FALSE(core::fileExists(file()));
    EXPECT_EQ(leftovers().size(), 1u);
    // Spent: the next write of the file is whole.
    EXPECT_TRUE(core::writeAtomically(file(), std::string("again")).ok());
    EXPECT_EQ(core::readText(file()), "again");
}

}  // namespace
