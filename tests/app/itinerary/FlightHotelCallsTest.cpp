// The flight and hotel-stay commands against the API fixture: method, path
// and form of each case, the server id and sync date after a creation, the
// syncing flag on every way out, stays deleted with or without a request,
// the airport or city completion of a flight, and the flight details merge.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/category/NSTimeZone+Location.h"
#include "app/itinerary/OstraGetFlightInfoAPICall.h"
#include "app/itinerary/OstraNewFlysHotelAPICall.h"
#include "app/itinerary/RLAirport.h"
#include "app/itinerary/RLUpdateFlyInfoAPICall.h"
#include "app/model/OstraFlightInfo.h"
#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraSleepInfo.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/TimeZone.h"
#include "platform/outside/Analytics.h"
#include "tests/app/net/CommandsTestSupport.h"

namespace {

using Reply = rltest::ApiFixture::Reply;

// 2014-05-13 17:30 UTC: already 14 May in Shanghai.
constexpr double kLateEvening = 1400002200;

// Holds the steps the flight and stay tests share: flight() and stay() put a new, unsent item into
// the trip, and send() hands items to a fresh command. The tests then read the fixture's last
// request, the delegate's outcomes and the item itself.
class FlightHotelCallsTest : public commandtest::CommandTest {
protected:
    FlightHotelCallsTest() {
        // The expected days depend on this zone: kLateEvening is 01:30 on 14 May in Shanghai but
        // still 13 May in UTC.
        core::TimeZone::setDefaultTimeZone(core::TimeZone::timeZoneWithName("Asia/Shanghai"));
        // The large ids in these tests lie just above 2^32. Cut to 32 bits, this one would become
        // 35 and the request would miss its route.
        trip->travelId = 4294967331ull;
        trip->setIsCreatedInServer(true);
    }

    // The trip and the caller share the same object, so what a command writes to the flight shows
    // in the test directly. The server id and sync date stay unset, which makes it a flight not
    // yet sent.
    std::shared_ptr<OstraFlyInfo> flight(const std::string& number) {
        auto fly = std::make_shared<OstraFlyInfo>();
        fly->flightInfo = std::make_shared<OstraFlightInfo>();
        fly->flightInfo->flightNo = number;
        fly->departureDate = core::Date(kLateEvening);
        trip->flies.push_back(fly);
        return fly;
    }
    // Without a valid place the hotel keeps its default coordinate, and the command then has no
    // position to take a zone from. The check-out is 48 hours after the check-in, so the days sent
    // are 14 and 16 May.
    std::shared_ptr<OstraSleepInfo> stay(const std::string& price, bool validPlace) {
        auto sleep = std::make_shared<OstraSleepInfo>();
        sleep->hotel = std::make_shared<OstraHotelInfo>();
        sleep->hotel->id = 4294967333ull;
        sleep->hotel->verified = true;
        if (validPlace) sleep->hotel->coord = {39.9, 116.4};
        sleep->setCheckinDate(core::Date(kLateEvening));
        sleep->setCheckoutDate(core::Date(kLateEvening + 2 * 86400));
        sleep->price = price;
        trip->sleeps.push_back(sleep);
        return sleep;
    }
    // Either item may be null. The request is only started here, so callers wait for the outcome.
    // Several drop the returned pointer and still get one, so the command does not rely on the
    // caller to stay alive; the pointer is for tests that cancel or call again.
    std::shared_ptr<OstraNewFlysHotelAPICall> send(std::shared_ptr<OstraFlyInfo> fly,
                                                   std::shared_ptr<OstraSleepInfo> sleep) {
        auto call = command<OstraNewFlysHotelAPICall>();
        call->trip = trip;
        call->fly = std::move(fly);
        call->sleep = std::move(sleep);
        call->call();
        return call;
    }
    static std::string localZone() { return core::TimeZone::localTimeZone().description(); }
    // Compares pointers, not contents, because a trip may hold several stays with equal values.
    bool tripHas(const std::shared_ptr<OstraSleepInfo>& sleep) const {
        for (const auto& s : trip->sleeps)
            if (s == sleep) return true;
        return false;
    }
};

// ---- Flights -----------------------------------------------------------------------

TEST_F(FlightHotelCallsTest, ANewFlightIsCreatedThenItsNextChangeGoesOutAsAnUpdate) {
    api.on("POST", "/trips/4294967331/flights/", Reply::json({{"id", 1234}}));
    api.on("PUT", "/flights/1234/", Reply::json({{"ok", 1}}));
    auto fly = flight("mu5137");
    send(fly, nullptr);
    // Checked before the test waits for anything: the flag has to be up as soon as call() returns,
    // not when the answer arrives.
    EXPECT_TRUE(fly->syncing);
    ASSERT_TRUE(waitOutcomes());

    auto sent = api.lastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.formValue("flight"), "mu5137");
    EXPECT_EQ(sent.formValue("departure_date"), "2014-05-14");
    EXPECT_EQ(sent.formValue("departure_date_timezone"), localZone());
    EXPECT_EQ(delegate->outcomes[0].kind, "succeed");
    EXPECT_EQ(fly->remoteId, 1234u);
    EXPECT_TRUE(fly->syncDate);
    EXPECT_FALSE(fly->syncing);

