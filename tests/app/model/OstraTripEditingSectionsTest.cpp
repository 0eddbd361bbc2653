/*
 * Checks how a trip's waypoints are grouped into sections by calendar day and place, and how those
 * sections are searched and edited. Most tests share one fixture: they add waypoints straight to
 * the trip, call group() to build the sections, then compare section keys, rows and index paths.
 * Grouping must come after the points are added, because the helpers read only the sections of the
 * last call. The remaining tests cover adding and removing points on the trip itself, the rules
 * for trip names, the defaults of a new trip, and how the current trip is recognised.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLOrderedDictionary.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/core/TimeZone.h"
#include "tests/support/TempHome.h"

namespace {

// Times below are this midnight plus hours, so anything past 24 falls on a later day: 57 * kHour
// is 09:00 on 3 March.
constexpr double kDay1 = 1393632000;  // 2014-03-01 00:00 UTC
constexpr double kHour = 3600;

// Section keys read "day_place": the day counts from 1 at the trip's first waypoint, and the place
// is the POI id, or 0 for waypoints without one. So "3_0" holds the unplaced waypoints of the
// third day.
class TripSectionsTest : public ::testing::Test {
protected:
    std::shared_ptr<OstraPOI> place(uint64_t id) {
        auto p = std::make_shared<OstraPOI>();
        p->id = id;
        return p;
    }
    // A photo waypoint at a UTC time, at a place (or none).
    std::shared_ptr<OstraWaypoint> photo(const std::string& id, double time, std::shared_ptr<OstraPOI> at = nullptr) {
        auto w = std::make_shared<OstraWaypoint>();
        w->localId = id;
        w->setType(OstraWaypointType::Photo);
        w->date = core::Date(time);
        // Days are counted on the waypoint's own clock, so a fixed zone keeps the expected keys
        // independent of the machine's time zone.
        w->timezone = core::TimeZone::utc();
        if (at) w->setPoi(std::move(at));
        // Appended in call order, not date order, so a test can hand the grouping an unsorted
        // trip.
        trip->points.push_back(w);
        return w;
    }
    // Goes through photo() to get the zone and the place in the trip's list, then changes the
    // type; the trip shares the pointer, so it sees the change.
    std::shared_ptr<OstraWaypoint> trackPoint(double time) {
        auto w = photo("track-" + std::to_string(static_cast<long long>(time)), time);
        w->setType(OstraWaypointType::Trackpoint);
        return w;
    }
    std::vector<std::string> keys() const { return sections ? sections->allKeys() : std::vector<std::string>{}; }
    // Needs a non-null result from group() and a section index that exists; only keys() copes with
    // missing sections.
    std::vector<std::string> rows(size_t section) const {
        std::vector<std::string> ids;
        for (const auto& w : sections->objectAtIndex(section).waypoints) ids.push_back(w->localId);
        return ids;
    }
    void group() { sections = OstraTrip::waypointsGroupedByDatePlaceAndOrderedByTime(trip); }

    // Declared before the trip, so the temporary home exists when the trip is built and is still
    // there when the fixture lets go of it.
    rltest::TempHome home;
    std::shared_ptr<OstraTrip> trip = std::make_shared<OstraTrip>();
    OstraTrip::SectionedWaypoints sections;
};

// The points go in latest first. The unplaced one leads although it is the latest of the day,
// while 500 comes before 900 because 08:00 is before 12:00.
TEST_F(TripSectionsTest, SameDaySectionsPutTheUnplacedFirstThenPlacesByTime) {
    photo("evening", kDay1 + 20 * kHour);
    photo("noon", kDay1 + 12 * kHour, place(900));
    photo("morning", kDay1 + 8 * kHour, place(500));
    group();

    EXPECT_EQ(keys(), (std::vector<std::string>{"1_0", "1_500", "1_900"}));
    EXPECT_EQ(rows(0), std::vector<std::string>{"evening"});
    EXPECT_EQ(sections->objectAtIndex(1).place->id, 500u);
    EXPECT_EQ(sections->objectAtIndex(0).place, nullptr);
    // The sort stays in the trip.
    EXPECT_EQ(trip->points.front()->localId, "morning");
}

TEST_F(TripSectionsTest, DayNumbersCountCalendarDaysAndSkipEmptyDays) {
    photo("first", kDay1 + 10 * kHour);
    // 10:00 on the 1st to 09:00 on the 3rd is only 47 hours, so dividing elapsed time by 24 would
    // give day 2; calendar dates give day 3.
    photo("third day", kDay1 + 57 * kHour);
    photo("third day later", kDay1 + 58 * kHour);
    group();

    EXPECT_EQ(keys(), (std::vector<std::string>{"1_0", "3_0"}));
    EXPECT_EQ(rows(1), (std::vector<std::string>{"third day", "third day later"}));
    EXPECT_EQ(sections->objectAtIndex(1).dateIndex, 3);
}

TEST_F(TripSectionsTest, ATrackPointBetweenWaypointsLosesNoDays) {
    photo("first", kDay1 + 10 * kHour);
    // The track point lies 46 hours after the first photo and one hour before the last. Measuring
    // in whole days from point to point would lose the gap; the track point also gets no row of
    // its own.
    trackPoint(kDay1 + 56 * kHour);
    photo("two days later", kDay1 + 57 * kHour);
    group();

    EXPECT_EQ(keys(), (std::vector<std::string>{"1_0", "3_0"}));
    EXPECT_EQ(rows(1), std::vector<std::string>{"two days later"});
}

TEST_F(TripSectionsTest, ALateTextIsOnItsOwnDateWhereItWasWritten) {
    // A first photo at 10:00 on Dec 7, texts at 23:30 on Dec 16 and just
    // after the next midnight, on the wall clock of zones east and west of UTC.
    struct Zone {
        const char* name;
        int offsetHours;  // in December
    };
    const double december1 = 1417392000;  // 2014-12-01 00:00 UTC
    // The zones matter because local and UTC dates differ: 23:30 on the 16th in New York is 04:30
    // UTC on the 17th, and 00:10 on the 17th in Shanghai is 16:10 UTC on the 16th.
    for (const Zone z : {Zone{"Europe/Zurich", 1}, Zone{"Asia/Shanghai", 8}, Zone{"America/New_York", -5}}) {
        SCOPED_TRACE(z.name);
        // A fresh trip for each zone, since photo() appends and the previous zone's points would
        // otherwise be grouped too.
        trip = std::make_shared<OstraTrip>();
        auto local = [&](int day, int hour, int minute) {
            // Turns a December wall-clock time into UTC seconds by subtracting the zone's offset;
            // day 1 adds no whole days.
            return december1 + (day - 1) * 24 * kHour + hour * kHour + minute * 60 - z.offsetHours * kHour;
        };
        for (const auto& w : {photo("first", local(7, 10, 0)), photo("late", local(16, 23, 30)),
                              photo("after midnight", local(17, 0, 10))})
            w->timezone = core::TimeZone::timeZoneWithName(z.name);
        group();
        // Counted from 7 December as day 1, the 16th is day 10 and the 17th is day 11. The late
        // text comes 9 days and 13.5 hours after the first photo, so rounding the elapsed time
        // would push it to day 11.
        EXPECT_EQ(keys(), (std::vector<std::string>{"1_0", "10_0", "11_0"}));
        ASSERT_EQ(sections->count(), 3u);
        EXPECT_EQ(rows(1), std::vector<std::string>{"late"});
        EXPECT_EQ(sections->objectAtIndex(1).dateIndex, 10);
    }
}

TEST_F(TripSectionsTest, VisitsToOnePlaceOnOneDayShareASection) {
    auto hotel = place(7);
    photo("breakfast", kDay1 + 8 * kHour, hotel);
    photo("museum", kDay1 + 11 * kHour, place(8));
    // Returning to the hotel after the museum joins the 08:00 section rather than opening another,
    // and that section keeps the position of its earliest visit.
    photo("back", kDay1 + 18 * kHour, hotel);
    photo("next day", kDay1 + 33 * kHour, hotel);
    group();

    EXPECT_EQ(keys(), (std::vector<std::string>{"1_7", "1_8", "2_7"}));
    EXPECT_EQ(rows(0), (std::vector<std::string>{"breakfast", "back"}));

    auto places = OstraTrip::placesForSectionedWaypoints(sections);
    // One entry per section, not per distinct place: the hotel appears for day 1 and again for day
    // 2.
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0].place, hotel);
    EXPECT_EQ(places[0].count, 2);
    EXPECT_EQ(places[2].dateIndex, 2);

    // A place maps to a whole section, so the row stays kOstraNotFound even when the section is
    // found.
    EXPECT_EQ(OstraTrip::indexPathForPlace(places[1], sections), (OstraIndexPath{1, kOstraNotFound}));
    OstraTrip::SectionPlace elsewhere{place(99), 1, 1};
    EXPECT_EQ(OstraTrip::indexPathForPlace(elsewhere, sections), (OstraIndexPath{kOstraNotFound, kOstraNotFound}));
}

TEST_F(TripSectionsTest, LookupsBetweenRowsAndWaypoints) {
    auto a = photo("a", kDay1 + 8 * kHour);
    auto b = photo("b", kDay1 + 9 * kHour, place(3));
    auto c = photo("c", kDay1 + 10 * kHour, place(3));
    group();

    EXPECT_EQ(OstraTrip::waypointForIndexPath({1, 1}, sections), c);
    // One row past the end of section 1, one section past the last, and a negative section: each
    // yields null.
    for (OstraIndexPath outside : {OstraIndexPath{1, 2}, OstraIndexPath{2, 0}, OstraIndexPath{-1, 0}})
        EXPECT_EQ(OstraTrip::waypointForIndexPath(outside, sections), nullptr) << outside.section << "," << outside.row;
    EXPECT_EQ(OstraTrip::indexPathForWaypoint(b, sections), (OstraIndexPath{1, 0}));

    auto stranger = std::make_shared<OstraWaypoint>();
    stranger->localId = "nowhere";
    // A waypoint that has no row gives an empty optional, as do empty and null sections below,
    // unlike the kOstraNotFound pair of indexPathForPlace.
    EXPECT_FALSE(OstraTrip::indexPathForWaypoint(stranger, sections).has_value());
    EXPECT_FALSE(OstraTrip::indexPathForWaypoint(a, std::make_shared<RLOrderedDictionary>()).has_value());
    EXPECT_FALSE(OstraTrip::indexPathForWaypoint(a, nullptr).has_value());

    EXPECT_EQ(OstraTrip::addWaypoint(a, sections), nullptr);
}

TEST_F(TripSectionsTest, RemovingRowsDropsEmptiedSectionsOnly) {
    auto a = photo("a", kDay1 + 8 * kHour);
    photo("b", kDay1 + 9 * kHour, place(3));
    auto c = photo("c", kDay1 + 10 * kHour, place(3));
    group();

    OstraTrip::removeWaypoint(nullptr, std::optional<OstraIndexPath>{}, sections);  // neither: nothing
    OstraTrip::removeWaypoint(nullptr, OstraIndexPath{1, 5}, sections);             // out of range: nothing
    EXPECT_EQ(keys(), (std::vector<std::string>{"1_0", "1_3"}));

    OstraTrip::removeWaypoint(c, std::nullopt, sections);  // looked up
    EXPECT_EQ(rows(1), std::vector<std::string>{"b"});

    // Removing a empties section 0, which disappears, so "1_3" moves up to index 0. Index paths
    // taken before a removal may therefore no longer fit.
    OstraTrip::removeWaypoint(nullptr, OstraIndexPath{0, 0}, sections);  // the only row of its section
    EXPECT_EQ(keys(), std::vector<std::string>{"1_3"});
    EXPECT_EQ(trip->points.size(), 3u);  // the trip itself is the caller's business
    (void)a;
}

TEST_F(TripSectionsTest, AddingAndRemovingTripPointsKeepsDateOrder) {
    trip->travelId = 77;
    photo("late", kDay1 + 10 * kHour);
    auto early = std::make_shared<OstraWaypoint>();
    early->localId = "early";
    early->date = core::Date(kDay1);
    // Added after the later photo but expected in front of it: the insertion restores date order
    // and also gives the waypoint the trip's travelId.
    OstraTrip::tripAddWaypoint(trip, early);
    auto undated = std::make_shared<OstraWaypoint>();
    undated->localId = "now";
    OstraTrip::tripAddWaypoint(trip, undated);

    ASSERT_EQ(trip->points.size(), 3u);
    EXPECT_EQ(trip->points[0]->localId, "early");
    EXPECT_EQ(trip->points[2]->localId, "now");  // dated now, after 2014
    EXPECT_TRUE(undated->date.has_value());
    EXPECT_EQ(early->travelId, 77u);
    EXPECT_EQ(trip->startDate(), core::Date(kDay1));

    auto sameItem = std::make_shared<OstraWaypoint>();
    sameItem->localId = "early";  // equal by local id
    // A different object with the same localId is enough to remove the stored point.
    OstraTrip::tripRemoveWaypoint(trip, sameItem);
    ASSERT_EQ(trip->points.size(), 2u);
    EXPECT_EQ(trip->points[0]->localId, "late");
}

// A name needs 2 to 50 UTF-16 units and something other than spaces. Spaces still count towards
// the length: " a" passes with 2 units, while "a" is too short.
TEST(TripNameTest, NameRules) {
    rltest::TempHome home;
    core::setPreferredLanguages({"en"});
    struct Case {
        std::optional<std::string> name;
        const char* error;  // nullptr: valid
    };
    const std::vector<Case> cases = {
        {std::nullopt, "ERROR_TRIP_NAME_EMPTY"},
        {"", "ERROR_TRIP_NAME_EMPTY"},
        {"   ", "ERROR_TRIP_NAME_EMPTY"},
        {"a", "ERROR_TRIP_NAME_SHORT"},
        {"\t", "ERROR_TRIP_NAME_SHORT"},  // other white space is content
        {" a", nullptr},
        {"北京", nullptr},
        {"😀", nullptr},  // two UTF-16 units
        {std::string(50, 'x'), nullptr},
        {std::string(51, 'x'), "ERROR_TRIP_NAME_LONG"},
        // Lengths count UTF-16 units: 4 emoji are 8 units.
        {std::string(42, 'x') + "😀😀😀😀", nullptr},
        {std::string(43, 'x') + "😀😀😀😀", "ERROR_TRIP_NAME_LONG"},
    };
    for (const auto& c : cases) {
        // The preset text shows that the message is written only when the name is rejected; a null
        // message pointer is accepted as well.
        std::string message = "untouched";
        const bool valid = OstraTrip::isTripNameValid(c.name, &message);
        const std::string shown = c.name.value_or("(none)");
        EXPECT_EQ(valid, c.error == nullptr) << shown;
        EXPECT_EQ(message, c.error ? core::localized(c.error) : "untouched") << shown;
    }
    EXPECT_FALSE(OstraTrip::isTripNameValid("a", nullptr));
}

TEST(TripMakingTest, NewTripIsReadyToUploadOverWiFi) {
    rltest::TempHome home;
    auto trip = OstraTrip::createWithName("Lakes", 2);
    EXPECT_EQ(trip->name(), std::optional<std::string>("Lakes"));
    EXPECT_EQ(trip->privacy, 2);
    EXPECT_TRUE(trip->shouldUpload);
    EXPECT_TRUE(trip->wifiOnly);
    // Zero means the trip has no server id yet.
    EXPECT_EQ(trip->travelId, 0u);
}

TEST(TripMakingTest, CurrentTripIsFoundByServerId) {
    rltest::TempHome home;
    auto mine = std::make_shared<OstraTrip>();
    auto other = std::make_shared<OstraTrip>();
    other->travelId = 5;

    // No current trip: only a trip never uploaded matches.
    EXPECT_TRUE(OstraTrip::isCurrentTrip(mine));
    EXPECT_FALSE(OstraTrip::isCurrentTrip(other));

    OstraTripHooks::shared().currentTrip = [&] { return mine; };
    mine->travelId = 9;
    // Ids 9 and 5 differ. Once both are 9 the trips match although they are separate objects, so
    // the comparison is by travelId, not by pointer.
    EXPECT_FALSE(OstraTrip::isCurrentTrip(other));
    other->travelId = 9;
    EXPECT_TRUE(OstraTrip::isCurrentTrip(other));
}

}  // namespace
