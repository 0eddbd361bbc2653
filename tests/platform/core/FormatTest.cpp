/*
 * Drives core::formatChecked, which renders a printf-like text from typed arguments and lists what
 * did not fit. Two tables share one case type: in the first nothing may be reported, in the second
 * something must be, while the text still comes out as listed. core::format passes its mismatches
 * to a process-wide handler, which one test replaces and then has core::resetProcessState take
 * away. Last come the argument kinds that core::placeholderKinds reads from a format alone.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Format.h"
#include "platform/core/Reset.h"
#include "tests/support/TempHome.h"

using core::FormatArg;
using core::formatChecked;

namespace {
struct Case {
    std::string format;
    std::vector<FormatArg> args;
    std::string expected;
};
}  // namespace

// -1 under "%u" wraps at 32 bits to 4294967295, while UINT64_MAX under "%lld" stays unsigned. The
// precision of "%.2@" counts characters, not bytes: of three characters of 3 bytes each the first
// two stay whole, 6 bytes.
TEST(Format, RendersWellFormedTextsLikePrintfWithoutMismatches) {
    const std::vector<Case> cases = {
        {"%@", {"x"}, "x"},
        {"%@ %@", {std::string("a"), std::string_view("b")}, "a b"},
        {"%d", {-5}, "-5"},
        {"%i items", {7}, "7 items"},
        {"%u", {42u}, "42"},
        {"%u", {-1}, "4294967295"},
        {"%ld", {int64_t{123456789012}}, "123456789012"},
        {"%lld", {INT64_MIN}, "-9223372036854775808"},
        {"%llu", {UINT64_MAX}, "18446744073709551615"},
        {"%lld", {UINT64_MAX}, "18446744073709551615"},  // an id is never shown negative
        {"%lu", {uint64_t{7}}, "7"},
        {"%f", {1.5}, "1.500000"},
        {"%.1f", {2.26}, "2.3"},
        {"%.2f", {3.14159}, "3.14"},
        {"%2.0f", {5.0}, " 5"},
        {"%.4f,%.4f", {39.9, 116.4f}, "39.9000,116.4000"},
        {"100%%", {}, "100%"},
        {"%05d|%-4d|%+d", {42, 7, 3}, "00042|7   |+3"},
        {"%x %X %o", {255, 255, 8}, "ff FF 10"},
        {"%2$@ %1$@", {"a", "b"}, "b a"},
        {"%1$@ and %1$@", {"x"}, "x and x"},
        {"%@", {nullptr}, "(null)"},
        {"%@", {std::optional<std::string>{}}, "(null)"},
        {"%@", {static_cast<const char*>(nullptr)}, "(null)"},
        {"%@", {std::optional<std::string>{"set"}}, "set"},
        {"%@ %@ %@", {3, uint64_t{18446744073709551615ULL}, 0.5}, "3 18446744073709551615 0.5"},
        {"%@", {2.0}, "2"},
        {"%d", {true}, "1"},
        {"%s", {"c text"}, "c text"},
        {"[%5@][%-5@][%.2@]", {"ab", "cd", "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97"}, "[   ab][cd   ][\xE4\xB8\xAD\xE6\x96\x87]"},
        {"trips/%@/waypoints/%@/", {uint64_t{12}, uint64_t{9007199254740993ULL}}, "trips/12/waypoints/9007199254740993/"},
        {"Roamlight/%@/%@ (%@; %@%@)", {"3.1", "zh", "x86_64", "iPhone OS", "7.1"}, "Roamlight/3.1/zh (x86_64; iPhone OS7.1)"},
        {"no placeholders", {}, "no placeholders"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        auto r = formatChecked(c.format, c.args);
        EXPECT_EQ(r.text, c.expected) << c.format;
        EXPECT_TRUE(r.ok()) << c.format << ": " << (r.mismatches.empty() ? "" : r.mismatches.front());
    }
}

// A missing number renders as zero and a missing "%@" as nothing. A text under a number is not
// parsed, so "12" under "%d" gives 0, while 3.9 is cut to 3 and -1e300 is held at a bound.
// Placeholders that are not supported, such as "%n" or "%*d", are copied as they stand.
TEST(Format, WrongOrMissingArgumentsRenderSafelyAndAreReported) {
    const std::vector<Case> cases = {
        {"%@ and %@", {"a"}, "a and "},
        {"%d items", {}, "0 items"},
        {"%.1f km", {}, "0.0 km"},
        {"%llu", {}, "0"},
        {"%d", {"12"}, "0"},
        {"%.2f", {"3.5"}, "0.00"},
        {"%d", {nullptr}, "0"},
        {"%d", {3.9}, "3"},
        {"%lld", {-1e300}, "-9200000000000000000"},
        {"%.1f", {3}, "3.0"},
        {"%f", {uint64_t{2}}, "2.000000"},
        {"%d", {int64_t{5000000000}}, "5000000000"},
        {"%u", {int64_t{-5000000000}}, "-5000000000"},
        {"%d", {uint64_t{3000000000}}, "3000000000"},
        {"%@", {"a", "b"}, "a"},
        {"text", {1}, "text"},
        {"%3$@", {"a"}, ""},
        {"%n", {}, "%n"},
        {"%s%n", {"x"}, "x%n"},
        {"%*d", {5, 3}, "%*d"},
        {"%.*f", {2, 1.0}, "%.*f"},
        {"%Lf", {1.0}, "%Lf"},
        {"%ls", {"w"}, "%ls"},
        {"%k", {}, "%k"},
        {"%0$d", {1}, "%0$d"},
        {"100%", {}, "100%"},
        {"%5", {}, "%5"},
        {"%s %s %s %s", {}, "   "},
        {"%p", {0}, "%p"},
    };
    for (const auto& c : cases) {
        auto r = formatChecked(c.format, c.args);
        EXPECT_EQ(r.text, c.expected) << c.format;
        EXPECT_FALSE(r.ok()) << c.format;
    }
    // An absurd width is capped instead of allocating gigabytes.
    auto wide = formatChecked("%999999999d", {1});
    // The whole result is 4096 characters: 4095 of padding and the digit, which must stay last.
    EXPECT_EQ(wide.text.size(), 4096u);
    EXPECT_EQ(wide.text.back(), '1');
}

TEST(Format, MismatchesGoToTheHandlerOnlyWhenThereAreAny) {
    rltest::TempHome home;
    std::vector<std::string> heard;
    // The handler refers to heard, a local, so it must not stay installed once this test returns;
    // the reset below takes it out.
    core::setFormatMismatchHandler([&](std::string_view fmt, const std::string& m) { heard.push_back(std::string(fmt) + " | " + m); });

    EXPECT_EQ(core::format("%@ took %.1f h", "Trip", 2.5), "Trip took 2.5 h");
    EXPECT_TRUE(heard.empty());

    EXPECT_EQ(core::format("%@ took %.1f h", "Trip"), "Trip took 0.0 h");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NE(heard[0].find("%.1f"), std::string::npos);

    heard.clear();
    // The text under the first "%d" gives 0 and the second still takes 1, which leaves 2 over: a
    // mismatch does not shift the later arguments.
    EXPECT_EQ(core::format("%d of %d", "x", 1, 2), "0 of 1");
    EXPECT_EQ(heard.size(), 2u);  // a text for "%d" and one argument left over

    // The reset of the process state puts the default handler back.
    heard.clear();
    core::resetProcessState();
    // The capture has to start before the call, as the default handler writes to stderr.
    testing::internal::CaptureStderr();
    core::format("%d");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(heard.empty());
    EXPECT_NE(err.find("missing argument"), std::string::npos);
}

TEST(Format, PlaceholderKindsDescribeTheArgumentsInOrder) {
    struct KCase { const char* format; const char* kinds; };
    const std::vector<KCase> cases = {
        {"%@ %d %.1f", "@if"}, {"%2$@ %1$d", "i@"}, {"%3$@", "??@"}, {"100%%", ""}, {"%llu-%@-%d", "i@i"},
        {"%n %@", "@"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(core::placeholderKinds(c.format), c.kinds) << c.format;
}
