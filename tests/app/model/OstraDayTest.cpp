/*
 * Checks how a day's points and tips are ordered, filtered and merged, how a day is read from
 * JSON, and how an itinerary day lists its items. The tests build small points and tips whose
 * dates are plain seconds, add them in sorted or fast mode, and compare the resulting lists by
 * object identity. Several of them ask for a derived list twice, with a sort or an addition
 * between, because the day keeps such lists until its contents change.
 */
#include <gtest/gtest.h>

#include "app/model/OstraDay.h"
#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraJourneyDay.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLReview.h"
#include "platform/core/Calendar.h"
#include "platform/core/RunLoop.h"
#include "tests/app/model/TripTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using core::Date;

using rltest::midnight;

// The zone is set again before each test because a day read from JSON takes its midnight from the
// device's zone, and one test here moves that zone.
class Day : public ::testing::Test {
protected:
    void SetUp() override {
        rltest::useZone("Asia/Shanghai");
    }
    // A poiId of 0 leaves the point without any place, which differs from a place whose id is 0.
    // Type 3 is the track point in these tests; types 1 and 2 count as waypoints.
    static std::shared_ptr<OstraWaypoint> point(double date, int type = 2, uint64_t poiId = 0) {
        auto p = std::make_shared<OstraWaypoint>();
        p->date = Date(date);
        p->setType(static_cast<OstraWaypointType>(type));
        if (poiId) {
            auto poi = std::make_shared<OstraPOI>();
            poi->id = poiId;
            p->setPoi(poi);
        }
        return p;
    }
    static std::shared_ptr<RLReview> tip(double date, uint64_t poiId) {
        auto t = std::make_shared<RLReview>();
        t->date = Date(date);
        if (poiId) {
            t->poi = std::make_shared<OstraPOI>();
            t->poi->id = poiId;
        }
        return t;
    }
    // Reduces waypoints and tips to bare addresses so that one list of mixed types can be compared
    // by identity. The addresses own nothing and are only compared, so the caller keeps the
    // objects alive.
    static std::vector<const void*> ids(const std::vector<OstraDay::Item>& items) {
        std::vector<const void*> out;
        for (const auto& item : items) std::visit([&](const auto& p) { out.push_back(p.get()); }, item);
        return out;
    }
    rltest::TempHome home_;
};

// The third addition has the same date as noon (43200) and must land in front of it, giving ten,
// secondNoon, noon; one (46800) then goes to the end. Tips follow the date order too, here tried
// with different dates only.
TEST_F(Day, PointsGoInDateOrderNewestAdditionFirstAmongEqualDates) {
    OstraDay day;
    auto ten = point(10 * 3600), noon = point(12 * 3600);
    day.addNewPoint(noon, false);
    day.addNewPoint(ten, false);
    auto secondNoon = point(12 * 3600);
    day.addNewPoint(secondNoon, false);
    auto one = point(13 * 3600);
    day.addNewPoint(one, false);
    EXPECT_EQ(day.points, (std::vector<std::shared_ptr<OstraWaypoint>>{ten, secondNoon, noon, one}));

    auto earlyTip = tip(1, 0), lateTip = tip(2, 0);
    day.addNewTip(lateTip, false);
    day.addNewTip(earlyTip, false);
    EXPECT_EQ(day.tips, (std::vector<std::shared_ptr<RLReview>>{earlyTip, lateTip}));
}

TEST_F(Day, FastModeKeepsArrivalOrderUntilSorted) {
    OstraDay day;
    auto late = point(300), early = point(100), track = point(200, 3);
    for (const auto& p : {late, early, track}) day.addNewPoint(p, true);
    EXPECT_EQ(day.points, (std::vector<std::shared_ptr<OstraWaypoint>>{late, early, track}));
    // Asking before the sort matters: it makes the day keep a filtered list, so that the later
    // checks can show that list being dropped.
    EXPECT_EQ(day.pointsWithWaypointsOnly(true), (std::vector<std::shared_ptr<OstraWaypoint>>{late, early}));
    day.sortPoints();
    EXPECT_EQ(day.points, (std::vector<std::shared_ptr<OstraWaypoint>>{early, track, late}));
    // Sorting dropped the kept list: it is made again in the new order.
    EXPECT_EQ(day.pointsWithWaypointsOnly(true), (std::vector<std::shared_ptr<OstraWaypoint>>{early, late}));
    // Without the filter the answer is the day's own vector, not a copy, so the addresses must
    // match.
    EXPECT_EQ(&day.pointsWithWaypointsOnly(false), &day.points);
    // Adding a point drops it too.
    auto more = point(400);
    day.addNewPoint(more, false);
    EXPECT_EQ(day.pointsWithWaypointsOnly(true).back(), more);
}

// Track points count neither as waypoints nor as content. A tip alone is content but no waypoint,
// so the count goes from 0 with two track points to 2 with one tip and one waypoint.
TEST_F(Day, ContentTests) {
    OstraDay day;
    day.addNewPoint(point(1, 3), false);
    day.addNewPoint(point(2, 3), false);
    EXPECT_FALSE(day.containsWaypoint());
    EXPECT_FALSE(day.containsContent());
    EXPECT_EQ(day.countOfTipAndWaypoint(), 0);
    day.addNewTip(tip(3, 0), false);
    EXPECT_FALSE(day.containsWaypoint());
    EXPECT_TRUE(day.containsContent());
    day.addNewPoint(point(4, 1), false);
    EXPECT_TRUE(day.containsWaypoint());
    EXPECT_EQ(day.countOfTipAndWaypoint(), 2);
}

