// Experience, level and passport models: readers and archives.
#include <gtest/gtest.h>

#include "app/model/OstraPlaceCountry.h"
#include "app/people/OstraPassportInfo.h"
#include "app/model/RLUserExperience.h"
#include "app/model/RLUserLevel.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "tests/support/TempHome.h"

namespace {

// Feeds JSON to the models' dictionary readers and checks the objects that come out, then sends
// passports through the keyed archiver and back. Malformed input matters as much as good input
// here: the readers must still return an object, with zero, an empty string or an empty optional
// in place of what could not be read. A new fixture, and with it a new temporary home, is built
// for each test.
class PeopleModelsTest : public ::testing::Test {
protected:
    rltest::TempHome home;
};

TEST_F(PeopleModelsTest, ExperienceAndLevelReadTheirDictionaries) {
    struct Case {
        const char* name;
        const char* json;
        int points;
        int level;
        // Optional, so that a missing name is told apart from an empty one.
        std::optional<std::string> levelName;
    };
    // Numbers are accepted as numbers or as digits in a string ("35" gives 35), while null, arrays
    // and plain strings in their place count as 0. The text "<null>" is treated like a real null,
    // and losing the name does not cost the level its number.
    const Case cases[] = {
        {"complete", R"({"value": 1200, "level_info": {"value": 4, "name": "Wanderer"}})", 1200, 4, "Wanderer"},
        {"numbers as texts", R"({"value": "35", "level_info": {"value": "2", "name": "Walker"}})", 35, 2, "Walker"},
        {"null level name keeps the number", R"({"value": 5, "level_info": {"value": 1, "name": null}})", 5, 1,
         std::nullopt},
        {"<null> level name", R"({"value": 5, "level_info": {"value": 1, "name": "<null>"}})", 5, 1, std::nullopt},
        {"no level_info", R"({"value": 7})", 7, 0, std::nullopt},
        {"level_info null", R"({"value": null, "level_info": null})", 0, 0, std::nullopt},
        {"wrong types", R"({"value": [1], "level_info": "high"})", 0, 0, std::nullopt},
        {"not a dictionary", R"("experience")", 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto experience = RLUserExperience::experienceFromDict(Json::parse(c.json));
        ASSERT_TRUE(experience);
        EXPECT_EQ(experience->experienceValue, c.points);
        // The level object exists even when level_info is absent or of the wrong type, so its
        // value reads as 0 without a null check first.
        ASSERT_TRUE(experience->levelInfo);
        EXPECT_EQ(experience->levelInfo->levelValue, c.level);
        EXPECT_EQ(experience->levelInfo->levelName, c.levelName);
    }
}

TEST_F(PeopleModelsTest, PassportDestinationIsACountryWithTheStampsValues) {
    auto passport = OstraPassportInfo::passportInfoFromDict(
        Json::parse(R"({"name": "Hong Kong", "icon": "http://img.test/hk.png", "code": "HK"})"));
    ASSERT_TRUE(passport);
    EXPECT_EQ(passport->name, "Hong Kong");
    ASSERT_TRUE(passport->iconUrl);
    EXPECT_EQ(passport->iconUrl->absoluteString(), "http://img.test/hk.png");
    // The cast proves the concrete class: the code compared below is expected on a country built
    // from the stamp's own name, icon and code.
    auto country = std::dynamic_pointer_cast<OstraPlaceCountry>(passport->destination);
    ASSERT_TRUE(country);
    EXPECT_EQ(country->placeType(), 1);
    EXPECT_EQ(country->code, "HK");
    EXPECT_EQ(country->name, "Hong Kong");
    EXPECT_EQ(country->iconUrl, passport->iconUrl);
    EXPECT_TRUE(OstraPassportInfo::isAreaCode("HK"));
    EXPECT_TRUE(OstraPassportInfo::isAreaCode("MO"));
    EXPECT_FALSE(OstraPassportInfo::isAreaCode("JP"));
}

TEST_F(PeopleModelsTest, PassportToleratesMissingAndWrongValues) {
    // In turn: keys absent, keys null, the text "<null>", values of the wrong type, and a root
    // that is an array instead of a dictionary.
    for (const char* json : {R"({})", R"({"name": null, "icon": null, "code": null})",
                             R"({"name": "<null>", "icon": "<null>", "code": "<null>"})",
                             R"({"name": {"a": 1}, "icon": ["x"], "code": [1]})", R"([])"}) {
        SCOPED_TRACE(json);
        auto passport = OstraPassportInfo::passportInfoFromDict(Json::parse(json));
        ASSERT_TRUE(passport) << "never nil";
        // The fallbacks differ: the name becomes an empty string, while the destination's code
        // stays unset.
        EXPECT_EQ(passport->name, "");
        EXPECT_FALSE(passport->iconUrl) << "no icon URL from a missing value";
        ASSERT_TRUE(passport->destination);
        EXPECT_EQ(passport->destination->placeType(), 1);
        EXPECT_FALSE(passport->destination->code);
    }
}

TEST_F(PeopleModelsTest, PassportArchiveRoundTripKeepsNameIconAndDestination) {
    auto passport = OstraPassportInfo::passportInfoFromDict(
        Json::parse(R"({"name": "Japan", "icon": "http://img.test/jp.png", "code": "JP"})"));
    // The second stamp has no icon, so the archive also has to carry an absent URL.
    std::vector<std::shared_ptr<OstraPassportInfo>> list{
        passport, OstraPassportInfo::passportInfoFromDict(Json{{"name", "Macau"}, {"code", "MO"}})};
    auto data = core::KeyedArchiver::archivedDataWithRootObject(list);
    ASSERT_TRUE(data.ok());
    auto back = core::KeyedUnarchiver::unarchiveArrayOfClassWithData<OstraPassportInfo>(*data);
    ASSERT_TRUE(back.ok());
    // Stops the test on a wrong count, since the indexing below would otherwise run past the end.
    ASSERT_EQ(back->size(), 2u);
    auto restored = (*back)[0];
    EXPECT_EQ(restored->name, "Japan");
    EXPECT_EQ(restored->iconUrl, passport->iconUrl);
    // The destination must come back as a country, not merely as a general place, or its code
    // would be lost on the way through the archive.
    auto country = std::dynamic_pointer_cast<OstraPlaceCountry>(restored->destination);
    ASSERT_TRUE(country);
    EXPECT_EQ(country->code, "JP");
    EXPECT_EQ(country->name, "Japan");
    EXPECT_EQ((*back)[1]->name, "Macau") << "the order is kept";
}

}  // namespace
