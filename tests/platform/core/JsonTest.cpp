/*
 * Feeds core::parseJson good and bad texts and checks that the outcome comes back as a
 * core::Result, with no exception thrown. The plain parse has a fixed nesting limit; the form that
 * takes a budget also bounds how many values and how many bytes one parse may make. Going past a
 * budget has its own error code, so a caller can tell it from malformed text.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "platform/core/JsonDepth.h"

namespace {

TEST(JsonParsing, EveryKindOfBadInputIsAFailedParseNotAnException) {
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"syntax", "{\"a\": }"},
        {"truncated", "{\"a\": [1, 2"},
        {"empty", ""},
        {"trailing garbage", "{} x"},
        {"broken UTF-8", std::string("\"\xff\xfe\"")},
        {"number beyond a double", "{\"localid\": 1e400}"},
        {"negative number beyond a double", "[-1e400]"},
        {"number just beyond a double", "1.8e308"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts out as a success, so the failure asserted below can come only from the parse.
        core::Result<Json> parsed = Json();
        EXPECT_NO_THROW(parsed = core::parseJson(c.text));
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().domain, "core.json");
        EXPECT_FALSE(parsed.error().message.empty());
    }
}

TEST(JsonParsing, NumbersAtTheEdgesStillParse) {
    // The two integers are the largest unsigned and the smallest signed 64-bit value; neither fits
    // the other's type, and 18446744073709551615 would be rounded if read as a double.
    auto big = core::parseJson("[1e308, 18446744073709551615, -9223372036854775808, 1e-400]");
    ASSERT_TRUE(big) << big.error().message;
    EXPECT_EQ((*big)[0].get<double>(), 1e308);
    EXPECT_EQ(core::toId(&(*big)[1]), 18446744073709551615ull);
    EXPECT_EQ(core::toInt(&(*big)[2]), INT64_MIN);
    EXPECT_EQ((*big)[3].get<double>(), 0.0);  // underflow is zero, not an error
}

TEST(JsonParsing, NestingIsLimitedWhereverBracketsCount) {
    // Repeats open, then inner, then close: nested(2, "[", "]") gives [[1]]. An opener holding two
    // brackets adds two levels a turn, which is why the mixed case halves the depth.
    auto nested = [](int depth, const char* open, const char* close, const std::string& inner = "1") {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        text += inner;
        for (int i = 0; i < depth; ++i) text += close;
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
        bool parses;
    };
    const std::vector<Case> cases = {
        {"arrays at the limit", nested(core::kMaxJsonDepth, "[", "]"), true},
        {"objects at the limit", nested(core::kMaxJsonDepth, "{\"a\":", "}"), true},
        {"arrays one beyond", nested(core::kMaxJsonDepth + 1, "[", "]"), false},
        {"mixed one beyond", nested((core::kMaxJsonDepth + 1) / 2 + 1, "[{\"a\":", "}]"), false},
        {"fifty thousand levels", nested(50000, "[", "]"), false},
        {"a hundred thousand levels, never closed", std::string(100000, '['), false},
        // Brackets inside texts, escaped quotes included, are no nesting.
        {"brackets in a text", "[\"" + std::string(100000, '[') + "\\\"{{\"]", true},
        {"closers first do not lend depth", std::string(1000, ']') + nested(core::kMaxJsonDepth + 1, "[", "]"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::Result<Json> parsed = Json();
        EXPECT_NO_THROW(parsed = core::parseJson(c.text));
        EXPECT_EQ(parsed.ok(), c.parses) << (parsed.ok() ? std::string() : parsed.error().message);
        // The message must name the depth even where the text is bad syntax too, as with the
        // unclosed brackets or the leading closers. For those closers, a count that fell below
        // zero would let later openers pass the limit unseen.
        if (!parsed.ok() && c.text.size() > 1000) {
            EXPECT_NE(parsed.error().message.find("deeper"), std::string::npos) << parsed.error().message;
        }
    }
}

// A budget bounds what one parse may make: within it the value is the plain
// parse's, past it the parse stops with kJsonOverBudget; bad input stays an
// ordinary parse error.
TEST(JsonParsing, ABudgetBoundsValuesMemoryAndNesting) {
    auto repeated = [](const std::string& item, int count) {
        std::string text = "[";
        for (int i = 0; i < count; ++i) text += (i ? "," : "") + item;
        return text + "]";
    };
    // In this order the bounds are values, bytes and depth. The array counts as a value itself, so
    // 999 zeros make 1000 and pass, while 1000 zeros make 1001. Four texts of 60,000 bytes are
    // 240,000 and three keys of 70,000 are over 210,000, both past 200,000.
    const core::JsonBudget budget{1000, 200'000, 8};
    struct Case {
        const char* what;
        std::string text;
        int code;  // 0: parses
        // An empty phrase is found in any message, so cases that leave it out check no wording.
        const char* says = "";
    };
    const std::vector<Case> cases = {
        {"a page within", R"({"items":[{"id":1,"name":"Lin","tags":["a","b"]},{"id":2,"x":1.5,"y":null,"z":true}]})", 0},
        {"values at the bound", repeated("0", 999), 0},
        {"values one past", repeated("0", 1000), core::kJsonOverBudget, "values"},
        {"empty objects by the million", repeated("{}", 1'000'000), core::kJsonOverBudget, "values"},
        {"few values, long texts", repeated("\"" + std::string(60'000, 'x') + "\"", 4), core::kJsonOverBudget,
         "bytes"},
        {"few values, long keys", "{" + std::string("\"") + std::string(70'000, 'k') + "1\":0,\"" +
                                        std::string(70'000, 'k') + "2\":0,\"" + std::string(70'000, 'k') + "3\":0}",
         core::kJsonOverBudget, "bytes"},
        {"nesting at the bound", "[[[[[[[[1]]]]]]]]", 0},
        {"nesting one past", "[[[[[[[[[1]]]]]]]]]", core::kJsonOverBudget, "deeper"},
        {"bad JSON within", "[1, 2", 3840},
        {"a number beyond a double", "[1e400]", 3840},
        {"broken UTF-8", std::string("[\"\xff\"]"), 3840},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::Result<Json> parsed = Json();
        EXPECT_NO_THROW(parsed = core::parseJson(c.text, budget));
        if (c.code == 0) {
            ASSERT_TRUE(parsed) << parsed.error().message;
            // Compares with the parse without a budget, so the limits cannot change what is built
            // from a text within them.
            EXPECT_EQ(*parsed, *core::parseJson(c.text)) << "the same value as the plain parse";
            continue;
        }
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().domain, "core.json");
        EXPECT_EQ(parsed.error().code, c.code) << parsed.error().message;
        EXPECT_NE(parsed.error().message.find(c.says), std::string::npos) << parsed.error().message;
    }
}

}  // namespace
