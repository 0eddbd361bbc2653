// The stay pool: creating, editing and removing stays of a trip, merging
// duplicate stays and moving the waypoints linked to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/category/NSString+DateFormat.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLSleepPool.h"
#include "platform/core/RunLoop.h"
#include "platform/core/TimeZone.h"
#include "tests/support/TempHome.h"

namespace {

// Start of the tests' clock, in seconds since 1970. Changes made after later() carry this plus
// 3600, which tells them from the first ones.
constexpr double kPoolNow = 1400000000;

// A trip as the pool sees it.
class PoolTrip : public RLSleepPoolTrip {
public:
    // Both lists are handed out by reference, so the pool adds, sorts, removes and relinks
    // directly in the trip's own vectors, and the tests can look at the result there.
    std::vector<std::shared_ptr<OstraSleepInfo>>& sleepsOfTrip() override { return sleeps; }
    std::vector<std::shared_ptr<OstraWaypoint>>& pointsOfTrip() override { return points; }
    void setDefaultCurrencyOfTrip(const std::optional<std::string>& currency) override { defaultCurrency = currency; }
    std::optional<core::Date> startDateOfTrip() override { return std::nullopt; }
    std::optional<core::Date> endDateOfTrip() override { return std::nullopt; }

    std::vector<std::shared_ptr<OstraSleepInfo>> sleeps;
    std::vector<std::shared_ptr<OstraWaypoint>> points;
    std::optional<std::string> defaultCurrency;
};

class RLSleepPoolTest : public ::testing::Test {
protected:
    // The clock and zone are set before a test makes any dates, so the days a test passes in and
    // the days it expects are read under the same settings.
    void SetUp() override {
        core::RunLoop::main().setNow(kPoolNow);
        core::TimeZone::setDefaultTimeZone(core::TimeZone::timeZoneWithName("Asia/Shanghai"));
        pool.setTrip(trip);
    }

    // A text that cannot be read is reported as a failure naming the text, and a default date is
    // returned so that the test does not dereference an empty optional.
    static core::Date day(const char* text) {
        auto date = DateFormat::dateWithDateFormat(text, "yyyy-MM-dd");
        EXPECT_TRUE(date) << text;
        return date.value_or(core::Date());
    }

    // Each call makes a new object, so stays can match only by the hotel's id and not by its
    // pointer. Id 0 is used for a hotel that the server does not know.
    static std::shared_ptr<OstraHotelInfo> hotel(uint64_t id, const char* name = "Inn") {
        auto h = std::make_shared<OstraHotelInfo>();
        h->id = id;
        h->name = name;
        return h;
    }

    std::shared_ptr<OstraSleepInfo> create(uint64_t hotelId, const char* in, const char* out, const char* fee = "100",
                                           const char* currency = "CNY") {
        return pool.createSleep(hotel(hotelId), day(in), day(out), std::string(currency), std::string(fee));
    }

    // A waypoint linked to `sleep`, last changed long ago.
    std::shared_ptr<OstraWaypoint> linkedPoint(const std::shared_ptr<OstraSleepInfo>& sleep) {
        // The link is the stay's local track id and not a pointer, which is why stays in one test
        // need different ids. The old date of 1000 makes any later touch by the pool visible.
        auto point = std::make_shared<OstraWaypoint>();
        point->linkedSleepIdentifier = sleep->localTrackId;
        point->lastModified = core::Date(1000);
        trip->points.push_back(point);
        return point;
    }

    // Moves the clock on, so "now" differs from the moment things were made.
    static void later() { core::RunLoop::main().setNow(kPoolNow + 3600); }

    // Gives the next stay another local track id (ids count whole seconds).
    static void nextSecond() { core::RunLoop::main().setNow(core::Date::now().timeIntervalSince1970() + 1); }

