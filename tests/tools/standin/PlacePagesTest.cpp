// Every seeded country and city has a whole place page, read as the place page
// reads it: tools to tap and hot places with their covers, so no page shows
// its header alone.
#include <functional>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "app/destination/RLDestinationList.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/Strings.h"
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
    // Runs when home and server are both built; the destructor body lets the app go before either
    // of them is destroyed.
    PlacePages() { pointAppAt(api); }
    ~PlacePages() override { forgetAppPointing(); }

    std::optional<RLDestinationPlaceDetail> detail(const std::shared_ptr<OstraPlace>& place) {
        // The callbacks write to these locals by reference, so none may still be pending at the
        // return; the drain below serves that too. Without an answer the result stays empty, which
        // callers must check.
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
        // Ten pages at most, so a next_start that never ends cannot hang the test. A list cut
        // short here shows up later as cities missing from the comparison.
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
            // Replaced and not appended to: the rows held so far went into the request, and the
            // answer's items are taken as the whole list up to now.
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
                // A fatal check leaves only this helper, so the caller still goes on to the next
                // city, but the check of the section types below is skipped.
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
    // Both sets hold English names and are compared whole at the end, so a seeded city that no
    // country lists fails, and so does a listed city that is not in the seed.
    std::set<std::string> seededCities, pagedCities;
    for (const auto& city : core::arrayValue(*seed, "cities")) seededCities.insert(core::stringValue(city, "name_en"));
    for (const auto& entry : core::arrayValue(*seed, "countries")) {
        // Type 1 is a country, whose id is its code as text, where cities and points have numbers.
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

// ---- Points of interest ----

class PointPages : public ::testing::Test {
protected:
    rltest::TempHome home;
    StandIn api;
    Client demo{api.baseUrl()};
    // Gtest's fatal checks cannot be used in a constructor, so a failed sign-in is reported and
    // the test body still runs.
    PointPages() { EXPECT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200); }

    uint64_t pointNamed(const std::string& name) {
        const Json found = jsonOf(demo.get("search/?key=" + core::percentEscapeQueryValue(name) + "&start=0&count=50"));
        // Type 5 is a point of interest. Only the first 50 hits are looked at, and the name must
        // match exactly.
        return placeIn(found, 5, name);
    }
    // The first place of `type` named `name` in a search's answer; 0 when there is none.
    static uint64_t placeIn(const Json& found, int type, const std::string& name) {
        for (const char* list : {"places", "items"})
            for (const auto& item : core::arrayValue(found, list))
                if (core::intValue(item, "type") == type && core::stringValue(item, "name") == name)
                    return core::idValue(item, "id");
        ADD_FAILURE() << "no place " << name << " of type " << type;
        return 0;
    }
    Json page(uint64_t point) { return jsonOf(demo.get("destination/place/5/" + std::to_string(point) + "/")); }
    // Every photo of a place's wall, page by page.
    std::vector<Json> wall(const std::string& path) {
        std::vector<Json> photos;
        // The start of each page comes from the last answer's next_start; a missing or null one
        // ends the wall. The limit of 1000 photos is tested before each request.
        for (int start = 0; photos.size() < 1000;) {
            const Json answer = jsonOf(demo.get(path + "photos/?gallery_mode=1&count=18&start=" + std::to_string(start)));
            for (const auto& item : core::arrayValue(answer, "items")) photos.push_back(item);
            if (!core::field(answer, "next_start") || core::field(answer, "next_start")->is_null()) break;
            start = static_cast<int>(core::intValue(answer, "next_start"));
        }
        return photos;
    }
};

TEST_F(PointPages, TheStarsAreTheMeanOfTheReviewsAndMoveWithEachReview) {
    const uint64_t bridge = pointNamed("Kapellbrücke");
    ASSERT_NE(bridge, 0u);
    const Json before = page(bridge);
    const auto shown = core::arrayValue(before, "tips");
    const int reviews = static_cast<int>(core::intValue(before, "tips_count"));
    ASSERT_GT(reviews, 0);
    ASSERT_EQ(shown.size(), static_cast<size_t>(reviews)) << "a point with few reviews shows them all";
    // The sum comes from the tips shown but is divided by tips_count, which is why the two had to
    // be equal and above zero first.
    double sum = 0;
    for (const auto& tip : shown) sum += core::doubleValue(tip, "rating");
    // Half a hundredth of slack lets a mean rounded to two decimals pass: 3.83 for 3.8333 is off
    // by 0.0033.
    EXPECT_NEAR(core::doubleValue(before, "rating"), sum / reviews, 0.005);

    // The demo user reviews it, changes the stars, then takes the review back.
    const Json added = jsonOf(demo.post("tips/add/", {{"content", "Best crossed twice, once at dusk."}, {"rating", "4.5"},
                                                      {"target_type", "5"}, {"target_id", std::to_string(bridge)}}));
    const std::string tip = std::to_string(core::idValue(added, "id"));
    ASSERT_NE(tip, "0") << added.dump();
    struct Step {
        const char* what;
        std::function<void()> act;
        double stars;
        int count;
    };
    // The steps build on each other, so their order matters; the first does nothing because the
    // review is already posted. With seeded stars 4 and 3 the mean is 3.5, then 11.5 / 3 = 3.83
    // with the new 4.5, 8 / 3 = 2.67 once it is changed to 1, and 3.5 again at the end.
    const Step steps[] = {
        {"a new review", [] {}, (sum + 4.5) / (reviews + 1), reviews + 1},
        {"its stars changed",
         [&] { demo.post("tips/update/", {{"tip_id", tip}, {"content", "Crowded at noon."}, {"rating", "1"}}); },
         (sum + 1) / (reviews + 1), reviews + 1},
        {"taken back", [&] { demo.send("DELETE", "tips/" + tip + "/delete/"); }, sum / reviews, reviews},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        const Json after = page(bridge);
        EXPECT_NEAR(core::doubleValue(after, "rating"), step.stars, 0.005);
        EXPECT_EQ(core::intValue(after, "rating_users"), step.count);
        EXPECT_EQ(core::intValue(after, "tips_count"), step.count);
    }
}

TEST_F(PointPages, APointAndACityCountTheirPhotosAndAPointsNewestIsItsCover) {
    const uint64_t cellar = pointNamed("Kornhauskeller");
    ASSERT_NE(cellar, 0u);
    const std::string cellarPath = "destination/place/5/" + std::to_string(cellar) + "/";
    const auto photos = wall(cellarPath);
    ASSERT_FALSE(photos.empty());
    const Json point = page(cellar);
    EXPECT_EQ(core::intValue(point, "photo_count"), static_cast<int64_t>(photos.size()));
    auto read = OstraPlace::placeDetailFromDict(point);
    ASSERT_TRUE(read && read->hotPlaceList && !read->hotPlaceList->empty());
    EXPECT_EQ(read->photoCount, static_cast<int>(photos.size()));
    // The list's entries can be of several types; get_if gives null when the first one is not a
    // waypoint, and the next line stops the test then.
    auto newest = std::get_if<std::shared_ptr<OstraWaypoint>>(&read->hotPlaceList->front());
    ASSERT_TRUE(newest && *newest && (*newest)->image_m) << "the cover is a photo taken there";
    EXPECT_EQ((*newest)->image_m->absoluteString(), core::stringValue(photos.front(), "photo"));

    // Type 3 is a city, so another kind of place called Luzern in the same answer is passed over.
    const uint64_t city = placeIn(jsonOf(demo.get("search/?key=Luzern&start=0&count=50")), 3, "Luzern");
    ASSERT_NE(city, 0u);
    const std::string cityPath = "destination/place/3/" + std::to_string(city) + "/";
    EXPECT_EQ(core::intValue(jsonOf(demo.get(cityPath)), "photo_count"), static_cast<int64_t>(wall(cityPath).size()));
}

}  // namespace
}  // namespace standintest
