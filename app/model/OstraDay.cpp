/*
 * Keeps a day's points and tips by date and merges them into rows. Two derived lists hang on
 * these: the waypoint list, filled on first request, and the merged list, held only if a caller
 * stores one. The add methods reset what they make stale, but a change made directly to the public
 * lists does not. Reading from JSON appends everything first and sorts once at the end.
 */
#include "app/model/OstraDay.h"

#include <algorithm>

#include "app/model/OstraPOI.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLModelValues.h"
#include "app/model/RLReview.h"
#include "platform/core/DateFormatter.h"

namespace {

// Before the first item dated the same or later, so among equal dates the
// newest addition comes first.
template <typename T>
void insertByDate(std::vector<std::shared_ptr<T>>& list, std::shared_ptr<T> item, bool fastMode) {
    if (!fastMode) {
        auto at = std::find_if(list.begin(), list.end(), [&](const std::shared_ptr<T>& other) {
            // Null entries are stepped over. With no match the position is the end, so the insert
            // becomes an append.
            return other && other->compareDateWith(*item) >= 0;
        });
        list.insert(at, std::move(item));
        return;
    }
    list.push_back(std::move(item));
}

template <typename T>
void sortByDate(std::vector<std::shared_ptr<T>>& list) {
    std::stable_sort(list.begin(), list.end(), [](const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
        // Nulls sort to the front and two nulls count as equal, which keeps the strict ordering
        // that stable_sort requires.
        if (!a || !b) return !a && b;
        return a->compareDateWith(*b) < 0;
    });
}

}  // namespace

std::shared_ptr<OstraDay> OstraDay::dayFromDict(const Json& dict) {
    auto day = std::make_shared<OstraDay>();
    if (!dict.is_object()) return day;
    day->dayIndex = RLModelValues::countOrZero(dict, "day");
    if (const Json* text = core::field(dict, "date"); text && text->is_string()) {
        day->date = core::DateFormatter::dateFromStringWithPattern(text->get<std::string>(), "yyyy-MM-dd",
                                                                   core::TimeZone::systemTimeZone());
        if (day->date) day->dateZone = core::TimeZone::systemTimeZone();
    }
    for (const Json& item : core::arrayValue(dict, "waypoints")) {
        if (!item.is_object()) continue;
        if (auto waypoint = OstraWaypoint::waypointFromDict(item)) day->addNewPoint(std::move(waypoint), true);
    }
    day->sortPoints();
    return day;
}

void OstraDay::addNewPoint(std::shared_ptr<OstraWaypoint> point, bool fastMode) {
    if (!point) return;
    insertByDate(points, std::move(point), fastMode);
    waypoints_.reset();
    waypointsAndTips_.reset();
}

void OstraDay::addNewTip(std::shared_ptr<RLReview> tip, bool fastMode) {
    if (!tip) return;
    insertByDate(tips, std::move(tip), fastMode);
    waypointsAndTips_.reset();
}

void OstraDay::sortPoints() {
    sortByDate(points);
    sortByDate(tips);
    // A stored merged list is left as it is.
    waypoints_.reset();
}

std::vector<std::shared_ptr<OstraWaypoint>>& OstraDay::pointsWithWaypointsOnly(bool waypointsOnly) {
    if (!waypointsOnly) return points;
    if (!waypoints_) {
        // Callers get a reference into this kept list, so it must not be used after addNewPoint or
        // sortPoints, which destroy the list.
        waypoints_.emplace();
        for (const auto& point : points)
            if (!point->isTrackpoint()) waypoints_->push_back(point);
    }
    return *waypoints_;
}

bool OstraDay::containsWaypoint() const {
    return std::any_of(points.begin(), points.end(), [](const auto& p) { return !p->isTrackpoint(); });
}

bool OstraDay::containsContent() const { return !tips.empty() || containsWaypoint(); }

int OstraDay::countOfTipAndWaypoint() const {
    auto waypoints = std::count_if(points.begin(), points.end(), [](const auto& p) { return !p->isTrackpoint(); });
    return static_cast<int>(tips.size() + waypoints);
}

std::vector<OstraDay::Item> OstraDay::waypointsAndTips() {
    if (waypointsAndTips_) return *waypointsAndTips_;
    // This is a reference, so the sort below reorders the kept waypoint list itself but not
    // `points`.
    auto& waypoints = pointsWithWaypointsOnly(true);
    sortByDate(waypoints);
    // Working on a copy leaves `tips` whole and lets each tip be used once: with waypoints A and B
    // at one place and a tip T there, the rows are A, T, B.
    std::vector<std::shared_ptr<RLReview>> remaining = tips;
    std::vector<Item> items;
    items.reserve(waypoints.size() + tips.size());
    for (const auto& waypoint : waypoints) {
        items.emplace_back(waypoint);
        auto poi = waypoint->poi();
        if (!poi) continue;
        // The tips written at this waypoint's place follow it.
        for (auto it = remaining.begin(); it != remaining.end();) {
            if (*it && (*it)->hasSamePOI(poi)) {
                items.emplace_back(*it);
                it = remaining.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& tip : remaining) items.emplace_back(std::move(tip));
    return items;
}
