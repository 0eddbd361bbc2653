/*
 * Checks whole-file reads and FileReader against files written with writeAtomically(). Contents
 * must come back byte for byte, also where the reported size is no guide. Opening or reading fails
 * with an empty result for a missing file or one marked with simulateUnreadable(). An open reader
 * keeps to the file it opened, even after the path gets new contents.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Files.h"
#include "tests/support/TempHome.h"

namespace {

class ReadFilesTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    core::fs::path file() const { return core::AppHome::documents() / "bytes"; }
    // The simulated failure is not part of the fixture object, so it is cleared here lest it reach
    // the next test.
    void TearDown() override { core::simulateUnreadable(std::nullopt); }
};

TEST_F(ReadFilesTest, WholeFilesComeBackAsWritten) {
    // Sizes around the read's own steps, and a file the system reports as empty.
    for (size_t size : {size_t(0), size_t(1), size_t(4096), size_t(65537), size_t(3 << 20)}) {
        SCOPED_TRACE(size);
        std::string text(size, '\0');
        // 251 shares no factor with power-of-two block sizes, so the pattern does not repeat at
        // block boundaries and a misplaced block shows.
        for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 31 % 251);
        ASSERT_TRUE(core::writeAtomically(file(), text));
        EXPECT_EQ(core::readText(file()), text);
        auto data = core::readData(file());
        ASSERT_TRUE(data);
        EXPECT_EQ(std::string(data->begin(), data->end()), text);
    }
    auto status = core::readText("/proc/self/status");
    ASSERT_TRUE(status);
    EXPECT_NE(status->find("VmRSS:"), std::string::npos);

    EXPECT_FALSE(core::readData(file().parent_path() / "missing"));
    core::simulateUnreadable(file());
    EXPECT_FALSE(core::readText(file()));
}

TEST_F(ReadFilesTest, AReaderAnswersPiecesAndRefusesWhatIsNotThere) {
    ASSERT_TRUE(core::writeAtomically(file(), std::string("0123456789")));
    auto reader = core::FileReader::open(file());
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->size(), 10u);
    std::string piece;
    ASSERT_TRUE(reader->read(3, 4, piece));
    EXPECT_EQ(piece, "3456");
    ASSERT_TRUE(reader->read(10, 0, piece));
    EXPECT_EQ(piece, "");
    // Three bytes from 8 would pass the end at 10, so the read is refused whole rather than cut to
    // two bytes.
    EXPECT_FALSE(reader->read(8, 3, piece));

    // The app replaces files by renaming: an open reader keeps the old bytes.
    ASSERT_TRUE(core::writeAtomically(file(), std::string("abcdefghijklmnop")));
    ASSERT_TRUE(reader->read(0, 10, piece));
    EXPECT_EQ(piece, "0123456789");

    EXPECT_FALSE(core::FileReader::open(file().parent_path() / "missing"));
    EXPECT_FALSE(core::FileReader::open(file().parent_path()));
    core::simulateUnreadable(file());
    EXPECT_FALSE(core::FileReader::open(file()));
}

}  // namespace
