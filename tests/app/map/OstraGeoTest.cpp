// The geocoder against the fixture server standing in for the geocoding
// service and the API: names read from answers, the request URLs, one
// report per waypoint lookup (cancels included), the trip write-back and
// the address lookup.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/map/OstraGeo.h"
#include "app/model/OstraModelHooks.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "platform/core/Settings.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using rltest::ApiFixture;
using Reply = rltest::ApiFixture::Reply;
// Appended to the configured base by the geocoder, and the path under which the fixture server is
// told its answers.
constexpr const char* kGeocodePath = "/maps/api/geocode/json";

// Keeps the reports in order of arrival. Waypoint lookups land in events, address lookups in
// coordinates and coordFailures, so a report of the wrong sort shows up in the wrong list. Each
// event holds its waypoint alive, so pointers can be compared safely even after the test has
// dropped its own.
struct GeoRecorder : OstraGeoDelegate {
    struct Event {
        std::string kind;
        std::shared_ptr<OstraWaypoint> waypoint;
    };
    std::vector<Event> events;
    std::vector<geo::Coordinate> coordinates;
    int coordFailures = 0;

    void geoSucceedForWaypoint(std::shared_ptr<OstraWaypoint> w) override { events.push_back({"succeed", w}); }
    void geoFailedForWaypoint(std::shared_ptr<OstraWaypoint> w) override { events.push_back({"fail", w}); }
    void geoCanceledForWaypoint(std::shared_ptr<OstraWaypoint> w) override { events.push_back({"cancel", w}); }
    void geoCoordGot(geo::Coordinate c) override { coordinates.push_back(c); }
    void geoCoordFailed() override { ++coordFailures; }

    // Without a waypoint the events of that kind are counted for whichever waypoint they name.
    size_t count(const std::string& kind, const std::shared_ptr<OstraWaypoint>& w = nullptr) const {
        size_t n = 0;
        for (const auto& e : events)
            if (e.kind == kind && (!w || e.waypoint == w)) ++n;
        return n;
    }
};

Json component(const std::string& longName, const std::string& shortName, std::vector<std::string> types) {
    return Json{{"long_name", longName}, {"short_name", shortName}, {"types", types}};
}

// Wraps the components as the single result of an answer. The argument is plain Json, so a value
// that is no list can be passed to build a malformed answer.
Json answerWith(Json components) { return Json{{"results", Json::array({Json{{"address_components", components}}})}}; }

class OstraGeoTest : public ::testing::Test {
protected:
    // Both bases point at the same fixture server: lookups go to the geocoder base, the trip
    // write-back to the API base. The language is fixed so that request URLs do not depend on the
    // machine.
    OstraGeoTest() {
        core::setPreferredLanguages({"en"});
        OstraGeo::setGeocoderBase(api.baseUrl());
        setOstraAPIBase(api.baseUrl());
        geocoder->setDelegate(recorder);
    }

    // The default is an ordinary valid point. A waypoint made without setCoordinate() has the
    // invalid pair instead and is refused before a request is made.
    std::shared_ptr<OstraWaypoint> located(double lat = 39.9, double lng = 116.4) {
        auto w = std::make_shared<OstraWaypoint>();
        w->setCoordinate({lat, lng});
        return w;
    }
    ::testing::AssertionResult waitReports(size_t n) {
        // Returns as soon as n reports are there and does not rule out more, so tests that care
        // about an extra report check the exact count afterwards.
        return rltest::runUntil([&] { return recorder->events.size() >= n; }, 10, "geocoder reports");
    }

    // Destroyed in reverse order: the geocoder's reference goes first, while the recorder and the
    // server still exist to take the cancels it may report.
    rltest::TempHome home;
    ApiFixture api;
    std::shared_ptr<GeoRecorder> recorder = std::make_shared<GeoRecorder>();
    std::shared_ptr<OstraGeo> geocoder = std::make_shared<OstraGeo>();
};

