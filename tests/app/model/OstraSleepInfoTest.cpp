// Hotel stays and their hotels: readers, the check-in and check-out rule,
// the same-stay test, copies and archives.
#include <gtest/gtest.h>

#include <string>

#include "app/category/NSString+DateFormat.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/RLSleepPool.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/RunLoop.h"
#include "platform/core/TimeZone.h"
#include "tests/support/TempHome.h"

namespace {

constexpr double kSleepNow = 1400000000;  // 2014-05-14 00:53 in Shanghai

// Fixes the main run loop's clock and the default time zone before each test. New stays take their
// dates from that clock, and a day such as "2014-05-10" means midnight in that zone, so without
// both the expected dates would depend on the machine and the moment.
class OstraSleepInfoTest : public ::testing::Test {
protected:
    // Runs before every test, which also undoes the zone that the daylight saving test sets for
    // the whole process.
    void SetUp() override {
        core::RunLoop::main().setNow(kSleepNow);
        core::TimeZone::setDefaultTimeZone(core::TimeZone::timeZoneWithName("Asia/Shanghai"));
    }

    // A day (or day and time) in the device's zone.
    static core::Date at(const char* text) {
        // The longer format is tried first and the plain day second, so "2014-05-10" gives
        // midnight and "2014-05-10 14:00" keeps its time. A text that fits neither is reported as
        // a failure, and the test goes on with a default date.
        auto date = DateFormat::dateWithDateFormat(text, "yyyy-MM-dd HH:mm");
        if (!date) date = DateFormat::dateWithDateFormat(text, "yyyy-MM-dd");
        EXPECT_TRUE(date) << text;
        return date.value_or(core::Date());
    }

    // Builds a stay through the public setters, each of which may move the other date. The first
    // may shift the check-in, but the second then sets it. The pair must be at least a night
    // apart, or the second setter would move the check-out and the checks below would fail.
    static std::shared_ptr<OstraSleepInfo> stay(const char* checkin, const char* checkout) {
        auto sleep = std::make_shared<OstraSleepInfo>();
        sleep->setCheckoutDate(at(checkout));
        sleep->setCheckinDate(at(checkin));
        EXPECT_EQ(sleep->checkinDate(), at(checkin));
        EXPECT_EQ(sleep->checkoutDate(), at(checkout));
        return sleep;
    }

    rltest::TempHome home;
};

// A trip as stays see it, for calculateDataWithTrip.
class DatesTrip : public RLSleepPoolTrip {
public:
    // Hands out the member itself, so a change made through the reference stays in this trip.
    std::vector<std::shared_ptr<OstraSleepInfo>>& sleepsOfTrip() override { return sleeps; }
    std::vector<std::shared_ptr<OstraWaypoint>>& pointsOfTrip() override { return points; }
    // Drops the currency it is given; the test that uses this trip looks at dates only.
    void setDefaultCurrencyOfTrip(const std::optional<std::string>&) override {}
    std::optional<core::Date> startDateOfTrip() override { return start; }
    std::optional<core::Date> endDateOfTrip() override { return end; }

