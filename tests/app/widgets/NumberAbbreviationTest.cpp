/*
 * Exercises the shortening of numbers for display by three routes: a static call driven by a
 * locale, an instance call given its own group size and suffixes, and a count formatter that
 * follows the interface language. Most tests hand a table of inputs and exact texts to one helper,
 * which runs each row through the static call. The string table is kept once built, so tests that
 * need a different one put a new TempHome in place and set the language or bundle before the first
 * formatting call.
 */
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/category/NSString+Ostra.h"
#include "app/widgets/RLNumberFormatter.h"
#include "platform/core/Bundle.h"
#include "platform/core/Locale.h"
#include "platform/core/Settings.h"
#include "tests/support/TempHome.h"

namespace {

struct AbbreviationCase {
    double number;
    const char* text;
};

class NumberAbbreviationTest : public ::testing::Test {
protected:
    // Pins the interface language for tests that don't care about it. The home member already
    // exists here, since gtest constructs the fixture before it calls SetUp.
    void SetUp() override { core::setPreferredLanguages({"en"}); }
    static void expectAll(const std::optional<core::Locale>& locale, const std::vector<AbbreviationCase>& cases) {
        for (const auto& c : cases) {
            // Every row fails on the same source line, so the trace is what tells which number
            // went wrong.
            SCOPED_TRACE(c.number);
            EXPECT_EQ(RLNumberFormatter::abbreviationStringWithNumber(c.number, locale), c.text);
        }
    }
    rltest::TempHome home;
};

// In these rows a quotient under ten keeps one decimal and larger ones are whole: 1234 / 1000 =
// 1.234 gives 1.2K, 12345 gives 12K. A zero decimal is dropped, so 1000 is 1K. The carry depends
// on the rounded value: 999.499 stays 999K, while 999.999 rounds to 1000 and moves up to 1M.
TEST_F(NumberAbbreviationTest, TheEnglishTableDividesByThousands) {
    expectAll(core::Locale("en_US"), {
                                         {999, "999"},
                                         {1000, "1K"},
                                         {1234, "1.2K"},
                                         {12345, "12K"},
                                         {123456, "123K"},
                                         {1234567, "1.2M"},
                                         {2500000000, "2.5B"},
                                         {7.1e12, "7.1T"},
                                         // Rounding up reaches the next power: a million, not 1,000 thousands.
                                         {999999, "1M"},
                                         {999499, "999K"},
                                         {999999999, "1B"},
                                         // The last suffix has nowhere to carry to.
                                         {999999e12, "999,999T"},
                                         {1e18, "1,000,000T"},
                                     });
}

// Same rules with 10,000 as the step: 99999999 / 10000 = 9999.9999 rounds to 10000 and carries to
// 1亿. 999999 gives 99.9999, rounded to 100万, which is still under a full group and does not carry.
TEST_F(NumberAbbreviationTest, TheChineseTableDividesByTenThousands) {
    expectAll(core::Locale("zh_CN"), {
                                         {9999, "9999"},  // groups of four
                                         {10000, "1万"},
                                         {12345, "1.2万"},
                                         {999999, "100万"},
                                         {123456789, "1.2亿"},
                                         {99999999, "1亿"},
                                         {3e12, "3万亿"},
                                         {4.5e16, "4.5亿亿"},
                                     });
}

TEST_F(NumberAbbreviationTest, SmallNegativeAndOddValuesAreWrittenWhole) {
    expectAll(core::Locale("en_US"), {
                                         {0, "0"},
                                         {12.3456, "12.35"},
                                         {0.5, "0.5"},
                                         {-1234, "-1,234"},
                                         {-1234567, "-1,235,000"},
                                         {0.000001, "0"},
                                         {NAN, ""},
                                     });
}

TEST_F(NumberAbbreviationTest, OtherLocalesUseTheStringTableOfTheInterfaceLanguage) {
    struct LanguageCase {
        const char* language;
        const char* locale;
        std::vector<AbbreviationCase> cases;
    };
    // Language and locale disagree on purpose. With zh-Hans, 12345 is 1.2万 even for en_GB, and
    // with English it is 12K even for zh_TW, so zh_TW does not get the table that zh_CN gets.
    const LanguageCase languages[] = {
        {"en", "en_GB", {{12345, "12K"}, {999999, "1M"}}},
        {"en", "zh_TW", {{12345, "12K"}}},
        {"zh-Hans", "en_GB", {{12345, "1.2万"}, {123456789, "1.2亿"}}},
        {"zh-Hans", "zh_TW", {{12345, "1.2万"}}},
        // No locale at all: the string table too.
        {"zh-Hans", nullptr, {{12345, "1.2万"}}},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(std::string(l.language) + " " + (l.locale ? l.locale : "none"));
        rltest::TempHome fresh;  // the table is built once per process
        core::setPreferredLanguages({l.language});
        core::Locale::setCurrentLocale(core::Locale("en_US"));  // separators stay English
        expectAll(l.locale ? std::optional(core::Locale(l.locale)) : std::nullopt, l.cases);
    }
}

TEST_F(NumberAbbreviationTest, AStringTableWithoutAUsableGroupSizeFallsBackToEnglish) {
    // A null pointer leaves the key out of the JSON; the other entries are present but give no
    // positive number.
    for (const char* size : std::initializer_list<const char*>{nullptr, "0", "-2", "many"}) {
        SCOPED_TRACE(size ? size : "missing");
        rltest::TempHome fresh;
        core::setPreferredLanguages({"en"});
        const auto bundle = fresh.root() / "bundle";
        std::filesystem::create_directories(bundle / "strings");
        std::ofstream table(bundle / "strings" / "en.json");
        // The lower-case k makes the fallback visible: the expected 1.2K can only come from the
        // English suffixes, not from this table.
        table << R"({"NUMBER_FORMAT_SHORT_THOUSAND": "k")";
        if (size) table << R"(, "NUMBER_FORMAT_GROUPING_SIZE": ")" << size << '"';
        table << "}";
        // Flushes the text to disk; without it the JSON could still sit in the stream's buffer
        // when the formatter reads the table.
        table.close();
        core::Bundle::setRoot(bundle);
        EXPECT_EQ(RLNumberFormatter::abbreviationStringWithNumber(1234), "1.2K");
        EXPECT_EQ(RLNumberFormatter::abbreviationStringWithNumber(1234567), "1.2M");
    }
}