    fly->flightInfo->flightNo = "MU5138";
    send(fly, nullptr);
    // The delegate's list still holds the creation's outcome, so the update is the second one.
    // Waiting for one would return at once.
    ASSERT_TRUE(waitOutcomes(2));
    sent = api.lastRequest();
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.path, "/flights/1234/");
    EXPECT_EQ(sent.formValue("flight"), "MU5138");
    EXPECT_EQ(sent.formValue("departure_date"), "2014-05-14");
    // The update's answer has no id, and the one from the creation must survive it.
    EXPECT_EQ(fly->remoteId, 1234u);
}

// The server id and the sync date are separate marks. An answer without an id still sets the date,
// which leaves the state that the deletion test below calls "sent but no server id".
TEST_F(FlightHotelCallsTest, ACreationAnsweredWithoutIdLeavesIdZeroButCountsAsSent) {
    api.on("POST", "/trips/4294967331/flights/", Reply::json({{"ok", 1}}));
    auto fly = flight("CA981");
    send(fly, nullptr);
    ASSERT_TRUE(waitOutcomes());
    EXPECT_EQ(delegate->outcomes[0].kind, "succeed");
    EXPECT_EQ(fly->remoteId, 0u);
    EXPECT_TRUE(fly->syncDate);
}

TEST_F(FlightHotelCallsTest, AFailedSendLeavesTheItemPendingWithItsCode) {
    api.on("POST", "/trips/4294967331/flights/",
           Reply::json({{"error_code", 40601}, {"prompt", "Unknown flight"}}, 400));
    auto fly = flight("XX1");
    send(fly, nullptr);
    ASSERT_TRUE(waitOutcomes());
    // Gives an alert queued behind the outcome its turn, so that the empty list checked below
    // means none was raised.
    rltest::drain();
    EXPECT_EQ(delegate->outcomes[0].kind, "failed");
    EXPECT_EQ(delegate->outcomes[0].errorCode, 40601);
    EXPECT_FALSE(fly->syncing);
    EXPECT_FALSE(fly->syncDate);
    EXPECT_EQ(fly->remoteId, 0u);
    // With neither sync date nor server id written, the flight still counts as unsent and can go
    // out again.
    EXPECT_TRUE(fly->needSyncToServer());
    EXPECT_TRUE(netHooks.alerts.empty());  // these calls carry no error title
}

TEST_F(FlightHotelCallsTest, WithBothItemsTheFlightIsSentAndASecondCallWhileWorkingDoesNothing) {
    // The delay keeps the first request open while call() runs a second time. With an immediate
    // answer the second call might find the command idle.
    api.on("POST", "/trips/4294967331/flights/", Reply::json({{"id", 5}}).after(0.05));
    auto fly = flight("MU1");
    auto sleep = stay("100", true);
    auto call = send(fly, sleep);
    call->call();
    ASSERT_TRUE(waitOutcomes());
    rltest::drain();
    // One request in all covers both claims: the repeated call sent nothing, and the stay was not
    // sent after the flight.
    EXPECT_EQ(api.requestCount(), 1u);
    EXPECT_EQ(api.requestCount("/trips/4294967331/flights/"), 1u);
    EXPECT_FALSE(sleep->syncDate);
    EXPECT_FALSE(sleep->syncing);
}

