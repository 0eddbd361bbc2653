/*
 * Exercises the logger's line format, level filter and sinks. A record that passes the minimum
 * level goes to the current sink with its level, area and message. Sink and level are
 * process-wide, so the tests swap them through a scoped capture or set them directly, and a
 * process reset restores the defaults.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Reset.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

TEST(Log, LinesNameTheAreaAndEveryLevelButInfo) {
    struct LineCase {
        core::LogLevel level;
        const char* expected;
    };
    const std::vector<LineCase> cases = {
        {core::LogLevel::kDebug, "[ui] debug: shown"},
        {core::LogLevel::kInfo, "[ui] shown"},
        {core::LogLevel::kWarning, "[ui] warning: shown"},
        {core::LogLevel::kError, "[ui] error: shown"},
    };
    // The formatted line has no trailing newline, whereas the text captured from stderr further
    // down ends in one.
    for (const auto& c : cases) EXPECT_EQ(core::formatLogLine(c.level, "ui", "shown"), c.expected);
}

TEST(Log, RecordsBelowTheMinimumLevelNeverReachTheSink) {
    rltest::TempHome home;
    rltest::LogCapture capture(core::LogLevel::kWarning);
    core::logDebug("model", "quiet");
    core::logInfo("model", "still quiet");
    core::logWarning("model", "heard");
    core::logError("http", "heard too");
    const auto records = capture.records();
    // Stops the test on a wrong count, because the indexing below would otherwise read past the
    // end.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, core::LogLevel::kWarning);
    EXPECT_EQ(records[0].area, "model");
    EXPECT_EQ(records[0].message, "heard");
    EXPECT_EQ(records[1].level, core::LogLevel::kError);
    EXPECT_TRUE(capture.contains("too", "http"));
    EXPECT_FALSE(capture.contains("too", "model"));
}

TEST(Log, CaptureEndsWithThePreviousSinkAndLevelBack) {
    rltest::TempHome home;
    std::vector<std::string> outer;
    // The message arrives as a string_view, so it is copied into a string to outlast the call.
    core::setLogSink([&](core::LogLevel, std::string_view, std::string_view m) { outer.emplace_back(m); });
    {
        // The block bounds the capture's lifetime. When it ends, the earlier sink and level
        // return, so outer receives "outside" but not "inside".
        rltest::LogCapture inner;
        EXPECT_EQ(core::logMinimumLevel(), core::LogLevel::kDebug);
        core::logDebug("core", "inside");
        EXPECT_TRUE(inner.contains("inside"));
    }
    EXPECT_EQ(core::logMinimumLevel(), core::LogLevel::kInfo);
    core::logInfo("core", "outside");
    EXPECT_EQ(outer, std::vector<std::string>{"outside"});
}

TEST(Log, AProcessResetPutsTheStderrSinkAndInfoLevelBack) {
    rltest::TempHome home;
    int heard = 0;
    core::setLogSink([&](core::LogLevel, std::string_view, std::string_view) { ++heard; });
    // With the level at error, the info record below can appear only if the reset lowers the
    // minimum again.
    core::setLogMinimumLevel(core::LogLevel::kError);
    core::resetProcessState();
    EXPECT_EQ(core::logMinimumLevel(), core::LogLevel::kInfo);
    testing::internal::CaptureStderr();
    core::logInfo("core", "back on stderr");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(err, "[core] back on stderr\n");
}

TEST(Log, FileSinkAppendsTimedLinesAndTeeFeedsBothSinks) {
    rltest::TempHome home;
    const auto file = home.root() / "Library/Caches/roamlight.log";
    // Existing content tells appending from truncating: this line must still come first at the
    // end.
    ASSERT_TRUE(core::writeAtomically(file, std::string("earlier line\n")).ok());
    auto sink = core::fileLogSink(file);
    ASSERT_TRUE(sink.ok()) << sink.error().description();
    std::vector<std::string> seen;
    core::setLogSink(
        core::teeLogSinks(*sink, [&](core::LogLevel, std::string_view, std::string_view m) { seen.emplace_back(m); }));
    core::logWarning("OstraModel", "app.data not written");
    core::logInfo("http", "second");
    core::resetProcessState();  // lets go of the file

    const auto text = core::readText(file);
    ASSERT_TRUE(text.has_value());
    // Collects just the text that ends in a newline, so an unfinished last line would be left out
    // and the count of 3 would fail.
    const auto lines = [&] {
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t nl; (nl = text->find('\n', start)) != std::string::npos; start = nl + 1)
            out.push_back(text->substr(start, nl - start));
        return out;
    }();
    ASSERT_EQ(lines.size(), 3u) << *text;
    EXPECT_EQ(lines[0], "earlier line");
    // "2024-05-01T10:20:30.123Z [OstraModel] warning: app.data not written"
    ASSERT_GT(lines[1].size(), 25u);
    // The time stamp fills indexes 0 to 23 and a space sits at 24, so the rest of the line starts
    // at 25.
    EXPECT_EQ(lines[1][4], '-');
    EXPECT_EQ(lines[1][10], 'T');
    EXPECT_EQ(lines[1][23], 'Z');
    EXPECT_EQ(lines[1].substr(25), "[OstraModel] warning: app.data not written");
    EXPECT_EQ(lines[2].substr(25), "[http] second");
    EXPECT_EQ(seen, (std::vector<std::string>{"app.data not written", "second"}));
}

TEST(Log, AFileThatCannotBeOpenedIsAnError) {
    rltest::TempHome home;
    auto sink = core::fileLogSink(home.root() / "no such folder" / "roamlight.log");
    ASSERT_FALSE(sink.ok());
    // The text searched for is the folder's name, so the error has to show which path failed.
    EXPECT_NE(sink.error().message.find("no such folder"), std::string::npos);
}

TEST(Log, RecordsFromManyThreadsArriveWhole) {
    rltest::TempHome home;
    rltest::LogCapture capture;
    std::vector<std::thread> threads;
    // Each thread copies t, since the loop variable changes while the threads run.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                core::logInfo("queue", "thread " + std::to_string(t) + " record " + std::to_string(i));
        });
    for (auto& t : threads) t.join();
    // Read after the joins, so 4 threads with 200 records each must give exactly 800.
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 800u);
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    for (const auto& r : records) EXPECT_EQ(r.message.rfind("thread ", 0), 0u) << r.message;
}