// The divisor is ten to the power of the group size: with 2 it is 100, so 1234 gives 12h, and the
// next suffix stands for 10,000, so 123456 gives 12w. Ten to the 400th overflows a double, and the
// number is then written plain.
TEST_F(NumberAbbreviationTest, AGivenGroupSizeAndSuffixList) {
    RLNumberFormatter formatter;
    EXPECT_EQ(formatter.abbreviationString(1234, 2, {"h", "w"}), "12h");
    EXPECT_EQ(formatter.abbreviationString(123456, 2, {"h", "w"}), "12w");
    EXPECT_EQ(formatter.abbreviationString(1234, 0, {"h"}), "1234") << "no groups, nothing to divide by";
    EXPECT_EQ(formatter.abbreviationString(1234, 3, {}), "1,234");
    EXPECT_EQ(formatter.abbreviationString(1234, 400, {"x"}), "1234") << "a power beyond a double";
}

// Unlike the abbreviations above, a zero decimal stays: 10000 is 1.0万. The change to whole numbers
// lies just past 9.5, so 95000 is 9.5万 but 95001, at 9.5001, is already 10万.
TEST_F(NumberAbbreviationTest, ProfileCountsArePlainUpTo9999ThenShortened) {
    struct CountCase {
        const char* language;
        long long count;
        const char* text;
    };
    const CountCase cases[] = {
        {"en", 9999, "9999"},        {"en", -5, "-5"},           {"en", 10000, "10K"},
        {"en", 123456, "123K"},      {"zh-Hans", 9999, "9999"},  {"zh-Hans", 10000, "1.0万"},
        {"zh-Hans", 95000, "9.5万"}, {"zh-Hans", 95001, "10万"}, {"zh-Hans", 1234567, "123万"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.count));
        // The language changes between cases without a new home, so the count text has to follow
        // the current setting on every call.
        core::setPreferredLanguages({c.language});
        EXPECT_EQ(Ostra::localizedStringOfCount(c.count), c.text);
    }
}

}  // namespace
