// The destination search finds a place however its name is typed: with or
// without accents, in any case, or by its Chinese name, and in either
// reader's language.
#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "platform/core/Strings.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"

namespace standintest {
namespace {

class StandInDestinationSearch : public ::testing::Test {
protected:
    rltest::TempHome home;
    StandIn api;
    Client client{api.baseUrl()};
};

// Whether a search's places hold the place of `type` whose English name is `english`.
bool finds(const Json& answer, int type, const std::string& english) {
    for (const auto& place : core::arrayValue(answer, "places"))
        if (core::intValue(place, "type") == type && core::stringValue(place, "name_en") == english) return true;
    return false;
}

TEST_F(StandInDestinationSearch, AccentsCaseAndChineseNamesFindThePlace) {
    struct Case {
        const char* key;
        int type;
        const char* english;
    };
    const Case cases[] = {
        {"Zürich", 3, "Zürich"},  {"Zurich", 3, "Zürich"},  {"zürich", 3, "Zürich"},   {"ZURICH", 3, "Zürich"},
        {"zuRich", 3, "Zürich"},  {"苏黎世", 3, "Zürich"},  {"Goreme", 3, "Göreme"},   {"GÖREME", 3, "Göreme"},
        {"格雷梅", 3, "Göreme"},  {"nazare", 3, "Nazaré"},  {"瑞士", 1, "Switzerland"}, {"switzerland", 1, "Switzerland"},
    };
    for (const auto* language : {"en;q=1", "zh-Hans;q=1, en;q=0.9"}) {
        client.headers = {{"Accept-Language", language}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.key) + " asked as " + language);
            const Json answer =
                jsonOf(client.get("search/?key=" + core::percentEscapeQueryValue(c.key) + "&start=0&count=50"));
            EXPECT_TRUE(finds(answer, c.type, c.english)) << answer.dump();
        }
    }
}

TEST_F(StandInDestinationSearch, AKeyFoundNowhereFindsNothing) {
    const Json answer = jsonOf(client.get("search/?key=Zurichx&start=0&count=50"));
    EXPECT_TRUE(core::arrayValue(answer, "places").empty()) << answer.dump();
    EXPECT_TRUE(core::arrayValue(answer, "trips").empty()) << answer.dump();
}

}  // namespace
}  // namespace standintest