    rltest::TempHome home;
    std::shared_ptr<PoolTrip> trip = std::make_shared<PoolTrip>();
    RLSleepPool pool;
};

// The stay made second has the earlier check-in and so must come first in the list. The default
// currency follows the order of creation instead: the last one made, in JPY, wins.
TEST_F(RLSleepPoolTest, CreateAppendsSortsAndSetsTheDefaultCurrency) {
    auto may = create(1, "2014-05-10", "2014-05-12", "300", "HKD");
    nextSecond();
    auto april = create(2, "2014-04-01", "2014-04-02", "80", "JPY");
    ASSERT_TRUE(may && april);
    EXPECT_EQ(trip->sleeps, (std::vector<std::shared_ptr<OstraSleepInfo>>{april, may})) << "check-in order";
    EXPECT_EQ(trip->defaultCurrency, "JPY");
    EXPECT_EQ(may->price, "300");
    EXPECT_EQ(may->currency(), "HKD");
    EXPECT_EQ(may->lastModified, core::Date(kPoolNow));
    EXPECT_TRUE(may->needSyncToServer());
    EXPECT_EQ(pool.sleepWithId(april->localTrackId), april);
    EXPECT_EQ(pool.sleepWithId(12345), nullptr);
}

// A check-out that is not after the check-in is replaced by the day after the check-in. Both the
// 10th to the 10th and the 10th to the 8th become the 10th to the 11th.
TEST_F(RLSleepPoolTest, CreateWithTheSameDayForBothEndsStaysOneNight) {
    auto sleep = create(1, "2014-05-10", "2014-05-10");
    EXPECT_EQ(sleep->checkinDate(), day("2014-05-10"));
    EXPECT_EQ(sleep->checkoutDate(), day("2014-05-11"));
    auto backwards = create(2, "2014-05-10", "2014-05-08");
    EXPECT_EQ(backwards->checkinDate(), day("2014-05-10")) << "the check-in the user chose stays";
    EXPECT_EQ(backwards->checkoutDate(), day("2014-05-11"));
}

// A stay counts as the same when hotel id, check-in and check-out all agree and the existing one
// is active. It is then updated in place with the new price and currency, and the caller gets the
// existing object back.
TEST_F(RLSleepPoolTest, CreatingTheSameStayAgainUpdatesTheExistingOne) {
    auto first = create(7, "2014-05-10", "2014-05-12", "100", "CNY");
    later();
    auto again = create(7, "2014-05-10", "2014-05-12", "150", "USD");
    EXPECT_EQ(again, first);
    ASSERT_EQ(trip->sleeps.size(), 1u);
    EXPECT_EQ(first->price, "150");
    EXPECT_EQ(first->currency(), "USD");
    EXPECT_EQ(first->lastModified, core::Date(kPoolNow + 3600));
    EXPECT_EQ(trip->defaultCurrency, "USD");

    // Another night, another hotel, or an inactive match make a new stay.
    EXPECT_NE(create(7, "2014-05-12", "2014-05-13"), first);
    EXPECT_NE(create(8, "2014-05-10", "2014-05-12"), first);
    first->isActive = false;
    EXPECT_NE(create(7, "2014-05-10", "2014-05-12"), first);
    // The first stay plus one for each of the three mismatches above.
    EXPECT_EQ(trip->sleeps.size(), 4u);
}

// Both hotels have id 0, which says nothing about whether they are the same place. Matching on it
// would overwrite the price of one guest house with that of another, so id 0 is kept out of the
// comparison in createSleep() as well as in editSleep().
TEST_F(RLSleepPoolTest, StaysOfHotelsNotOnTheServerNeverMerge) {
    auto a = create(0, "2014-05-10", "2014-05-12", "100");
    nextSecond();
    auto b = create(0, "2014-05-10", "2014-05-12", "200");
    EXPECT_NE(a, b);
    ASSERT_EQ(trip->sleeps.size(), 2u);
    EXPECT_EQ(a->price, "100");
    EXPECT_EQ(b->price, "200");

    // Nor does editing one onto the other's nights lose either.
    auto point = linkedPoint(b);
    // The stay is looked up by its local track id, so the clock step above matters: with the same
    // id for both, the edit could land on the other stay.
    auto edited = pool.editSleep(b->localTrackId, hotel(0), day("2014-05-10"), day("2014-05-12"), "CNY", "250");
    EXPECT_EQ(edited, b);
    EXPECT_EQ(trip->sleeps.size(), 2u);
    EXPECT_TRUE(a->isActive && b->isActive);
    EXPECT_EQ(point->linkedSleepIdentifier, b->localTrackId);
}

// When the edited values describe another active stay, that other one survives. It takes the new
// price and currency, the edited stay is made inactive, and the waypoints linked to it are pointed
// at the survivor and stamped with the current time so that their change gets sent.
TEST_F(RLSleepPoolTest, EditingOntoAnotherStayMergesAndMovesTheWaypoints) {
    auto kept = create(7, "2014-05-10", "2014-05-12", "100");
    nextSecond();
    // Different nights keep this from being merged at creation; the edit below is what brings the
    // two together.
    auto edited = create(7, "2014-05-20", "2014-05-21", "90");
    auto movedPoint = linkedPoint(edited);
    auto otherPoint = linkedPoint(kept);
    later();

    auto result = pool.editSleep(edited->localTrackId, hotel(7), day("2014-05-10"), day("2014-05-12"), "EUR", "120");
    EXPECT_EQ(result, kept);
    EXPECT_EQ(kept->price, "120");
    EXPECT_EQ(kept->currency(), "EUR");
    EXPECT_EQ(kept->lastModified, core::Date(kPoolNow + 3600));
    EXPECT_FALSE(edited->isActive);
    EXPECT_EQ(trip->sleeps, std::vector<std::shared_ptr<OstraSleepInfo>>{kept}) << "a never-uploaded stay goes";
    EXPECT_EQ(movedPoint->linkedSleepIdentifier, kept->localTrackId);
    EXPECT_EQ(movedPoint->lastModified, core::Date(kPoolNow + 3600));
    EXPECT_EQ(otherPoint->lastModified, core::Date(1000)) << "points of the kept stay are not touched";
    EXPECT_EQ(trip->defaultCurrency, "EUR");
}

// A stay that the server has, or may be about to have, cannot just vanish from the trip: the
// deletion would then never be sent. It stays in the list as inactive and pending, while a stay
// that was never uploaded is dropped at once.
TEST_F(RLSleepPoolTest, AMergedStayOnTheServerStaysInactiveForItsDeletion) {
    struct Case {
        const char* what;
        bool uploaded, syncing;
    };
    const Case cases[] = {{"uploaded", true, false}, {"being uploaded", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the active stay kept by the first case would match the one created next
        // and be returned in its place.
        trip->sleeps.clear();
        auto kept = create(7, "2014-05-10", "2014-05-12");
        nextSecond();
        auto edited = create(7, "2014-06-01", "2014-06-02");
        // The sync date lies before the edit, so the change that makes the stay inactive is newer
        // and leaves it pending.
        if (c.uploaded) edited->syncDate = core::Date(kPoolNow - 10);
        edited->syncing = c.syncing;
        EXPECT_EQ(pool.editSleep(edited->localTrackId, hotel(7), day("2014-05-10"), day("2014-05-12"), "CNY", "1"),
                  kept);
        ASSERT_EQ(trip->sleeps.size(), 2u);
        EXPECT_FALSE(edited->isActive);
        EXPECT_TRUE(edited->needSyncToServer()) << "the inactive stay is still to be sent";
        EXPECT_TRUE(kept->isActive);
    }
}

// With no other stay to merge into, the edit writes all the given values to the stay itself, and
// its waypoints keep their link. The rule of at least one night holds here too: the 11th to the
// 11th ends on the 12th.
TEST_F(RLSleepPoolTest, EditingWithoutAMatchChangesOnlyThatStay) {
    auto sleep = create(7, "2014-05-10", "2014-05-12", "100", "CNY");
    auto point = linkedPoint(sleep);
    later();
    auto result = pool.editSleep(sleep->localTrackId, hotel(8, "Other"), day("2014-05-11"), day("2014-05-11"), "GBP",
                                 std::nullopt);
    EXPECT_EQ(result, sleep);
    EXPECT_EQ(sleep->hotel->id, 8u);
    EXPECT_EQ(sleep->checkinDate(), day("2014-05-11"));
    EXPECT_EQ(sleep->checkoutDate(), day("2014-05-12"));
    // A missing price clears the old 100 instead of leaving it in place.
    EXPECT_FALSE(sleep->price);
    EXPECT_EQ(sleep->currency(), "GBP");
    EXPECT_EQ(sleep->lastModified, core::Date(kPoolNow + 3600));
    EXPECT_EQ(point->linkedSleepIdentifier, sleep->localTrackId);
    EXPECT_EQ(trip->defaultCurrency, "GBP");

    // An unknown id gives null and does not create a stay.
    EXPECT_EQ(pool.editSleep(424242, hotel(8), day("2014-05-11"), day("2014-05-12"), "GBP", "1"), nullptr);
    EXPECT_EQ(trip->sleeps.size(), 1u);
}

// Removal marks the stay inactive and stamps it even though it also leaves the list, so anyone
// still holding the object can see that it is gone. Its waypoints get link 0, meaning no stay, and
// a new date; those of other stays are not touched.
TEST_F(RLSleepPoolTest, RemovingAStayUnlinksItsWaypoints) {
    auto sleep = create(7, "2014-05-10", "2014-05-12");
    nextSecond();
    auto other = create(8, "2014-05-10", "2014-05-12");
    auto point = linkedPoint(sleep);
    auto untouched = linkedPoint(other);
    later();
    pool.removeSleep(sleep);
    EXPECT_FALSE(sleep->isActive);
    EXPECT_EQ(sleep->lastModified, core::Date(kPoolNow + 3600));
    EXPECT_EQ(trip->sleeps, std::vector<std::shared_ptr<OstraSleepInfo>>{other});
    EXPECT_EQ(point->linkedSleepIdentifier, 0u);
    EXPECT_EQ(point->lastModified, core::Date(kPoolNow + 3600));
    EXPECT_EQ(untouched->linkedSleepIdentifier, other->localTrackId);
    // Removing a null stay is allowed and does nothing.
    pool.removeSleep(nullptr);
}

// The hotel is matched by id in two places: in the active stays and among the places of the
// waypoints. The waypoint here has no link to a stay and is reached through its own place alone,
// which is a separate object with the same id 7.
TEST_F(RLSleepPoolTest, EditingAHotelReachesActiveStaysAndWaypointPlaces) {
    auto sleep = create(7, "2014-05-10", "2014-05-12");
    nextSecond();
    auto gone = create(7, "2014-06-10", "2014-06-12");
    gone->isActive = false;
    auto elsewhere = create(8, "2014-05-10", "2014-05-12");
    auto visit = std::make_shared<OstraWaypoint>();
    visit->setPoi(hotel(7, "Old name"));
    trip->points.push_back(visit);
    auto before = sleep->checkinDate();

    pool.editHotel(7, "New name", std::string("2 Lane"), std::string("555"), geo::Coordinate{31.1, 121.2});
    // The cast brings both pointers to the same type, as the braced list needs, so one set of
    // checks covers the stay's hotel and the waypoint's place.
    for (const auto& poi : {std::static_pointer_cast<OstraPOI>(sleep->hotel), visit->poi()}) {
        EXPECT_EQ(poi->name, "New name");
        EXPECT_EQ(poi->address, "2 Lane");
        EXPECT_EQ(poi->tel, "555");
        EXPECT_DOUBLE_EQ(poi->coord.latitude, 31.1);
        EXPECT_DOUBLE_EQ(poi->coord.longitude, 121.2);
    }
    EXPECT_EQ(gone->hotel->name, "Inn") << "an inactive stay is left alone";
    EXPECT_EQ(elsewhere->hotel->name, "Inn");
    EXPECT_EQ(sleep->checkinDate(), before);
}

// Covers a pool that was never given a trip and one whose trip has since been released. Calls that
// return a stay give null, and the others leave things as they are.
TEST_F(RLSleepPoolTest, APoolWithoutItsTripDoesNothing) {
    RLSleepPool orphan;
    EXPECT_EQ(orphan.createSleep(hotel(1), day("2014-05-10"), day("2014-05-11"), "CNY", "1"), nullptr);
    EXPECT_EQ(orphan.editSleep(1, hotel(1), day("2014-05-10"), day("2014-05-11"), "CNY", "1"), nullptr);
    EXPECT_EQ(orphan.sleepWithId(1), nullptr);
    orphan.editHotel(1, "x", std::nullopt, std::nullopt, geo::Coordinate{});

    auto sleep = create(1, "2014-05-10", "2014-05-11");
    // Drops the fixture's reference. The pool's trip being null afterwards shows that it held no
    // owning one.
    trip.reset();
    EXPECT_EQ(pool.trip(), nullptr) << "the pool does not keep its trip";
    pool.removeSleep(sleep);
    // Without the trip, its waypoints could not be unlinked, so the removal stops before it
    // changes the stay.
    EXPECT_TRUE(sleep->isActive);
}

}  // namespace
