// Smart days: days counted on the device from neighbouring waypoints, days
// read from a trip answer, and where tips go.
#include <algorithm>

#include <gtest/gtest.h>

#include "app/model/OstraDay.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLReview.h"
#include "app/trip/OstraTripSmartDays.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/RunLoop.h"
#include "tests/support/TempHome.h"

namespace {

// Reads the text as wall clock time in the given zone: 23:30 on 2014-06-01 in Europe/Zurich is
// 21:30 UTC. Both results are dereferenced, so the text must fit the pattern and the zone name
// must be known.
core::Date at(const std::string& text, const std::string& zone = "UTC") {
    core::DateFormatter formatter("yyyy-MM-dd HH:mm");
    formatter.setTimeZone(*core::TimeZone::timeZoneWithName(zone));
    return *formatter.dateFromString(text);
}

// Makes a new object on each call. A tip and a waypoint at the same place therefore share the id
// but not the pointer, and matching them has to go by id.
std::shared_ptr<OstraPOI> place(uint64_t id) {
    auto poi = std::make_shared<OstraPOI>();
    poi->id = id;
    return poi;
}

// A poiId of 0 leaves the waypoint without a place. The note repeats the time, which makes the
// rows of a day readable and distinct in a failure message.
std::shared_ptr<OstraWaypoint> waypoint(const std::string& when, uint64_t poiId = 0, const std::string& zone = "UTC",
                                        OstraWaypointType type = OstraWaypointType::Text) {
    auto w = std::make_shared<OstraWaypoint>();
    w->setType(type);
    w->note = "note " + when;
    w->date = at(when, zone);
    w->timezone = core::TimeZone::timeZoneWithName(zone);
    if (poiId) w->setPoi(place(poiId));
    return w;
}

// The date is read as UTC; as with waypoint, 0 means no place.
std::shared_ptr<RLReview> dayTip(const std::string& when, uint64_t poiId = 0) {
    auto t = std::make_shared<RLReview>();
    t->date = at(when);
    t->text = "tip " + when;
    if (poiId) t->poi = place(poiId);
    return t;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the numbers.
std::vector<int> indexes(const OstraTripSmartDays::DayList& days) {
    std::vector<int> out;
    for (const auto& day : days) out.push_back(day->dayIndex);
    return out;
}

// Which day holds each point, in the order given.
std::vector<int> dayOf(OstraTripSmartDays& smartDays, const std::vector<std::shared_ptr<OstraWaypoint>>& points) {
    // A point found in no day adds nothing and one found in two days adds two entries, so a lost
    // or doubled point changes the length and fails the comparison.
    std::vector<int> out;
    for (const auto& point : points)
        for (const auto& [index, day] : smartDays.days())
            if (std::find(day->points.begin(), day->points.end(), point) != day->points.end()) out.push_back(index);
    return out;
}

// The rows of a day: "w" + waypoint note's time or "t" + the tip's text.
std::vector<std::string> rows(const std::shared_ptr<OstraDay>& day) {
    // Notes and texts are dereferenced, so the items must have them; those made by waypoint and
    // dayTip do.
    std::vector<std::string> out;
    for (const auto& item : day->waypointsAndTips()) {
        if (const auto* w = std::get_if<std::shared_ptr<OstraWaypoint>>(&item))
            out.push_back("w " + *(*w)->note);
        else
            out.push_back("t " + *std::get<std::shared_ptr<RLReview>>(item)->text);
    }
    return out;
}

// Checks how waypoints and tips are sorted into numbered days. Most tests pass both to fillPoints
// and read back the days by index, the list of days with content, or the rows of one day. Others
// build days from a server answer or call single steps such as createDaysByTips, addDay and
// orderByTips directly. Each test has its own OstraTripSmartDays objects and a temporary home.
class SmartDaysTest : public ::testing::Test {
protected:
    rltest::TempHome home;
};

TEST_F(SmartDaysTest, DeviceDaysCountFromTheEarliestWaypoint) {
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<OstraWaypoint>> points;
        std::vector<int> days;
        int lastDays;
    };
    // A day's number is the difference in dates from the earliest waypoint, plus one. June 2 to
    // June 5 is a difference of 3, so day 4, and days 2 and 3 do not exist. In the last case the
    // earliest waypoint comes second in the list; counting from the first element would give it
    // day 0.
    const Case cases[] = {
        {"differences 0 then 1",
         {waypoint("2014-06-02 10:00"), waypoint("2014-06-02 15:00"), waypoint("2014-06-03 09:00")},
         {1, 1, 2},
         2},
        {"a difference of 3 skips two days", {waypoint("2014-06-02 10:00"), waypoint("2014-06-05 08:00")}, {1, 4}, 4},
        {"points out of order: no day 0", {waypoint("2014-06-03 10:00"), waypoint("2014-06-02 10:00")}, {2, 1}, 2},
    };
    for (const auto& c : cases) {
        OstraTripSmartDays smartDays;
        smartDays.fillPoints(c.points, {}, true, std::nullopt, std::nullopt);
        EXPECT_EQ(dayOf(smartDays, c.points), c.days) << c.name;
        // lastDays is the highest day number, not the count of days: the second case has two days
        // and expects 4.
        EXPECT_EQ(smartDays.lastDays(), c.lastDays) << c.name;
    }
}

// Near midnight, in zones east and west of UTC: a waypoint's day is its date
// where it was written, counted from the first waypoint's date, whatever
// the device's clock says today.
TEST_F(SmartDaysTest, NearMidnightADayIsTheDateWhereTheWaypointWasWritten) {
    const double summer = 1402833600, winter = 1418644800;  // 2014-06-15, 2014-12-15 12:00 UTC
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<OstraWaypoint>> points;
        std::vector<int> days;
    };
    // Several cases tell local dates from UTC dates or elapsed time. Zürich 23:30 and 00:30 are
    // 21:30 and 22:30 UTC, one UTC date but two days. December 7 10:00 to December 17 00:10 is
    // nine full days and some hours, which would give day 10, yet the dates are ten apart, so day
    // 11. New York 18:00 is already midnight of June 2 in Zürich, but its own date is still June
    // 1, so day 1.
    const Case cases[] = {
        {"Zürich in the late evening",
         {waypoint("2014-06-01 21:50", 0, "Europe/Zurich"), waypoint("2014-06-01 23:10", 0, "Europe/Zurich")},
         {1, 1}},
        {"Zürich either side of midnight",
         {waypoint("2014-06-01 23:30", 0, "Europe/Zurich"), waypoint("2014-06-02 00:30", 0, "Europe/Zurich")},
         {1, 2}},
        {"Shanghai either side of midnight",
         {waypoint("2014-06-01 23:50", 0, "Asia/Shanghai"), waypoint("2014-06-02 00:05", 0, "Asia/Shanghai")},
         {1, 2}},
        {"New York either side of midnight",
         {waypoint("2014-06-01 23:40", 0, "America/New_York"), waypoint("2014-06-02 03:50", 0, "America/New_York")},
         {1, 2}},
        {"nine days on, before and after midnight",
         {waypoint("2014-12-07 10:00", 0, "Europe/Zurich"), waypoint("2014-12-16 23:30", 0, "Europe/Zurich"),
          waypoint("2014-12-17 00:10", 0, "Europe/Zurich")},
         {1, 10, 11}},
        {"from Zürich to New York the same evening",
         {waypoint("2014-06-01 21:00", 0, "Europe/Zurich"), waypoint("2014-06-01 18:00", 0, "America/New_York")},
         {1, 1}},
        {"a text kept in UTC after midnight in Zürich, still the day before in UTC",
         {waypoint("2014-06-01 22:00", 0, "Europe/Zurich"), waypoint("2014-06-01 22:30", 0, "UTC")},
         {1, 1}},
    };
    for (const double now : {summer, winter}) {
        // The cases run once with a summer clock and once with a winter one, so a result that
        // leaned on the device's current date or its present daylight saving offset would differ
        // between the passes.
        core::RunLoop::main().setNow(now);
        for (const auto& c : cases) {
            OstraTripSmartDays smartDays;
            smartDays.fillPoints(c.points, {}, true, std::nullopt, std::nullopt);
            EXPECT_EQ(dayOf(smartDays, c.points), c.days) << c.name;
            // The points of each case are in time order, so the last expected number is also the
            // highest.
            EXPECT_EQ(smartDays.lastDays(), c.days.back()) << c.name;
            // A day is dated at its first waypoint.
            const size_t firstOfLast = std::find(c.days.begin(), c.days.end(), c.days.back()) - c.days.begin();
            EXPECT_EQ(smartDays.days().at(c.days.back())->date, c.points[firstOfLast]->date) << c.name;
        }
    }
}

