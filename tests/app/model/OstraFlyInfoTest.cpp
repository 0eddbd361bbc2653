// Flights: the flight and status readers, departure times, stopovers and
// their legs, copies, ordering and archives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/itinerary/RLAirport.h"
#include "app/itinerary/RLFlightPath.h"
#include "app/model/OstraFlightInfo.h"
#include "app/model/OstraFlyInfo.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/RunLoop.h"
#include "platform/core/TimeZone.h"
#include "tests/support/TempHome.h"

namespace {

// Falls on 13 May 2014, a week after the flights below, so a sync date taken from the clock cannot
// be mistaken for a departure date.
constexpr double kNow = 1400000000;

// Pins the two things a reading depends on besides its JSON: the clock, which gives the sync date,
// and the device's zone, which gives the meaning of local times.
class OstraFlyInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().setNow(kNow);
        // Device zone at UTC+8 all year, so local and GMT readings differ.
        core::TimeZone::setDefaultTimeZone(core::TimeZone::timeZoneWithName("Asia/Shanghai"));
    }

    // Archives the object and reads it back as the same class. Failures are recorded with EXPECT
    // because a gtest ASSERT cannot be used in a function that returns a value; the null result
    // then lets the caller stop with its own ASSERT.
    template <typename T>
    static std::shared_ptr<T> roundTrip(const std::shared_ptr<T>& object) {
        auto data = core::KeyedArchiver::archivedDataWithRootObject(object);
        EXPECT_TRUE(data.ok()) << (data.ok() ? "" : data.error().message);
        if (!data.ok()) return nullptr;
        auto back = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<T>(*data);
        EXPECT_TRUE(back.ok()) << (back.ok() ? "" : back.error().message);
        return back.ok() ? *back : nullptr;
    }

    rltest::TempHome home;
};

// The values are chosen to tell sources apart. In Shanghai 10:00 local is 02:00 GMT, not the 02:30
// given as date_utc, so the result shows which one was read. One airport id is a number and the
// other a text, and the arrival zone is a name no zone database has.
const char* kFlight = R"({
    "id": "9007199254740993", "flight": "MU5137", "departure_date": "2014-05-06",
    "flight_statuses": {
        "departure_airport": {"name": "Hongqiao", "iata": "SHA", "city_name": "Shanghai", "id": 11,
                              "timezone": "Asia/Shanghai"},
        "arrival_airport": {"name": "Capital", "iata": "PEK", "city_name": "Beijing", "id": "12",
                            "timezone": "Mars/Olympus"},
        "departure_date": {"date_local": "2014-05-06 10:00:00", "date_utc": "2014-05-06 02:30:00"},
        "stopovers": {"airports": [{"city_name": "Shanghai"}, {"city_name": "Jinan"}, {"city_name": "Beijing"}]}
    }
})";

TEST_F(OstraFlyInfoTest, ReadsAFlightObject) {
    auto fly = OstraFlyInfo::flyFromDict(Json::parse(kFlight));
    // This id is 2^53 + 1, which a double cannot hold. A reader that went through floating point
    // would give a number ending in 992.
    EXPECT_EQ(fly->remoteId, 9007199254740993ULL);
    // The flight has two dates: its own is the day at midnight, while the one in its status record
    // carries the time. Here they are ten hours apart, 1399305600 and 1399341600.
    EXPECT_EQ(fly->departureDate, core::Date(1399305600)) << "the day, at midnight in the device's zone";
    // Reading from the server stamps the flight with the current clock, and it then has nothing to
    // upload.
    EXPECT_EQ(fly->syncDate, core::Date(kNow));
    EXPECT_FALSE(fly->needSyncToServer()) << "a flight read from the server is uploaded";
    EXPECT_FALSE(fly->needFetchDetailFromServer);
    EXPECT_FALSE(fly->needUpdateDepartureArrivalInformation);
    EXPECT_TRUE(fly->hasStops());
    EXPECT_EQ(fly->availabelStopovers.size(), 3u);

    const auto& info = *fly->flightInfo;
    EXPECT_EQ(info.flightNo, "MU5137");
    EXPECT_TRUE(info.hasInfo());
    EXPECT_TRUE(fly->serverParseSucceed());
    EXPECT_FALSE(info.completeByUser);
    EXPECT_EQ(info.departureAirport->name, "Hongqiao");
    EXPECT_EQ(info.departureAirport->iata, "SHA");
    // Both the number 11 and, further down, the text "12" have to end up as numeric ids.
    EXPECT_EQ(info.departureAirport->airportId, 11u);
    // An ASSERT, because the next line reads through the zone pointer.
    ASSERT_TRUE(info.departureAirport->timeZone);
    EXPECT_EQ(info.departureAirport->timeZone->name(), "Asia/Shanghai");
    EXPECT_EQ(info.arrivalAirport->cityName, "Beijing");
    EXPECT_EQ(info.arrivalAirport->airportId, 12u);
    EXPECT_FALSE(info.arrivalAirport->timeZone) << "an unknown zone name gives no zone";
}

