// Ids, null-safe lookups, link parameters and text trimming as the JSON
// readers and link handlers use them.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/category/NSArray+SmartGet.h"
#include "app/category/NSDictionary+RLAddition.h"
#include "app/category/NSNumber+idValue.h"
#include "app/category/NSString+Ostra.h"

namespace {

// Numbers and texts follow different rules. A number keeps the full unsigned 64-bit range, and
// 12.9 is cut to 12. A text is read as a signed number: leading blanks and a plus sign are
// skipped, reading stops at the first character that is no digit, and too large a value stays at
// 2^63 - 1. Values of other kinds give 0, apart from true, which gives 1.
TEST(IdValue, ReadsIdsFromNumbersAndTexts) {
    struct Case {
        const char* json;
        uint64_t expected;
    } cases[] = {
        {"18446744073709551615", std::numeric_limits<uint64_t>::max()},  // 2^64-1 as a number stays exact
        {"9007199254740993", 9007199254740993ull},                       // beyond a double's precision
        {"\"123abc\"", 123},
        {"\"  42\"", 42},
        {"\"+7\"", 7},
        {"\"abc\"", 0},
        {"\"\"", 0},
        {"\"9223372036854775808\"", 9223372036854775807ull},  // the text rule saturates at the signed limit
        {"\"99999999999999999999999\"", 9223372036854775807ull},
        {"12.9", 12},
        {"true", 1},
        {"null", 0},
        {"\"<null>\"", 0},
        {"[1]", 0},
        {"{\"id\":1}", 0},
    };
    for (const auto& c : cases) {
        // Parsing keeps each case's JSON type, so 12.9 arrives as a number and "123abc" in quotes
        // as a text.
        Json v = Json::parse(c.json);
        EXPECT_EQ(idValue::idValue(v), c.expected) << c.json;
    }
    // The cast names the pointer overload. A bare nullptr could also stand for a JSON null value.
    EXPECT_EQ(idValue::idValue(static_cast<const Json*>(nullptr)), 0u);
}

TEST(IdValue, NegativeTextWrapsLikeTheSignedParse) {
    // The signed result is turned into an unsigned one, so -1 becomes 2^64 - 1 and -2 becomes 2^64
    // - 2.
    EXPECT_EQ(idValue::idValue(std::string_view("-1")), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(idValue::idValue(Json(-2)), std::numeric_limits<uint64_t>::max() - 1);
}

// JSON null and the text "<null>" count as missing, just like an index past the end. They still
// hold their places: the 3 after them is found at index 3.
TEST(SmartGet, IndexAtOrPastTheCountIsNil) {
    Json a = Json::parse(R"(["x", null, "<null>", 3])");
    ASSERT_NE(SmartGet::objectOrNilAtIndex(a, 0), nullptr);
    EXPECT_EQ(*SmartGet::objectOrNilAtIndex(a, 3), 3);
    EXPECT_EQ(SmartGet::objectOrNilAtIndex(a, a.size()), nullptr);
    EXPECT_EQ(SmartGet::objectOrNilAtIndex(a, 1), nullptr);
    EXPECT_EQ(SmartGet::objectOrNilAtIndex(a, 2), nullptr);
    EXPECT_EQ(SmartGet::objectOrNilAtIndex(Json::object(), 0), nullptr);  // not an array
    EXPECT_EQ(*SmartGet::firstObject(a), "x");
    EXPECT_EQ(SmartGet::firstObject(Json::array()), nullptr);

    // Vectors of shared pointers follow the same rule and give an empty pointer past the end.
    std::vector<std::shared_ptr<int>> objects{std::make_shared<int>(5)};
    EXPECT_EQ(*SmartGet::objectOrNilAtIndex(objects, 0), 5);
    EXPECT_EQ(SmartGet::objectOrNilAtIndex(objects, 1), nullptr);
    EXPECT_EQ(SmartGet::firstObject(std::vector<std::shared_ptr<int>>{}), nullptr);
}

// Absent keys, JSON null and the text "<null>" all give the caller's default; the OrNil variant
// gives a null pointer instead.
TEST(RLAddition, MissingValuesGiveTheDefault) {
    Json d = Json::parse(R"({"a": 1, "n": null, "s": "<null>", "e": ""})");
    EXPECT_EQ(RLAddition::objectForKey(d, "a", 9), 1);
    EXPECT_EQ(RLAddition::objectForKey(d, "n", 9), 9);
    EXPECT_EQ(RLAddition::objectForKey(d, "s", 9), 9);
    EXPECT_EQ(RLAddition::objectForKey(d, "absent", "x"), "x");
    EXPECT_EQ(RLAddition::objectForKey(d, "e", "x"), "");  // an empty text is a value
    EXPECT_EQ(RLAddition::objectForKeyOrNil(d, "n"), nullptr);
    ASSERT_NE(RLAddition::objectForKeyOrNil(d, "a"), nullptr);
    EXPECT_EQ(RLAddition::objectForKeyOrNil(Json::array({1}), "a"), nullptr);  // not a dictionary
    EXPECT_EQ(RLAddition::objectForKeyOrNil(Json("text"), "a"), nullptr);
}

// The value ends at the next "&" or at the end of the text, and its escapes are decoded, while "+"
// stays a plus. An empty value gives an empty text. An absent parameter and a broken escape both
// give none, so a caller cannot tell those two apart.
TEST(Ostra, ReadsQueryParameters) {
    struct Case {
        const char* url;
        const char* param;
        std::optional<std::string> expected;
    } cases[] = {
        {"a=1&b=2", "b", "2"},
        {"a=1&b=2", "a", "1"},
        {"a=1&b=2", "c", std::nullopt},
        {"a=x%20y", "a", "x y"},
        {"http://h/p?uid=5&id=7", "id", "5"},  // plain text search finds "uid=" first
        {"x://h?q=%E6%97%85%E8%A1%8C", "q", "旅行"},
        {"a=&b=2", "a", ""},
        {"a=1+2", "a", "1+2"},
        {"a=%zz", "a", std::nullopt},
        {"a=%4", "a", std::nullopt},
        {"a=%FF%FE", "a", std::nullopt},  // not UTF-8
        {"", "a", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ostra::getValueStringFromUrl(c.url, c.param), c.expected) << c.url << " / " << c.param;
}

TEST(Ostra, DecodesEveryEscapeAsUtf8) {
    // The leading %25 becomes "%", and the 252F after it is copied as it stands. The result is not
    // scanned again.
    EXPECT_EQ(Ostra::URLDecode("%25252F"), "%252F");  // one level only
    EXPECT_EQ(Ostra::URLDecode("%2f%2F"), "//");
    EXPECT_EQ(Ostra::URLDecode("%C3%A9t%C3%A9"), "été");
    // The decoded bytes must form valid UTF-8, or there is no text at all. C3 announces a second
    // byte that never comes.
    EXPECT_EQ(Ostra::URLDecode("%C3"), std::nullopt);      // cut multi-byte sequence
    EXPECT_EQ(Ostra::URLDecode("%ED%A0%80"), std::nullopt);  // a lone surrogate
    EXPECT_EQ(Ostra::URLDecode("%C0%AF"), std::nullopt);     // overlong "/"
    // A "%" needs two hex digits after it; with none, the whole decode fails and "abc" is not
    // returned.
    EXPECT_EQ(Ostra::URLDecode("abc%"), std::nullopt);
}

TEST(Ostra, TrimsSpacesAndTabsButKeepsLineBreaks) {
    EXPECT_EQ(Ostra::stringBytrimmingWhiteSpaces(" \t hello world \t"), "hello world");
    // A line break at either end is not trimmed.
    EXPECT_EQ(Ostra::stringBytrimmingWhiteSpaces("\nhi\n"), "\nhi\n");
    // The ideographic space takes three bytes in UTF-8 and the no-break space two, so trimming has
    // to work on whole characters.
    EXPECT_EQ(Ostra::stringBytrimmingWhiteSpaces("\u3000旅行\u00a0"), "旅行");
    EXPECT_EQ(Ostra::stringBytrimmingWhiteSpaces("   "), "");
    EXPECT_EQ(Ostra::stringBytrimmingWhiteSpaces(""), "");
    // A single two-byte letter must come out whole; trimming byte by byte could cut it.
    EXPECT_EQ(Ostra::stringBytrimmingWhiteSpaces("é"), "é");
}

}  // namespace
