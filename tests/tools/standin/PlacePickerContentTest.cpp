// The tablet place picker's content around Zürich: every tab has places,
// the two kinds of missing address read as missing, and a place the demo
// adds is found by the next search. Read with the app's own point reader.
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

}  // namespace
}  // namespace standintest