TEST_F(FlightHotelCallsTest, ACancelledSendClearsSyncingAndTellsNothing) {
    // With no answer to come, only the cancel can end this request.
    api.on("POST", "/trips/4294967331/hotels/", Reply::neverAnswers());
    auto sleep = stay("100", true);
    auto call = send(nullptr, sleep);
    // Waits until a transfer exists, so the cancel meets a request that is under way and not one
    // still waiting to start.
    ASSERT_TRUE(rltest::runUntil([&] {
        for (const auto& e : call->accessor->transportRequests())
            if (e->transfer) return true;
        return false;
    }));
    EXPECT_TRUE(sleep->syncing);
    call->cancel();
    rltest::drain();
    EXPECT_FALSE(sleep->syncing);
    EXPECT_FALSE(sleep->syncDate);
    EXPECT_TRUE(delegate->outcomes.empty());
    EXPECT_EQ(live(), 0u);
}

TEST_F(FlightHotelCallsTest, ACancelAfterTheOutcomeWasQueuedStillTellsNothing) {
    // A deleted stay the server never had reports on the next turn: a cancel
    // before that turn means no outcome.
    auto sleep = stay("10", true);
    // Inactive means deleted by the user. With no server id there is nothing to ask the server, so
    // the command can only report success by itself.
    sleep->isActive = false;
    auto call = send(nullptr, sleep);
    // Nothing may run the queue between send() and this line. A drain or wait here would deliver
    // the outcome, and the test would no longer cover the cancel.
    call->cancel();
    rltest::drain();
    EXPECT_TRUE(delegate->outcomes.empty());
    EXPECT_FALSE(call->isWorking);
    EXPECT_EQ(live(), 0u);
    EXPECT_EQ(api.requestCount(), 0u);
}

// ---- Hotel stays ---------------------------------------------------------------------

TEST_F(FlightHotelCallsTest, AStayIsSentWithItsDaysZoneFeeAndHotel) {
    // An empty currency means that the field must be missing from the form: formValue gives an
    // optional, so the two compare directly.
    struct Case {
        const char* name;
        std::string price;
        bool validPlace;
        std::optional<std::string> currency;
        std::string fee;
    };
    // A price of "0" still sends its fee but drops the currency, while a missing place drops only
    // the zone. The fee goes out as typed, so "350" must not turn into "350.0".
    const std::vector<Case> cases = {
        {"priced, placed", "350.5", true, "CNY", "350.5"},
        {"whole price", "350", true, "CNY", "350"},
        {"free, placed", "0", true, std::nullopt, "0"},
        {"priced, no place", "120", false, "CNY", "120"},
    };
    // The id comes as a string here, unlike in the flight tests, and has to be read as a 64-bit
    // number all the same.
    api.on("POST", "/trips/4294967331/hotels/", Reply::json({{"id", "4294967335"}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the wait below would be met by the previous case's outcome, and the checks
        // would run before this stay's answer.
        delegate->outcomes.clear();
        auto sleep = stay(c.price, c.validPlace);
        send(nullptr, sleep);
        EXPECT_TRUE(sleep->syncing);
        ASSERT_TRUE(waitOutcomes());
        auto sent = api.lastRequest();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.formValue("check_in_date"), "2014-05-14");
        EXPECT_EQ(sent.formValue("check_out_date"), "2014-05-16");
        // The zone sent is that of the hotel's coordinate, not the default zone set in the
        // constructor. Without a place the field is left out, not filled with a guess.
        if (c.validPlace)
            EXPECT_EQ(sent.formValue("check_in_date_timezone"),
                      Location::timeZoneFromLocation({39.9, 116.4}).description());
        else
            EXPECT_FALSE(sent.formValue("check_in_date_timezone"));
        EXPECT_EQ(sent.formValue("currency"), c.currency);
        EXPECT_EQ(sent.formValue("fee"), c.fee);
        EXPECT_EQ(sent.formValue("hotel_id"), "4294967333");
        EXPECT_EQ(sent.formValue("hotel_verified"), "1");
        EXPECT_EQ(sleep->remoteId, 4294967335ull);
        EXPECT_TRUE(sleep->syncDate);
        EXPECT_FALSE(sleep->syncing);
    }
}

TEST_F(FlightHotelCallsTest, AStayAlreadySentIsUpdatedWithPut) {
    // The answer names a different id on purpose, to show that an update does not take it over.
    api.on("PUT", "/trips/hotels/77/", Reply::json({{"id", 999}}));
    auto sleep = stay("80", true);
    sleep->remoteId = 77;
    // An instant in May 2014, so a sync date written during the test must be later. The check at
    // the end relies on that.
    sleep->syncDate = core::Date(1400000000);
    send(nullptr, sleep);
    ASSERT_TRUE(waitOutcomes());
    auto sent = api.lastRequest();
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.formValue("fee"), "80");
    EXPECT_EQ(sent.formValue("check_in_date"), "2014-05-14");
    EXPECT_EQ(sleep->remoteId, 77u);  // an update never takes a new id
    EXPECT_GT(sleep->syncDate->timeIntervalSince1970(), 1400000000);
}