// Each row gives one shape of the JSON and the date it must yield. The order is date_local, then
// date_utc, then the object's own departure_date. A missing or null source passes on to the next
// one; a source that is present but unusable ends the search without a date.
TEST_F(OstraFlyInfoTest, DepartureTimeSourcesInTheirOrder) {
    struct Case {
        const char* what;
        const char* json;
        // Empty where the reading must give no date at all.
        std::optional<core::Date> expected;
    };
    // All the times hang on midnight GMT of 6 May, 1399334400. Shanghai's midnight is 28800
    // seconds earlier, 1399305600; 10:00 there is ten hours after that, 1399341600; and 02:30 GMT
    // is 9000 seconds after midnight GMT, 1399343400.
    const Case cases[] = {
        {"local time first, in the device's zone",
         R"({"flight_statuses": {"departure_date": {"date_local": "2014-05-06 10:00:00",
             "date_utc": "2014-05-06 02:30:00"}}, "departure_date": "2014-05-01"})",
         core::Date(1399341600)},
        {"a local day is midnight in the device's zone",
         R"({"flight_statuses": {"departure_date": {"date_local": "2014-05-06"}}})", core::Date(1399305600)},
        {"GMT time without a local one",
         R"({"flight_statuses": {"departure_date": {"date_local": null, "date_utc": "2014-05-06 02:30:00"}}})",
         core::Date(1399343400)},
        {"a GMT day is midnight GMT",
         R"({"flight_statuses": {"departure_date": {"date_utc": "2014-05-06"}}})", core::Date(1399334400)},
        {"the object's own day, in GMT", R"({"departure_date": "2014-05-06"})", core::Date(1399334400)},
        {"the object's own time, in GMT", R"({"departure_date": "2014-05-06 02:30:00"})", core::Date(1399343400)},
        {"Unix seconds", R"({"flight_statuses": {"departure_date": {"date_local": 1400000123}}})",
         core::Date(1400000123)},
        {"a text that is no date does not fall through",
         R"({"flight_statuses": {"departure_date": {"date_local": "soon", "date_utc": "2014-05-06"}}})",
         std::nullopt},
        {"another type", R"({"flight_statuses": {"departure_date": {"date_local": true}}})", std::nullopt},
        {"no source at all", R"({"flight_statuses": "<null>"})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto flight = OstraFlightInfo::flightFromDict(Json::parse(c.json));
        EXPECT_EQ(flight->departureDate, c.expected);
    }
}

