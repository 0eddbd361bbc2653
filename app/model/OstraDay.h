#pragma once
// One day of a trip as the trip pages and editors show it: its number, its
// date, its points (waypoints and track points) and its tips, kept in date
// order, and the merged list of waypoints and tips the day's table rows
// follow. The lists hold the same objects as the trip.
//
// Threads: the caller's (plain object, no lock).
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Json.h"
#include "platform/core/TimeZone.h"

class OstraWaypoint;
class RLReview;

class OstraDay {
public:
    // One row of the merged list: a waypoint or a tip.
    using Item = std::variant<std::shared_ptr<OstraWaypoint>, std::shared_ptr<RLReview>>;

    // An empty day.
    OstraDay() = default;

    // "day" -> dayIndex, "date" ("yyyy-MM-dd", system zone, which becomes
    // dateZone; none when it does not parse) -> date, each object of
    // "waypoints" read as a waypoint and added in fast mode, then sortPoints.
    // A non-object gives an empty day.
    static std::shared_ptr<OstraDay> dayFromDict(const Json& dict);

    // Inserts before the first item dated the same or later (so among equal
    // dates the newest addition comes first); appends when there is none.
    // Fast mode always appends: the caller re-sorts with sortPoints. Adding a
    // point drops the kept waypoint list and the stored merged list.
    void addNewPoint(std::shared_ptr<OstraWaypoint> point, bool fastMode);
    // The same on `tips`; drops only the stored merged list.
    void addNewTip(std::shared_ptr<RLReview> tip, bool fastMode);
    // Sorts points and tips by date (stable) and drops the kept waypoint list.
    void sortPoints();

    // NO: `points` itself. YES: the points that are not track points, made on
    // first request and kept until a point is added or the points re-sorted.
    std::vector<std::shared_ptr<OstraWaypoint>>& pointsWithWaypointsOnly(bool waypointsOnly);

    // Some point is not a track point.
    bool containsWaypoint() const;
    // A tip, or some point that is not a track point.
    bool containsContent() const;
    // Tips plus points that are not track points.
    int countOfTipAndWaypoint() const;

    // The list stored with setWaypointsAndTips when there is one; otherwise a
    // new list, built on each call and not kept: the waypoints by date, each
    // followed by the tips of its point of interest (by id), then the
    // remaining tips in order.
    std::vector<Item> waypointsAndTips();
    void setWaypointsAndTips(std::optional<std::vector<Item>> items) { waypointsAndTips_ = std::move(items); }

    int dayIndex = 0;
    std::optional<core::Date> date;
    // The zone `date` reads as the day's calendar date in: the zone a
    // server's day was parsed in, or the zone of the first waypoint of a day
    // grouped on the device (that waypoint's local day, as the server counts
    // it). None: the trip's zone.
    std::optional<core::TimeZone> dateZone;
    std::vector<std::shared_ptr<OstraWaypoint>> points;
    std::vector<std::shared_ptr<RLReview>> tips;

private:
    std::optional<std::vector<std::shared_ptr<OstraWaypoint>>> waypoints_;  // kept waypoint list
    std::optional<std::vector<Item>> waypointsAndTips_;                     // stored merged list
};