// Shows how components map to names: the country code is the short_name of the "country"
// component, the other names are long_name values. For China that is "CN" and "China". Types
// without a use here, such as "political", are ignored.
TEST_F(OstraGeoTest, WaypointNamesFromTheFirstResult) {
    struct Case {
        const char* what;
        Json answer;
        std::optional<std::string> code, countryName, province, city;
    };
    const Json country = component("China", "CN", {"country", "political"});
    const Json city = component("Beijing", "Beijing", {"locality", "political"});
    const Json level1 = component("Hebei", "HE", {"administrative_area_level_1", "political"});
    const Json level2 = component("Langfang", "LF", {"administrative_area_level_2", "political"});
    // A first-level area gives the province wherever it stands in the list, while a second-level
    // one counts only when there is no first. For the city the last "locality" wins.
    std::vector<Case> cases = {
        {"all four", answerWith({city, level1, country}), "CN", "China", "Hebei", "Beijing"},
        {"second level alone stands in", answerWith({level2, country}), "CN", "China", "Langfang", std::nullopt},
        {"first level after second wins", answerWith({level2, level1}), std::nullopt, std::nullopt, "Hebei",
         std::nullopt},
        {"first level before second wins", answerWith({level1, level2}), std::nullopt, std::nullopt, "Hebei",
         std::nullopt},
        {"later component of a type overwrites",
         answerWith({city, component("Tianjin", "TJ", {"locality"})}), std::nullopt, std::nullopt, std::nullopt,
         "Tianjin"},
        {"component without types skipped", answerWith({Json{{"long_name", "X"}}, country}), "CN", "China",
         std::nullopt, std::nullopt},
        {"null and <null> names are none",
         answerWith({Json{{"long_name", nullptr}, {"types", {"locality"}}},
                     Json{{"long_name", "<null>"}, {"short_name", "<null>"}, {"types", {"country"}}}}),
         std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"empty results clear every name", Json{{"results", Json::array()}}, std::nullopt, std::nullopt,
         std::nullopt, std::nullopt},
        {"missing results clear every name", Json{{"status", "ZERO_RESULTS"}}, std::nullopt, std::nullopt,
         std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The geocoder and the recorder serve all cases, so the old report must go before the next
        // wait, which it would otherwise satisfy at once.
        recorder->events.clear();
        api.on("GET", kGeocodePath, Reply::json(c.answer));
        auto w = located();
        // Filled in beforehand, so that an empty name afterwards means it was cleared and not just
        // left unset.
        w->countryCode = "old";
        w->countryName = "old";
        w->province = "old";
        w->city = "old";
        geocoder->getGeoLocationForWaypoint(w);
        ASSERT_TRUE(waitReports(1));
        ASSERT_EQ(recorder->count("succeed", w), 1u);
        EXPECT_EQ(w->countryCode, c.code);
        EXPECT_EQ(w->countryName, c.countryName);
        EXPECT_EQ(w->province, c.province);
        EXPECT_EQ(w->city, c.city);
        // The entry must be gone once the report has been made, because a waypoint still listed
        // there is not looked up again.
        EXPECT_TRUE(geocoder->request2waypointDict.empty());
    }
}

// The counterpart of the empty answers above: no results at all is a success that clears the
// names, but a first result without usable components is a failure that leaves them alone.
TEST_F(OstraGeoTest, UnusableAnswersFailAndKeepTheNames) {
    struct Case {
        const char* what;
        Reply reply;
    };
    std::vector<Case> cases = {
        {"first result without address_components", Reply::json({{"results", {Json{{"geometry", 1}}}}})},
        {"address_components not a list", Reply::json(answerWith("oops"))},
        {"broken body", Reply::text("{\"results\": [", "application/json")},
        {"server error", Reply::withStatus(500, "{}")},
        {"connection dropped", Reply::dropped()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder->events.clear();
        api.on("GET", kGeocodePath, c.reply);
        auto w = located();
        w->province = "Kept";
        geocoder->getGeoLocationForWaypoint(w);
        ASSERT_TRUE(waitReports(1));
        EXPECT_EQ(recorder->count("fail", w), 1u);
        // A broken answer may not be reported twice, for example once by the parser and once by
        // the request.
        EXPECT_EQ(recorder->events.size(), 1u);
        EXPECT_EQ(w->province, std::optional<std::string>("Kept"));
        EXPECT_TRUE(geocoder->request2waypointDict.empty());
    }
}

TEST_F(OstraGeoTest, CoordinateRequestCarriesLatitudeLongitudeAndLanguage) {
    api.on("GET", kGeocodePath, Reply::json({{"results", Json::array()}}));
    for (bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "Chinese" : "English");
        // The flag is captured by value, because the hook outlives this turn of the loop.
        OstraModelHooks::shared().chinese = [chinese] { return chinese; };
        recorder->events.clear();
        api.clearRequests();
        geocoder->getGeoLocationForWaypoint(located(39.9042, 116.5));
        ASSERT_TRUE(waitReports(1));
        auto sent = api.lastRequest();
        EXPECT_EQ(sent.method, "GET");
        // Numbers are written without padding: 116.5 stays "116.5". The language parameter is
        // added for Chinese and left out entirely otherwise.
        EXPECT_EQ(sent.query, std::string("latlng=39.9042,116.5&sensor=true") + (chinese ? "&language=zh-CN" : ""));
    }
    // rfind with position 0 is a test for the beginning of the text, so the parameters that follow
    // are left open. The negative latitude keeps its sign.
    EXPECT_EQ(OstraGeo::coordinateURLText({-33.5, 151.25}).rfind(api.baseUrl() + kGeocodePath + "?latlng=-33.5,151.25", 0),
              0u);
}

TEST_F(OstraGeoTest, InvalidCoordinateFailsAtOnceWithoutRequest) {
    auto w = std::make_shared<OstraWaypoint>();  // 2147483647, 2147483647
    geocoder->getGeoLocationForWaypoint(w);
    ASSERT_EQ(recorder->count("fail", w), 1u);  // before the loop ever ran
    // Gives a request that was queued by mistake the chance to reach the server before the count
    // is read.
    rltest::drain();
    EXPECT_EQ(api.requestCount(), 0u);
    EXPECT_TRUE(geocoder->request2waypointDict.empty());
}

TEST_F(OstraGeoTest, PendingWaypointIsNotLookedUpAgain) {
    // The delay keeps the first lookup pending while the second call is made.
    api.on("GET", kGeocodePath, Reply::json({{"results", Json::array()}}).after(0.3));
    auto w = located();
    geocoder->getGeoLocationForWaypoint(w);
    // Ignored without a report: one event and one request in all are expected below.
    geocoder->getGeoLocationForWaypoint(w);
    ASSERT_TRUE(waitReports(1));
    EXPECT_EQ(recorder->events.size(), 1u);
    EXPECT_EQ(api.requestCount(kGeocodePath), 1u);
    // Once reported, it may be looked up again.
    geocoder->getGeoLocationForWaypoint(w);
    ASSERT_TRUE(waitReports(2));
    EXPECT_EQ(api.requestCount(kGeocodePath), 2u);
}

TEST_F(OstraGeoTest, SecondLookupCancelsTheRunningOne) {
    // The server chooses by coordinate: the first waypoint's request hangs, so it can end only by
    // being cancelled, and the second gets its answer.
    api.on("GET", kGeocodePath, [](const rltest::RecordedRequest& r) {
        if (r.queryValue("latlng") == std::optional<std::string>("1,1")) return Reply::neverAnswers();
        return Reply::json(answerWith({component("Paris", "Paris", {"locality"})}));
    });
    auto first = located(1, 1);
    auto second = located(2, 2);
    geocoder->getGeoLocationForWaypoint(first);
    // Waits until the request has reached the server, so that a running request is cancelled and
    // not one still being prepared.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kGeocodePath) == 1; }));
    geocoder->getGeoLocationForWaypoint(second);
    // Checked without a wait: the cancel is reported inside the second call, before the new answer
    // can arrive.
    EXPECT_EQ(recorder->count("cancel", first), 1u);
    ASSERT_TRUE(waitReports(2));
    EXPECT_EQ(recorder->count("succeed", second), 1u);
    EXPECT_EQ(second->city, std::optional<std::string>("Paris"));
    EXPECT_EQ(recorder->events.size(), 2u);
}

TEST_F(OstraGeoTest, CancelAndClearAllReportsEveryPendingWaypoint) {
    api.on("GET", kGeocodePath, Reply::neverAnswers());
    // One request on its way to the server, one perhaps still being prepared:
    // both are reported.
    auto sent = located(1, 1);
    geocoder->getGeoLocationForWaypoint(sent);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kGeocodePath) == 1; }));
    // A second geocoder is needed for two pending lookups at once, since starting the second on
    // the same one would cancel the first.
    auto other = std::make_shared<OstraGeo>();
    other->setDelegate(recorder);
    auto early = located(2, 2);
    other->getGeoLocationForWaypoint(early);

    geocoder->cancelAndClearAll();
    other->cancelAndClearAll();
    EXPECT_EQ(recorder->count("cancel", sent), 1u);
    EXPECT_EQ(recorder->count("cancel", early), 1u);
    EXPECT_TRUE(geocoder->request2waypointDict.empty());
    EXPECT_TRUE(other->request2waypointDict.empty());
    // Lets late callbacks of the cancelled requests run; they must not add a failure to the cancel
    // already reported.
    rltest::drain();
    EXPECT_EQ(recorder->events.size(), 2u);
}

