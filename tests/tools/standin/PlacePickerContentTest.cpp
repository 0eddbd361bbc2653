// The tablet place picker's content around Zürich: every tab has places,
// the two kinds of missing address read as missing, and a place the demo
// adds is found by the next search. Read with the app's own point reader.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/pad/RLPadPOISearch.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/SeedPlacePicker.h"

namespace standintest {
namespace {

const geo::Coordinate kPickerCentre{47.3769, 8.5417};

std::string pickerNearbyPath(int category) {
    return core::format("place/pois/nearby/?keyword=&category=%d&latitude=%f&longitude=%f&count=20", category,
                        kPickerCentre.latitude, kPickerCentre.longitude);
}

std::vector<std::shared_ptr<OstraPOI>> pickerPage(const Json& answer) {
    std::vector<std::shared_ptr<OstraPOI>> out;
    for (const auto& item : core::arrayValue(answer, "items"))
        if (auto poi = item.is_object() ? OstraPOI::poiFromDict(item) : nullptr) out.push_back(std::move(poi));
    return out;
}

TEST(StandInPlacePicker, EveryTabHasPlacesAroundZurich) {
    rltest::TempHome home;
    StandIn api;
    Client anyone(api.baseUrl());
    std::set<std::string> descriptions;
    for (const auto& tab : RLPadSearchPOIViewController::tabs()) {
        SCOPED_TRACE(tab.type);
        const auto page = pickerPage(jsonOf(anyone.get(pickerNearbyPath(tab.type))));
        EXPECT_GE(page.size(), 5u);
        for (const auto& poi : page) {
            EXPECT_EQ(poi->type, tab.type) << poi->name;
            EXPECT_NE(poi->id, 0u);
            // Both stops without a usable address show their city instead.
            if (poi->name == standin::kPlacePickerNoAddress || poi->name == standin::kPlacePickerNullAddress) {
                descriptions.insert(poi->name);
                EXPECT_TRUE(poi->parentPlace) << poi->name;
                EXPECT_FALSE(RLPadPOICell::descriptionOf(poi).empty());
                EXPECT_EQ(RLPadPOICell::descriptionOf(poi), OstraModel::sharedInstance()->parentAddressOfPlace(poi));
            }
        }
    }
    EXPECT_EQ(descriptions, (std::set<std::string>{std::string(standin::kPlacePickerNoAddress), std::string(standin::kPlacePickerNullAddress)}));
    // As served: one stop without an address, one with "<null>", which the reader takes as none.
    bool sawNull = false, sawNone = false;
    const Json stops = jsonOf(anyone.get(pickerNearbyPath(15)));
    for (const auto& item : core::arrayValue(stops, "items")) {
        const std::string name = core::stringValue(item, "name");
        if (name == standin::kPlacePickerNullAddress)
            sawNull = item.contains("address") && item["address"] == "<null>" && !OstraPOI::poiFromDict(item)->address;
        if (name == standin::kPlacePickerNoAddress)
            sawNone = core::stringValue(item, "address").empty();
    }
    EXPECT_TRUE(sawNull);
    EXPECT_TRUE(sawNone);
}

TEST(StandInPlacePicker, APostedPlaceIsFoundByTheNextSearch) {
    rltest::TempHome home;
    StandIn api;
    Client demo(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    // As the new-place form sends it: the name as typed, no phone.
    const auto made = demo.post("place/pois/", {{"name", " Seebad Utoquai "},
                                                {"address", ""},
                                                {"category", "21"},
                                                {"latitude", "47.3641"},
                                                {"longitude", "8.5478"}});
    ASSERT_EQ(made.statusCode, 200) << made.bodyText();
    auto poi = OstraPOI::poiFromDict(jsonOf(made));
    ASSERT_TRUE(poi);
    ASSERT_NE(poi->id, 0u);
    EXPECT_EQ(poi->name, " Seebad Utoquai ");
    EXPECT_EQ(poi->type, 21);
    const auto found = pickerPage(jsonOf(demo.get(
        core::format("place/pois/?keyword=%@&category=21&count=20&latitude=%f&longitude=%f",
                     core::percentEscapeQueryValue("seebad"), kPickerCentre.latitude, kPickerCentre.longitude))));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->id, poi->id);
    bool nearby = false;
    for (const auto& p : pickerPage(jsonOf(demo.get(pickerNearbyPath(21))))) nearby = nearby || p->id == poi->id;
    EXPECT_TRUE(nearby);
}

// A keyword finds a place by any name its row shows, in either interface,
// whatever its case and accents: its own name, and its city's in either
// language ("Zurich" typed finds Zürich's sights).
TEST(StandInPlacePicker, AKeywordFindsPlacesByTheNamesTheirRowsShow) {
    rltest::TempHome home;
    StandIn api;
    const Pairs chinese{{"Accept-Language", "zh-Hans;q=1, en;q=0.9"}};
    const Pairs english{{"Accept-Language", "en"}};
    auto sightsFor = [&](const Pairs& headers, const std::string& keyword) {
        Client reader(api.baseUrl());
        reader.headers = headers;
        std::set<uint64_t> ids;
        const Json answer = jsonOf(reader.get(
            core::format("place/pois/?keyword=%@&category=11&count=100", core::percentEscapeQueryValue(keyword))));
        for (const auto& item : core::arrayValue(answer, "items")) ids.insert(core::idValue(item, "id"));
        return ids;
    };
    // A city's sights, told by the city each row names.
    auto sightsOfCity = [&](const char* city, double lat, double lng) {
        Client reader(api.baseUrl());
        reader.headers = english;
        // Nearest the city first: every sight of the city is on the page.
        const Json page = jsonOf(reader.get(
            core::format("place/pois/?keyword=&category=11&count=100&latitude=%f&longitude=%f", lat, lng)));
        std::set<uint64_t> ids;
        for (const auto& item : core::arrayValue(page, "items"))
            if (item.contains("city") && core::stringValue(item["city"], "name") == city)
                ids.insert(core::idValue(item, "id"));
        return ids;
    };
    const std::set<uint64_t> lucerne = sightsOfCity("Luzern", 47.05, 8.31);
    const std::set<uint64_t> zurich = sightsOfCity("Zürich", 47.3769, 8.5417);
    ASSERT_GE(lucerne.size(), 2u) << "the seeds hold sights in Lucerne";
    ASSERT_GE(zurich.size(), 2u) << "the seeds hold sights in Zürich";
    struct Case {
        const char* what;
        Pairs headers;
        std::string keyword;
        const std::set<uint64_t>* city;
    };
    for (const auto& c : {Case{"its Chinese name, Chinese interface", chinese, "卢塞恩", &lucerne},
                          Case{"its English name, English interface", english, "Luzern", &lucerne},
                          Case{"its English name in small letters, Chinese interface", chinese, "luzern", &lucerne},
                          Case{"its Chinese name, English interface", english, "卢塞恩", &lucerne},
                          Case{"with its accent", english, "Zürich", &zurich},
                          Case{"without its accent", english, "Zurich", &zurich},
                          Case{"in capitals without its accent, Chinese interface", chinese, "ZURICH", &zurich},
                          Case{"in capitals with its accent", english, "ZÜRICH", &zurich},
                          Case{"its Chinese name", chinese, "苏黎世", &zurich}}) {
        SCOPED_TRACE(c.what);
        const auto found = sightsFor(c.headers, c.keyword);
        for (uint64_t id : *c.city) EXPECT_TRUE(found.count(id)) << "sight " << id << " of the city is not found";
        const auto& other = c.city == &zurich ? lucerne : zurich;
        for (uint64_t id : other) EXPECT_FALSE(found.count(id)) << "sight " << id << " of the other city is found";
    }
    // A place's own name, and nothing for a name no row shows.
    const auto kapell = sightsFor(chinese, "kapellbr");
    EXPECT_TRUE(std::any_of(kapell.begin(), kapell.end(), [&](uint64_t id) { return lucerne.count(id) > 0; }));
    EXPECT_TRUE(sightsFor(chinese, "没有这个地方").empty());
}

// A row's subtitle says where the place lies: never the name again, never a
// part twice ("Riverside, Interlaken, Interlaken" was the seeded address).
TEST(StandInPlacePicker, ARowsSubtitleNeverRepeatsItsNameOrItself) {
    rltest::TempHome home;
    StandIn api;
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        Client reader(api.baseUrl());
        reader.headers = {{"Accept-Language", language}};
        size_t read = 0;
        for (const char* keyword : {"riverside", "hotel central"}) {
            const Json answer = jsonOf(reader.get(
                core::format("place/pois/?keyword=%@&category=0&count=100", core::percentEscapeQueryValue(keyword))));
            for (const auto& item : core::arrayValue(answer, "items")) {
                auto poi = OstraPOI::poiFromDict(item);
                ASSERT_TRUE(poi);
                ++read;
                const std::string subtitle = RLPadPOICell::descriptionOf(poi);
                SCOPED_TRACE(poi->name + " / " + subtitle);
                EXPECT_FALSE(subtitle.empty()) << "a row always says where the place lies";
                EXPECT_EQ(subtitle.find(poi->name), std::string::npos) << "the subtitle says the name again";
                std::set<std::string> seen;
                for (const auto& part : core::split(subtitle, ", "))
                    EXPECT_TRUE(seen.insert(part).second) << "\"" << part << "\" twice";
            }
        }
        EXPECT_GT(read, 0u) << "the seeds hold such places";
    }
}

}  // namespace
}  // namespace standintest
