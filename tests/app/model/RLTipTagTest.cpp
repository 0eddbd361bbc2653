// Tip tags: built-in names, readers and archives across languages.
#include <gtest/gtest.h>

#include "app/model/RLTipTag.h"
#include "platform/core/Bundle.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Settings.h"
#include "tests/support/TempHome.h"

namespace {

// Members are built before the constructor body runs, so the temporary home is in place by the
// time English is set as the preferred language.
class RLTipTagTest : public ::testing::Test {
protected:
    RLTipTagTest() { core::setPreferredLanguages({"en"}); }
    rltest::TempHome home;
};

TEST_F(RLTipTagTest, BuiltInTypesAnswerTheirLocalisedName) {
    // Ordered by type: entry i belongs to type i + 2, so type 2 is "TIP_TAG_ALL" and type 11
    // "TIP_TAG_HELP". A key put elsewhere shifts the later ones.
    const char* keys[] = {"TIP_TAG_ALL",  "TIP_TAG_SHOPPING", "TIP_TAG_WEATHER", "TIP_TAG_TRAFFIC", "TIP_TAG_VIEW",
                          "TIP_TAG_FOOD", "TIP_TAG_SLEEP",    "TIP_TAG_VISA",    "TIP_TAG_LANG",    "TIP_TAG_HELP"};
    for (int type = 2; type < 12; ++type) {
        SCOPED_TRACE(type);
        auto tag = RLTipTag::tipTagWithType(type, "typed by someone");
        EXPECT_TRUE(tag->isBuiltInTag());
        EXPECT_EQ(tag->tagName(), core::localized(keys[type - 2]));
        // A lookup that handed back its key would pass the line above, so this one rules that out.
        EXPECT_NE(tag->tagName(), keys[type - 2]) << "the key has a text in the table";
    }
    // The one literal text: in the loop both sides could be wrong together. Type 7 is entry 5,
    // "TIP_TAG_FOOD".
    EXPECT_EQ(RLTipTag::tipTagWithType(7, std::nullopt)->tagName(), "Food");
    // 1 and 12 are the nearest neighbours of the built-in range 2 to 11.
    for (int type : {-1, 0, 1, 12, 1000}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(RLTipTag::tipTagWithType(type, "mine")->isBuiltInTag());
        EXPECT_EQ(RLTipTag::tipTagWithType(type, "mine")->tagName(), "mine");
        EXPECT_FALSE(RLTipTag::tipTagWithType(type, std::nullopt)->tagName());
        EXPECT_FALSE(RLTipTagNameForType(type));
    }
}

TEST_F(RLTipTagTest, ReaderTakesTheLow32BitsOfTheIdAndTheName) {
    struct Case {
        const char* json;
        int type;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {R"({"id": "5", "name": "traffic"})", 5, "traffic"},
        {R"({"id": 4294967299, "name": "x"})", 3, "x"},  // 2^32 + 3
        {R"({"id": "4294967299"})", 3, std::nullopt},
        {R"({"id": 20, "name": null})", 20, std::nullopt},
        {R"({"id": null, "name": "<null>"})", 0, std::nullopt},
        {R"({"id": [1], "name": {"a": 1}})", 0, std::nullopt},
        {R"({})", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto tag = RLTipTag::tipTagFromDict(Json::parse(c.json));
        EXPECT_EQ(tag->tagType, c.type);
        // Ids 5 and 3 are built-in types, so the names in those rows are not compared.
        if (!tag->isBuiltInTag()) {
            EXPECT_EQ(tag->tagName(), c.name);
        }
    }
}

TEST_F(RLTipTagTest, ArchivedBuiltInTagShowsTheReadingLanguagesName) {
    std::vector<std::shared_ptr<RLTipTag>> tags{RLTipTag::tipTagWithType(7, std::nullopt),
                                                RLTipTag::tipTagWithType(-1, "night market")};
    auto data = core::KeyedArchiver::archivedDataWithRootObject(tags);
    ASSERT_TRUE(data.ok());
    // The language changes between writing and reading, so a name stored with the tag would still
    // read "Food" below. The second tag has only its typed name and must keep it.
    core::setPreferredLanguages({"zh-Hans"});
    auto back = core::KeyedUnarchiver::unarchiveArrayOfClassWithData<RLTipTag>(*data);
    ASSERT_TRUE(back.ok());
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[0]->tagType, 7);
    EXPECT_EQ((*back)[0]->tagName(), "美食");
    EXPECT_EQ((*back)[1]->tagType, -1);
    EXPECT_EQ((*back)[1]->tagName(), "night market");
}

}  // namespace