    std::vector<std::shared_ptr<OstraSleepInfo>> sleeps;
    std::vector<std::shared_ptr<OstraWaypoint>> points;
    // Both are empty at first. A trip without an end counts as still running, which the test of
    // ended trips relies on.
    std::optional<core::Date> start, end;
};

// Covers what a stay has before anything is set. Shanghai has no clock change on that night, so
// one calendar day is exactly 86400 seconds.
TEST_F(OstraSleepInfoTest, NewStayChecksInNowForOneNightInCNY) {
    OstraSleepInfo sleep;
    EXPECT_EQ(sleep.checkinDate(), core::Date(kSleepNow));
    EXPECT_EQ(sleep.checkoutDate(), core::Date(kSleepNow + 86400));
    EXPECT_TRUE(sleep.isCheckInOutDatesValid());
    EXPECT_EQ(sleep.currency(), "CNY");
    EXPECT_FALSE(sleep.price);
    EXPECT_FALSE(sleep.hotel);
    EXPECT_EQ(OstraHotelInfo().type, 10);
}

// The date being set always wins. If that leaves less than one calendar day between the two, the
// other date moves to one day before or after it; otherwise the other date stays as it was.
TEST_F(OstraSleepInfoTest, SettersKeepTheDatesAValidPair) {
    enum class Set { Checkin, Checkout };
    struct Case {
        const char* what;
        const char *checkin, *checkout;
        Set which;
        const char* value;
        const char *expectCheckin, *expectCheckout;
    };
    // In the last case the check-in is 10 May 12:00 and the new check-out 11 May 11:59, a minute
    // short of a day. The check-in moves to 10 May 11:59, so the moved date takes its time of day
    // from the date that was set.
    const Case cases[] = {
        {"check-out before the check-in moves the check-in", "2014-05-10", "2014-05-11", Set::Checkout, "2014-05-09",
         "2014-05-08", "2014-05-09"},
        {"check-out on the check-in day moves the check-in", "2014-05-10", "2014-05-11", Set::Checkout, "2014-05-10",
         "2014-05-09", "2014-05-10"},
        {"a shorter valid stay changes nothing else", "2014-05-10", "2014-05-14", Set::Checkout, "2014-05-11",
         "2014-05-10", "2014-05-11"},
        {"check-in on the check-out day moves the check-out", "2014-05-10", "2014-05-11", Set::Checkin, "2014-05-11",
         "2014-05-11", "2014-05-12"},
        {"check-in after the check-out moves the check-out", "2014-05-10", "2014-05-11", Set::Checkin, "2014-06-01",
         "2014-06-01", "2014-06-02"},
        {"a later valid check-in changes nothing else", "2014-05-10", "2014-05-14", Set::Checkin, "2014-05-12",
         "2014-05-12", "2014-05-14"},
        {"less than a day apart is not valid", "2014-05-10 12:00", "2014-05-12", Set::Checkout, "2014-05-11 11:59",
         "2014-05-10 11:59", "2014-05-11 11:59"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from a valid pair, so a move seen below comes from the one setter called next.
        auto sleep = stay(c.checkin, c.checkout);
        if (c.which == Set::Checkin)
            sleep->setCheckinDate(at(c.value));
        else
            sleep->setCheckoutDate(at(c.value));
        EXPECT_EQ(sleep->checkinDate(), at(c.expectCheckin));
        EXPECT_EQ(sleep->checkoutDate(), at(c.expectCheckout));
        EXPECT_TRUE(sleep->isCheckInOutDatesValid());
    }
}

// The rule counts calendar days, not 24 hours. With a limit of 86400 seconds this night would be
// too short, and the check-in would be moved although the guest stays a full night.
TEST_F(OstraSleepInfoTest, ANightIsACalendarDayAcrossDaylightSaving) {
    // Has to come before the first call of at(), which reads its text in the default zone.
    core::TimeZone::setDefaultTimeZone(core::TimeZone::timeZoneWithName("America/New_York"));
    // Clocks went forward on 9 March 2014: that night lasts 23 hours.
    auto sleep = std::make_shared<OstraSleepInfo>();
    // The stay is first given three nights, 9 to 12 March, so that only the last setter brings it
    // down to the short night.
    sleep->setCheckoutDate(at("2014-03-12"));
    sleep->setCheckinDate(at("2014-03-09"));
    sleep->setCheckoutDate(at("2014-03-10"));
    // From midnight to midnight it is 82800 seconds, because the hour after 01:59 is skipped.
    EXPECT_EQ(sleep->checkoutDate().timeIntervalSinceDate(sleep->checkinDate()), 23 * 3600);
    EXPECT_TRUE(sleep->isCheckInOutDatesValid());
    EXPECT_EQ(sleep->checkinDate(), at("2014-03-09")) << "one calendar day is enough";
}

// Only the exact text "0" hides the currency: "0.0" and an empty price still show it. The hotel's
// shouldShowFee() is stricter and turns down "0.00" and an empty fee as well.
TEST_F(OstraSleepInfoTest, CurrencyIsNoneForAZeroPrice) {
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {std::nullopt, "USD"}, {"120", "USD"}, {"0", std::nullopt}, {"0.0", "USD"}, {"", "USD"},
    };
    for (const auto& [price, currency] : cases) {
        SCOPED_TRACE(price.value_or("(none)"));
        OstraSleepInfo sleep;
        sleep.setCurrency("USD");
        // The price is set after the currency, so currency() has to look at the price when it is
        // read, not when the currency is stored.
        sleep.price = price;
        EXPECT_EQ(sleep.currency(), currency);
    }
}

// Follows a full answer into the stay and its hotel, with times counted from the fixture's fixed
// clock.
TEST_F(OstraSleepInfoTest, ReadsAStayObject) {
    auto sleep = OstraSleepInfo::sleepFromDict(Json::parse(R"({
        "id": "9007199254740993", "fee": 680, "currency": "HKD",
        "check_in_date": "2014-05-01", "check_out_date": "2014-05-04",
        "hotel": {"id": 55, "type": 5, "category": 10, "name": "Harbour Inn", "fee": 700, "tel": "852-1",
                  "description": "Sea view", "verified": true, "currency": "HKD", "address": "1 Pier",
                  "location": {"latitude": 22.3, "longitude": 114.2}}
    })"));
    // The id comes as a string and is 2 to the power of 53 plus one. A reader that went through a
    // double would end at 9007199254740992.
    EXPECT_EQ(sleep->remoteId, 9007199254740993ULL);
    EXPECT_EQ(sleep->identifier(), 9007199254740993ULL);
    // The fee is a number in the JSON but is kept as text.
    EXPECT_EQ(sleep->price, "680");
    EXPECT_EQ(sleep->currency(), "HKD");
    EXPECT_EQ(sleep->checkinDate(), at("2014-05-01"));
    EXPECT_EQ(sleep->checkoutDate(), at("2014-05-04"));
    // A stay read from the server counts as synced at the moment of reading, so it does not ask to
    // be sent back.
    EXPECT_EQ(sleep->syncDate, core::Date(kSleepNow));
    EXPECT_FALSE(sleep->needSyncToServer());

    ASSERT_TRUE(sleep->hotel);
    const auto& hotel = *sleep->hotel;
    EXPECT_EQ(hotel.id, 55u);
    // The JSON key "type" ends up in placeType(), not in the field called type, which is checked
    // on the next line.
    EXPECT_EQ(hotel.placeType(), 5);
    EXPECT_EQ(hotel.type, 10);
    EXPECT_EQ(hotel.name, "Harbour Inn");
    EXPECT_EQ(hotel.fee, "700");
    EXPECT_EQ(hotel.tel, "852-1");
    EXPECT_EQ(hotel.descriptionStr, "Sea view");
    EXPECT_TRUE(hotel.verified);
    EXPECT_EQ(hotel.currency, "HKD");
    EXPECT_EQ(hotel.address, "1 Pier");
    EXPECT_DOUBLE_EQ(hotel.coord.latitude, 22.3);
    EXPECT_DOUBLE_EQ(hotel.coord.longitude, 114.2);
    // The stay's 680 is passed on next to the hotel's own fee of 700, which stays in fee until
    // shouldShowFee() replaces it.
    EXPECT_EQ(hotel.userFee, "680") << "the hotel carries the stay's price";
    EXPECT_EQ(hotel.userCurrency, "HKD");
}

// Null and unreadable parts must leave the values a new stay has, so the result can be used
// without further checks.
TEST_F(OstraSleepInfoTest, StayObjectsWithMissingParts) {
    auto bare = OstraSleepInfo::sleepFromDict(Json::parse(R"({"hotel": null, "fee": null, "check_in_date": "soon"})"));
    EXPECT_FALSE(bare->hotel);
    EXPECT_FALSE(bare->price) << "a missing fee is no price, not the text \"(null)\"";
    EXPECT_EQ(bare->currency(), "CNY");
    // The text "soon" is no date, so the check-in stays at the current time.
    EXPECT_EQ(bare->checkinDate(), core::Date(kSleepNow));
    EXPECT_TRUE(bare->isCheckInOutDatesValid());

    // An invalid pair from the server keeps its check-in.
    auto odd = OstraSleepInfo::sleepFromDict(
        Json::parse(R"({"fee": "0", "check_in_date": "2014-05-03", "check_out_date": "2014-05-03",
                        "hotel": {"id": 1}})"));
    // Check-in and check-out are both 3 May, which is no night. The check-in stays and the
    // check-out moves to 4 May, even though both dates came from the answer.
    EXPECT_EQ(odd->checkinDate(), at("2014-05-03"));
    EXPECT_EQ(odd->checkoutDate(), at("2014-05-04"));
    // The fee is "0", so the stay shows no currency, and the hotel is given none either.
    EXPECT_FALSE(odd->currency());
    EXPECT_FALSE(odd->hotel->userCurrency);
}

// A location counts only if its latitude can be read. Without one, both coordinates get
// 2147483647, even when the longitude is there. A longitude missing beside a good latitude becomes
// 0.
TEST_F(OstraSleepInfoTest, HotelLocationRules) {
    struct Case {
        const char* location;
        double latitude, longitude;
    };
    const Case cases[] = {
        {R"({"latitude": 1.5, "longitude": 2.5})", 1.5, 2.5},
        {R"({"latitude": 1.5})", 1.5, 0},
        {R"({"latitude": null, "longitude": 2.5})", 2147483647, 2147483647},
        {R"(null)", 2147483647, 2147483647},
        {R"("<null>")", 2147483647, 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        // The location is parsed on its own, so a case can be an object, a null or a plain string.
        Json dict = {{"id", 1}, {"location", Json::parse(c.location)}};
        auto hotel = OstraHotelInfo::hotelFromDict(dict);
        ASSERT_TRUE(hotel);
        EXPECT_DOUBLE_EQ(hotel->coord.latitude, c.latitude);
        EXPECT_DOUBLE_EQ(hotel->coord.longitude, c.longitude);
    }
    // Here the key is absent altogether, which has to give the same result as a null location.
    auto noLocation = OstraHotelInfo::hotelFromDict(Json::parse(R"({"id": 1})"));
    EXPECT_DOUBLE_EQ(noLocation->coord.latitude, 2147483647);
    EXPECT_EQ(noLocation->placeType(), 3) << "no \"type\" keeps the creation value";
    EXPECT_EQ(noLocation->type, 10);
    // Anything but a JSON object gives no hotel, so callers have to check the pointer they get
    // back.
    EXPECT_FALSE(OstraHotelInfo::hotelFromDict(Json::parse("[1]")));
    EXPECT_FALSE(OstraHotelInfo::hotelFromDict(nullptr));
}

// Shows that shouldShowFee() does more than answer. When the user's fee is a number above zero and
// there is a currency, it writes both over the hotel's own fee and currency; otherwise it leaves
// them alone.
TEST_F(OstraSleepInfoTest, HotelShowsTheUsersFeeOnlyWithAPriceAndCurrency) {
    struct Case {
        std::optional<std::string> fee, currency;
        bool shows;
    };
    const Case cases[] = {
        {"350", "EUR", true},        {"12.5", "EUR", true},       {"0", "EUR", false},  {"0.00", "EUR", false},
        {"", "EUR", false},          {"<null>", "EUR", false},    {"free", "EUR", false}, {std::nullopt, "EUR", false},
        {"350", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fee.value_or("(none)") + " " + c.currency.value_or("(none)"));
        OstraHotelInfo hotel;
        hotel.fee = "list price";
        hotel.currency = "CNY";
        hotel.userFee = c.fee;
        hotel.userCurrency = c.currency;
        // Has to run before the next two checks, which look at what this call did to fee and
        // currency. With "350" and "EUR" the fee turns from "list price" into "350"; with "free"
        // it stays "list price".
        EXPECT_EQ(hotel.shouldShowFee(), c.shows);
        EXPECT_EQ(hotel.fee, c.shows ? c.fee : std::optional<std::string>("list price"));
        EXPECT_EQ(hotel.currency, c.shows ? c.currency : std::optional<std::string>("CNY"));
    }
}

// Two stays are the same when their hotels share a server id and both dates fall on the same
// calendar days. The hours do not count, and the order of the two stays must make no difference.
TEST_F(OstraSleepInfoTest, SameStayIsTheSameServerHotelOnTheSameNights) {
    auto make = [&](uint64_t hotelId, const char* checkin, const char* checkout) {
        auto sleep = stay(checkin, checkout);
        sleep->hotel = std::make_shared<OstraHotelInfo>();
        sleep->hotel->id = hotelId;
        return sleep;
    };
    // Has times in the middle of the day, so cases with other hours show that only the day is
    // compared.
    auto base = make(7, "2014-05-10 14:00", "2014-05-12 11:00");
    struct Case {
        const char* what;
        std::shared_ptr<OstraSleepInfo> other;
        bool same;
    };
    const Case cases[] = {
        {"same hotel, other hours of the same days", make(7, "2014-05-10 23:00", "2014-05-12 08:00"), true},
        {"same hotel, one more night", make(7, "2014-05-10", "2014-05-13"), false},
        {"same hotel, a day earlier", make(7, "2014-05-09", "2014-05-12"), false},
        {"another hotel", make(8, "2014-05-10", "2014-05-12"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(base->sameSleep(*c.other), c.same);
        // Asked the other way round as well, since a one-sided answer would depend on which stay
        // came first.
        EXPECT_EQ(c.other->sameSleep(*base), c.same);
    }
    // Hotels not on the server are never the same hotel.
    auto local = make(0, "2014-05-10", "2014-05-12");
    EXPECT_FALSE(local->sameSleep(*make(0, "2014-05-10", "2014-05-12")));
    EXPECT_FALSE(local->sameSleep(*local));
    auto noHotel = stay("2014-05-10", "2014-05-12");
    // A stay without a hotel has to be handled on either side of the comparison.
    EXPECT_FALSE(noHotel->sameSleep(*base));
    EXPECT_FALSE(base->sameSleep(*noHotel));

    // Days are the device's calendar days: 23:30 and 00:30 are different days.
    EXPECT_FALSE(OstraSleepInfo::sameDay(at("2014-05-10 23:30"), at("2014-05-11 00:30")));
    // Almost 24 hours apart and still one day, while the pair above is only an hour apart and is
    // not.
    EXPECT_TRUE(OstraSleepInfo::sameDay(at("2014-05-10 00:00"), at("2014-05-10 23:59")));
}

// The comparison gives exactly -1, 0 or 1 and looks at the check-in alone: the last pair is equal
// although one stay ends on 20 May and the other on 11 May.
TEST_F(OstraSleepInfoTest, StaysOrderByCheckIn) {
    auto a = stay("2014-05-10", "2014-05-20");
    auto b = stay("2014-05-11", "2014-05-12");
    EXPECT_EQ(a->compareDateWith(*b), -1);
    EXPECT_EQ(b->compareDateWith(*a), 1);
    EXPECT_EQ(a->compareDateWith(*stay("2014-05-10", "2014-05-11")), 0);
}

// The same stay is worked out twice, first for a trip that has only a start and then for one that
// has an end too. The second call has to replace the check-in set by the first.
TEST_F(OstraSleepInfoTest, NewStayOfAnEndedTripChecksInAtItsStart) {
    DatesTrip trip;
    trip.start = at("2014-04-01");
    OstraSleepInfo sleep;
    sleep.calculateDataWithTrip(trip);
    EXPECT_EQ(sleep.checkinDate(), core::Date(kSleepNow)) << "a running trip: now";

    trip.end = at("2014-04-09");
    sleep.calculateDataWithTrip(trip);
    EXPECT_EQ(sleep.checkinDate(), at("2014-04-01"));
    // The check-in moved back by weeks, and the pair still has to hold at least one night.
    EXPECT_TRUE(sleep.isCheckInOutDatesValid());
}

// A copy gets a hotel object of its own, so editing one stay's hotel leaves the other's alone. The
// ids go along unchanged, the local track id included, so both still stand for the same stay.
TEST_F(OstraSleepInfoTest, CopyIsIndependent) {
    auto sleep = stay("2014-05-10", "2014-05-12");
    sleep->hotel = std::make_shared<OstraHotelInfo>();
    sleep->hotel->id = 4;
    sleep->hotel->name = "Inn";
    sleep->hotel->userFee = "90";
    sleep->price = "90";
    sleep->setCurrency("JPY");
    sleep->remoteId = 12;
    auto copy = std::static_pointer_cast<OstraSleepInfo>(sleep->copy());
    EXPECT_EQ(copy->remoteId, 12u);
    EXPECT_EQ(copy->localTrackId, sleep->localTrackId);
    EXPECT_EQ(copy->checkinDate(), sleep->checkinDate());
    EXPECT_EQ(copy->checkoutDate(), sleep->checkoutDate());
    EXPECT_EQ(copy->price, "90");
    EXPECT_EQ(copy->currency(), "JPY");
    ASSERT_TRUE(copy->hotel);
    // Compares the pointers, not the hotels: the values below are equal, but the objects must be
    // two.
    EXPECT_NE(copy->hotel, sleep->hotel);
    EXPECT_EQ(copy->hotel->name, "Inn");
    EXPECT_EQ(copy->hotel->type, 10);
    EXPECT_EQ(copy->hotel->userFee, "90");
    // Also shows that the hotel's id was copied, since a hotel with id 0 would never match.
    EXPECT_TRUE(copy->sameSleep(*sleep));
}

// The hotel has its own fee of 500 while the user paid 420. Both have to come through the archive
// apart from each other, or the list price would be lost.
TEST_F(OstraSleepInfoTest, ArchiveRoundTripKeepsTheStayAndTheHotelsUserPrice) {
    auto sleep = OstraSleepInfo::sleepFromDict(Json::parse(R"({
        "id": 3, "fee": "420", "currency": "THB", "check_in_date": "2014-05-01", "check_out_date": "2014-05-03",
        "hotel": {"id": 9, "type": 5, "category": 10, "name": "River Lodge", "fee": "500", "currency": "THB"}
    })"));
    auto data = core::KeyedArchiver::archivedDataWithRootObject(sleep);
    ASSERT_TRUE(data.ok());
    auto back = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraSleepInfo>(*data);
    ASSERT_TRUE(back.ok());
    auto restored = *back;
    EXPECT_EQ(restored->remoteId, 3u);
    EXPECT_EQ(restored->syncDate, sleep->syncDate);
    EXPECT_EQ(restored->checkinDate(), at("2014-05-01"));
    EXPECT_EQ(restored->checkoutDate(), at("2014-05-03"));
    EXPECT_EQ(restored->price, "420");
    EXPECT_EQ(restored->currency(), "THB");
    ASSERT_TRUE(restored->hotel);
    EXPECT_EQ(restored->hotel->id, 9u);
    EXPECT_EQ(restored->hotel->type, 10);
    EXPECT_EQ(restored->hotel->name, "River Lodge");
    // Checked before shouldShowFee() is called below, because that call overwrites the 500 with
    // the user's 420.
    EXPECT_EQ(restored->hotel->fee, "500");
    EXPECT_EQ(restored->hotel->userFee, "420") << "a restored stay keeps its hotel's user price";
    EXPECT_EQ(restored->hotel->userCurrency, "THB");
    EXPECT_TRUE(restored->hotel->shouldShowFee());
    EXPECT_EQ(restored->hotel->fee, "420");
}

// The archive is written by hand, since a stay archived today would include its dates. It holds
// only a class and a price, so everything else has to come from the reader's defaults.
TEST_F(OstraSleepInfoTest, OlderArchivesWithoutDaysGetAOneNightStay) {
    Json doc = {{"$archiver", "RLKeyedArchiver"},
                {"$version", 1},
                {"$top", {{"root", {{"$class", "OstraSleepInfo"}, {"price", "10"}}}}}};
    std::string text = doc.dump();
    auto back =
        core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraSleepInfo>(core::Data(text.begin(), text.end()));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ((*back)->checkinDate(), core::Date(kSleepNow));
    EXPECT_TRUE((*back)->isCheckInOutDatesValid());
    EXPECT_FALSE((*back)->hotel);
    // A new stay has CNY, but a restored one takes over the absence. The price is "10", so the
    // rule that hides the currency of a "0" price is not the cause.
    EXPECT_FALSE((*back)->currency()) << "no currency was archived";
}

}  // namespace