TEST_F(FlightHotelCallsTest, ADeletedStayTheServerNeverHadLeavesWithoutARequest) {
    struct Case {
        const char* name;
        bool synced;
    };
    // Both stays lack a server id and differ only in the sync date. The missing id decides: even a
    // stay marked as sent has nothing to delete by, so it leaves the trip without a request.
    for (const auto& c : {Case{"never sent", false}, Case{"sent but no server id", true}}) {
        SCOPED_TRACE(c.name);
        delegate->outcomes.clear();
        auto sleep = stay("10", true);
        sleep->isActive = false;
        if (c.synced) sleep->syncDate = core::Date(1400000000);
        auto call = send(nullptr, sleep);
        ASSERT_TRUE(waitOutcomes());
        EXPECT_EQ(delegate->outcomes[0].kind, "succeed");
        EXPECT_FALSE(tripHas(sleep));
        EXPECT_FALSE(sleep->syncing);
        // For the stay that was not sent, this date is new: the local removal marks it as synced
        // too.
        EXPECT_TRUE(sleep->syncDate);
        EXPECT_FALSE(call->isWorking);
        EXPECT_EQ(live(), 0u);
    }
    EXPECT_EQ(api.requestCount(), 0u);
}

TEST_F(FlightHotelCallsTest, ADeletedStayOnTheServerLeavesTheTripOnlyWhenTheDeleteSucceeds) {
    // The first DELETE fails and the second succeeds, so the same stay goes through both ways out.
    api.onSequence("DELETE", "/trips/hotels/88/",
                   {Reply::json({{"error_code", 50000}}, 500), Reply::json({{"ok", 1}})});
    auto sleep = stay("10", true);
    sleep->isActive = false;
    sleep->remoteId = 88;
    sleep->syncDate = core::Date(1400000000);

    send(nullptr, sleep);
    ASSERT_TRUE(waitOutcomes());
    EXPECT_EQ(delegate->outcomes[0].kind, "failed");
    // After a failure the stay remains in the trip, still inactive and with its id. That is what
    // lets the second send() try the deletion again; removing it early would leave it on the
    // server.
    EXPECT_TRUE(tripHas(sleep));
    EXPECT_FALSE(sleep->isActive);
    EXPECT_FALSE(sleep->syncing);

    send(nullptr, sleep);
    ASSERT_TRUE(waitOutcomes(2));
    EXPECT_EQ(delegate->outcomes[1].kind, "succeed");
    EXPECT_FALSE(tripHas(sleep));
    auto sent = api.lastRequest();
    EXPECT_EQ(sent.method, "DELETE");
    EXPECT_TRUE(sent.formFields.empty());
    EXPECT_EQ(api.requestCount("/trips/hotels/88/"), 2u);
}

// ---- Departure and arrival of a flight ---------------------------------------------------

class UpdateFlyInfoTest : public FlightHotelCallsTest {
protected:
    // A flight the server already has, whose departure and arrival still wait to be sent. An
    // airport id of 0 stands for an unknown airport, and an empty city for an unknown city.
    std::shared_ptr<OstraFlyInfo> sentFlight(uint64_t departureId, const std::string& departureCity,
                                             uint64_t arrivalId, const std::string& arrivalCity) {
        auto fly = flight("MU5137");
        fly->remoteId = 4294967337ull;
        fly->syncDate = core::Date(1400000000);
        fly->needUpdateDepartureArrivalInformation = true;
        fly->flightInfo->departureAirport = std::make_shared<RLAirport>();
        fly->flightInfo->departureAirport->airportId = departureId;
        fly->flightInfo->departureAirport->cityName = departureCity;
        fly->flightInfo->arrivalAirport = std::make_shared<RLAirport>();
        fly->flightInfo->arrivalAirport->airportId = arrivalId;
        fly->flightInfo->arrivalAirport->cityName = arrivalCity;
        return fly;
    }
    void update(const std::shared_ptr<OstraFlyInfo>& fly) {
        auto call = command<RLUpdateFlyInfoAPICall>();
        call->fly = fly;
        call->call();
        EXPECT_TRUE(fly->syncing);
    }
};

