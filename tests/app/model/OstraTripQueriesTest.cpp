/*
 * Checks what a trip answers about its own contents: where and when it starts, what still waits
 * for upload, which photo is the cover and which waypoint is latest or nearest. The run loop's
 * clock is set to a fixed instant, and the fixture's helpers build waypoints, stays and flights at
 * offsets from it. Some queries also change the trip: startDate sorts the points, coverImage can
 * mark a photo and latestWaypoint clears an animation flag, so the order of calls matters and
 * table cases mostly use a new trip each. Points are held as objects or as compact rows, and two
 * tests check that the answers agree for both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "app/category/NSTimeZone+Location.h"
#include "app/itinerary/RLAirport.h"
#include "app/model/OstraFlightInfo.h"
#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraPointList.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLReview.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/RunLoop.h"
#include "tests/app/model/TripTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using core::Date;

// 2017-07-14 02:40 UTC. Offsets from it throughout the tests are in seconds.
constexpr double kQueriesNow = 1500000000;

class TripQueries : public ::testing::Test {
protected:
    void SetUp() override {
        // The device's zone, which is also the expected fallback for a stay without a hotel
        // location and for a flight whose airport has no zone.
        rltest::useZone("Asia/Shanghai");
        core::RunLoop::main().setNow(kQueriesNow);
        trip = std::make_shared<OstraTrip>();
    }
    // By default a text in Tokyo without a coordinate. Of the type numbers used in this file, 1 is
    // a photo, 2 a text and 3 a track point. No sync date is set, so a point counts as waiting for
    // upload until a test sets one.
    static std::shared_ptr<OstraWaypoint> point(double date, std::optional<geo::Coordinate> at = std::nullopt,
                                                int type = 2, const char* zone = "Asia/Tokyo") {
        auto p = std::make_shared<OstraWaypoint>();
        p->date = Date(date);
        p->setType(static_cast<OstraWaypointType>(type));
        if (type == 2) p->note = "text";  // a text point without text would be a bare place point
        if (at) p->setCoordinateOnly(*at);
        p->timezone = core::TimeZone::timeZoneWithName(zone);
        return p;
    }
    // A stay of three days. The hotel object is there in either case; without a coordinate it just
    // has no location to find a zone from.
    static std::shared_ptr<OstraSleepInfo> stay(double checkin, std::optional<geo::Coordinate> at) {
        auto s = std::make_shared<OstraSleepInfo>();
        s->setCheckoutDate(Date(checkin + 86400 * 3));
        s->setCheckinDate(Date(checkin));
        s->hotel = std::make_shared<OstraHotelInfo>();
        if (at) s->hotel->coord = *at;
        return s;
    }
    // A null zone leaves the airport in place but without a time zone. The flightInfo is used
    // without being made here, so OstraFlyInfo has to bring its own.
    static std::shared_ptr<OstraFlyInfo> flight(double departure, const char* zone) {
        auto f = std::make_shared<OstraFlyInfo>();
        f->departureDate = Date(departure);
        auto airport = std::make_shared<RLAirport>();
        if (zone) airport->timeZone = core::TimeZone::timeZoneWithName(zone);
        f->flightInfo->departureAirport = airport;
        return f;
    }
    // The zone is filled in by startDate(), so call that first; "none" means that no zone was
    // recorded.
    static std::string zoneOf(const OstraTrip& t) { return t.startDateTimeZone ? t.startDateTimeZone->name() : "none"; }

    rltest::TempHome home_;
    std::shared_ptr<OstraTrip> trip;
};

TEST_F(TripQueries, AnEmptyTripStartsNowAndHasNothing) {
    EXPECT_EQ(trip->startDate(), Date(kQueriesNow));
    // Moves the clock by five seconds, which would show a start date kept from the first call.
    core::RunLoop::main().setNow(kQueriesNow + 5);
    EXPECT_EQ(trip->startDate(), Date(kQueriesNow + 5));  // a fresh value on each call
    EXPECT_FALSE(geo::CoordinateIsValid(trip->startCoordinate()));
    EXPECT_FALSE(trip->hasStarted());
    EXPECT_FALSE(trip->hasCreated());
    // A name alone is enough for the trip to count as created, even with no points and no server
    // id.
    trip->setName("Named");
    EXPECT_TRUE(trip->hasCreated());
    EXPECT_FALSE(trip->coverImage().has_value());
    EXPECT_TRUE(trip->pendingFlies().empty());
    EXPECT_TRUE(trip->pendingSleeps().empty());
    EXPECT_TRUE(trip->pendingPoints().empty());
    EXPECT_TRUE(trip->pendingTips().empty());
    EXPECT_EQ(trip->latestWaypoint(), nullptr);
}

// The start is the earliest of the stored start, the points, the flights, the stays and the
// current time, and the zone normally comes from the item that supplied it.
TEST_F(TripQueries, StartDatePriorityBetweenStaysFlightsAndPoints) {
    const geo::Coordinate lhasa{29.65, 91.13};
    struct Case {
        const char* what;
        std::function<void(OstraTrip&)> fill;
        double start;
        std::string zone;
    };
    const std::vector<Case> cases = {
        {"a stay from yesterday, hotel located",
         [&](OstraTrip& t) { t.sleeps.push_back(stay(kQueriesNow - 86400, lhasa)); }, kQueriesNow - 86400,
         Location::timeZoneFromLocation(lhasa).name()},
        {"a stay from yesterday, hotel not located",
         [&](OstraTrip& t) { t.sleeps.push_back(stay(kQueriesNow - 86400, std::nullopt)); }, kQueriesNow - 86400,
         "Asia/Shanghai"},
        {"points after a flight's departure",
         [&](OstraTrip& t) {
             // The flight leaves 4000 s before this point, so both the start and the zone come
             // from the flight.
             t.points.push_back(point(kQueriesNow - 1000));
             t.flies.push_back(flight(kQueriesNow - 5000, "Europe/Paris"));
         },
         kQueriesNow - 5000, "Europe/Paris"},
        {"a flight whose airport has no zone",
         [&](OstraTrip& t) { t.flies.push_back(flight(kQueriesNow - 5000, nullptr)); }, kQueriesNow - 5000, "Asia/Shanghai"},
        {"points before the flight keep the point's zone",
         [&](OstraTrip& t) {
             // Here the point is 4000 s earlier than the flight, so Paris must not replace the
             // point's Tokyo.
             t.points.push_back(point(kQueriesNow - 9000));
             t.flies.push_back(flight(kQueriesNow - 5000, "Europe/Paris"));
         },
         kQueriesNow - 9000, "Asia/Tokyo"},
        {"future items start now, the point still gives its zone",
         [&](OstraTrip& t) {
             // Both items lie ahead of the clock, so the start stays at the current time. The zone
             // still comes from the point, not from the later stay in Lhasa.
             t.points.push_back(point(kQueriesNow + 9000));
             t.sleeps.push_back(stay(kQueriesNow + 86400, lhasa));
         },
         kQueriesNow, "Asia/Tokyo"},
        {"the stored start wins when earlier",
         [&](OstraTrip& t) {
             // Earlier than the flight by 94999 s. A stored start brings no zone with it, and the
             // flight that lost must not leave its own behind.
             t.setStartDate(Date(kQueriesNow - 99999));
             t.flies.push_back(flight(kQueriesNow - 5000, "Europe/Paris"));
         },
         kQueriesNow - 99999, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = std::make_shared<OstraTrip>();
        c.fill(*t);
        // Has to come before the zone check, as this call works out the zone too.
        EXPECT_EQ(t->startDate(), Date(c.start));
        EXPECT_EQ(zoneOf(*t), c.zone);
        // True for the last case alone, the one that stores a start itself.
        EXPECT_EQ(t->storedStartDate().has_value(), c.start == kQueriesNow - 99999);  // never stored by the getter
    }
}

// A trip as the server sends its parts: a flight's and a stay's day as
// "yyyy-MM-dd" texts (midnight in the device's zone), a waypoint at an
// instant with its own zone. The start is an instant and a zone; what a
// screen shows is that instant's day in that zone.
TEST_F(TripQueries, TheStartAndItsZoneAcrossDeviceAndTripZones) {
    const Json fromShanghai = {{"departure_date", "2014-06-01"},
                               {"flight_statuses", {{"departure_airport", {{"timezone", "Asia/Shanghai"}}}}}};
    const Json fromNewYork = {{"departure_date", "2014-06-01"},
                              {"flight_statuses", {{"departure_airport", {{"timezone", "America/New_York"}}}}}};
    // The hotel gives a coordinate but no zone, so "Europe/Zurich" has to be found from the
    // location.
    const Json inLuzern = {{"check_in_date", "2014-06-02"},
                           {"check_out_date", "2014-06-04"},
                           {"hotel", {{"id", 77}, {"location", {{"latitude", 47.0504}, {"longitude", 8.3059}}}}}};
    // A null flight or stay leaves that item out; the waypoint is added in every case.
    struct Case {
        const char* device;
        const Json* flight;
        const Json* stay;
        double point;  // Unix seconds
        const char* pointZone;
        const char* start;  // UTC
        const char* zone;
        const char* day;  // the start's day in its zone
    };
    const double zurichMorning = 1401692940;  // 2014-06-02 09:09 in Zürich
    const double zurichAfterMidnight = 1401661200;  // 2014-06-02 00:20 in Zürich, June 1 in UTC
    const double newYorkBeforeMidnight = 1401680400;  // 2014-06-01 23:40 in New York, June 2 in UTC
    // Take the flight out of Shanghai. On a device in Los Angeles, midnight of June 1 is 07:00
    // UTC, which is 15:00 in Shanghai and still June 1. On a device in Tokyo it is 15:00 UTC on
    // May 31, which is 23:00 in Shanghai, so the day shown is May 31. For the stay on a device in
    // Los Angeles, check-in falls at 07:00 UTC on June 2, after the waypoint at 22:20 UTC on June
    // 1, so the waypoint wins.
    const std::vector<Case> cases = {
        // East of UTC (Zürich, a flight out of Shanghai): the departure day
        // is the device's midnight, seen from Shanghai.
        {"UTC", &fromShanghai, nullptr, zurichMorning, "Europe/Zurich", "2014-06-01 00:00", "Asia/Shanghai",
         "2014.06.01"},
        {"America/Los_Angeles", &fromShanghai, nullptr, zurichMorning, "Europe/Zurich", "2014-06-01 07:00",
         "Asia/Shanghai", "2014.06.01"},
        {"Asia/Tokyo", &fromShanghai, nullptr, zurichMorning, "Europe/Zurich", "2014-05-31 15:00", "Asia/Shanghai",
         "2014.05.31"},
        // A stay's zone is its hotel's; Tokyo's midnight is the afternoon before there.
        {"Asia/Tokyo", nullptr, &inLuzern, zurichMorning, "Europe/Zurich", "2014-06-01 15:00", "Europe/Zurich",
         "2014.06.01"},
        // A stay that begins after the first waypoint leaves the waypoint's zone.
        {"America/Los_Angeles", nullptr, &inLuzern, zurichAfterMidnight, "Europe/Zurich", "2014-06-01 22:20",
         "Europe/Zurich", "2014.06.02"},
        // A waypoint just after midnight east of UTC, just before it west of UTC.
        {"UTC", nullptr, nullptr, zurichAfterMidnight, "Europe/Zurich", "2014-06-01 22:20", "Europe/Zurich",
         "2014.06.02"},
        {"Asia/Shanghai", nullptr, nullptr, newYorkBeforeMidnight, "America/New_York", "2014-06-02 03:40",
         "America/New_York", "2014.06.01"},
        // West of UTC (a flight out of New York): a device east of New York
        // reads the departure day's midnight as the evening before there.
        {"UTC", &fromNewYork, nullptr, newYorkBeforeMidnight, "America/New_York", "2014-06-01 00:00",
         "America/New_York", "2014.05.31"},
        {"America/Los_Angeles", &fromNewYork, nullptr, newYorkBeforeMidnight, "America/New_York", "2014-06-01 07:00",
         "America/New_York", "2014.06.01"},
    };
    // Has a fixed zone of its own, so the change of the device's zone in each case does not affect
    // what it prints.
    core::DateFormatter utc("yyyy-MM-dd HH:mm");
    utc.setTimeZone(core::TimeZone::utc());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.pointZone + (c.flight ? " flight" : "") + (c.stay ? " stay" : ""));
        // Must come before the dictionaries are read, since their day texts become midnight in the
        // device's zone.
        rltest::useZone(c.device);
        auto t = std::make_shared<OstraTrip>();
        t->points.push_back(point(c.point, std::nullopt, 2, c.pointZone));
        if (c.flight) t->flies.push_back(OstraFlyInfo::flyFromDict(*c.flight));
        if (c.stay) t->sleeps.push_back(OstraSleepInfo::sleepFromDict(*c.stay));
        const Date start = t->startDate();
        EXPECT_EQ(utc.stringFromDate(start), c.start);
        // Stops this test on a mismatch, because the zone is dereferenced just below and would be
        // empty for "none".
        ASSERT_EQ(zoneOf(*t), c.zone);
        core::DateFormatter shown("yyyy.MM.dd");
        shown.setTimeZone(*t->startDateTimeZone);
        EXPECT_EQ(shown.stringFromDate(start), c.day);
    }
}

TEST_F(TripQueries, StartDateSortsThePointsAndUpdateStartDateForgetsTheStoredOne) {
    auto late = point(kQueriesNow - 100, geo::Coordinate{1, 2});
    auto early = point(kQueriesNow - 200, std::nullopt);
    auto middle = point(kQueriesNow - 150, geo::Coordinate{3, 4});
    trip->points = {late, early, middle};
    trip->setStartDate(Date(kQueriesNow - 1000000));
    // The stored start is earlier than all points and wins, yet the call still sorts them, as the
    // next check shows.
    EXPECT_EQ(trip->startDate(), Date(kQueriesNow - 1000000));
    EXPECT_EQ(trip->points, (std::vector<std::shared_ptr<OstraWaypoint>>{early, middle, late}));
    // With the stored start gone, the next call works the start out again and arrives at the
    // earliest point, 200 s before now.
    trip->updateStartDate();
    EXPECT_FALSE(trip->storedStartDate());
    EXPECT_EQ(trip->startDate(), Date(kQueriesNow - 200));
    EXPECT_EQ(trip->startCoordinate(), (geo::Coordinate{3, 4}));  // the first located point
}

// An item waits for upload when it has no sync date or was changed after it. A trip is finishing
// when it has ended and a point or flight still waits; a waiting tip does not count.
TEST_F(TripQueries, PendingItemsAndFinishing) {
    auto synced = [](auto item) {
        item->syncDate = Date(kQueriesNow);
        // Ten seconds before the sync, so the item counts as uploaded.
        item->lastModified = Date(kQueriesNow - 10);
        return item;
    };
    trip->points = {synced(point(kQueriesNow - 10)), point(kQueriesNow - 5)};
    trip->flies = {synced(std::make_shared<OstraFlyInfo>())};
    trip->sleeps = {synced(std::make_shared<OstraSleepInfo>())};
    trip->tips = {std::make_shared<RLReview>()};
    EXPECT_TRUE(trip->hasStarted());
    ASSERT_EQ(trip->pendingPoints().size(), 1u);
    // The very object from the list is returned, not a copy.
    EXPECT_EQ(trip->pendingPoints()[0], trip->points[1]);
    EXPECT_TRUE(trip->pendingFlies().empty());
    EXPECT_TRUE(trip->pendingSleeps().empty());
    EXPECT_EQ(trip->pendingTips().size(), 1u);

    EXPECT_FALSE(trip->isFinishing());  // running, though items are pending
    trip->endDate = Date(kQueriesNow);
    EXPECT_TRUE(trip->isFinishing());  // one pending point
    trip->points[1]->syncDate = Date(kQueriesNow);
    EXPECT_FALSE(trip->isFinishing());  // only a pending tip is left
    // One second after the flight's sync date, which makes it wait again and the trip finishing
    // once more, this time without any waiting point.
    trip->flies[0]->lastModified = Date(kQueriesNow + 1);
    EXPECT_TRUE(trip->isFinishing());
}

TEST_F(TripQueries, TheFirstPendingPointFollowsEveryChangeThatMakesAPointPendingAgain) {
    // Each case starts from six uploaded points (texts and track points in
    // turn) whose walk has been remembered, changes them, and wants the
    // plain walk's answer.
    auto uploaded = [](int i) {
        // Even positions get texts, odd ones track points, so the cases below can pick the kind
        // they need by index.
        auto p = point(kQueriesNow - 100, std::nullopt, i % 2 ? 3 : 2);
        p->lastModified = Date(kQueriesNow - 10);
        p->syncDate = Date(kQueriesNow);
        return p;
    };
    // The reference answer, worked out anew on each call with nothing remembered. It skips null
    // points and, like the method under test, returns the size of the list when no point waits.
    auto plainWalk = [](const OstraTrip& t) {
        for (size_t i = 0; i < t.points.size(); ++i)
            if (t.points[i] && t.points[i]->needSyncToServer()) return i;
        return t.points.size();
    };
    struct Case {
        const char* change;
        std::function<void(OstraTrip&, const std::shared_ptr<OstraWaypoint>& fresh)> apply;
        size_t expected;
    };
    // The remembered walk says 6, so a change that went unnoticed would leave that answer
    // standing. Moving the sync date to 20 s before now, for example, puts it behind the last
    // change at 10 s before now, and the first waiting point becomes 1.
    const std::vector<Case> cases = {
        {"nothing", [](OstraTrip&, const auto&) {}, 6},
        {"a later change", [](OstraTrip& t, const auto&) { t.points[2]->lastModified = Date(kQueriesNow + 5); }, 2},
        {"the sync date cleared", [](OstraTrip& t, const auto&) { t.points[3]->syncDate.reset(); }, 3},
        {"the sync date moved back", [](OstraTrip& t, const auto&) { t.points[1]->syncDate = Date(kQueriesNow - 20); },
         1},
        {"the last change cleared (the date counts)",
         [](OstraTrip& t, const auto&) {
             // With the last change cleared below, this date is compared with the sync date
             // instead: 50 s after now is later than the sync at now, so the point waits.
             t.points[4]->date = Date(kQueriesNow + 50);
             t.points[4]->lastModified = std::nullopt;
         },
         4},
        {"a text's note emptied: a bare place point without a server id",
         [](OstraTrip& t, const auto&) { t.points[4]->note = std::string(); }, 4},
        {"a point without a last change given a later date",
         [](OstraTrip& t, const auto&) {
             // With neither a last change nor a date there is nothing later than the sync, so the
             // point does not wait. The check below also makes the trip remember that answer, so
             // the date set after it has to be noticed on its own.
             t.points[5]->lastModified = std::nullopt;
             t.points[5]->date = std::nullopt;
             ASSERT_EQ(t.firstPendingPointIndex(), 6u);
             t.points[5]->date = Date(kQueriesNow + 50);
         },
         5},
        {"a track point made a text without a note",
         [](OstraTrip& t, const auto&) { t.points[3]->setType(OstraWaypointType::Text); }, 3},
        {"a pending point inserted",
         [](OstraTrip& t, const auto& fresh) { t.points.insert(t.points.begin() + 1, fresh); }, 1},
        {"a point replaced by a pending one", [](OstraTrip& t, const auto& fresh) { t.points[4] = fresh; }, 4},
        {"a pending point appended", [](OstraTrip& t, const auto& fresh) { t.points.push_back(fresh); }, 6},
        {"the points reordered",
         [](OstraTrip& t, const auto& fresh) {
             // The waiting point goes to the end at index 6, and the reversal brings it to the
             // front.
             t.points.push_back(fresh);
             std::reverse(t.points.begin(), t.points.end());
         },
         0},
        {"a point removed, a null point kept",
         [](OstraTrip& t, const auto&) {
             // Five entries remain, the first of them null. The rest are uploaded, so the answer
             // is the new size, 5, not the old 6.
             t.points.erase(t.points.begin());
             t.points[0] = nullptr;
         },
         5},
        {"an uploaded point marked again",
         [](OstraTrip& t, const auto&) { t.points[0]->syncDate = Date(kQueriesNow + 1); }, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        auto fresh = point(kQueriesNow);  // made before the walk: only its place in the list tells
        auto t = std::make_shared<OstraTrip>();
        for (int i = 0; i < 6; ++i) t->points.push_back(uploaded(i));
        // This first walk is what the trip remembers; without it the cases would not test whether
        // a later change is noticed.
        ASSERT_EQ(t->firstPendingPointIndex(), 6u);
        c.apply(*t, fresh);
        EXPECT_EQ(t->firstPendingPointIndex(), c.expected);
        // Checks the expectation itself, so that a wrong number in the table cannot hide behind a
        // matching wrong answer.
        EXPECT_EQ(plainWalk(*t), c.expected);
        // Uploading the pending points, one walk after another, ends with none.
        for (size_t i = t->firstPendingPointIndex(); i < t->points.size(); i = t->firstPendingPointIndex()) {
            // A text without a note waits as long as it has no server id, whatever its sync date.
            // Without this line the loop would never end for that case.
            t->points[i]->remoteId = 1;
            // Later than the last change set below and than the dates used in the cases, so the
            // point is done and the loop moves on.
            t->points[i]->syncDate = Date(kQueriesNow + 100);
            t->points[i]->lastModified = Date(kQueriesNow + 90);
        }
        EXPECT_EQ(plainWalk(*t), t->points.size());
        EXPECT_TRUE(t->pendingPoints().empty());
    }
}

TEST_F(TripQueries, PendingPointsAreFoundAmongRowsThatStayRows) {
    // A point among uploaded track points kept as rows, in every state the
    // pending walk tells apart; the object's own answer is the rule.
    auto uploaded = [](int n) {
        auto p = std::make_shared<OstraWaypoint>(uint64_t(12), OstraWaypoint::Author::None);
        p->setType(OstraWaypointType::Trackpoint);
        // Nonzero for all n, so no point waits merely because it lacks a server id; the state that
        // needs this sets it back to 0.
        p->remoteId = 100 + n;
        p->date = Date(kQueriesNow - 1000 + n);
        p->lastModified = p->date;
        p->syncDate = Date(kQueriesNow);
        return p;
    };
    // Each entry changes one point away from the uploaded state: sync date at now, last change
    // equal to a date before it.
    const std::vector<std::pair<const char*, std::function<void(OstraWaypoint&)>>> cases = {
        {"uploaded", [](OstraWaypoint&) {}},
        {"never uploaded", [](OstraWaypoint& p) { p.syncDate.reset(); }},
        {"changed after its upload", [](OstraWaypoint& p) { p.lastModified = Date(kQueriesNow + 5); }},
        {"no last change, dated after its upload",
         [](OstraWaypoint& p) {
             p.lastModified.reset();
             p.date = Date(kQueriesNow + 5);
         }},
        {"no last change, no date",
         [](OstraWaypoint& p) {
             p.lastModified.reset();
             p.date.reset();
         }},
        {"a bare place point without a server id",
         [](OstraWaypoint& p) {
             p.setType(OstraWaypointType::Text);
             p.remoteId = 0;
         }},
        {"a bare place point uploaded", [](OstraWaypoint& p) { p.setType(OstraWaypointType::Text); }},
    };
    for (const auto& [state, change] : cases) {
        SCOPED_TRACE(state);
        auto t = std::make_shared<OstraTrip>();
        for (int n = 0; n < 300; ++n) {
            auto p = uploaded(n);
            // The change is made before the point is stored, so the row takes it over. Only the
            // point in the middle differs, which gives 150 as the sole possible index of a waiting
            // point.
            if (n == 150) change(*p);
            t->points.pushCompact(std::move(p));
        }
        // All 300 fit into rows, the changed one included; otherwise the row counts further down
        // would prove nothing.
        ASSERT_EQ(t->points.rowCount(), 300u);
        // What the objects answer, asked of a copy: the trip's rows stay as they are.
        auto copy = t->points.copyKeepingRows();
        // The objects' own answers, against which the trip's answers from its rows are measured.
        std::vector<std::shared_ptr<OstraWaypoint>> pending, photos;
        for (const auto& p : copy.objects()) {
            if (p->needSyncToServer()) pending.push_back(p);
            if (p->hasPhoto()) photos.push_back(p);
        }
        // 300 is the size of the list and stands for no waiting point.
        const size_t expected = pending.empty() ? 300 : 150;

        EXPECT_EQ(t->firstPendingPointIndex(), expected);
        EXPECT_EQ(t->firstPendingPointIndex(), expected);  // from what the first walk found
        EXPECT_GE(t->points.rowCount(), 299u);  // only the point in question may have become an object
        const auto found = t->pendingPoints();
        ASSERT_EQ(found.size(), pending.size());
        // Compares local ids because the reference points come from the copy and are other objects
        // than the trip's.
        for (size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i]->localId, pending[i]->localId);
        const auto photoPoints = t->photoPoints();
        ASSERT_EQ(photoPoints.size(), photos.size());
        for (size_t i = 0; i < photos.size(); ++i) EXPECT_EQ(photoPoints[i]->localId, photos[i]->localId);
        // Repeated after both lists were asked for: neither may turn the uploaded track points
        // into objects.
        EXPECT_GE(t->points.rowCount(), 299u);
    }
}

TEST_F(TripQueries, QueriesAnswerTheSameOfPointsKeptAsRowsAndLeaveTrackPointsRows) {
    // The same points twice: as a reader keeps them (rows wherever a row
    // holds the point) and as objects. Each query must answer the same of both.
    const double t = kQueriesNow;
    // Ten points, each of a kind the queries tell apart.
    struct PointKind {
        // Seconds relative to now; empty leaves the point without a date, and so without a last
        // change as well.
        std::optional<double> date;  // from now
        std::optional<geo::Coordinate> at;
        OstraWaypointType type = OstraWaypointType::Trackpoint;
        const char* zone = "Asia/Tokyo";
        // Applied last in make, so it can undo what all points get first, such as the sync date or
        // the server id.
        std::function<void(OstraWaypoint&)> more = [](OstraWaypoint&) {};
    };
    using Type = OstraWaypointType;
    const std::vector<PointKind> kinds = {
        {-500, std::nullopt},  // no coordinate
        {-400, geo::Coordinate{30, 120}, Type::Trackpoint, "Asia/Seoul"},
        {-300, geo::Coordinate{31, 121}, Type::Text, "Asia/Tokyo", [](OstraWaypoint& p) { p.note = "text"; }},
        {-250, geo::Coordinate{32, 122}, Type::NotSet},
        {-200, geo::Coordinate{33, 123}, Type::Text, "Asia/Tokyo", [](OstraWaypoint& p) { p.needAnimation = true; }},
        {-150, geo::Coordinate{34, 124}, Type::Photo, "Asia/Tokyo", [](OstraWaypoint& p) { p.cover = true; }},
        {-100, geo::Coordinate{35, 125}, Type::Trackpoint, "Asia/Tokyo",
         [](OstraWaypoint& p) { p.syncDate.reset(); }},  // pending
        {std::nullopt, std::nullopt},  // no date: sorts first
        {50, geo::Coordinate{36, 126}, Type::Trackpoint, "Europe/Paris"},
        {80, geo::Coordinate{37, 127}, Type::Text, "Asia/Tokyo",
         [](OstraWaypoint& p) { p.remoteId = 0; }},  // a bare place point, pending
    };
    // Returns a new object on each call, so the two trips share no point and a flag cleared in one
    // does not reach the other. The position in the table gives the server id: kind 6 becomes 106.
    auto make = [&](int n) {
        const auto& kind = kinds[size_t(n)];
        auto p = std::make_shared<OstraWaypoint>(uint64_t(12), OstraWaypoint::Author::None);
        p->setType(kind.type);
        p->remoteId = 100 + n;
        // Later than all dates in the table, the last of which is 80 s from now, so a point waits
        // only if its own extra step makes it.
        p->syncDate = Date(t + 1000);
        p->timezone = core::TimeZone::timeZoneWithName(kind.zone);
        if (kind.date) p->date = Date(t + *kind.date);
        if (kind.at) p->setCoordinateOnly(*kind.at);
        p->lastModified = p->date;
        kind.more(*p);
        return p;
    };
    // Goes by server id, which both copies of a point have in common while their pointers differ.
    // A point without a server id prints as 0.
    auto describe = [](const std::shared_ptr<OstraWaypoint>& p) {
        return p ? std::to_string(p->remoteId) : std::string("none");
    };
    auto describeAll = [&](const std::vector<std::shared_ptr<OstraWaypoint>>& points) {
        std::string text;
        for (const auto& p : points) text += describe(p) + " ";
        return text;
    };
    // Reads the ids from the list without asking for the points, so printing the order does not
    // disturb the rows that are checked at the end.
    auto order = [](const OstraTrip& trip) {
        std::string text;
        for (size_t i = 0; i < trip.points.size(); ++i) text += std::to_string(trip.points.remoteIdAt(i)) + " ";
        return text;
    };
    auto coordinate = [](geo::Coordinate c) { return std::to_string(c.latitude) + "," + std::to_string(c.longitude); };
    // Finds the text with id 102 by its id, since sorting and the edits in the later queries can
    // shift its index.
    auto textAt = [](const OstraTrip& trip) {
        for (size_t i = 0; i < trip.points.size(); ++i)
            if (trip.points.remoteIdAt(i) == 102) return trip.points[i];
        return std::shared_ptr<OstraWaypoint>();
    };
    using Query = std::function<std::string(const std::shared_ptr<OstraTrip>&)>;
    // The order of the entries matters, because each query sees the trip as the earlier ones left
    // it. The start date sorts the points before "sorted" prints them, the second latest waypoint
    // comes after the first has used up the animation flag, and the two edits stand last because
    // they change the list.
    const std::vector<std::pair<const char*, Query>> queries = {
        {"start date",
         [](const auto& trip) {
             // Taken before the zone is read, since this call is what sets it.
             const auto start = trip->startDate();
             return std::to_string(start.timeIntervalSince1970()) + " " +
                    (trip->startDateTimeZone ? trip->startDateTimeZone->name() : std::string("no zone"));
         }},
        {"sorted", [&](const auto& trip) { return order(*trip); }},
        {"start coordinate", [&](const auto& trip) { return coordinate(trip->startCoordinate()); }},
        {"first pending", [](const auto& trip) { return std::to_string(trip->firstPendingPointIndex()); }},
        {"pending points", [&](const auto& trip) { return describeAll(trip->pendingPoints()); }},
        {"photo points", [&](const auto& trip) { return describeAll(trip->photoPoints()); }},
        {"image count", [](const auto& trip) { return std::to_string(trip->totalImageCount()); }},
        {"cover image", [](const auto& trip) { return std::string(trip->coverImage() ? "image" : "none"); }},
        {"latest waypoint", [&](const auto& trip) { return describe(trip->latestWaypoint()); }},
        {"latest waypoint again", [&](const auto& trip) { return describe(trip->latestWaypoint()); }},
        {"default location",
         [&](const auto& trip) {
             std::string text;
             // The first time lies 20 s from the text itself, which must be passed over in favour
             // of another point.
             for (double at : {t - 320, t - 90, t + 1000})
                 text += coordinate(trip->defaultLocationForWaypoint(textAt(*trip), Date(at))) + " ";
             return text;
         }},
        {"located near",
         [&](const auto& trip) {
             std::string text;
             // The last time is 4920 s after the latest dated point, well beyond the 600 s span,
             // so "none" is expected there.
             for (double at : {t - 300, t + 400, t + 5000})
                 text += describe(trip->locatedPointNear(Date(at), 600)) + " ";
             return text;
         }},
        {"sections",
         [&](const auto& trip) {
             std::string text;
             const auto sections = OstraTrip::waypointsGroupedByDatePlaceAndOrderedByTime(trip);
             for (const auto& [key, section] : *sections) text += key + ": " + describeAll(section.waypoints) + "| ";
             return text;
         }},
        {"a waypoint added between",
         [&](const auto& trip) {
             // A copy of the text kind with an id of its own, so it can be told apart in the
             // order. Its date falls between the photo at 150 s and the track point at 100 s
             // before now.
             auto added = make(2);
             added->remoteId = 500;
             added->date = Date(t - 120);
             OstraTrip::tripAddWaypoint(trip, added);
             return order(*trip);
         }},
        {"a point equal to a row removed",
         [&](const auto& trip) {
             auto same = make(8);  // another object, the same uploaded point
             OstraTrip::tripRemoveWaypoint(trip, same);
             return order(*trip);
         }},
    };
    // Both trips get the same ten points in the same order; only the way they are stored differs.
    auto rows = std::make_shared<OstraTrip>(), objects = std::make_shared<OstraTrip>();
    for (int n : {7, 1, 0, 2, 3, 4, 5, 6, 8, 9}) {  // not quite in date order
        rows->points.pushCompact(make(n));
        objects->points.push_back(make(n));
    }
    // Ten points less two. The texts without a note, 104 and 109, fit into rows, even the one with
    // the animation flag.
    ASSERT_EQ(rows->points.rowCount(), 8u);  // all but the text and the photo
    ASSERT_EQ(objects->points.rowCount(), 0u);
    // Asks one trip and then the other before going on to the next query, so both pass through the
    // same sequence of changes.
    for (const auto& [query, ask] : queries) EXPECT_EQ(ask(rows), ask(objects)) << query;

    // A few answers as they must be.
    EXPECT_EQ(coordinate(rows->startCoordinate()), coordinate({30, 120}));
    EXPECT_EQ(describeAll(rows->pendingPoints()), "106 0 ");  // the bare place point has no server id
    // Track points no query handed out stay rows.
    for (size_t i = 0; i < rows->points.size(); ++i) {
        const uint64_t id = rows->points.remoteIdAt(i);
        // Kinds 0, 3 and 7: the two without a coordinate and the one whose type is NotSet.
        if (id == 100 || id == 103 || id == 107) {
            EXPECT_TRUE(rows->points.isRow(i)) << id;
        }
    }
}

TEST_F(TripQueries, CoverImagePrefersTheMarkedPhotoAndNeverAServerCover) {
    auto plain = point(kQueriesNow - 30, std::nullopt, 1);
    // The two photos differ in width, 600 against 800, so the size of the returned image tells
    // which one was chosen.
    plain->setImage(gfx::Image::fromColor({1, 0, 0, 1}, 600, 400));
    auto marked = point(kQueriesNow - 20, std::nullopt, 1);
    marked->setImage(gfx::Image::fromColor({0, 1, 0, 1}, 800, 400));
    auto text = point(kQueriesNow - 40);
    trip->points = {text, plain, marked};

    marked->cover = true;
    auto cover = trip->coverImage();
    ASSERT_TRUE(cover);
    // Compared with the waypoint's own big image instead of the number 800, so the check holds
    // even if the stored image is scaled.
    EXPECT_EQ(cover->pixelWidth(), marked->bigImage()->pixelWidth());
    EXPECT_EQ(cover->pixelHeight(), marked->bigImage()->pixelHeight());

    marked->cover = false;
    // With no photo marked, this call picks the first photo in the list, skipping the text in
    // front of it, and marks it.
    cover = trip->coverImage();
    ASSERT_TRUE(cover);
    EXPECT_TRUE(plain->cover);  // the first photo became the cover
    EXPECT_EQ(cover->pixelHeight(), plain->bigImage()->pixelHeight());

    trip->coverUrl = core::Url::fromString("http://c/cover.jpg");
    // A cover address means the server's cover is in use, so no local image is returned although
    // two photos are there.
    EXPECT_FALSE(trip->coverImage().has_value());
    marked->image_m = core::Url::fromString("http://c/m.jpg");
    // Given a waypoint, the call marks it and copies its image address to the trip.
    trip->setCoverWaypoint(marked);
    EXPECT_TRUE(marked->cover);
    EXPECT_EQ(trip->coverUrl, marked->image_m);
    EXPECT_TRUE(plain->cover);  // others keep their flag

    // The resumed trip's matching: no photo with the cover's address keeps the
    // server cover; a match clears it and the local photo shows.
    trip->coverUrl = core::Url::fromString("http://c/elsewhere.jpg");
    trip->setCoverWaypoint();
    EXPECT_EQ(trip->coverUrl, core::Url::fromString("http://c/elsewhere.jpg"));
    // Now the address equals that of the marked photo, so the call without an argument finds a
    // match.
    trip->coverUrl = marked->image_m;
    trip->setCoverWaypoint();
    EXPECT_FALSE(trip->coverUrl.has_value());
    EXPECT_TRUE(trip->coverImage().has_value());
}

TEST_F(TripQueries, LatestWaypointPrefersTheAnimatedOneThenTheNearestToNow) {
    auto far = point(kQueriesNow - 500, geo::Coordinate{1, 1});
    auto nearA = point(kQueriesNow - 100, geo::Coordinate{1, 1});
    auto nearB = point(kQueriesNow + 100, geo::Coordinate{1, 1});
    auto nearest = point(kQueriesNow - 10, geo::Coordinate{1, 1}, 3);  // a track point never qualifies
    auto unlocated = point(kQueriesNow, std::nullopt);
    // The point nearest to now without a coordinate and the track point 10 s away are both passed
    // over, which leaves two points at 100 s and one at 500 s.
    trip->points = {far, nearA, nearB, nearest, unlocated};
    EXPECT_EQ(trip->latestWaypoint(), nearA);  // equal distance: the earlier in the list

    far->needAnimation = true;
    // The flag outweighs the distance: this point is 500 s away and still wins.
    EXPECT_EQ(trip->latestWaypoint(), far);
    EXPECT_FALSE(far->needAnimation);
    // Asking used up the flag, so the choice is by distance again.
    EXPECT_EQ(trip->latestWaypoint(), nearA);
}

TEST_F(TripQueries, DefaultLocationIsTheNearestOtherLocatedPoint) {
    auto a = point(1000, geo::Coordinate{10, 10});
    auto b = point(2000, geo::Coordinate{20, 20});
    auto c = point(3000, geo::Coordinate{30, 30});
    auto unlocated = point(2100, std::nullopt);
    trip->points = {a, b, unlocated, c};
    // 400 s from the first point and 600 s from the second.
    EXPECT_EQ(trip->defaultLocationForWaypoint(nullptr, Date(1400)), (geo::Coordinate{10, 10}));
    EXPECT_EQ(trip->defaultLocationForWaypoint(nullptr, Date(1500)), (geo::Coordinate{20, 20}));  // tie: the later
    // The point asked about has no location to leave out. The third point is 400 s from the given
    // time, the second 600 s.
    EXPECT_EQ(trip->defaultLocationForWaypoint(unlocated, Date(2600)), (geo::Coordinate{30, 30}));
    // Never its own location; of the two neighbours at equal distance the later.
    EXPECT_EQ(trip->defaultLocationForWaypoint(b, Date(2000)), (geo::Coordinate{30, 30}));
    // With no located point in the trip there is nothing to offer, and the invalid coordinate says
    // so.
    trip->points = {unlocated};
    EXPECT_EQ(trip->defaultLocationForWaypoint(nullptr, Date(2100)), kOstraInvalidCoordinate);

    trip->points = {a, b};
    EXPECT_EQ(trip->locatedPointNear(Date(1600)), b);  // 600 s from a is not near
    // 450 s from the first point and 550 s from the second. The default span thus takes in 450 s,
    // while 600 s is already outside.
    EXPECT_EQ(trip->locatedPointNear(Date(1450)), a);  // the first near one
    // 700 s after the last point, so nothing is near enough and the result is null.
    EXPECT_EQ(trip->locatedPointNear(Date(2700)), nullptr);
    // The second point is 300 s away, which lies inside a span of 301 s but not inside one of 300
    // s.
    EXPECT_EQ(trip->locatedPointNear(Date(1700), 301), b);
    EXPECT_EQ(trip->locatedPointNear(Date(1700), 300), nullptr);  // strictly less than the span
}

TEST_F(TripQueries, RowLookupsAndCounts) {
    trip->setWithDict(Json::parse(R"({"id": 5, "days": [
        {"day": 1, "date": "2014-05-06", "waypoints": [{"id": 11, "text": "a"}, {"id": 12, "text": "b"}]},
        {"day": 2, "date": "2014-05-07", "waypoints": [{"id": 21, "text": "c"}]}]})"));
    // The waypoints of both days end up in one list, in the order of the days.
    ASSERT_EQ(trip->points.size(), 3u);
    // The section counts days from 0, while the row of a day's first waypoint is 1. The third
    // point is the first of the second day, hence {1, 1}.
    EXPECT_EQ(trip->indexPathForDateWaypoint(trip->points[2]), (OstraIndexPath{1, 1}));
    EXPECT_EQ(trip->indexPathForDateWaypoint(trip->points[1]), (OstraIndexPath{0, 2}));
    // A point that is not part of the trip has no position, even if nothing else is wrong with it.
    EXPECT_EQ(trip->indexPathForDateWaypoint(point(1)), std::nullopt);

    // Shares its server id with the second point, to show which of two equal ids receives the
    // count.
    auto twin = point(1);
    twin->remoteId = 12;
    trip->points.push_back(twin);
    // The recommendations come as a text and are still read as a number. The entry with id 99
    // matches no point and carries no count, and the others are handled all the same.
    trip->setCountWithDict(Json::parse(
        R"({"comment_count": 7, "recommendations": "8", "waypoints": [{"id": 12, "comments": 4}, {"id": 99}]})"));
    EXPECT_EQ(trip->replyCount(), 7);
    EXPECT_EQ(trip->recommenCount(), 8);
    EXPECT_EQ(twin->replyCount(), 4);  // the last point with the id
    EXPECT_EQ(trip->points[1]->replyCount(), 0);
    // The count is written to the stored dictionary too, not only to the trip's own value.
    EXPECT_EQ((*trip->dictionayValue)["comment_count"], 7);
}

TEST_F(TripQueries, PhotoCountsAndImportantData) {
    auto photo = point(1, std::nullopt, 1);
    photo->image_m = core::Url::fromString("http://p/1.jpg");
    auto photoWithoutUrl = point(2, std::nullopt, 1);
    trip->points = {photo, point(3), photoWithoutUrl};
    // Both photos count here, whether or not they have an address; the image count below takes
    // only the one that has.
    EXPECT_EQ(trip->photoPoints().size(), 2u);
    EXPECT_EQ(trip->totalImageCount(), 1);

    auto other = std::make_shared<OstraTrip>();
    other->setName("Renamed");
    other->privacy = 1;
    other->travelId = 3;
    // The trips have different ids at this point, so nothing is taken over.
    trip->syncImportantDataFrom(*other);
    EXPECT_NE(trip->name(), "Renamed");
    trip->travelId = 3;
    // The same call after the ids agree copies the name and the privacy.
    trip->syncImportantDataFrom(*other);
    EXPECT_EQ(trip->name(), "Renamed");
    EXPECT_EQ(trip->privacy, 1);
}

TEST_F(TripQueries, CurrentAndLocalTrips) {
    auto current = std::make_shared<OstraTrip>();
    current->travelId = 70;
    EXPECT_FALSE(current->isCurrentTrip());
    EXPECT_FALSE(current->isLocal());  // no current trip: only id 0 counts
    EXPECT_TRUE(trip->isLocal());

    // From here on this trip is the current one, and being local means having its id rather than
    // id 0.
    OstraTripHooks::shared().currentTrip = [current] { return current; };
    // Another object with the current trip's id. It counts as local because the id matches, but
    // not as the current trip, which has to be the same object.
    auto copy = OstraTrip::travelInfoFromDict(Json{{"id", 70}});
    EXPECT_TRUE(current->isCurrentTrip());
    EXPECT_TRUE(copy->isLocal());
    EXPECT_FALSE(copy->isCurrentTrip());
    // Its id is still 0, but with a current trip present that no longer makes it local.
    EXPECT_FALSE(trip->isLocal());
}

TEST_F(TripQueries, MemoryWarningNeverEmptiesTheCurrentTrip) {
    auto current = std::make_shared<OstraTrip>();
    OstraTripHooks::shared().currentTrip = [current] { return current; };
    // Both trips are filled in the same way, so whether points, days and track points survive
    // depends on being the current trip alone.
    for (const auto& t : {current, trip}) {
        t->setWithDict(Json::parse(R"({"id": 5, "days": [{"day": 1, "waypoints": [{"id": 1, "text": "a"}]}]})"));
        t->setTrackpointsWithJSON(Json::parse(R"([[1, 1, 1, 1, 1, "", "", 1, 0]])"));
        t->onMemoryWarningClearPoints();
    }
    EXPECT_EQ(current->points.size(), 1u);
    EXPECT_EQ(current->days.size(), 1u);
    EXPECT_EQ(current->trackpoints.size(), 1u);
    EXPECT_TRUE(trip->points.empty());
    EXPECT_TRUE(trip->days.empty());
    EXPECT_TRUE(trip->trackpoints.empty());
}

TEST_F(TripQueries, TheSleepPoolWorksOnTheTripsStays) {
    auto hotel = std::make_shared<OstraHotelInfo>();
    // The pool works on the trip's own list: the new stay is appended there, and its currency
    // becomes the trip's default.
    auto made = trip->sleepPool()->createSleep(hotel, Date(kQueriesNow), Date(kQueriesNow + 86400), std::string("EUR"), "100");
    ASSERT_NE(made, nullptr);
    // Stops the test before the first element is read from a list that might be empty.
    ASSERT_EQ(trip->sleeps.size(), 1u);
    EXPECT_EQ(trip->sleeps[0], made);
    EXPECT_EQ(trip->defaultCurrency, "EUR");
}

}  // namespace
