// The stand-in answers in the reader's language, as the service does: the
// same request asked in English and in Chinese gets its place names,
// section titles, level names and pages in that language, while the English
// name of a place stays where the app reads it.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include <regex>

#include "platform/core/Json.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Language.h"

namespace standintest {
namespace {

bool hasHan(const std::string& text) {
    // The CJK blocks start at U+2E80: three-byte sequences led by E2 BA and beyond.
    for (size_t i = 0; i + 2 < text.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(text[i]), b1 = static_cast<unsigned char>(text[i + 1]);
        if ((b0 == 0xE2 && b1 >= 0xBA) || (b0 >= 0xE3 && b0 <= 0xE9)) return true;
    }
    return false;
}

const Json& sectionOf(const Json& answer, const std::string& index) {
    for (const auto& element : core::arrayValue(answer, "elements"))
        if (core::stringValue(element, "index") == index) return element;
    static const Json none = Json::object();
    return none;
}

struct Asked {
    const char* what;
    std::vector<std::pair<std::string, std::string>> headers;
    bool chinese;
};

const Asked kAsked[] = {
    {"newer stack, English", {{"Accept-Language", "en;q=1"}}, false},
    {"newer stack, Chinese", {{"Accept-Language", "zh-Hans;q=1, en;q=0.9"}}, true},
    {"web view, Chinese", {{"Accept-Language", "zh-CN,zh;q=0.9"}}, true},
    {"older stack, Chinese", {{"User-Agent", "Roamlight/3.2/zh (iPhone; iPhone OS7.1)"}}, true},
    {"older stack, English", {{"User-Agent", "Roamlight/3.2/en (iPhone; iPhone OS7.1)"}}, false},
    {"nothing said", {}, false},
};

class StandInLanguage : public ::testing::Test {
protected:
    rltest::TempHome home;
    StandIn api;
    Client client{api.baseUrl()};
};

TEST_F(StandInLanguage, PlacesAndSectionTitlesOfTheDestinationHome) {
    for (const auto& asked : kAsked) {
        SCOPED_TRACE(asked.what);
        client.headers = asked.headers;
        const Json answer = jsonOf(client.get("destination/v3/"));
        const Json& countries = sectionOf(answer, "countries");
        ASSERT_FALSE(core::arrayValue(countries, "data").empty());
        EXPECT_EQ(core::stringValue(countries, "title"), asked.chinese ? "国家" : "Countries");
        EXPECT_EQ(core::stringValue(sectionOf(answer, "cities"), "title"), asked.chinese ? "城市" : "Cities");
        bool sawSwitzerland = false;
        for (const auto& place : core::arrayValue(countries, "data")) {
            const std::string name = core::stringValue(place, "name");
            const std::string english = core::stringValue(place, "name_en");
            EXPECT_FALSE(hasHan(english)) << english << ": the English name stays English";
            if (english == "Switzerland") {
                sawSwitzerland = true;
                EXPECT_EQ(name, asked.chinese ? "瑞士" : "Switzerland");
            }
            if (!asked.chinese) {
                EXPECT_EQ(name, english);
            }
        }
        EXPECT_TRUE(sawSwitzerland);
        for (const auto& city : core::arrayValue(sectionOf(answer, "cities"), "data"))
            EXPECT_EQ(hasHan(core::stringValue(city, "name")), asked.chinese) << core::stringValue(city, "name");
    }
}

TEST_F(StandInLanguage, FeaturedSectionsAndLevelNames) {
    for (const auto& asked : kAsked) {
        SCOPED_TRACE(asked.what);
        client.headers = asked.headers;
        const Json featured = jsonOf(client.get("featured/"));
        size_t titled = 0;
        for (const auto& element : core::arrayValue(featured, "elements")) {
            const std::string title = core::stringValue(element, "title");
            if (title.empty()) continue;
            ++titled;
            EXPECT_EQ(hasHan(title), asked.chinese) << title;
        }
        EXPECT_GE(titled, 5u);
        // The service's own content of the sections too, whatever blanks a title carries.
        size_t clubs = 0;
        for (const auto& element : core::arrayValue(featured, "elements"))
            for (const auto& club : core::intValue(element, "type") == 7 ? core::arrayValue(element, "data") : Json::array()) {
                ++clubs;
                EXPECT_EQ(hasHan(core::stringValue(club, "title")), asked.chinese) << core::stringValue(club, "title");
            }
        EXPECT_GT(clubs, 0u);
        const Json user = jsonOf(client.get("users/1/"));
        const std::string level = core::stringValue(core::objectValue(core::objectValue(user, "experience"), "level_info"), "name");
        ASSERT_FALSE(level.empty());
        EXPECT_EQ(hasHan(level), asked.chinese) << level;
        // The user's own name is theirs, in every language.
        EXPECT_EQ(core::stringValue(user, "name"), demoUser().name);
    }
}

TEST_F(StandInLanguage, TheDealsPageAndErrors) {
    for (const auto& asked : kAsked) {
        SCOPED_TRACE(asked.what);
        client.headers = asked.headers;
        const std::string page = client.get("tp/list/").bodyText();
        EXPECT_NE(page.find(asked.chinese ? "<title>旅行特价</title>" : "<title>Travel deals</title>"), std::string::npos);
        EXPECT_NE(page.find(asked.chinese ? "湖畔三日" : "3 days by the lakes"), std::string::npos);
        EXPECT_NE(page.find("app:jump:trip:"), std::string::npos) << "links stay as they are";
        const std::string clubs = client.get("pages/clubs/?club=Japan").bodyText();
        EXPECT_NE(clubs.find(asked.chinese ? "<p>日本</p>" : "<p>Japan</p>"), std::string::npos) << clubs;
        // The pickers' labels too; the links keep their English keys.
        EXPECT_EQ(clubs.find("徒步") != std::string::npos, asked.chinese) << clubs;
        size_t english = 0;
        for (size_t at = clubs.find("Hiking"); at != std::string::npos; at = clubs.find("Hiking", at + 1)) ++english;
        EXPECT_EQ(english, asked.chinese ? 1u : 2u) << clubs;
        const auto missing = client.get("destination/place/3/999999/");
        EXPECT_EQ(hasHan(core::stringValue(jsonOf(missing), "prompt")), asked.chinese) << missing.bodyText();
        // What an account form shows under its own title when the service refuses.
        const std::vector<std::pair<std::string, Pairs>> refused = {
            {"accounts/signup/", {{"email", "no-at-sign"}, {"username", "newcomer"}, {"password", "secret1"}}},
            {"accounts/signup/", {{"email", "other@roamlight.test"}, {"username", "d"}, {"password", "secret1"}}},
            {"accounts/signup/", {{"email", "other@roamlight.test"}, {"username", "demo"}, {"password", "secret1"}}},
            {"accounts/signup/", {{"email", "other@roamlight.test"}, {"username", "newcomer"}, {"password", ""}}},
            {"accounts/signup/", {{"email", "other@roamlight.test"}, {"username", "newcomer"}, {"password", "abc"}}},
            {"accounts/login/", {{"username", "demo"}, {"password", "not-the-password"}}},
            {"accounts/login/", {{"username", ""}, {"password", ""}}},
        };
        for (const auto& [path, form] : refused) {
            const auto answer = client.post(path, form);
            EXPECT_EQ(answer.statusCode / 100, 4) << path << ": " << answer.bodyText();
            const std::string prompt = core::stringValue(jsonOf(answer), "prompt");
            EXPECT_FALSE(prompt.empty()) << path;
            EXPECT_EQ(hasHan(prompt), asked.chinese) << path << ": " << prompt;
        }
    }
}

// A point named after its kind and its town ("Viewpoint, Luzern") is said
// whole in Chinese, never as a Chinese town after an English word.
// The inbox's earlier notifications: the summaries the service writes are
// in the reader's language (what users wrote stays as written).
TEST_F(StandInLanguage, TheInboxHistorySummaries) {
    const std::pair<std::string, std::string> summaries[] = {{"liked 3 of your photos", "喜欢了你的3张照片"},
                                                             {"commented on your trip", "评论了你的旅程"},
                                                             {"sent you 2 messages", "给你发了2条私信"},
                                                             {"is following you", "关注了你"},
                                                             {"liked your trip", "喜欢了你的旅程"}};
    ASSERT_EQ(client.signIn(demoUser().name, demoUser().password).statusCode, 200);
    for (const auto& asked : kAsked) {
        SCOPED_TRACE(asked.what);
        client.headers = asked.headers;
        std::set<std::string> read;
        for (int start = 0; start < 200; start += 20) {
            const Json page =
                jsonOf(client.get("accounts/notifications/history/group/?start=" + std::to_string(start)));
            for (const auto& item : core::arrayValue(page, "items")) read.insert(core::stringValue(item, "summary"));
            if (!core::boolValue(page, "more")) break;
        }
        for (const auto& [english, chinese] : summaries) {
            EXPECT_EQ(read.count(asked.chinese ? chinese : english), 1u) << english;
            EXPECT_EQ(read.count(asked.chinese ? english : chinese), 0u) << english;
        }
    }
}

// Every string of a JSON answer, at any depth, but those under keys ending
// "_en" (a place's English name, kept in both languages).
void collectTexts(const Json& value, std::set<std::string>& out) {
    if (value.is_string()) {
        out.insert(value.get<std::string>());
    } else if (value.is_array()) {
        for (const auto& item : value) collectTexts(item, out);
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            if (!it.key().ends_with("_en")) collectTexts(it.value(), out);
    }
}

// The service's own words that the phone's journeys show (Featured, a city
// and its tips, the inbox) come in the reader's language; what users wrote
// stays as written.
TEST_F(StandInLanguage, TheServicesOwnWordsOnTheJourneys) {
    ASSERT_EQ(client.signIn(demoUser().name, demoUser().password).statusCode, 200);
    client.headers = {{"Accept-Language", "en;q=1"}};
    uint64_t bern = 0;
    const Json found = jsonOf(client.get("search/?key=Bern&start=0&count=50"));
    for (const auto& place : core::arrayValue(found, "places"))
        if (core::intValue(place, "type") == 3 && core::stringValue(place, "name_en") == "Bern") bern = core::idValue(place, "id");
    ASSERT_NE(bern, 0u);
    std::vector<std::string> inbox;
    for (int start = 0; start < 400; start += 20) inbox.push_back("accounts/notifications/v2/?start=" + std::to_string(start));
    struct Case {
        std::vector<std::string> paths;
        std::string english, chinese;
    };
    const Case cases[] = {
        {{"featured/"}, "Travel writer", "旅行作家"},               // a verified title
        {{"featured/"}, "Lucerne", "卢塞恩州"},                     // a waypoint's region
        {inbox, "Hong Kong", "香港"},                                 // a passport's area
        {inbox, "replied on the story page", "在故事页面回复了你"},  // a notification's own title
        {inbox, "Travel writer", "旅行作家"},
        {{"destination/place/3/" + std::to_string(bern) + "/tips/"}, "Night life", "夜生活"},  // the service's tag
    };
    for (const bool chinese : {false, true}) {
        client.headers = {{"Accept-Language", chinese ? "zh-Hans;q=1, en;q=0.9" : "en;q=1"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.english + (chinese ? " asked in Chinese" : " asked in English"));
            std::set<std::string> texts;
            for (const auto& path : c.paths) collectTexts(jsonOf(client.get(path)), texts);
            EXPECT_EQ(texts.count(c.english), chinese ? 0u : 1u);
            EXPECT_EQ(texts.count(c.chinese), chinese ? 1u : 0u);
        }
    }
}

// The trips' sights in China are named in Chinese and in English: each
// reader meets their own name, alone and inside an address, never the other.
TEST_F(StandInLanguage, SightsNamedInChineseHaveTheirEnglishNames) {
    ASSERT_EQ(client.signIn(demoUser().name, demoUser().password).statusCode, 200);
    const std::pair<std::string, std::string> names[] = {
        {"外滩", "The Bund"},          {"豫园", "Yu Garden"},           {"南翔馒头店", "Nanxiang Bun Shop"},
        {"西湖 断桥", "West Lake Broken Bridge"}, {"故宫", "The Palace Museum"}, {"慕田峪长城", "Great Wall at Mutianyu"}};
    for (const bool chinese : {false, true}) {
        client.headers = {{"Accept-Language", chinese ? "zh-Hans;q=1, en;q=0.9" : "en;q=1"}};
        std::set<std::string> texts;
        collectTexts(jsonOf(client.get("users/1/tips/")), texts);
        collectTexts(jsonOf(client.get("destination/index_places/sights/")), texts);
        for (size_t start = 0; start < 10000; start += 100) {
            const Json page = jsonOf(client.get("place/pois/?count=100&start=" + std::to_string(start)));
            collectTexts(page, texts);
            if (!core::boolValue(page, "more", false)) break;
        }
        for (const auto& [zh, en] : names) {
            SCOPED_TRACE(en + (chinese ? " asked in Chinese" : " asked in English"));
            EXPECT_EQ(texts.count(chinese ? zh : en), 1u);
            const std::string& other = chinese ? en : zh;
            for (const auto& text : texts) EXPECT_EQ(text.find(other), std::string::npos) << text;
        }
    }
}

TEST_F(StandInLanguage, NoPointOfInterestIsHalfSaidInChinese) {
    client.headers = {{"Accept-Language", "zh-Hans;q=1, en;q=0.9"}};
    auto latin = [](const std::string& text) {
        return std::any_of(text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
    };
    size_t points = 0, said = 0;
    for (size_t start = 0;; start += 100) {
        const Json page = jsonOf(client.get("place/pois/?count=100&start=" + std::to_string(start)));
        for (const auto& point : core::arrayValue(page, "items")) {
            ++points;
            const std::string name = core::stringValue(point, "name");
            EXPECT_FALSE(hasHan(name) && latin(name)) << name << " is half Chinese, half English";
            if (name == "观景台, 卢塞恩") ++said;
        }
        if (!core::boolValue(page, "more", false)) break;
        ASSERT_LT(start, 10000u) << "the pages end";
    }
    EXPECT_GT(points, 100u);
    EXPECT_GT(said, 0u) << "Luzern's viewpoint is said in Chinese";
}

TEST(StandInPhrasebook, SaysKnownTextsAndTheKnownPartsOfJoinedLists) {
    standin::Phrasebook book;
    book.addPlace({{"name", "苏黎世"}, {"name_en", "Zürich"}});
    book.addPlace({{"name", "卢塞恩"}, {"name_en", "Luzern"}});
    book.addPlace({{"name", "Bern"}, {"name_en", "Bern"}});  // one name in both: nothing to say
    book.add("Kyoto in autumn", "秋日京都");
    book.add("Tea", "茶");
    using standin::Language;
    struct Case { std::string text; Language language; std::string expected; };
    const Case cases[] = {
        {"Zürich", Language::Chinese, "苏黎世"},
        {"苏黎世", Language::English, "Zürich"},
        {"苏黎世", Language::Chinese, "苏黎世"},
        {"Zürich · Luzern", Language::Chinese, "苏黎世 · 卢塞恩"},
        {"苏黎世, Bern", Language::English, "Zürich, Bern"},
        {"Kyoto in autumn · Tea", Language::Chinese, "秋日京都 · 茶"},
        // A title that only begins with a known text is no list: never half said.
        {"Kyoto in autumn, Tokyo on the way", Language::Chinese, "Kyoto in autumn, Tokyo on the way"},
        {"Zürich, Kyoto in autumn, Osaka", Language::Chinese, "Zürich, Kyoto in autumn, Osaka"},
        // Blanks about a known text stay where they were.
        {"  Kyoto in autumn\t", Language::Chinese, "  秋日京都\t"},
        {"A walk in Zürich", Language::Chinese, "A walk in Zürich"},  // user texts stay as written
        {"", Language::Chinese, ""},
        {"  ", Language::Chinese, "  "},
    };
    for (const auto& c : cases) EXPECT_EQ(book.say(c.text, c.language), c.expected) << c.text;
}

}  // namespace
}  // namespace standintest