TEST_F(OstraGeoTest, DestroyingTheGeocoderReportsPendingWaypointsAsCancelled) {
    api.on("GET", kGeocodePath, Reply::neverAnswers());
    auto w = located();
    geocoder->getGeoLocationForWaypoint(w);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kGeocodePath) == 1; }));
    // Drops the fixture's reference, the only one held here, so the destructor runs in this line
    // and has to report while the recorder is still alive.
    geocoder.reset();
    EXPECT_EQ(recorder->count("cancel", w), 1u);
    EXPECT_EQ(recorder->events.size(), 1u);
}

// Trip lookups make no waypoint reports to the delegate, so these tests follow the geocoder's trip
// pointer and the requests that reach the server.
class OstraGeoTripTest : public OstraGeoTest {
protected:
    // The start coordinate is the first located point's.
    void startAt(OstraTrip& trip, double lat, double lng) { trip.points = {located(lat, lng)}; }
    std::shared_ptr<OstraTrip> serverTrip() {
        auto trip = std::make_shared<OstraTrip>();
        // 2^32 + 1: cut to 32 bits it would become 1, so the id in the posted form shows whether
        // the full width is kept.
        trip->travelId = 4294967297;
        trip->setIsCreatedInServer(true);
        startAt(*trip, 31.2, 121.5);
        trip->countryCode = "old";
        trip->province = "old";
        trip->city = "old";
        return trip;
    }
    // The geocoder forgets the trip when its lookup has ended.
    ::testing::AssertionResult waitTripDone() {
        // Works as a signal because getGeoLocationForTrip() sets the pointer before it returns, so
        // it cannot be null merely because the lookup has not begun.
        return rltest::runUntil([&] { return geocoder->trip == nullptr; }, 10, "end of the trip lookup");
    }
};

