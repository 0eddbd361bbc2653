/*
 * Checks what a NumberFormatter writes and reads under given settings. Many cases start from
 * decimal(), which fixes style and locale, change a few settings and compare the exact string, so
 * rounding, grouping, separators and suffix are checked together. Two tests keep one formatter
 * through many changes, since leftovers from an earlier call would show there. The last two go the
 * other way, from text to a double or to an unsigned 64-bit id.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/core/NumberFormatter.h"
#include "platform/core/Settings.h"
#include "tests/support/TempHome.h"

using core::Locale;
using core::NumberFormatter;

namespace {

// The locale is set explicitly because a formatter without one follows the preferred languages,
// which would make the expected separators depend on them.
NumberFormatter decimal(const char* locale = "en_US") {
    NumberFormatter f;
    f.setNumberStyle(NumberFormatter::Style::Decimal);
    f.setLocale(Locale(locale));
    return f;
}

}  // namespace

class NumberFormatterTest : public ::testing::Test {
protected:
    rltest::TempHome home;
};

TEST_F(NumberFormatterTest, StylesGiveTheirDefaults) {
    NumberFormatter plain;
    plain.setLocale(Locale("en_US"));
    // Both values are exact ties: 1234567.5 goes up to the even 1234568 and 2.5 goes down to the
    // even 2, so rounding half up would fail on the second.
    EXPECT_EQ(plain.stringFromNumber(1234567.5), "1234568");
    EXPECT_EQ(plain.stringFromNumber(2.5), "2");  // half-even
    NumberFormatter d = decimal();
    EXPECT_EQ(d.stringFromNumber(1234567.8915), "1,234,567.892");
    EXPECT_EQ(d.stringFromNumber(-0.5), "-0.5");
    // One above the smallest 64-bit value. A double cannot hold it and would round it to ...808,
    // so the exact digits show that integers are not sent through a double.
    EXPECT_EQ(d.stringFromInteger(-9223372036854775807LL), "-9,223,372,036,854,775,807");
    EXPECT_EQ(d.stringFromNumber(std::nan("")), "");
    // Going back to no style drops grouping and fractions again.
    d.setNumberStyle(NumberFormatter::Style::None);
    EXPECT_EQ(d.stringFromNumber(1234.4), "1234");
}

// The settings a short count like "1.2K" or "1.2万" is made with: significant
// digits, a grouping size and a suffix after positive numbers.
TEST_F(NumberFormatterTest, SignificantDigitsGroupingAndSuffix) {
    struct Case {
        const char* locale;
        double value;
        int groupingSize;
        int maxSignificant;
        const char* suffix;
        const char* expected;
    };
    // Rounding comes before grouping: 999.999 at three digits becomes 1000, which then gets a
    // separator. 1234567 at four digits becomes 1235000, with zeros filling the dropped places.
    const Case cases[] = {
        {"en_US", 999, 3, 4, "", "999"},
        {"en_US", 1.0, 3, 2, "K", "1K"},
        {"en_US", 1.234, 3, 2, "K", "1.2K"},
        {"en_US", 12.345, 3, 2, "K", "12K"},
        {"en_US", 123.456, 3, 3, "K", "123K"},
        {"en_US", 999.999, 3, 3, "K", "1,000K"},  // rounds up within the lower suffix
        {"en_US", 1.2345, 4, 2, "万", "1.2万"},
        {"zh_CN", 1.23456789, 4, 2, "亿", "1.2亿"},
        {"en_US", 1234567, 3, 4, "", "1,235,000"},
        {"en_US", 123456789, 4, 9, "", "1,2345,6789"},
        {"de_DE", 999.999, 3, 3, "K", "1.000K"},
        {"de_DE", 1.234, 3, 2, "K", "1,2K"},
        // The suffix is for positive numbers only.
        {"en_US", -1234, 3, 4, "K", "-1,234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.value) + " " + c.suffix);
        NumberFormatter f = decimal(c.locale);
        f.setGroupingSize(c.groupingSize);
        f.setUsesSignificantDigits(true);
        // With a minimum of 0 nothing is padded, so 1.0 at up to two digits gives "1K" and not
        // "1.0K".
        f.setMinimumSignificantDigits(0);
        f.setMaximumSignificantDigits(c.maxSignificant);
        f.setMinimumFractionDigits(0);
        f.setMaximumFractionDigits(2);
        f.setPositiveSuffix(c.suffix);
        EXPECT_EQ(f.stringFromNumber(c.value), c.expected);
    }
}

TEST_F(NumberFormatterTest, SettingsCanChangeBetweenCalls) {
    NumberFormatter f = decimal();
    f.setPositiveSuffix("K");
    EXPECT_EQ(f.stringFromNumber(5), "5K");
    f.setPositiveSuffix("");
    f.setUsesSignificantDigits(true);
    f.setMaximumSignificantDigits(1);
    EXPECT_EQ(f.stringFromNumber(0.123), "0.1");
    f.setUsesSignificantDigits(false);
    f.setMinimumFractionDigits(2);
    EXPECT_EQ(f.stringFromNumber(5), "5.00");
    f.setUsesGroupingSeparator(false);
    EXPECT_EQ(f.stringFromNumber(12345), "12345.00");
}

// A formatter carries what it applied from one call to the next; whatever
// came before, each call writes what a fresh formatter with the same
// settings writes.
TEST_F(NumberFormatterTest, AReusedFormatterWritesWhatAFreshOneWrites) {
    struct Setup {
        int groupingSize;
        bool significant;
        int maxSignificant;
        int minFraction;
        const char* suffix;
        double value;
    };
    const Setup setups[] = {
        {3, true, 2, 0, "K", 1.234},    {3, true, 3, 0, "K", 999.999}, {4, true, 2, 0, "万", 1.2345},
        {4, false, 2, 0, "", 123456.5}, {3, false, 2, 2, "", 5},       {0, true, 4, 0, "", 1234567},
        {3, true, 4, 0, "", 0.000001},  {2, false, 6, 1, "h", 12345},  {3, true, 1, 0, "", 0.123},
    };
    // Sets the same seven settings for each setup, so the reused formatter keeps no setting of the
    // one before, and a difference can only come from what it applied earlier.
    auto apply = [](NumberFormatter& f, const Setup& s) {
        f.setGroupingSize(s.groupingSize);
        f.setUsesSignificantDigits(s.significant);
        f.setMinimumSignificantDigits(0);
        f.setMaximumSignificantDigits(s.maxSignificant);
        f.setMinimumFractionDigits(s.minFraction);
        f.setMaximumFractionDigits(2);
        f.setPositiveSuffix(s.suffix);
    };
    NumberFormatter reused = decimal();
    const size_t n = std::size(setups);
    // Forwards, backwards and every second one: each setup after several others.
    for (size_t step = 0; step < 3 * n; ++step) {
        // With n = 9, steps 0 to 8 give 0..8, steps 9 to 17 give 8..0, and steps 18 to 26 give 0,
        // 2, 4, 6, 8, 1, 3, 5, 7. The last pass reaches each setup because n is odd; an even n
        // would visit the even indexes twice and skip the others.
        const size_t i = step < n ? step : step < 2 * n ? 2 * n - 1 - step : (2 * (step - 2 * n)) % n;
        SCOPED_TRACE(i);
        NumberFormatter fresh = decimal();
        apply(fresh, setups[i]);
        apply(reused, setups[i]);
        EXPECT_EQ(reused.stringFromNumber(setups[i].value), fresh.stringFromNumber(setups[i].value));
    }
}

TEST_F(NumberFormatterTest, LocaleFollowsPreferredLanguagesUntilSet) {
    NumberFormatter f;
    f.setNumberStyle(NumberFormatter::Style::Decimal);
    core::setPreferredLanguages({"de"});
    EXPECT_EQ(f.stringFromNumber(1234.5), "1.234,5");
    core::setPreferredLanguages({"zh-Hans"});
    EXPECT_EQ(f.stringFromNumber(1234.5), "1,234.5");
    EXPECT_EQ(f.locale().localeIdentifier(), "zh_CN");
    f.setLocale(Locale("de_DE"));
    // The preferred languages are still zh-Hans here, so German separators show that a locale set
    // by hand wins.
    EXPECT_EQ(f.stringFromNumber(1234.5), "1.234,5");
}

TEST_F(NumberFormatterTest, ReadsNumbersBack) {
    EXPECT_EQ(decimal().numberFromString("1,234.5"), 1234.5);
    EXPECT_EQ(decimal("de_DE").numberFromString("1.234,5"), 1234.5);
    EXPECT_EQ(decimal().numberFromString("-7"), -7.0);
    // The whole text has to be a number: "12abc" gives nullopt, not 12, and bytes that are not
    // UTF-8 are refused too.
    for (const char* bad : {"", "abc", "12abc", "1.2.3x", "\xff\xfe", "<null>"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(decimal().numberFromString(bad), std::nullopt);
    }
}

TEST_F(NumberFormatterTest, UnsignedIdsAreExactAndZeroOnFailure) {
    NumberFormatter plain;  // no style, as ids are read
    plain.setLocale(Locale("en_US"));
    struct Case {
        std::string text;
        uint64_t expected;
    };
    // 9007199254740993 is 2^53 + 1, which a double would turn into ...992. One past the 64-bit
    // maximum gives 0 and is not clamped to the maximum. The NUL case passes length 4 so that the
    // bytes after the NUL stay in the string, and its split literal keeps the 3 out of the octal
    // escape.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"9007199254740993", 9007199254740993ULL},  // beyond a double's exact integers
        {"18446744073709551615", std::numeric_limits<uint64_t>::max()},
        {"18446744073709551616", 0},
        {"99999999999999999999999", 0},
        {"12.9", 12},
        {"-5", 0},
        {"", 0},
        {"abc", 0},
        {"123abc", 0},
        {"1e5x", 0},
        {std::string("12\0" "3", 4), 0},
        {std::string(5000, '7'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(plain.unsignedLongLongFromString(c.text), c.expected);
    }
    // Grouped digits are a number only where grouping is on.
    EXPECT_EQ(plain.unsignedLongLongFromString("1,234"), 0u);
    EXPECT_EQ(decimal().unsignedLongLongFromString("1,234"), 1234u);
}
