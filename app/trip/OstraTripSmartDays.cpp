/*
 * Sorts a trip's waypoints and tips into numbered days and builds the day and point lists that
 * screens show. Days come ready from a trip answer, or are made here by counting each waypoint's
 * date from the earliest one; tips are then matched to days by point of interest. The days sit in
 * a map ordered by index, so lists of days come out in day order, while lists of points are sorted
 * by date afterwards. Two day lists are cached, so whatever changes the days has to drop the
 * caches before those lists are read again.
 */
#include "app/trip/OstraTripSmartDays.h"

#include <algorithm>

#include "app/model/OstraDay.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLReview.h"
#include "app/model/TripDates.h"

namespace {

template <typename T>
void sortDaysByDate(std::vector<std::shared_ptr<T>>& list) {
    // Stable, so entries with equal dates keep the order they came in.
    std::stable_sort(list.begin(), list.end(), [](const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
        // Null entries go to the front; two nulls compare as equal, which keeps the ordering valid
        // for the sort.
        if (!a || !b) return !a && b;
        return a->compareDateWith(*b) < 0;
    });
}

}  // namespace

std::shared_ptr<OstraTripSmartDays> OstraTripSmartDays::smartDaysFromDic(const Json& answer, const OstraTrip& trip) {
    auto smartDays = std::make_shared<OstraTripSmartDays>();
    // Elements that are not objects are skipped without stopping the rest.
    for (const Json& dict : core::arrayValue(answer, "days"))
        if (dict.is_object()) smartDays->addDay(dayFromAnswer(dict, trip));
    return smartDays;
}

std::shared_ptr<OstraDay> OstraTripSmartDays::dayFromAnswer(const Json& element, const OstraTrip& trip) {
    auto day = OstraDay::dayFromDict(element);
    for (const auto& point : day->points) {
        // The points take these from the trip, so a point can be shown apart from it and still
        // tell its trip and owner.
        point->travelId = trip.travelId;
        point->travelName = trip.name();
        point->userInfo = trip.userInfo;
    }
    return day;
}

void OstraTripSmartDays::addDay(std::shared_ptr<OstraDay> day) {
    if (!day) return;
    int index = day->dayIndex;
    days_[index] = std::move(day);
    dropCaches();
}

void OstraTripSmartDays::addTip(std::shared_ptr<RLReview> tip, int dayIndex) {
    if (!tip) return;
    // A reference into the map: the day made below is stored through it, with no second lookup.
    auto& day = days_[dayIndex];
    if (!day) {
        day = std::make_shared<OstraDay>();
        // The date is read here because the tip is moved away at the end.
        day->date = tip->date;
        day->dayIndex = dayIndex;
    }
    day->addNewTip(std::move(tip), true);
}

void OstraTripSmartDays::fillPoints(const PointList& points, const TipList& tips, bool clearOld,
                                    std::optional<core::Date> startDate,
                                    std::optional<core::TimeZone> startDateTimeZone) {
    (void)startDate, (void)startDateTimeZone;  // the count starts at the first waypoint
    // Without clearOld the new points join the days already there, though the count still starts
    // at the earliest of the new waypoints.
    if (clearOld) clear();
    PointList waypoints;
    for (const auto& point : points)
        if (point && !point->isTrackpoint()) waypoints.push_back(point);
    if (waypoints.empty() && !tips.empty()) {
        createDaysByTips(tips);
    } else {
        // Day 1 is the earliest waypoint's date; each waypoint's day is its
        // own date where it was written, as the trip's other screens count it.
        auto zoneOf = [](const OstraWaypoint& point) {
            return point.timezone.value_or(core::TimeZone::systemTimeZone());
        };
        // Only dated waypoints compete; on equal dates the one earlier in the list wins.
        std::shared_ptr<OstraWaypoint> first;
        for (const auto& point : waypoints)
            if (point->date && (!first || *point->date < *first->date)) first = point;
        // Kept across the loop: an undated waypoint joins the day of the one before it, or day 1
        // when none came before.
        int index = 1;
        for (const auto& point : waypoints) {
            // The same date gives 1 + 0 = day 1, two dates later gives day 3. The result can fall
            // below 1 when zones differ: with the first waypoint at 00:30 on 2 May in Tokyo and
            // the next an hour later in Paris, where it is still 1 May, 1 - 1 = 0 is raised to 1.
            if (point->date && first)
                index =
                    std::max(1, 1 + TripDates::daysBetween(*first->date, zoneOf(*first), *point->date, zoneOf(*point)));
            auto& day = days_[index];
            if (!day) {
                day = std::make_shared<OstraDay>();
                day->date = point->date;
                // Dated in the zone it was counted in: a text kept without
                // a zone reads on the device's clock, never the trip's.
                day->dateZone = zoneOf(*point);
                day->dayIndex = index;
            }
            day->addNewPoint(point, true);
        }
        orderByTips(tips);
    }
    // Needed here because neither createDaysByTips nor orderByTips drops the caches itself.
    dropCaches();
}

