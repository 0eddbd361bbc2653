// Comments and travel products: the readers.
#include <gtest/gtest.h>

#include "app/model/OstraCommentInfo.h"
#include "app/model/RLProduct.h"
#include "tests/support/TempHome.h"

namespace {

// Feeds small JSON texts to the comment and product readers and checks the objects they build.
// Each test parses its input, passes it to a static factory and compares the fields, with null,
// "<null>" texts and values of the wrong type among the inputs. An unusable field leaves its
// default while the object is still made; the product factory gives nothing only when the input
// itself is null or an array.
class SmallModelsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the tests don't share this object.
    rltest::TempHome home;
};

TEST_F(SmallModelsTest, CommentReadsAuthorIdTextAndDate) {
    struct Case {
        const char* name;
        const char* json;
        uint64_t id;
        std::optional<std::string> text;
        std::optional<double> date;
        uint64_t author;
    };
    // The two large ids catch a detour through a double: 9007199254740993 is 2^53 + 1 and would
    // round to 9007199254740992, while 18446744073709551615 is the largest uint64_t.
    const Case cases[] = {
        {"complete", R"({"id": 12, "comment": "Nice", "date_added": 1400000000.5, "user": {"id": 3, "name": "A"}})", 12,
         "Nice", 1400000000.5, 3},
        {"id beyond 32 bits as text", R"({"id": "9007199254740993", "comment": "x"})", 9007199254740993ULL, "x",
         std::nullopt, 0},
        {"id beyond 2^53 as number", R"({"id": 18446744073709551615})", 18446744073709551615ULL, std::nullopt,
         std::nullopt, 0},
        {"date as text", R"({"date_added": "1400000001"})", 0, std::nullopt, 1400000001.0, 0},
        {"nulls", R"({"id": null, "comment": null, "date_added": null, "user": null})", 0, std::nullopt, std::nullopt, 0},
        {"<null>", R"({"id": "<null>", "comment": "<null>", "date_added": "<null>", "user": "<null>"})", 0,
         std::nullopt, std::nullopt, 0},
        {"wrong types", R"({"id": [1], "comment": {"a": 1}, "date_added": {"t": 1}, "user": 5})", 0, std::nullopt,
         std::nullopt, 0},
        {"empty", R"({})", 0, std::nullopt, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto comment = OstraCommentInfo::commentInfoFromDict(Json::parse(c.json));
        // A failed ASSERT leaves the whole test, so the dereferences below never meet a null and
        // later rows are not tried.
        ASSERT_TRUE(comment);
        EXPECT_EQ(comment->commentId, c.id);
        EXPECT_EQ(comment->text, c.text);
        // A row without a date expects none at all, which a date of zero seconds would fail.
        if (c.date)
            EXPECT_EQ(comment->date, core::Date(*c.date));
        else
            EXPECT_FALSE(comment->date);
        ASSERT_TRUE(comment->userInfo) << "always an author object";
        EXPECT_EQ(comment->userInfo->userId, c.author);
        // No row supplies these two, so they must hold their defaults even for an empty
        // dictionary.
        EXPECT_EQ(comment->type, 1);
        EXPECT_FALSE(comment->inEditing);
    }
}

TEST_F(SmallModelsTest, ProductReadsItsKeysAndKeepsPricesAsTexts) {
    auto product = RLProduct::productInfoFromDict(Json::parse(R"({
        "icon_type": "seckill", "cover": "http://img.test/p.jpg", "title": "Lake tour",
        "depart_place": "Hangzhou", "market_price": "1299.50", "min_price": "999.00",
        "url": "http://shop.test/p/1"})"));
    ASSERT_TRUE(product);
    EXPECT_TRUE(product->isSeckill);
    ASSERT_TRUE(product->coverUrl);
    EXPECT_EQ(product->coverUrl->absoluteString(), "http://img.test/p.jpg");
    EXPECT_EQ(product->title, "Lake tour");
    EXPECT_EQ(product->depart_place, "Hangzhou");
    EXPECT_EQ(product->market_price, "1299.50");
    EXPECT_EQ(product->min_price, "999.00");
    ASSERT_TRUE(product->url);
    EXPECT_EQ(product->url->absoluteString(), "http://shop.test/p/1");

    // Reading again overwrites every property.
    product->setWithDict(Json{{"icon_type", "Seckill"}});
    // The flag was true from the first reading, and "Seckill" with a capital must turn it off: the
    // match is case-sensitive.
    EXPECT_FALSE(product->isSeckill);
    // The second dictionary lacks these keys, so values left from the first reading would show
    // here.
    EXPECT_FALSE(product->coverUrl);
    EXPECT_EQ(product->title, "");
    EXPECT_FALSE(product->url);
}

TEST_F(SmallModelsTest, ProductWithoutValuesHasNoAddresses) {
    for (const char* json : {R"({})", R"({"icon_type": null, "cover": null, "url": null, "title": null})",
                             R"({"icon_type": "<null>", "cover": "<null>", "url": "<null>"})",
                             R"({"icon_type": 1, "cover": ["x"], "url": {"a": 1}, "min_price": [1]})",
                             R"({"cover": "", "url": "not a url"})"}) {
        SCOPED_TRACE(json);
        auto product = RLProduct::productInfoFromDict(Json::parse(json));
        ASSERT_TRUE(product);
        EXPECT_FALSE(product->isSeckill);
        EXPECT_FALSE(product->coverUrl) << "never a URL made of \"(null)\"";
        EXPECT_FALSE(product->url);
        // An array as the price, as in the fourth input, gives an empty text just as a missing key
        // does.
        EXPECT_EQ(product->min_price, "");
    }
    EXPECT_FALSE(RLProduct::productInfoFromDict(nullptr));
    EXPECT_FALSE(RLProduct::productInfoFromDict(Json(nullptr)));
    // An empty array is refused, though the empty object above still gives a product.
    EXPECT_FALSE(RLProduct::productInfoFromDict(Json::array()));
}

}  // namespace
