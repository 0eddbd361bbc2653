// Every seeded country and city has a whole place page, read as the place page
// reads it: tools to tap and hot places with their covers, so no page shows
// its header alone.
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "app/destination/RLDestinationList.h"
#include "app/model/OstraPlace.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/AppAgainstStandIn.h"

namespace standintest {
namespace {

class PlacePages : public ::testing::Test {
protected:
    rltest::TempHome home;
    StandIn api;
    PlacePages() { pointAppAt(api); }
    ~PlacePages() override { forgetAppPointing(); }

    std::optional<RLDestinationPlaceDetail> detail(const std::shared_ptr<OstraPlace>& place) {
        std::optional<RLDestinationPlaceDetail> result;
        bool failed = false;
        RLDestinationList::destinationPlaceDetail(
            place, [&](RLDestinationPlaceDetail d) { result = std::move(d); },
            [&](const std::string& message, const std::optional<core::Error>&) {
                ADD_FAILURE() << place->name << ": " << message;
                failed = true;
            });
        EXPECT_TRUE(rltest::runUntil([&] { return result.has_value() || failed; }, 20, place->name));
        // The stored answer may come first: wait for the requests to end and keep the last.
        rltest::drain();
        return result;
    }
    std::vector<std::shared_ptr<OstraPlace>> cities(const std::shared_ptr<OstraPlace>& country) {
        std::vector<std::shared_ptr<OstraPlace>> held;
        for (int page = 0; page < 10; ++page) {
            std::optional<RLDestinationPage<OstraPlace>> result;
            bool failed = false;
            RLDestinationList::destinationCitys(
                country, held, [&](RLDestinationPage<OstraPlace> p) { result = std::move(p); },
                [&](const std::string& message, const std::optional<core::Error>&) {
                    ADD_FAILURE() << country->name << " cities: " << message;
                    failed = true;
                });
            EXPECT_TRUE(rltest::runUntil([&] { return result.has_value() || failed; }, 20, "cities"));
            if (!result) break;
            held = result->items;
            if (!result->next_start) break;
        }
        return held;
    }
    // The sections a user sees: tools with something to tap and hot places with covers.
    static void expectWholePage(const RLDestinationPlaceDetail& page, const std::string& name) {
        SCOPED_TRACE(name);
        std::set<int> types;
        for (const auto& section : page.result) {
            types.insert(section.type);
            EXPECT_FALSE(section.data.empty()) << "section " << section.type << " has rows";
            if (section.type != 2) continue;
            for (const auto& item : section.data) {
                auto hot = item.object<OstraPlace>();
                ASSERT_TRUE(hot);
                EXPECT_TRUE(hot->coverUrl.has_value()) << hot->name << " has a cover";
            }
        }
        EXPECT_EQ(types, (std::set<int>{0, 1, 2})) << "header, tools and hot places";
    }
};

TEST_F(PlacePages, EverySeededCountryAndCityHasToolsAndHotPlaces) {
    auto text = core::readText(std::filesystem::path(RL_STANDIN_SEED_DIR) / "places.json");
    ASSERT_TRUE(text);
    auto seed = core::parseJson(*text);
    ASSERT_TRUE(seed.ok());
    std::set<std::string> seededCities, pagedCities;
    for (const auto& city : core::arrayValue(*seed, "cities")) seededCities.insert(core::stringValue(city, "name_en"));
    for (const auto& entry : core::arrayValue(*seed, "countries")) {
        const Json dict = {{"type", 1}, {"id", core::stringValue(entry, "code")}, {"name", core::stringValue(entry, "name")}};
        auto country = OstraPlace::placeFromDict(&dict);
        ASSERT_TRUE(country);
        auto page = detail(country);
        ASSERT_TRUE(page) << country->name;
        expectWholePage(*page, country->name);
        for (const auto& city : cities(country)) {
            pagedCities.insert(city->name_en);
            auto cityPage = detail(city);
            ASSERT_TRUE(cityPage) << city->name;
            expectWholePage(*cityPage, city->name);
        }
    }
    EXPECT_EQ(pagedCities, seededCities) << "every seeded city is listed under its country";
}

}  // namespace
}  // namespace standintest