TEST_F(OstraGeoTripTest, ServerTripGetsNamesAndWritesThemBack) {
    api.on("GET", kGeocodePath,
           Reply::json(answerWith({component("Shanghai", "SH", {"locality"}),
                                   component("Pudong", "PD", {"administrative_area_level_2"}),
                                   component("China", "CN", {"country"})})));
    api.on("POST", "/trips/update/", Reply::json({{"ok", true}}));
    auto trip = serverTrip();
    geocoder->getGeoLocationForTrip(trip);
    // The write-back is the last step of the lookup, so the trip's names are already set when the
    // request arrives.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/trips/update/") == 1; }));
    EXPECT_EQ(trip->countryCode, std::optional<std::string>("CN"));
    EXPECT_EQ(trip->province, std::nullopt);  // no second-level stand-in for trips
    EXPECT_EQ(trip->city, std::optional<std::string>("Shanghai"));
    auto update = api.requestsTo("/trips/update/").front();
    EXPECT_EQ(update.formValue("id"), std::optional<std::string>("4294967297"));
    EXPECT_EQ(update.formValue("country"), std::optional<std::string>("CN"));
    EXPECT_EQ(update.formValue("city"), std::optional<std::string>("Shanghai"));
    // A name the trip does not have is left out of the form instead of being sent empty.
    EXPECT_EQ(update.formValue("province"), std::nullopt);
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(geocoder->trip, nullptr);
}