TEST_F(SmartDaysTest, TrackPointsAreLeftOutAndADayDatesAtItsFirstWaypoint) {
    auto first = waypoint("2014-06-02 10:00");
    // Dated two days after the others: if it were counted, a day 3 would appear.
    auto track = waypoint("2014-06-04 10:00", 0, "UTC", OstraWaypointType::Trackpoint);
    auto second = waypoint("2014-06-02 12:00");
    OstraTripSmartDays smartDays;
    // The date passed here is months before the first waypoint. It must neither shift the
    // numbering nor become the date of day 1.
    smartDays.fillPoints({first, track, second}, {}, true, at("2014-01-01 00:00"), std::nullopt);
    ASSERT_EQ(smartDays.days().size(), 1u);
    EXPECT_EQ(smartDays.days().at(1)->points.size(), 2u);
    EXPECT_EQ(smartDays.days().at(1)->date, first->date);
    EXPECT_EQ(smartDays.points(), (std::vector<std::shared_ptr<OstraWaypoint>>{first, second}));
}

TEST_F(SmartDaysTest, TipsAloneMakeOneDayAtTheEarliestTip) {
    // Four days apart and given late first, yet they share a single day, dated by the earlier one
    // and listed in date order.
    auto late = dayTip("2014-06-05 10:00"), early = dayTip("2014-06-01 09:00");
    OstraTripSmartDays smartDays;
    smartDays.fillPoints({}, {late, early}, true, std::nullopt, std::nullopt);
    ASSERT_EQ(indexes(smartDays.daysContainsTipsAndWaypoints()), std::vector<int>{1});
    const auto& day = smartDays.days().at(1);
    EXPECT_EQ(day->date, early->date);
    EXPECT_EQ(day->tips, (std::vector<std::shared_ptr<RLReview>>{early, late}));

    // Without tips there is no day to make (and nothing to read the date from).
    OstraTripSmartDays empty;
    // Calls the step directly, because the earliest tip of an empty list does not exist and must
    // not be read.
    empty.createDaysByTips({});
    EXPECT_TRUE(empty.days().empty());
    EXPECT_EQ(empty.lastDays(), 0);
}

