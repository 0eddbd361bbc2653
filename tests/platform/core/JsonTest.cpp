#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Json.h"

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
        core::Result<Json> parsed = Json();
        EXPECT_NO_THROW(parsed = core::parseJson(c.text));
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().domain, "core.json");
        EXPECT_FALSE(parsed.error().message.empty());
    }
}

TEST(JsonParsing, NumbersAtTheEdgesStillParse) {
    auto big = core::parseJson("[1e308, 18446744073709551615, -9223372036854775808, 1e-400]");
    ASSERT_TRUE(big) << big.error().message;
    EXPECT_EQ((*big)[0].get<double>(), 1e308);
    EXPECT_EQ(core::toId(&(*big)[1]), 18446744073709551615ull);
    EXPECT_EQ(core::toInt(&(*big)[2]), INT64_MIN);
    EXPECT_EQ((*big)[3].get<double>(), 0.0);  // underflow is zero, not an error
}

TEST(JsonParsing, NestingIsLimitedWhereverBracketsCount) {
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
        if (!parsed.ok() && c.text.size() > 1000) {
            EXPECT_NE(parsed.error().message.find("deeper"), std::string::npos) << parsed.error().message;
        }
    }
}

}  // namespace