TEST_F(OstraGeoTripTest, EmptyResultsClearTheNamesAndPostOnlyTheId) {
    api.on("GET", kGeocodePath, Reply::json({{"results", Json::array()}}));
    api.on("POST", "/trips/update/", Reply::json({{"ok", true}}));
    auto trip = serverTrip();
    geocoder->getGeoLocationForTrip(trip);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/trips/update/") == 1; }));
    EXPECT_EQ(trip->countryCode, std::nullopt);
    EXPECT_EQ(trip->province, std::nullopt);
    EXPECT_EQ(trip->city, std::nullopt);
    auto update = api.requestsTo("/trips/update/").front();
    // The count matters: cleared names must not go along as empty fields.
    ASSERT_EQ(update.formFields.size(), 1u);
    EXPECT_EQ(update.formFields[0], (std::pair<std::string, std::string>("id", "4294967297")));
}

TEST_F(OstraGeoTripTest, LocalTripFailuresAndUnreadableAnswersWriteNothingBack) {
    struct Case {
        const char* what;
        Reply reply;
        bool local;
        const char* expectedCity;
    };
    std::vector<Case> cases = {
        {"local trip keeps the names to itself", Reply::json(answerWith({component("Rome", "Rome", {"locality"})})),
         true, "Rome"},
        {"failed lookup changes nothing", Reply::withStatus(503), false, "old"},
        {"no address_components changes nothing", Reply::json({{"results", {Json::object()}}}), false, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        api.on("GET", kGeocodePath, c.reply);
        api.clearRequests();
        auto trip = serverTrip();
        // Clearing the id is enough to make the trip local for the geocoder, which then keeps the
        // names on the trip and posts nothing.
        if (c.local) trip->travelId = 0;
        geocoder->getGeoLocationForTrip(trip);
        // The request is awaited before the end of the lookup, so the case cannot pass without a
        // lookup having been made.
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kGeocodePath) == 1; }));
        ASSERT_TRUE(waitTripDone());
        EXPECT_EQ(trip->city, std::optional<std::string>(c.expectedCity));
        // Leaves time for a write-back that should not happen, since a count of 0 read at once
        // would prove little.
        rltest::drain();
        EXPECT_EQ(api.requestCount("/trips/update/"), 0u);
    }
}

TEST_F(OstraGeoTripTest, InvalidStartSendsNothingAndNewerTripReplacesOlder) {
    auto unlocated = serverTrip();
    // The one point has no coordinate set, so the trip has no valid start.
    unlocated->points = {std::make_shared<OstraWaypoint>()};
    geocoder->getGeoLocationForTrip(unlocated);
    // The trip is remembered even though nothing is sent for it; the later calls replace it.
    EXPECT_EQ(geocoder->trip, unlocated);
    rltest::drain();
    EXPECT_EQ(api.requestCount(), 0u);

    api.on("GET", kGeocodePath, [](const rltest::RecordedRequest& r) {
        if (r.queryValue("latlng") == std::optional<std::string>("1,1")) return Reply::neverAnswers();
        return Reply::json(answerWith({component("Oslo", "Oslo", {"locality"})}));
    });
    auto older = serverTrip();
    // Neither trip has a server id, so no write-back follows and no answer for the update path has
    // to be set up.
    older->travelId = 0;
    startAt(*older, 1, 1);
    auto newer = serverTrip();
    newer->travelId = 0;
    startAt(*newer, 2, 2);
    geocoder->getGeoLocationForTrip(older);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kGeocodePath) == 1; }));
    geocoder->getGeoLocationForTrip(newer);
    EXPECT_EQ(geocoder->trip, newer);  // the older lookup's cancel does not forget it
    ASSERT_TRUE(waitTripDone());
    EXPECT_EQ(newer->city, std::optional<std::string>("Oslo"));
    // The older trip's request was given up without touching its names.
    EXPECT_EQ(older->city, std::optional<std::string>("old"));
}

