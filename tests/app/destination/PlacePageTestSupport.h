#pragma once
// The place page's tests: a city's detail answer, the page made by name and
// loaded, and stand-ins for the screens it opens by name (each keeps its keys).
#include <filesystem>
#include <string>

#include "app/destination/RLDestinationPlaceViewController.h"
#include "app/model/OstraPlace.h"
#include "app/net/RLInterfaceManager.h"
#include "platform/core/Json.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/GestureSimulator.h"
#include "tests/app/destination/DestinationTestSupport.h"

namespace desttest {

// The detail answer of a city of type 3: six tools (one of type 4 without
// an address, one of type 7, the route-map flag adds type 6) and six
// hottest sites (`poiFirst`: the first is a point of interest, else a city).
inline Json placePageJson(uint64_t id = 1234, bool poiFirst = true) {
    Json sites = Json::array();
    for (int i = 0; i < 6; ++i) {
        const bool poi = i == 0 ? poiFirst : false;
        Json site = placeJson(poi ? 5 : 3, 2000 + static_cast<uint64_t>(i), "Site " + std::to_string(i));
        if (poi) site["tips_count"] = 3;
        sites.push_back(site);
    }
    return {{"type", 3},
            {"id", id},
            {"name", "Beijing"},
            {"name_en", "Beijing"},
            {"visited_count", 12345},
            {"wish_to_go_count", 99},
            {"photo_count", 1500},
            {"has_route_maps", true},
            {"tools", Json::array({Json{{"type", 1}, {"url", "/pages/essentials/"}},
                                   Json{{"type", 2}, {"url", ""}},
                                   Json{{"type", 3}, {"url", ""}},
                                   Json{{"type", 4}, {"url", "<null>"}},
                                   Json{{"type", 7}, {"url", "/pages/must-see/"}}})},
            {"hottest_sites", sites},
            {"abstract", Json::array({Json{{"type", "sights"}, {"count", 45}}})}};
}

class PlacePageTest : public DestinationTest {
protected:
    void SetUp() override {
        DestinationTest::SetUp();
        // The real page, whatever an earlier suite registered under its name.
        RLDestinationPlaceViewController::registerClass();
        fakescreens::registerStandIn<FakeScreen<80>>("RLDestinationPlaceExplorePhotoViewController");
        fakescreens::registerStandIn<FakeScreen<81>>("RLPhoneDestinationTripViewController");
        fakescreens::registerStandIn<FakeScreen<82>>("RLPhoneDestinationPOITabListViewController");
        fakescreens::registerStandIn<FakeScreen<83>>("RLRouteListViewController");
    }

    std::shared_ptr<OstraPlace> city(uint64_t id = 1234) { return OstraPlace::placeFromDict(placeJson(3, id, "Beijing")); }

    // The page of `place` made by name, pushed and loaded with `answer`.
    std::shared_ptr<RLDestinationPlaceViewController> open(const Json& answer, std::shared_ptr<OstraPlace> place = nullptr,
                                                           size_t requests = 1) {
        if (!place) place = city();
        const std::string path = "/destination/place/3/" + std::to_string(place->placeId) + "/";
        api.on("GET", path, Reply::json(answer));
        auto page = std::dynamic_pointer_cast<RLDestinationPlaceViewController>(
            shell::makeScreen(RLDestinationPlaceViewController::kClassName, {{"data", ui::Value(place)}}));
        if (!page) {
            ADD_FAILURE() << "made by name";
            return nullptr;
        }
        push(page);
        settle(path, requests);
        return page;
    }
    void settle(const std::string& path, size_t requests) {
        EXPECT_TRUE(rltest::runUntil(
            [&] { return api.requestCount(path) >= requests && RLInterfaceManager::shared()->operations().empty(); }, 10,
            path));
        rltest::drain();
        window->layoutIfNeeded();
    }
    // Scrolls the grid to `y` as a drag would, ending it without deceleration when asked.
    void scrollTo(const std::shared_ptr<RLDestinationPlaceViewController>& page, double y, bool release = false) {
        auto grid = page->collection();
        grid->setContentOffset(ui::Point(0, y));
        page->scrollViewDidScroll(*grid);
        if (release) page->scrollViewDidEndDragging(*grid, false);
    }
    // A finger on the grid's item, scrolled into view first.
    static void tapItem(const std::shared_ptr<ui::CollectionView>& grid, const ui::IndexPath& path) {
        grid->scrollToItemAtIndexPath(path, ui::CollectionViewScrollPositionCenteredVertically, false);
        grid->layoutIfNeeded();
        auto cell = grid->cellForItemAtIndexPath(path);
        ASSERT_TRUE(cell) << path.item();
        EXPECT_TRUE(ui::sim::tap(cell)) << "item " << path.item() << " takes the finger";
        rltest::drain();
    }
    // The class name of the screen on top, once its push or presentation ended.
    std::string topName() {
        auto top = settledTop();
        if (auto presented = top ? top->presentedViewController() : nullptr) {
            auto presentedNav = std::dynamic_pointer_cast<ui::NavigationController>(presented);
            return shell::classNameOf(presentedNav ? presentedNav->topViewController() : presented);
        }
        return shell::classNameOf(top);
    }
};

}  // namespace desttest
