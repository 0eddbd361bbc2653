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

}  // namespace
