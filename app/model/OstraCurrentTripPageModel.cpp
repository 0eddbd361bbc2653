/*
 * Changes the trip that the shared app state holds as current, looking it up on each call and
 * keeping only the item under edit itself. Loading replaces the trip's point list with the cached
 * one, and adding a point inserts into that same list; both then post a notification. Adding a tip
 * posts none but calls the sync service and saves the trip.
 */
#include "app/model/OstraCurrentTripPageModel.h"

#include <algorithm>

#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLReview.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadCheck.h"

void OstraCurrentTripPageModel::setCurrentEditItem(std::shared_ptr<OstraWaypoint> item) {
    RL_ASSERT_MAIN_THREAD();
    // Setting the same item again does not refresh its user or trip fields, even if the current
    // trip has changed since.
    if (item == currentEditItem_) return;
    currentEditItem_ = std::move(item);
    if (!currentEditItem_) return;
    auto model = OstraModel::sharedInstance();
    auto trip = model->currentTripInfo();
    currentEditItem_->userInfo = model->currentUserInfo();
    // Without a current trip the item's former trip id and name are overwritten with 0 and none.
    currentEditItem_->travelId = trip ? trip->travelId : 0;
    currentEditItem_->travelName = trip ? trip->name() : std::nullopt;
}

void OstraCurrentTripPageModel::loadPendingItems() {
    RL_ASSERT_MAIN_THREAD();
    auto model = OstraModel::sharedInstance();
    if (auto trip = model->currentTripInfo()) {
        OstraPointList points;
        if (model->localCache) {
            if (auto saved = model->localCache->trackpoints()) points = std::move(*saved);
        }
        trip->points = std::move(points);
    }
    // Posted even when there is no current trip and nothing was loaded.
    core::NotificationCenter::defaultCenter()->post(V_TRIP_LOADED, nullptr);
}

void OstraCurrentTripPageModel::addNewPoint(std::shared_ptr<OstraWaypoint> point, bool shouldUpdateDisk) {
    RL_ASSERT_MAIN_THREAD();
    if (!point) return;
    auto model = OstraModel::sharedInstance();
    auto trip = model->currentTripInfo();
    if (!trip) return;
    if (!point->date) point->date = core::Date::now();
    point->travelId = trip->travelId;
    // Points are kept in date order; a point dated like others goes after
    // them, as a stable sort of the appended list would put it. Recording
    // appends in order, so the common case is a plain append.
    auto& points = trip->points;
    // An equal date also takes the append. With points at 10:00 and 10:05, a new one at 10:05 goes
    // last and one at 10:02 goes between them.
    if (points.empty() || !(point->date < points.dateAt(points.size() - 1)))
        points.push_back(point);
    else
        points.insertAt(points.upperBoundByDate(point->date), point);
    if (points.size() == 1) model->saveForOfflineMode();
    if (shouldUpdateDisk && model->localCache) model->localCache->saveCurrentTripWaypoints();
    core::NotificationCenter::defaultCenter()->post(V_NEW_ITEM_ADDED, nullptr);
}

void OstraCurrentTripPageModel::addNewTip(std::shared_ptr<RLReview> tip) {
    RL_ASSERT_MAIN_THREAD();
    if (!tip) return;
    auto model = OstraModel::sharedInstance();
    auto trip = model->currentTripInfo();
    if (!trip) return;
    if (!tip->date) tip->date = core::Date::now();
    auto& tips = trip->tips;
    bool held = std::any_of(tips.begin(), tips.end(), [&](const auto& t) { return t && t->isEqual(tip); });
    if (!held) {
        tips.push_back(tip);
        std::stable_sort(tips.begin(), tips.end(),
                         [](const auto& a, const auto& b) { return a->compareDateWith(*b) < 0; });
    }
    // Reached for a tip that was already held too, so the check and the save happen either way.
    OstraModelServices::shared().syncTimeToCheck();
    model->saveTripToDisk();
}