void OstraTripSmartDays::createDaysByTips(const TipList& given) {
    TipList tips;
    for (const auto& tip : given)
        if (tip) tips.push_back(tip);
    // Returns before days_ is cleared, so a list without tips leaves the present days alone.
    if (tips.empty()) return;  // there is no first tip to date the day with
    sortDaysByDate(tips);
    auto day = std::make_shared<OstraDay>();
    day->date = tips.front()->date;
    day->dayIndex = 1;
    for (const auto& tip : tips) day->addNewTip(tip, true);
    days_.clear();
    days_[1] = std::move(day);
}

void OstraTripSmartDays::orderByTips(const TipList& tips) {
    for (auto& [index, day] : days_) day->sortPoints();
    // Collected before any tip is placed, so a day that is empty now receives none.
    std::vector<std::shared_ptr<OstraDay>> contentDays;
    for (auto& [index, day] : days_)
        if (day->containsContent()) contentDays.push_back(day);
    TipList toPlace;
    for (const auto& tip : tips)
        if (tip) toPlace.push_back(tip);
    for (const auto& day : contentDays) {
        for (const auto& waypoint : day->pointsWithWaypointsOnly(true)) {
            auto poi = waypoint->poi();
            if (!poi) continue;
            // Moves the tips on this waypoint's point of interest to the back, both groups keeping
            // their order. Tips A1, B, A2 at a waypoint on A become B, A1, A2: the last two join
            // the day and B stays for later waypoints.
            auto same =
                std::stable_partition(toPlace.begin(), toPlace.end(),
                                      [&](const std::shared_ptr<RLReview>& tip) { return !tip->hasSamePOI(poi); });
            for (auto it = same; it != toPlace.end(); ++it) day->addNewTip(*it, true);
            // Erased once placed, so a tip lands on one day even if later waypoints share its
            // point of interest.
            toPlace.erase(same, toPlace.end());
        }
    }
    if (contentDays.empty()) return;  // tips without any day are dropped
    for (const auto& tip : toPlace) contentDays.back()->addNewTip(tip, true);
}

OstraTripSmartDays::DayList OstraTripSmartDays::daysContainsWaypointsOnly(bool waypointsOnly) {
    if (waypointsOnly && waypointDays_) return *waypointDays_;
    DayList list;
    for (const auto& [index, day] : days_)
        if (!waypointsOnly || day->containsWaypoint()) list.push_back(day);
    // The unfiltered list is not cached, as it would answer a different question.
    if (waypointsOnly) waypointDays_ = list;
    return list;
}

const OstraTripSmartDays::DayList& OstraTripSmartDays::daysContainsTipsAndWaypoints() {
    if (!contentDays_) {
        contentDays_.emplace();
        for (const auto& [index, day] : days_)
            if (day->containsContent()) contentDays_->push_back(day);
    }
    // The reference points into the cache and ends when dropCaches runs; copy the list before
    // adding or clearing days.
    return *contentDays_;
}

int OstraTripSmartDays::lastDays() {
    const auto& days = daysContainsTipsAndWaypoints();
    // An index, not a count: days 1, 2 and 5 give 5.
    return days.empty() ? 0 : days.back()->dayIndex;
}

OstraTripSmartDays::PointList OstraTripSmartDays::points() const {
    PointList list;
    for (const auto& [index, day] : days_) list.insert(list.end(), day->points.begin(), day->points.end());
    sortDaysByDate(list);
    return list;
}

OstraTripSmartDays::PointList OstraTripSmartDays::waypointsWithCoordinage() const {
    PointList list;
    for (const auto& [index, day] : days_)
        for (const auto& point : day->points)
            if (point && geo::CoordinateIsValid(point->coordinate())) list.push_back(point);
    sortDaysByDate(list);
    return list;
}

OstraTripSmartDays::PointList OstraTripSmartDays::waypointsWithPhoto() const {
    PointList list;
    enumerateWaypointsWithPhotoUsingBlock([&](const auto&, const auto& waypoint) { list.push_back(waypoint); });
    sortDaysByDate(list);
    return list;
}

void OstraTripSmartDays::enumerateWaypointsWithPhotoUsingBlock(
    const std::function<void(const std::shared_ptr<OstraDay>&, const std::shared_ptr<OstraWaypoint>&)>& block) const {
    // The block runs while the days are being walked, so it must not add or remove days or points.
    for (const auto& [index, day] : days_)
        for (const auto& point : day->points)
            if (point && !point->isTrackpoint() && point->hasPhoto()) block(day, point);
}

void OstraTripSmartDays::clear() {
    days_.clear();
    dropCaches();
}

void OstraTripSmartDays::dropCaches() {
    waypointDays_.reset();
    contentDays_.reset();
}