TEST_F(SmartDaysTest, TipsFollowTheFirstWaypointAtTheirPlaceTheRestGoLast) {
    // Days 1 to 3, the place 30 in days 2 and 3, the place 40 in day 3 only.
    auto a = waypoint("2014-06-02 10:00", 10), b = waypoint("2014-06-03 10:00", 30);
    auto c = waypoint("2014-06-04 09:00", 40), d = waypoint("2014-06-04 11:00", 30), e = waypoint("2014-06-04 12:00");
    // The tips are dated in July, after the waypoints, so their position can come from the place
    // alone. No waypoint has the place 99, and the last tip has no place at all.
    auto atForty = dayTip("2014-07-01 10:00", 40), atThirty = dayTip("2014-07-01 11:00", 30);
    auto nowhere = dayTip("2014-07-01 12:00", 99), noPlace = dayTip("2014-07-01 13:00");
    OstraTripSmartDays smartDays;
    smartDays.fillPoints({a, b, c, d, e}, {atForty, atThirty, nowhere, noPlace}, true, std::nullopt, std::nullopt);
    const auto& days = smartDays.daysContainsTipsAndWaypoints();
    // Asserted, not just expected, because the checks below index the three days directly.
    ASSERT_EQ(indexes(days), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(rows(days[0]), (std::vector<std::string>{"w " + *a->note}));
    EXPECT_EQ(rows(days[1]), (std::vector<std::string>{"w " + *b->note, "t " + *atThirty->text}))
        << "a place in two days takes its tips to the first";
    // The tip for place 40 stands directly after the waypoint there, ahead of later waypoints of
    // the day. The two tips without a match close the last day.
    EXPECT_EQ(rows(days[2]), (std::vector<std::string>{"w " + *c->note, "t " + *atForty->text, "w " + *d->note,
                                                       "w " + *e->note, "t " + *nowhere->text, "t " + *noPlace->text}));
}

TEST_F(SmartDaysTest, AnswerDaysKeepTheLaterDuplicateAndTellTheirTrip) {
    auto trip = std::make_shared<OstraTrip>();
    trip->travelId = 77;
    trip->setName("Kyoto");
    // The date goes out as seconds since 1970 under date_added, and the text is made from the id.
    auto point = [](uint64_t id, const std::string& when) {
        return Json{{"id", id}, {"text", "p" + std::to_string(id)}, {"date_added", at(when).timeIntervalSince1970()}};
    };
    // Day 2 comes twice, and the last element is a string where an object is expected. The string
    // must be skipped without spoiling the days before it.
    const Json answer = {
        {"days",
         {{{"day", 1}, {"date", "2014-06-02"}, {"waypoints", {point(1, "2014-06-02 10:00")}}},
          {{"day", 2}, {"date", "2014-06-03"}, {"waypoints", {point(2, "2014-06-03 10:00")}}},
          {{"day", 2},
           {"date", "2014-06-03"},
           {"waypoints", {point(3, "2014-06-03 11:00"), point(4, "2014-06-03 12:00")}}},
          "not a day"}},
    };
    auto smartDays = OstraTripSmartDays::smartDaysFromDic(answer, *trip);
    ASSERT_EQ(smartDays->days().size(), 2u);
    const auto& second = smartDays->days().at(2);
    // The later day 2 replaces the earlier one whole; the two are not merged. Points 3 and 4
    // remain and point 2 is gone, which with point 1 makes the total of three checked below.
    ASSERT_EQ(second->points.size(), 2u);
    EXPECT_EQ(second->points[0]->remoteId, 3u);
    // The answer does not name its trip, so the id and name on the point must come from the trip
    // passed in.
    EXPECT_EQ(second->points[0]->travelId, 77u);
    EXPECT_EQ(*second->points[0]->travelName, "Kyoto");
    EXPECT_EQ(smartDays->lastDays(), 2);
    EXPECT_EQ(smartDays->points().size(), 3u);

    // No days at all, days as a string, days as null, and an array in place of the object: each
    // gives an empty result and not an exception.
    for (const Json& bad : {Json::object(), Json{{"days", "three"}}, Json{{"days", nullptr}}, Json::array()}) {
        auto none = OstraTripSmartDays::smartDaysFromDic(bad, *trip);
        EXPECT_TRUE(none->days().empty()) << bad.dump();
    }
}

TEST_F(SmartDaysTest, OnlyTrackPointsGiveNoContentDayAndDropTheTips) {
    OstraTripSmartDays smartDays;
    auto day = std::make_shared<OstraDay>();
    day->dayIndex = 1;
    // The day is put together by hand because fillPoints leaves track points out and would not
    // make such a day.
    day->addNewPoint(waypoint("2014-06-02 10:00", 0, "UTC", OstraWaypointType::Trackpoint), true);
    smartDays.addDay(day);
    // The tip has no day with content to go to, so it is dropped and not hung on the day of track
    // points.
    smartDays.orderByTips({dayTip("2014-06-02 11:00")});
    EXPECT_TRUE(smartDays.daysContainsTipsAndWaypoints().empty());
    EXPECT_TRUE(day->tips.empty());
    // The day's index is 1, but days holding nothing but track points do not count here.
    EXPECT_EQ(smartDays.lastDays(), 0);
    // The flag decides whether such a day is listed: false keeps it, true leaves it out.
    EXPECT_EQ(smartDays.daysContainsWaypointsOnly(false).size(), 1u);
    EXPECT_TRUE(smartDays.daysContainsWaypointsOnly(true).empty());
}

TEST_F(SmartDaysTest, PhotosAndLocatedPointsComeByDate) {
    auto photo = [](const std::string& when) {
        auto w = waypoint(when, 0, "UTC", OstraWaypointType::Photo);
        w->image_m = core::Url::fromString("http://example.com/" + when);
        return w;
    };
    auto late = photo("2014-06-03 10:00"), early = photo("2014-06-02 10:00");
    auto text = waypoint("2014-06-02 11:00");
    // The text is the one point given a coordinate, so it alone is expected among the located
    // points, while the two photos make up the other list.
    text->setCoordinate({47.0, 8.0});
    OstraTripSmartDays smartDays;
    smartDays.fillPoints({early, text, late}, {}, true, std::nullopt, std::nullopt);
    EXPECT_EQ(smartDays.waypointsWithPhoto(), (std::vector<std::shared_ptr<OstraWaypoint>>{early, late}));
    EXPECT_EQ(smartDays.waypointsWithCoordinage(), (std::vector<std::shared_ptr<OstraWaypoint>>{text}));
    // Clearing has to empty the list of days with content as well as the days themselves, or old
    // days would still be shown.
    smartDays.clear();
    EXPECT_TRUE(smartDays.days().empty());
    EXPECT_TRUE(smartDays.daysContainsTipsAndWaypoints().empty());
}

}  // namespace