// Readings one after another on a thread, with the device's zone moving and
// GMT readings between them: each reading uses the zone it asks for.
TEST_F(OstraFlyInfoTest, DepartureReadingsOneAfterAnotherKeepTheirZones) {
    struct Case {
        const char* deviceZone;
        const char* json;
        // Not optional as in the test above: every row here yields a date.
        core::Date expected;
    };
    const char* local = R"({"flight_statuses": {"departure_date": {"date_local": "2014-05-06 10:00:00"}}})";
    const char* gmt = R"({"departure_date": "2014-05-06 02:30:00"})";
    const char* localDay = R"({"flight_statuses": {"departure_date": {"date_local": "2014-05-06"}}})";
    // New York is four hours behind GMT in May, so 10:00 there is 14:00 GMT, 1399384800, and its
    // midnight is 1399348800. The GMT text gives 1399343400 in both zones. The last row repeats
    // the first, to show that the rows between left nothing behind.
    const Case cases[] = {
        {"Asia/Shanghai", local, core::Date(1399341600)},    {"America/New_York", local, core::Date(1399384800)},
        {"America/New_York", gmt, core::Date(1399343400)},   {"Asia/Shanghai", gmt, core::Date(1399343400)},
        {"Asia/Shanghai", localDay, core::Date(1399305600)}, {"America/New_York", localDay, core::Date(1399348800)},
        {"Asia/Shanghai", local, core::Date(1399341600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.deviceZone << " " << c.json);
        // The zone is changed right before each reading, without a new fixture, so anything kept
        // from the row before would still be in place.
        core::TimeZone::setDefaultTimeZone(core::TimeZone::timeZoneWithName(c.deviceZone));
        EXPECT_EQ(OstraFlightInfo::flightFromDict(Json::parse(c.json))->departureDate, c.expected);
    }
}

// Covers the three outcomes: the user's cities fill the gaps, the server's cities win, or there
// are no cities at all.
TEST_F(OstraFlyInfoTest, UserCitiesFillInWhenTheServerKnowsNone) {
    auto flight = OstraFlightInfo::flightFromDict(Json::parse(R"json({
        "flight": "ZZ1",
        "flight_statuses": {"departure_airport": {"iata": "XXX"}, "arrival_airport": null},
        "flight_statuses_user": {"departure_city": "香港（赤鱲角）", "arrival_city": "Taipei (TPE)"}
    })json"));
    EXPECT_TRUE(flight->completeByUser);
    EXPECT_TRUE(flight->hasInfo());
    EXPECT_EQ(flight->departureAirport->cityName, "香港(赤鱲角)") << "full-width parentheses become ASCII";
    // Only the city is filled in; the code the server did send for the same airport stays.
    EXPECT_EQ(flight->departureAirport->iata, "XXX");
    // The server sent null for this airport, yet the status has an airport object to carry the
    // user's city. ASCII parentheses pass through unchanged.
    EXPECT_EQ(flight->arrivalAirport->cityName, "Taipei (TPE)");

    // Cities the server knows win over the user's.
    auto known = OstraFlightInfo::flightFromDict(Json::parse(R"({
        "flight_statuses": {"departure_airport": {"city_name": "A"}, "arrival_airport": {"city_name": "B"}},
        "flight_statuses_user": {"departure_city": "X", "arrival_city": "Y"}
    })"));
    EXPECT_FALSE(known->completeByUser);
    EXPECT_EQ(known->departureAirport->cityName, "A");

    // No cities anywhere: nothing was completed by the user.
    auto none = OstraFlightInfo::flightFromDict(Json::parse(R"({"flight": "ZZ2"})"));
    EXPECT_FALSE(none->completeByUser);
    EXPECT_FALSE(none->hasInfo());
    // Both airports exist even when nothing is known about them, so callers can read their fields
    // without testing the pointers.
    ASSERT_TRUE(none->departureAirport);
    ASSERT_TRUE(none->arrivalAirport);
}

// A leg joins each stop to every later one, so n stops give n(n-1)/2 legs: none for one stop, 3
// for three, 6 for four. They are ordered by the departure stop first and then by the arrival
// stop.
TEST_F(OstraFlyInfoTest, StopoversGiveOneLegPerOrderedPair) {
    // Builds a flight from city names alone, without going through the reader, so only the list of
    // stopovers can influence the legs.
    auto flyWith = [](std::vector<std::string> cities) {
        auto fly = std::make_shared<OstraFlyInfo>();
        for (const auto& city : cities) {
            auto airport = std::make_shared<RLAirport>();
            airport->cityName = city;
            fly->availabelStopovers.push_back(airport);
        }
        return fly;
    };
    // Turns the legs into texts such as "A-B", which checks their order and their direction in one
    // comparison.
    auto legs = [](const OstraFlyInfo& fly) {
        std::vector<std::string> out;
        for (const auto& path : fly.generatedPath()) out.push_back(path->description());
        return out;
    };
    EXPECT_EQ(legs(*flyWith({})), std::vector<std::string>{});
    EXPECT_EQ(legs(*flyWith({"A"})), std::vector<std::string>{});
    EXPECT_EQ(legs(*flyWith({"A", "B"})), (std::vector<std::string>{"A-B"}));
    EXPECT_EQ(legs(*flyWith({"A", "B", "C"})), (std::vector<std::string>{"A-B", "A-C", "B-C"}));
    EXPECT_EQ(legs(*flyWith({"A", "B", "C", "D"})),
              (std::vector<std::string>{"A-B", "A-C", "A-D", "B-C", "B-D", "C-D"}));

    auto fly = flyWith({"A", "B"});
    // Compares pointers, not names: a leg refers to the flight's airport objects, so a change to a
    // stopover's city shows in the leg as well.
    EXPECT_EQ(fly->generatedPath()[0]->departureAirport, fly->availabelStopovers[0]) << "legs share the airports";

    // An empty status object is no error; the flight simply has no stopovers.
    auto withoutStopovers = OstraFlyInfo::flyFromDict(Json::parse(R"({"id": 1, "flight_statuses": {}})"));
    EXPECT_TRUE(withoutStopovers->availabelStopovers.empty());
    EXPECT_FALSE(withoutStopovers->hasStops());

    // A leg without airports still describes itself, with a placeholder for each missing side.
    RLFlightPath open;
    EXPECT_EQ(open.description(), "(null)-(null)");
}

TEST_F(OstraFlyInfoTest, CopyIsIndependent) {
    auto fly = OstraFlyInfo::flyFromDict(Json::parse(kFlight));
    // Both flags are false after a reading, as they are on a new flight. Setting them to true
    // first makes a copy that forgot them fail.
    fly->needFetchDetailFromServer = true;
    fly->needUpdateDepartureArrivalInformation = true;
    // The cast is needed because copy() answers with a base type. It is not checked at run time;
    // the ASSERT below only catches null.
    auto copy = std::static_pointer_cast<OstraFlyInfo>(fly->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->remoteId, fly->remoteId);
    EXPECT_EQ(copy->localTrackId, fly->localTrackId);
    EXPECT_EQ(copy->departureDate, fly->departureDate);
    EXPECT_TRUE(copy->needFetchDetailFromServer);
    EXPECT_TRUE(copy->needUpdateDepartureArrivalInformation);
    EXPECT_EQ(copy->availabelStopovers.size(), 3u);
    EXPECT_EQ(copy->flightInfo->flightNo, "MU5137");
    EXPECT_EQ(copy->flightInfo->departureDate, fly->flightInfo->departureDate);
    EXPECT_EQ(copy->flightInfo->arrivalAirport->iata, "PEK");
    EXPECT_EQ(copy->flightInfo->placeType(), fly->flightInfo->placeType());

    // Changes the copy two levels down, in an airport of its status record and in a stopover. A
    // copy that shared either object would change the original's city as well.
    copy->setUserDepartureCity("X", "Y");
    copy->availabelStopovers[0]->cityName = "Z";
    EXPECT_EQ(fly->flightInfo->departureAirport->cityName, "Shanghai");
    EXPECT_EQ(fly->availabelStopovers[0]->cityName, "Shanghai");
}

TEST_F(OstraFlyInfoTest, UserCitiesMakeTheFlightPending) {
    auto fly = OstraFlyInfo::flyFromDict(Json::parse(R"({"id": 3, "flight": "CA1"})"));
    ASSERT_FALSE(fly->needSyncToServer());
    // Moves the clock a minute past the sync date set by the reading, so that the modification
    // time is distinguishable from it.
    core::RunLoop::main().setNow(kNow + 60);
    fly->setUserDepartureCity("Chengdu", "Lhasa");
    // The flight was read without any city; the two given by the user are enough for it to count
    // as having its information.
    EXPECT_TRUE(fly->serverParseSucceed());
    EXPECT_EQ(fly->flightInfo->departureAirport->cityName, "Chengdu");
    EXPECT_EQ(fly->lastModified, core::Date(kNow + 60));
    EXPECT_TRUE(fly->needSyncToServer());
}

// Only the departure day decides: earlier gives -1, later 1 and equal 0. A flight without a day
// comes before one that has a day.
TEST_F(OstraFlyInfoTest, FlightsOrderByDepartureDay) {
    auto a = std::make_shared<OstraFlyInfo>();
    auto b = std::make_shared<OstraFlyInfo>();
    a->departureDate = core::Date(100);
    b->departureDate = core::Date(200);
    EXPECT_EQ(a->compareDateWith(*b), -1);
    EXPECT_EQ(b->compareDateWith(*a), 1);
    b->departureDate = core::Date(100);
    EXPECT_EQ(a->compareDateWith(*b), 0);
    b->departureDate.reset();
    EXPECT_EQ(b->compareDateWith(*a), -1) << "a flight without a day sorts first";
    // The creation dates do not matter between flights.
    a->date = core::Date(9999);
    b->departureDate = core::Date(300);
    EXPECT_EQ(a->compareDateWith(*b), -1);
}

TEST_F(OstraFlyInfoTest, ArchiveRoundTripKeepsStatusAirportsRoutesAndFlags) {
    auto fly = OstraFlyInfo::flyFromDict(Json::parse(kFlight));
    fly->needFetchDetailFromServer = true;
    // The largest value of an unsigned 64-bit number. It fits neither a signed integer nor a
    // double, so it shows that the archive keeps the whole range.
    fly->flightInfo->arrivalAirport->airportId = 18446744073709551615ULL;
    auto restored = roundTrip(fly);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->remoteId, fly->remoteId);
    EXPECT_EQ(restored->syncDate, fly->syncDate);
    EXPECT_EQ(restored->departureDate, fly->departureDate);
    EXPECT_TRUE(restored->needFetchDetailFromServer);
    // Left false on purpose beside the flag set to true, so swapping the two in the archive would
    // be noticed.
    EXPECT_FALSE(restored->needUpdateDepartureArrivalInformation);
    ASSERT_EQ(restored->availabelStopovers.size(), 3u);
    EXPECT_EQ(restored->availabelStopovers[1]->cityName, "Jinan");

    const auto& info = *restored->flightInfo;
    EXPECT_EQ(info.flightNo, "MU5137");
    // The status record keeps its own time of day, 10:00 in Shanghai, apart from the flight's
    // midnight.
    EXPECT_EQ(info.departureDate, core::Date(1399341600));
    EXPECT_EQ(info.departureAirport->cityName, "Shanghai");
    EXPECT_EQ(info.departureAirport->iata, "SHA");
    EXPECT_EQ(info.departureAirport->airportId, 11u);
    EXPECT_EQ(info.arrivalAirport->cityName, "Beijing");
    EXPECT_EQ(info.arrivalAirport->iata, "PEK");
    EXPECT_EQ(info.arrivalAirport->airportId, 18446744073709551615ULL);
    EXPECT_EQ(info.departureAirport->name, "") << "airport names are not kept with the status";
    // The departure airport had a zone before archiving, so its absence shows that the status
    // archive leaves zones out.
    EXPECT_FALSE(info.departureAirport->timeZone);
}