// The tips t1 and t3 share place 7 with a and follow it in the order they were added, although t3
// is dated earlier. No waypoint has place 9, so t2 goes last. The track point is left out even
// though it has place 7.
TEST_F(Day, MergedListPutsTipsAfterTheWaypointOfTheirPlace) {
    OstraDay day;
    auto a = point(100, 1, 7), b = point(200, 2, 0), track = point(150, 3, 7);
    auto t1 = tip(300, 7), t2 = tip(50, 9), t3 = tip(60, 7);
    for (const auto& p : {a, b, track}) day.addNewPoint(p, false);
    for (const auto& t : {t1, t2, t3}) day.addNewTip(t, true);
    EXPECT_EQ(ids(day.waypointsAndTips()), (std::vector<const void*>{a.get(), t1.get(), t3.get(), b.get(), t2.get()}));

    // A stored list answers until a point or a tip is added.
    day.setWaypointsAndTips(std::vector<OstraDay::Item>{t2});
    EXPECT_EQ(ids(day.waypointsAndTips()), (std::vector<const void*>{t2.get()}));
    day.addNewTip(tip(1, 0), false);
    // Rebuilt from two waypoints and four tips; the stored list of one is gone.
    EXPECT_EQ(day.waypointsAndTips().size(), 6u);
}

TEST_F(Day, ReadsADayOfTheApi) {
    auto day = OstraDay::dayFromDict(Json::parse(R"({"day": "3", "date": "2014-05-06", "waypoints": [
        {"id": 2, "text": "b", "date_added": 1399400000},
        {"id": 1, "text": "a", "date_added": 1399300000},
        "junk"]})"));
    // The index is given as text and still read as a number. The entry that is no object is
    // skipped, which leaves two points.
    EXPECT_EQ(day->dayIndex, 3);
    core::Calendar calendar;
    calendar.setTimeZone(core::TimeZone::timeZoneWithName("Asia/Shanghai"));
    EXPECT_EQ(day->date, midnight(calendar, 2014, 5, 6));
    ASSERT_EQ(day->points.size(), 2u);
    EXPECT_EQ(day->points[0]->remoteId, 1u);  // sorted after the fast additions

    // A date in another form gives no date, and waypoints that are no array give no points. Even a
    // JSON value that is no object gives a usable, empty day.
    auto bad = OstraDay::dayFromDict(Json::parse(R"({"date": "6 May", "waypoints": "none"})"));
    EXPECT_FALSE(bad->date.has_value());
    EXPECT_TRUE(bad->points.empty());
    EXPECT_TRUE(OstraDay::dayFromDict(Json("x"))->points.empty());
}

// Day after day read while the device's zone moves: each day's midnight is
// in the zone of its own reading, and the day keeps that zone.
TEST_F(Day, DaysReadOneAfterAnotherTakeTheZoneOfTheirReading) {
    // Shanghai comes back after New York, so a zone or formatter kept from an earlier reading
    // would give a wrong midnight.
    for (const char* zone : {"Asia/Shanghai", "America/New_York", "Asia/Shanghai", "UTC"}) {
        SCOPED_TRACE(zone);
        rltest::useZone(zone);
        auto day = OstraDay::dayFromDict(Json::parse(R"({"day": 1, "date": "2014-05-06"})"));
        core::Calendar calendar;
        calendar.setTimeZone(core::TimeZone::timeZoneWithName(zone));
        EXPECT_EQ(day->date, midnight(calendar, 2014, 5, 6));
        ASSERT_TRUE(day->dateZone);
        EXPECT_EQ(day->dateZone->name(), zone);
    }
    rltest::useZone("Asia/Shanghai");
}

TEST_F(Day, ItineraryDayListsFlightsPlacesThenUnlocatedItems) {
    // The clock is set before the day is built, since a new itinerary day takes its date from it.
    core::RunLoop::main().setNow(1400000000);
    OstraJourneyDay day;
    EXPECT_EQ(day.date, Date(1400000000));
    auto fly = std::make_shared<OstraFlyInfo>();
    auto p1 = std::make_shared<OstraPlace>(), p2 = std::make_shared<OstraPlace>();
    auto ownPoi = std::make_shared<OstraPOI>();
    auto stay = std::make_shared<OstraSleepInfo>();
    day.places = {p1, p2};
    // One inner list per place, in the order of the places. The place's own ownPoi is not expected
    // in the listing, while the unlocated stay comes at the end.
    day.pois = {{ownPoi}, {}};
    day.sleeps = {{}, {}};
    day.unlocatedSleeps = {stay};
    day.flights = {fly};
    std::vector<const void*> listed;
    for (const auto& item : day.allPois()) std::visit([&](const auto& p) { listed.push_back(p.get()); }, item);
    EXPECT_EQ(listed, (std::vector<const void*>{fly.get(), p1.get(), p2.get(), stay.get()}));
}

}  // namespace