// With both ids known the command uses the airports path and leaves the city names out, although
// the flight has them.
TEST_F(UpdateFlyInfoTest, BothAirportIdsAreSentAsAirports) {
    api.on("PUT", "/flights/4294967337/airports/", Reply::json({{"ok", 1}}));
    auto fly = sentFlight(11, "Shanghai", 4294967339ull, "Beijing");
    update(fly);
    ASSERT_TRUE(waitOutcomes());
    auto sent = api.lastRequest();
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.formValue("departure_airport"), "11");
    EXPECT_EQ(sent.formValue("arrival_airport"), "4294967339");
    EXPECT_FALSE(sent.formValue("departure_city"));
    EXPECT_FALSE(fly->syncing);
    EXPECT_FALSE(fly->needUpdateDepartureArrivalInformation);
    // Completing the airports leaves the sync date as it was, unlike an update of the flight
    // itself, which goes through the other command.
    EXPECT_EQ(fly->syncDate->timeIntervalSince1970(), 1400000000);
    EXPECT_EQ(outside::Analytics::events("补充航班信息").size(), 1u);
}

// One missing id is enough to switch to the info path. Here 11 and 0 are given, so even the known
// 11 is not sent and Shanghai goes out by name.
TEST_F(UpdateFlyInfoTest, AMissingAirportIdSendsTheCitiesLeavingOutAnEmptyOne) {
    api.on("PUT", "/flights/4294967337/info/", Reply::json({{"ok", 1}}));
    auto fly = sentFlight(11, "Shanghai", 0, "");
    update(fly);
    ASSERT_TRUE(waitOutcomes());
    auto sent = api.lastRequest();
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.formValue("departure_city"), "Shanghai");
    EXPECT_FALSE(sent.formValue("arrival_city"));
    EXPECT_FALSE(sent.formValue("departure_airport"));
}

TEST_F(UpdateFlyInfoTest, AFailureKeepsTheFlightWaiting) {
    api.on("PUT", "/flights/4294967337/info/", Reply::withStatus(502));
    auto fly = sentFlight(0, "Shanghai", 0, "Beijing");
    update(fly);
    ASSERT_TRUE(waitOutcomes());
    EXPECT_EQ(delegate->outcomes[0].kind, "failed");
    EXPECT_FALSE(fly->syncing);
    // The flag is cleared only by success, so a later pass can find the flight and send it again.
    // The event is likewise not recorded for a failure.
    EXPECT_TRUE(fly->needUpdateDepartureArrivalInformation);
    EXPECT_TRUE(outside::Analytics::events("补充航班信息").empty());
}

// ---- Flight details of the current trip -------------------------------------------------

class GetFlightInfoTest : public FlightHotelCallsTest {
protected:
    GetFlightInfoTest() {
        token = core::NotificationCenter::defaultCenter()->addObserverForName(
            VNOTIFICATION_FLIGHT_INFO_AVAILABLE, nullptr, [this](const core::Notification&) { ++posted; });
    }
    // The observer's callback holds `this`, so it has to go before the fixture does; a later post
    // would otherwise count into a destroyed object.
    ~GetFlightInfoTest() override { core::NotificationCenter::defaultCenter()->removeObserver(token); }
    // Ready for the merge: it has a server id to be found by, and the flag that says its details
    // are still wanted.
    std::shared_ptr<OstraFlyInfo> waiting(uint64_t remoteId, const std::string& number) {
        auto fly = flight(number);
        fly->remoteId = remoteId;
        fly->needFetchDetailFromServer = true;
        return fly;
    }
    // Without a delegate no outcome is recorded, so waitOutcomes() is of no use here. The tests
    // watch the notification count or isWorking instead.
    std::shared_ptr<OstraGetFlightInfoAPICall> fetch() {
        auto call = OstraAPICall::create<OstraGetFlightInfoAPICall>();  // the sync service gives no delegate
        call->call();
        return call;
    }
    static Json serverFlight(uint64_t id, const std::string& number) {
        return Json{{"id", id},
                    {"flight", number},
                    {"departure_date", "2014-05-14"},
                    {"flight_statuses",
                     {{"departure_airport", {{"name", "Hongqiao"}, {"city_name", "Shanghai"}, {"id", 11}}},
                      {"arrival_airport", {{"name", "Capital"}, {"city_name", "Beijing"}, {"id", 12}}},
                      {"stopovers", {{"airports", Json::array({{{"city_name", "Jinan"}}})}}}}}};
    }
    int posted = 0;
    core::ObserverToken token;
};

