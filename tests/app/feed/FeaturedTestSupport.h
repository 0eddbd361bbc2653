#pragma once
// Shared by the featured tests: answers of "featured/" built from small
// parts, and the featured tab pushed and loaded against the fixture.
#include <string>
#include <vector>

#include "app/feed/RLFeaturedViewController.h"
#include "app/net/RLInterfaceManager.h"
#include "app/shell/ScreenOpening.h"
#include "platform/ui/CollectionView.h"
#include "tests/app/feed/FeedTestSupport.h"

namespace feedtest {

inline Json featuredTrip(uint64_t id, bool ended, bool featured) {
    Json trip = {{"id", id},         {"name", "Trip " + std::to_string(id)}, {"date_added", 1401710400},
                 {"day_count", 1},   {"view_count", 12345},                  {"user", userJson(7, "Mia")},
                 {"is_featured_trip", featured}};
    // A trip counts as ended only when this key is present, so a running trip leaves it out
    // altogether. The end is one hour after date_added.
    if (ended) trip["date_complete"] = 1401710400 + 3600;
    return trip;
}

inline Json featuredPhoto(uint64_t id) {
    return {{"id", id}, {"trip_id", 900}, {"trip_name", "Coast"}, {"photo", unreachableImage("w" + std::to_string(id) + ".jpg")},
            {"user", userJson(8, "Noor")}};
}

inline Json featuredProduct(const std::string& title, const std::string& icon = "") {
    // Both prices are sent as text, not as numbers.
    return {{"title", title}, {"cover", unreachableImage("pr.jpg")}, {"depart_place", "Lisbon"}, {"market_price", "999"},
            {"min_price", "799"}, {"icon_type", icon}, {"url", "http://tours.example/5"}};
}

inline Json featuredElement(int type, const std::string& title, Json data) {
    return {{"type", type}, {"title", title}, {"data", std::move(data)}};
}

// One section of every kind, in the stand-in's order, and a type 9.
inline Json fullFeaturedAnswer() {
    // The banner data is a list within a list: one group holding two banners. The other sections
    // hold their entries directly.
    Json banners = Json::array({Json::array({{{"image_url", unreachableImage("b1.jpg")}, {"html_url", "http://banner.example/1"}},
                                             {{"image_url", unreachableImage("b2.jpg")}, {"html_url", "http://banner.example/2"}}})});
    Json users = Json::array();
    for (uint64_t id : {21, 22}) users.push_back({{"user", userJson(id, "U" + std::to_string(id))}, {"description", "Walks"}});
    return {{"elements",
             {featuredElement(1, "", banners),
              featuredElement(2, "Trips", {featuredTrip(1, false, false), featuredTrip(2, true, true)}),
              featuredElement(3, "Photos", {featuredPhoto(11), featuredPhoto(12), featuredPhoto(13)}),
              featuredElement(4, "Deals", {featuredProduct("A"), featuredProduct("B", "seckill"), featuredProduct("C")}),
              featuredElement(5, "People", users),
              featuredElement(6, "Topics", {{{"text", "Street food"}, {"comment_count", 0}, {"liked_count", 5}, {"url", "http://topic.example/"}}}),
              featuredElement(7, "Clubs", {{{"title", "Walkers"}, {"text", "Saturdays"}, {"attendance_count", 3}, {"url", "http://club.example/"}}}),
              featuredElement(9, "Later", {{{"x", 1}}})}},
            {"search_data", {{{"title", "Hot"}, {"type", "destination"}, {"elements", Json::array()}}}}};
}

class FeaturedTabTest : public FeedTest {
protected:
    void SetUp() override {
        FeedTest::SetUp();
        fakescreens::registerStandIn<FakeScreen<45>>("RLDestinationRankViewController")
            .anyValue("data", [](FakeScreen<45>& s, const ui::Value& v) { s.values["data"] = v; })
            .anyValue("showNavbar", [](FakeScreen<45>& s, const ui::Value& v) { s.values["showNavbar"] = v; });
        fakescreens::registerStandIn<FakeScreen<46>>("RLDestinationSearchViewController");
        fakescreens::registerStandIn<FakeScreen<49>>("RLHotUserViewController");
    }
    // Made by name, pushed and loaded with `answer`.
    std::shared_ptr<RLFeaturedViewController> open(const Json& answer) {
        // The answer has to be in place before the push, because the pushed screen sends its
        // request by itself.
        api.on("GET", "/featured/", Reply::json(answer));
        auto screen = std::dynamic_pointer_cast<RLFeaturedViewController>(shell::makeScreen(RLFeaturedViewController::kClassName));
        if (!screen) {
            // ASSERT macros cannot be used in a function that returns a value, so the failure is
            // recorded by hand and callers must check for null.
            ADD_FAILURE() << "RLFeaturedViewController made by name";
            return nullptr;
        }
        const size_t before = api.requestCount("/featured/");
        push(screen);
        // The fresh answer in (a cached one of an earlier test may come first).
        EXPECT_TRUE(rltest::runUntil(
            [&] { return api.requestCount("/featured/") > before && RLInterfaceManager::shared()->operations().empty(); },
            10, "the featured page"));
        rltest::drain();
        window->layoutIfNeeded();
        return screen;
    }
    static std::shared_ptr<ui::CollectionViewCell> itemAt(const std::shared_ptr<RLFeaturedViewController>& screen,
                                                          int section, int item) {
        auto grid = screen->collection();
        const auto path = ui::IndexPath::forItem(item, section);
        // A path without attributes skips the scroll, so the lookup below may give null and
        // callers have to check the cell.
        if (auto attributes = grid->layoutAttributesForItemAtIndexPath(path))
            grid->scrollRectToVisible(attributes->frame, false);
        // The layout pass creates the cells for the new scroll position, so it must come before
        // the lookup.
        grid->layoutIfNeeded();
        return grid->cellForItemAtIndexPath(path);
    }
};

}  // namespace feedtest