// Three outcomes lead to two reports: a place without usable coordinates still goes to
// geoCoordGot(), with the invalid pair 2147483647, 2147483647. geoCoordFailed() is for a lookup
// that itself went wrong, so receivers must check the coordinate they get.
TEST_F(OstraGeoTest, AddressLookupReportsCoordinateNotFoundOrFailure) {
    struct Case {
        const char* what;
        Reply reply;
        std::optional<geo::Coordinate> coordinate;  // nullopt: geoCoordFailed
    };
    std::vector<Case> cases = {
        {"found", Reply::json({{"results", {Json{{"geometry", {{"location", {{"lat", 48.85}, {"lng", 2.35}}}}}}}}}),
         geo::Coordinate{48.85, 2.35}},
        {"nothing found", Reply::json({{"results", Json::array()}, {"status", "ZERO_RESULTS"}}),
         geo::Coordinate{2147483647.0, 2147483647.0}},
        {"result without geometry", Reply::json({{"results", {Json::object()}}}),
         geo::Coordinate{2147483647.0, 2147483647.0}},
        {"failure", Reply::withStatus(500), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder->coordinates.clear();
        recorder->coordFailures = 0;
        api.on("GET", kGeocodePath, c.reply);
        geocoder->getCoordForAddress("Paris");
        // Waits for either report, so a case that ends the wrong way fails in the checks below
        // instead of running into the time limit.
        ASSERT_TRUE(rltest::runUntil([&] { return !recorder->coordinates.empty() || recorder->coordFailures > 0; }));
        if (c.coordinate) {
            ASSERT_EQ(recorder->coordinates.size(), 1u);
            EXPECT_EQ(recorder->coordinates[0], *c.coordinate);
        } else {
            EXPECT_EQ(recorder->coordFailures, 1);
            EXPECT_TRUE(recorder->coordinates.empty());
        }
    }
}

TEST_F(OstraGeoTest, AddressIsEscapedAndANewLookupSilencesTheOldOne) {
    api.on("GET", kGeocodePath, [](const rltest::RecordedRequest& r) {
        if (r.queryValue("address") == std::optional<std::string>("slow")) return Reply::neverAnswers();
        return Reply::json({{"results", Json::array()}});
    });
    OstraModelHooks::shared().chinese = [] { return true; };  // addresses carry no language
    geocoder->getCoordForAddress("slow");
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kGeocodePath) == 1; }));
    // Mixes reserved characters with Chinese text. The space must become %20 and the plus %2B, as
    // a bare plus can be read as a space, and the Chinese characters are escaped as their UTF-8
    // bytes, %E5%8C%97 for the first.
    geocoder->getCoordForAddress("5th Ave & 42nd/St?#[北京]+!*'();:@=$,%");
    ASSERT_TRUE(rltest::runUntil([&] { return !recorder->coordinates.empty(); }));
    rltest::drain();
    EXPECT_EQ(recorder->coordinates.size(), 1u);
    // Unlike a waypoint lookup, a replaced address lookup ends in silence: there is no cancel
    // report for it and it does not count as a failure.
    EXPECT_EQ(recorder->coordFailures, 0);
    auto sent = api.lastRequest();
    EXPECT_EQ(sent.query,
              "address=5th%20Ave%20%26%2042nd%2FSt%3F%23%5B%E5%8C%97%E4%BA%AC%5D%2B%21%2A%27%28%29%3B%3A%40%3D%24%2C%25"
              "&sensor=true");
    // Reading the parameter back gives the original text, so nothing was escaped twice.
    EXPECT_EQ(sent.queryValue("address"), std::optional<std::string>("5th Ave & 42nd/St?#[北京]+!*'();:@=$,%"));
}

TEST_F(OstraGeoTest, SharedInstanceIsOneAndHostIsConfiguration) {
    EXPECT_EQ(OstraGeo::sharedInstance(), OstraGeo::sharedInstance());
    // The base is shared by all geocoders and stays set after this test; the fixture's constructor
    // sets it again for the next one.
    OstraGeo::setGeocoderBase("http://geo.example:8080/");
    // The slash at the end is dropped, so that joining the path does not produce a double slash.
    EXPECT_EQ(OstraGeo::geocoderBase(), "http://geo.example:8080");
    EXPECT_EQ(OstraGeo::addressURLText("a"), "http://geo.example:8080/maps/api/geocode/json?address=a&sensor=true");
}

}  // namespace