TEST_F(GetFlightInfoTest, MatchingFlightsTakeTheServersDetailsIgnoringCase) {
    api.on("GET", "/trips/4294967331/flights/",
           Reply::json({{"items", Json::array({serverFlight(4294967341ull, "MU5137"), serverFlight(7, "CA1")})}}));
    // Three flights, each testing one condition: the first matches by id and differs only in the
    // number's case, the second has the right id but another number, and the third matches fully
    // but does not wait for details.
    auto matching = waiting(4294967341ull, "mu5137");
    auto otherNumber = waiting(7, "CA2");
    auto notWaiting = waiting(7, "CA1");
    notWaiting->needFetchDetailFromServer = false;
    auto before = notWaiting->flightInfo;
    auto call = fetch();
    ASSERT_TRUE(rltest::runUntil([&] { return posted == 1; }));
    EXPECT_EQ(api.lastRequest().method, "GET");

    EXPECT_FALSE(matching->needFetchDetailFromServer);
    ASSERT_TRUE(matching->flightInfo && matching->flightInfo->departureAirport);
    EXPECT_EQ(matching->flightInfo->departureAirport->cityName, "Shanghai");
    ASSERT_EQ(matching->availabelStopovers.size(), 1u);
    EXPECT_EQ(matching->availabelStopovers[0]->cityName, "Jinan");
    EXPECT_TRUE(otherNumber->needFetchDetailFromServer);
    // The same pointer as before the fetch shows that the details were not replaced, even by equal
    // ones.
    EXPECT_EQ(notWaiting->flightInfo, before);
    rltest::drain();
    EXPECT_EQ(live(), 0u);
}

TEST_F(GetFlightInfoTest, TheNotificationIsPostedEvenWhenNothingMatches) {
    // The answers are a flight that matches nothing, no items at all, a null, and a string where
    // the list should be. Each must end in a notification and leave the flight waiting.
    for (Json answer : {Json{{"items", Json::array({serverFlight(1, "ZZ9")})}}, Json::object(),
                        Json{{"items", nullptr}}, Json{{"items", "<null>"}}}) {
        SCOPED_TRACE(answer.dump());
        api.on("GET", "/trips/4294967331/flights/", Reply::json(answer));
        // The count runs on through the rounds, so each round compares with its own starting
        // value.
        int before = posted;
        auto fly = waiting(2, "MU2");
        fetch();
        ASSERT_TRUE(rltest::runUntil([&] { return posted == before + 1; }));
        EXPECT_TRUE(fly->needFetchDetailFromServer);
    }
}

TEST_F(GetFlightInfoTest, NothingIsAskedForATripNotOnTheServerAndFailuresChangeNothing) {
    trip->setIsCreatedInServer(false);
    auto call = fetch();
    // Checked right after call(): the trip's missing server copy stops the command before it
    // starts, so there is nothing to wait for.
    EXPECT_FALSE(call->isWorking);
    EXPECT_EQ(live(), 0u);

    trip->setIsCreatedInServer(true);
    api.on("GET", "/trips/4294967331/flights/", Reply::withStatus(500));
    auto fly = waiting(3, "MU3");
    auto failing = fetch();
    // A failure posts no notification, so the end of the work is the only sign to wait for. The
    // drain after it gives a wrongly queued post time to arrive before the count is checked.
    ASSERT_TRUE(rltest::runUntil([&] { return !failing->isWorking; }));
    rltest::drain();
    // This counts both fetches, so a total of one also proves that the first sent nothing.
    EXPECT_EQ(api.requestCount(), 1u);
    EXPECT_EQ(posted, 0);
    EXPECT_TRUE(fly->needFetchDetailFromServer);
}

}  // namespace
