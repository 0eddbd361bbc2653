#pragma once
// The point-of-interest screens' tests: a point's detail answer with its
// reviews and nearby points, review answers, and the page made by name and
// loaded against the fixture.
#include <string>

#include "app/net/RLInterfaceManager.h"
#include "app/place/RLDestinationPOIViewController.h"
#include "app/place/RLDestinationPlaceMapViewController.h"
#include "app/place/RLDestinationReviewListViewController.h"
#include "app/place/RLReviewEditViewController.h"
#include "app/shell/ScreenOpening.h"
#include "platform/core/Bundle.h"
#include "tests/app/place/PlaceTestSupport.h"

namespace placetest {

inline Json reviewJson(uint64_t id, uint64_t userId, const std::string& text = "A fine cellar under the arcades.") {
    return {{"id", id},
            {"rating", 4.5},
            {"content", text},
            {"liked", false},
            {"liked_count", 2},
            {"user", userJson(userId)},
            {"datetime", "2026-03-01 12:00:00"}};
}

inline Json reviewsJson(uint64_t firstId, int count, uint64_t userId = 900) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(reviewJson(firstId + static_cast<uint64_t>(i), userId));
    return list;
}

// The detail of point 4501 with `reviews` reviews shown of `reviewCount`
// and `nearby` nearby points of `nearbyCount`.
inline Json poiDetailJson(int reviews, int reviewCount, int nearby, int nearbyCount, uint64_t id = 4501) {
    Json pois = Json::array();
    for (int i = 0; i < nearby; ++i) pois.push_back(poiJson(4600 + static_cast<uint64_t>(i), "Near " + std::to_string(i)));
    return {{"type", 5},
            {"id", id},
            {"name", "Kornhauskeller"},
            {"name_en", "Kornhaus cellar"},
            {"category", 5},
            {"photo_count", 321},
            {"tips_count", reviewCount},
            {"address", "Kornhausplatz 18, Bern"},
            {"opening_time", "11:30-23:30"},
            {"arrival_type", "Tram 6, 7 or 8 to Zytglogge"},
            {"tel", "010-1234，020 5678"},
            {"website", "http://kornhaus.example/"},
            {"tips", reviewsJson(100, reviews)},
            {"nearby", {{"nearby_pois_count", nearbyCount}, {"nearby_pois", pois}, {"has_entertainment", true}}}};
}

class POIScreenTest : public PlaceScreenTest {
protected:
    void SetUp() override {
        PlaceScreenTest::SetUp();
        // The real screens, whatever the place tests put under their names.
        RLDestinationPOIViewController::registerClass();
        RLDestinationReviewListViewController::registerClass();
        RLReviewEditViewController::registerClass();
        RLDestinationPlaceMapViewController::registerClass();
    }
    static std::shared_ptr<OstraPOI> point(uint64_t id = 4501) { return OstraPOI::poiFromDict(poiJson(id, "Kornhauskeller")); }

    void settleNewer(const std::string& path, size_t requests) {
        EXPECT_TRUE(rltest::runUntil(
            [&] { return api.requestCount(path) >= requests && RLInterfaceManager::shared()->operations().empty(); }, 10,
            path));
        rltest::drain();
        window->layoutIfNeeded();
    }

    // The page of point `id` made by name, pushed and loaded with `answer`.
    std::shared_ptr<RLDestinationPOIViewController> openPage(const Json& answer, uint64_t id = 4501) {
        const std::string path = "/destination/place/5/" + std::to_string(id) + "/";
        api.on("GET", path, Reply::json(answer));
        auto page = std::dynamic_pointer_cast<RLDestinationPOIViewController>(
            shell::makeScreen(RLDestinationPOIViewController::kClassName, {{"poi", ui::Value(point(id))}}));
        if (!page) {
            ADD_FAILURE() << "made by name";
            return nullptr;
        }
        push(page);
        settleNewer(path, 1);
        return page;
    }
};

}  // namespace placetest
