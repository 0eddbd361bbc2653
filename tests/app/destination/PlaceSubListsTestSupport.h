#pragma once
// Shared by the place sub-list tests: a city with sub-lists of chosen
// kinds, pages of points of interest as the API sends them, a position
// source that answers when told, and the loading indicator.
#include <memory>
#include <string>
#include <vector>

#include "app/model/OstraPlace.h"
#include "app/model/RLPlaceSubitem.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "platform/geo/LocationSource.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Toast.h"
#include "tests/app/destination/DestinationTestSupport.h"

namespace desttest {

// A page of `count` points of interest (ids from `first`) and its cursor
// (null when `next` is 0).
inline Json poiPage(int count, int next, uint64_t first = 500) {
    Json items = Json::array();
    for (int i = 0; i < count; ++i)
        items.push_back(placeJson(5, first + static_cast<uint64_t>(i), "POI " + std::to_string(first + i)));
    return {{"items", items}, {"next_start", next ? Json(next) : Json(nullptr)}};
}

inline std::vector<std::string> eventLabels(const std::string& event) {
    std::vector<std::string> labels;
    for (const auto& record : outside::Analytics::events(event)) labels.push_back(record.label.value_or(""));
    return labels;
}

class SubListTest : public DestinationTest {
protected:
    void SetUp() override {
        DestinationTest::SetUp();
        geo::LocationSource::shared()->setAuthorizationStatus(geo::AuthorizationStatus::AuthorizedWhenInUse);
    }
    // 东京 (city 1234) with one sub-list per kind, in order; `parent` gives it 日本.
    std::shared_ptr<OstraPlace> tokyo(const std::vector<RLPlaceSubitemKind>& kinds, bool parent = false) {
        auto place = OstraPlace::placeFromDict(placeJson(3, 1234, "东京"));
        if (parent) place->parentPlace = OstraPlace::placeFromDict(placeJson(1, 81, "日本"));
        std::vector<std::shared_ptr<RLPlaceSubitem>> items;
        for (auto kind : kinds) items.push_back(RLPlaceSubitem::make(kind, place));
        place->subItemList = items;
        return place;
    }
    void fix() { geo::LocationSource::shared()->pushLocation(geo::Location({35.68, 139.76}, 10, core::Date::now())); }
    void failFix() { geo::LocationSource::shared()->pushError(1); }
    // Waits until `path` was asked `count` times and its answers are in.
    void answered(const std::string& path, size_t count) {
        EXPECT_TRUE(rltest::runUntil([&] { return api.requestCount(path) >= count; }, 10, path));
        OstraModel::sharedInstance()->operationQueue->waitIdle();
        rltest::drain();
        EXPECT_TRUE(rltest::runUntil([&] { return RLInterfaceManager::shared()->operations().empty(); }, 10));
        rltest::drain();
        rltest::drain();
        window->layoutIfNeeded();
    }
    static bool indicatorShown() {
        auto shown = RLActivityIndicatorView::shared(RLActivityIndicatorStyle::Yellow);
        return shown && shown->superview();
    }
    static std::string lastToast() {
        const auto& all = ui::Toast::history();
        return all.empty() ? std::string() : all.back()->text();
    }
};

}  // namespace desttest