TEST_F(OstraFlyInfoTest, OlderArchivesGetTheDefaults) {
    // Writes an archive by hand so that keys can be left out, which the current archiver would not
    // do for a flight. The keys are taken by value, so adding the class name does not touch the
    // caller's object.
    auto decode = [](Json keys) {
        keys["$class"] = "OstraFlyInfo";
        Json doc = {{"$archiver", "RLKeyedArchiver"}, {"$version", 1}, {"$top", {{"root", keys}}}};
        std::string text = doc.dump();
        auto back =
            core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraFlyInfo>(core::Data(text.begin(), text.end()));
        EXPECT_TRUE(back.ok());
        // Null after a failed decoding; each caller asserts on the result before reading it.
        return back.ok() ? *back : nullptr;
    };
    // An archive with no keys at all: each field falls back to its default, and the status record
    // and its airports are still created.
    auto bare = decode(Json::object());
    ASSERT_TRUE(bare);
    ASSERT_TRUE(bare->flightInfo) << "a flight always has a status record";
    ASSERT_TRUE(bare->flightInfo->departureAirport);
    EXPECT_FALSE(bare->needFetchDetailFromServer);
    EXPECT_FALSE(bare->needUpdateDepartureArrivalInformation);
    EXPECT_TRUE(bare->availabelStopovers.empty());
    EXPECT_FALSE(bare->departureDate);

    // A status archived before the airport ids existed keeps ids 0.
    auto old = decode({{"flightinfo",
                        {{"$class", "OstraFlightInfo"},
                         {"departureCity", "Xi'an"},
                         {"arrivalAirportId", 7},
                         {"flightNo", "HU7"}}}});
    ASSERT_TRUE(old);
    EXPECT_EQ(old->flightInfo->departureAirport->cityName, "Xi'an");
    // The archive does hold 7 under arrivalAirportId, yet the id reads back as 0, while the city
    // and flight number beside it are taken over.
    EXPECT_EQ(old->flightInfo->arrivalAirport->airportId, 0u);
    EXPECT_EQ(old->flightInfo->flightNo, "HU7");
    EXPECT_EQ(old->flightInfo->placeType(), 5);
}

}  // namespace
