#pragma once
// A trip's waypoints and tips grouped into numbered days ("smart days"), the
// way the trip page, the trip editor and the itinerary show them. Filled one
// of three ways:
//   - from the days of a trip answer (smartDaysFromDic), then the tips are
//     placed with orderByTips, or createDaysByTips when the days hold no point;
//   - from a flat list of points and tips (fillPoints), where each waypoint's
//     day is its own date where it was written, counted on the device from
//     the earliest waypoint's;
//   - from tips alone (createDaysByTips): one day 1.
//
// Days are kept by index (1 and up, with gaps: a day without points is
// simply absent). The two day lists (days with waypoints, days with content)
// are cached: clear, fillPoints and addDay drop both; a change made to a day
// directly is not seen by the caches.
//
// Threads: the caller's (a plain object, no lock).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Json.h"
#include "platform/core/TimeZone.h"

class OstraDay;
class OstraTrip;
class OstraWaypoint;
class RLReview;

class OstraTripSmartDays {
public:
    using DayList = std::vector<std::shared_ptr<OstraDay>>;
    using PointList = std::vector<std::shared_ptr<OstraWaypoint>>;
    using TipList = std::vector<std::shared_ptr<RLReview>>;

    OstraTripSmartDays() = default;

    // The days of the answer's "days", in order: each read with
    // OstraDay::dayFromDict, its points given the trip's id, name and owner.
    // A later day with the same "day" replaces the earlier one. No "days"
    // (or not a list): no days. Tips are not placed here.
    static std::shared_ptr<OstraTripSmartDays> smartDaysFromDic(const Json& answer, const OstraTrip& trip);
    // One element of those "days" as smartDaysFromDic reads it (for a reader
    // that takes them a few at a time).
    static std::shared_ptr<OstraDay> dayFromAnswer(const Json& element, const OstraTrip& trip);

    // Stores the day under its dayIndex (replacing one with that index).
    void addDay(std::shared_ptr<OstraDay> day);
    // Appends the tip to day `dayIndex`, made (dated at the tip) when missing.
    void addTip(std::shared_ptr<RLReview> tip, int dayIndex);
    // Groups on the device: the waypoints of `points` (track points left
    // out, order kept) into days counted from 1: a waypoint's day is its
    // date in its zone (the device's when it has none) counted from the
    // earliest waypoint's date in that one's zone; then the tips with
    // orderByTips. Each day is dated at its first waypoint, in the zone its
    // day was counted in (dateZone), so its header's date and number agree.
    // No waypoints but tips: createDaysByTips. The start date
    // and its zone are taken and not used (the count starts at the first
    // waypoint). Drops both caches at the end.
    void fillPoints(const PointList& points, const TipList& tips, bool clearOld, std::optional<core::Date> startDate,
                    std::optional<core::TimeZone> startDateTimeZone);
    // Every day removed; one day 1, dated at the earliest tip, with all tips
    // by date. Nothing with no tips. The caches stay.
    void createDaysByTips(const TipList& tips);
    // Sorts every day, then places each tip after the first waypoint (days in
    // index order) on the same point of interest; the rest go to the last
    // day with content, or are dropped when there is none. The caches stay.
    void orderByTips(const TipList& tips);

    // Days by ascending index; with `waypointsOnly` only those holding a
    // waypoint (that answer is cached).
    DayList daysContainsWaypointsOnly(bool waypointsOnly);
    // Days by ascending index that hold a tip or a waypoint (cached): the
    // trip page's day sections.
    const DayList& daysContainsTipsAndWaypoints();
    // The index of the last day with content; 0 when there is none.
    int lastDays();
    // Every point of every day (track points too), by date.
    PointList points() const;
    // Every point whose displayed coordinate is valid, by date.
    PointList waypointsWithCoordinage() const;
    // The waypoints (not track points) with a photo, by date.
    PointList waypointsWithPhoto() const;
    // Each waypoint with a photo, with its day, day by day in index order.
    void enumerateWaypointsWithPhotoUsingBlock(
        const std::function<void(const std::shared_ptr<OstraDay>&, const std::shared_ptr<OstraWaypoint>&)>& block)
        const;
    // No days, no caches.
    void clear();

    const std::map<int, std::shared_ptr<OstraDay>>& days() const { return days_; }

private:
    void dropCaches();

    std::map<int, std::shared_ptr<OstraDay>> days_;
    std::optional<DayList> waypointDays_;
    std::optional<DayList> contentDays_;
};
