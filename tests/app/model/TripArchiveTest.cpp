/*
 * Checks how an OstraTrip is saved, restored and built from JSON, from keyed archives through
 * compact track-point rows and itinerary days to a whole server answer whose photos are then
 * downloaded. The archive tests either write and read back a trip or hand-build the archive text,
 * so that keys can be absent or damaged. The resumed-trip tests extend the same fixture with a
 * stub server and with replacements for the shared trip hooks, which count saves and completions
 * and record progress. Those downloads run after the trip is returned, so a test has to turn the
 * run loop before it looks at the results.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraJourneyDay.h"
#include "app/model/OstraModelHooks.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLReview.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using core::Date;
using Reply = rltest::ApiFixture::Reply;

class TripArchive : public ::testing::Test {
protected:
    // Zone and clock are pinned so that results don't depend on the machine. The clock value
    // matters beyond that: a trip restored without modification dates takes 1500000000 as its
    // dates, and a test below compares against exactly that number.
    void SetUp() override {
        core::TimeZone::setSystemTimeZone(core::TimeZone::timeZoneWithName("Asia/Shanghai"));
        core::TimeZone::setDefaultTimeZone(core::TimeZone::timeZoneWithName("Asia/Shanghai"));
        core::RunLoop::main().setNow(1500000000);
    }

    // Sends a trip through the archiver and back, giving a second object that shares nothing the
    // test set by hand. A failure in either half is recorded and comes back as nullptr, so callers
    // assert on the pointer before they read from it.
    static std::shared_ptr<OstraTrip> roundTrip(const std::shared_ptr<OstraTrip>& trip) {
        auto data = core::KeyedArchiver::archivedDataWithRootObject(trip);
        EXPECT_TRUE(data.ok());
        if (!data.ok()) return nullptr;
        auto back = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraTrip>(*data);
        EXPECT_TRUE(back.ok());
        return back.ok() ? *back : nullptr;
    }
    // A trip archive written with only these keys (an older version).
    static std::shared_ptr<OstraTrip> restore(const Json& keys) {
        // The envelope is put together by hand instead of by the archiver, because the archiver
        // would write all its keys and the tests need some of them missing or of the wrong type.
        // The class name must be in the root for the reader to know what to build.
        Json root = keys;
        root["$class"] = "OstraTrip";
        const Json doc = {{"$archiver", "RLKeyedArchiver"}, {"$version", 1}, {"$top", {{"root", root}}}};
        const std::string text = doc.dump();
        auto result =
            core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraTrip>(core::Data(text.begin(), text.end()));
        EXPECT_TRUE(result.ok());
        return result.ok() ? *result : nullptr;
    }

    rltest::TempHome home_;
};

TEST_F(TripArchive, RoundTripKeepsTheArchivedFieldsAndNotThePoints) {
    auto trip = std::make_shared<OstraTrip>();
    // This is 2^64 - 1, the largest unsigned 64-bit value. An id that passed through a signed
    // integer or a double on its way would not come back equal.
    trip->travelId = 18446744073709551615ull;
    trip->localId = 1400000000;
    trip->dirty = true;
    trip->setName("Highlands");
    trip->endDate = Date(1400500000);
    trip->lastUpdated = Date(1400100000);
    trip->trivialLastUpdated = Date(1400200000);
    trip->cities = {"Lhasa", "Nyingchi"};
    trip->setReplyCount(4);
    trip->setRecommenCount(5);
    trip->setViewCount(6);
    trip->wifiOnly = true;
    trip->privacy = 2;
    trip->setIsCreatedInServer(true);
    trip->setConnectToSina(true);
    trip->setConnectToQQ(true);
    trip->flies.push_back(std::make_shared<OstraFlyInfo>());
    auto stay = std::make_shared<OstraSleepInfo>();
    stay->remoteId = 77;
    trip->sleeps.push_back(stay);
    auto country = OstraPlace::placeFromDict(Json{{"type", 1}, {"id", 86}, {"name", "China"}});
    ASSERT_NE(country, nullptr);
    trip->countries.push_back(country);
    auto tip = std::make_shared<RLReview>();
    tip->text = "Bring water";
    trip->tips.push_back(tip);
    trip->shouldUpload = true;
    trip->defaultCurrency = "USD";
    auto poi = std::make_shared<OstraPOI>();
    poi->id = 55;
    trip->setLatestAddedPOI(poi);
    trip->summary = "sum";
    trip->mainLocationString = "main";
    trip->newtipCloseTime = 123;
    // The point and the start date are set only to prove that they are not archived: without them,
    // the empty results checked at the end would hold for a trip that never had any.
    trip->points.push_back(std::make_shared<OstraWaypoint>());
    trip->setStartDate(Date(1400000000));
    trip->isRecommended();

    auto back = roundTrip(trip);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->travelId, trip->travelId);
    EXPECT_EQ(back->localId, 1400000000u);
    EXPECT_TRUE(back->dirty);
    EXPECT_EQ(back->name(), "Highlands");
    EXPECT_EQ(back->endDate, Date(1400500000));
    EXPECT_EQ(back->lastUpdated, Date(1400100000));
    EXPECT_EQ(back->trivialLastUpdated, Date(1400200000));
    EXPECT_EQ(back->cities, trip->cities);
    EXPECT_EQ(back->replyCount(), 4);
    EXPECT_EQ(back->recommenCount(), 5);
    EXPECT_EQ(back->viewCount(), 0);  // not archived
    EXPECT_TRUE(back->wifiOnly);
    EXPECT_EQ(back->privacy, 2);
    EXPECT_TRUE(back->isCreatedInServer());
    EXPECT_TRUE(back->connectToSina());
    // Tencent is the one connection left unset above, so a false here between two trues shows that
    // each flag is stored under its own key.
    EXPECT_FALSE(back->connectToTencent());
    EXPECT_TRUE(back->connectToQQ());
    EXPECT_EQ(back->flies.size(), 1u);
    ASSERT_EQ(back->sleeps.size(), 1u);
    EXPECT_EQ(back->sleeps[0]->remoteId, 77u);
    ASSERT_EQ(back->countries.size(), 1u);
    EXPECT_EQ(back->countries[0]->name, "China");
    ASSERT_EQ(back->tips.size(), 1u);
    EXPECT_EQ(back->tips[0]->text, "Bring water");
    EXPECT_TRUE(back->shouldUpload);
    EXPECT_EQ(back->defaultCurrency, "USD");
    ASSERT_NE(back->latestAddedPOI(), nullptr);
    EXPECT_EQ(back->latestAddedPOI()->id, 55u);
    EXPECT_EQ(back->summary, "sum");
    EXPECT_EQ(back->mainLocationString, "main");
    EXPECT_TRUE(back->showTipAddBanner);
    EXPECT_EQ(back->newtipCloseTime, 123);
    // Left out: the store keeps the points; start and duration are derived.
    EXPECT_TRUE(back->points.empty());
    EXPECT_FALSE(back->storedStartDate());
    EXPECT_EQ(back->duration(), 0);
    // The restored trip must own a sleep pool that refers to itself, not to the trip that was
    // archived. The cast turns the pointer into the base type the pool holds, so that both sides
    // compare as the same type.
    EXPECT_EQ(back->sleepPool()->trip().get(), static_cast<RLSleepPoolTrip*>(back.get()));
}

TEST_F(TripArchive, BannerOffArchivesNoLatestPOI) {
    auto trip = std::make_shared<OstraTrip>();
    trip->setLatestAddedPOI(std::make_shared<OstraPOI>());
    trip->showTipAddBanner = false;
    auto back = roundTrip(trip);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->showTipAddBanner);
    // The banner is switched back on before the POI is read, so a null result can't be put down to
    // the banner being off: the POI really is absent from the archive.
    back->showTipAddBanner = true;
    EXPECT_EQ(back->latestAddedPOI(), nullptr);
}

TEST_F(TripArchive, OlderArchivesGetTheFallbacks) {
    // The stored name is the Chinese placeholder for "trip name". The reader treats it as no name
    // of its own and answers with whatever defaultName() gives, so an untitled trip follows the
    // current default.
    auto trip = restore({{"id", 42}, {"name", "旅程名称"}});
    ASSERT_NE(trip, nullptr);
    EXPECT_EQ(trip->travelId, 42u);
    EXPECT_EQ(trip->localId, 42u);  // "localid" missing: the id
    EXPECT_EQ(trip->name(), OstraTrip::defaultName());
    EXPECT_TRUE(trip->isCreatedInServer());
    EXPECT_TRUE(trip->showTipAddBanner);
    // Neither date is among the two stored keys, so both take the clock pinned in SetUp.
    EXPECT_EQ(trip->lastUpdated, Date(1500000000));
    EXPECT_EQ(trip->trivialLastUpdated, Date(1500000000));
    EXPECT_FALSE(trip->shouldUpload);
    EXPECT_FALSE(trip->wifiOnly);
    EXPECT_TRUE(trip->flies.empty());
    EXPECT_TRUE(trip->sleeps.empty());
    EXPECT_TRUE(trip->tips.empty());
    EXPECT_TRUE(trip->flights.is_array());
    EXPECT_TRUE(trip->hotels.is_array());
    EXPECT_EQ(trip->duration(), 0);

    // Stored values win over the fallbacks.
    auto stored = restore({{"id", 1}, {"localid", 9}, {"isCreatedInServer", false}, {"showTipAddBanner", false},
                           {"last_modified", nullptr}});
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->localId, 9u);
    EXPECT_FALSE(stored->isCreatedInServer());
    EXPECT_FALSE(stored->showTipAddBanner);
    // A key holding null is not the same as an absent key: null restores as no date, whereas the
    // trip above, which lacked the key, got 1500000000.
    EXPECT_FALSE(stored->lastUpdated.has_value());  // stored as nil
}

TEST_F(TripArchive, WrongTypesInAnArchiveGiveDefaults) {
    // Both ids are readable here, so the trip is restored and each damaged field only loses its
    // own value. An id of 0 is accepted because the local id is present beside it.
    auto trip =
        restore({{"id", 0}, {"localid", 1400000000}, {"name", 5}, {"cities", "Lhasa"}, {"flies", 3}, {"privacy", "x"}});
    ASSERT_NE(trip, nullptr);
    EXPECT_EQ(trip->travelId, 0u);
    EXPECT_EQ(trip->localId, 1400000000u);
    EXPECT_TRUE(trip->cities.empty());
    EXPECT_TRUE(trip->flies.empty());
    EXPECT_EQ(trip->privacy, 0);
}

TEST_F(TripArchive, AnIdentityThatCannotBeReadIsAReadFailureNotAGuess) {
    // The local id names the trip's points and photos, the server id says
    // whether it exists there: guessed, the trip comes back empty or is
    // created on the server a second time.
    struct Case {
        const char* what;
        Json keys;
        std::optional<uint64_t> localId;  // nullopt: the archive is refused
    };
    // The server id may stand in for an absent local id only when it is not zero: 7 alone gives
    // local id 7, while 0 with the local key misspelt is refused. A local id that is present but
    // null or text is refused too, and so is a server id that is text or negative, even beside a
    // good local id.
    const std::vector<Case> cases = {
        {"both ids", {{"id", 7}, {"localid", 1400000000}}, 1400000000},
        {"older archive without a local id", {{"id", 7}}, 7},
        {"local trip", {{"id", 0}, {"localid", 1400000000}}, 1400000000},
        {"local id key damaged", {{"id", 0}, {"lmcalid", 1400000000}}, std::nullopt},
        {"local id nil", {{"id", 0}, {"localid", nullptr}}, std::nullopt},
        {"local id of another type", {{"id", 0}, {"localid", "1400000000x"}}, std::nullopt},
        {"server id of another type", {{"id", "many"}, {"localid", 1400000000}}, std::nullopt},
        {"server id beyond 64 bits", {{"id", -3}, {"localid", 1400000000}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The envelope is built again here because restore() records a test failure when the
        // archive is refused, and refusal is the expected result for five of these cases.
        Json root = c.keys;
        root["$class"] = "OstraTrip";
        const std::string text =
            Json{{"$archiver", "RLKeyedArchiver"}, {"$version", 1}, {"$top", {{"root", root}}}}.dump();
        auto result =
            core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraTrip>(core::Data(text.begin(), text.end()));
        // This has to be an assertion that stops the test, since the next lines dereference the
        // result whenever a local id is expected.
        ASSERT_EQ(result.ok(), c.localId.has_value());
        if (c.localId) {
            EXPECT_EQ((*result)->localId, *c.localId);
        }
    }
}

// --- Track-point rows ----------------------------------------------------------

TEST_F(TripArchive, TrackRowsOfEveryKind) {
    // A row holds, in order: id, longitude, latitude, real longitude, real latitude, text, photo
    // address, time, and POI type. Id and name are given to the trip before the rows are read,
    // because each point takes a copy of them.
    auto trip = std::make_shared<OstraTrip>();
    trip->travelId = 8;
    trip->setName("Rows");
    trip->setTrackpointsWithJSON(Json::parse(R"([
        ["12", 116.3, 39.9, 116.29, 39.89, "", "", 1400000000, 0],
        [13, 1, 2, 3, 4, "hi", "", 1400000001, 0],
        [14, 1, 2, 3, 4, "hi", "http://p/14.jpg", 1400000002, 5],
        "not a row",
        [15, 1, 2, 3, 4, null, null, 1400000003, -2],
        [16]
    ])"));
    // Six entries give five points: the string in the middle is passed over without ending the
    // read, and the row that holds nothing but an id still counts.
    ASSERT_EQ(trip->trackpoints.size(), 5u);

    const auto& track = trip->trackpoints[0];
    EXPECT_EQ(track->type(), OstraWaypointType::Trackpoint);
    // The first row writes its id as the text "12" and the second as the number 13; both forms are
    // accepted.
    EXPECT_EQ(track->remoteId, 12u);
    EXPECT_DOUBLE_EQ(track->coordinate().latitude, 39.9);
    EXPECT_DOUBLE_EQ(track->coordinate().longitude, 116.3);
    EXPECT_DOUBLE_EQ(track->realCoordinate().latitude, 39.89);
    EXPECT_DOUBLE_EQ(track->realCoordinate().longitude, 116.29);
    EXPECT_EQ(track->poi(), nullptr);
    EXPECT_EQ(track->date, Date(1400000000));
    EXPECT_EQ(track->lastModified, Date(1400000000));
    EXPECT_EQ(track->syncDate, Date(1400000000));
    // The row's single time fills the date, the modification date and the sync date alike, so a
    // point that has just come from the server is not taken for a local change to send back.
    EXPECT_FALSE(track->needSyncToServer());
    EXPECT_EQ(track->travelId, 8u);
    EXPECT_EQ(track->travelName, "Rows");

    EXPECT_EQ(trip->trackpoints[1]->type(), OstraWaypointType::Text);
    EXPECT_EQ(trip->trackpoints[1]->note, "hi");

    // The third row has both a text and a photo address. The photo decides the type and the text
    // stays as its note; only a row without a photo but with text becomes a Text point.
    const auto& photo = trip->trackpoints[2];
    EXPECT_EQ(photo->type(), OstraWaypointType::Photo);
    EXPECT_EQ(photo->note, "hi");
    ASSERT_TRUE(photo->image_m && photo->image_s);
    EXPECT_EQ(photo->image_m->absoluteString(), "http://p/14.jpg");
    EXPECT_EQ(photo->image_s->absoluteString(), "http://p/14.jpg");
    // A POI is made only for a positive type: 5 gives one, while 0 in the first row and -2 in the
    // fifth entry give none.
    ASSERT_NE(photo->poi(), nullptr);
    EXPECT_EQ(photo->poi()->type, 5);

    EXPECT_EQ(trip->trackpoints[3]->type(), OstraWaypointType::Trackpoint);  // null texts count as empty
    EXPECT_EQ(trip->trackpoints[3]->poi(), nullptr);
    EXPECT_EQ(trip->trackpoints[4]->remoteId, 16u);  // a short row reads what it has
}

TEST_F(TripArchive, MergePointsDropsAFirstZeroIdDuplicatesAndSorts) {
    auto trip = std::make_shared<OstraTrip>();
    auto photo = std::make_shared<OstraWaypoint>();
    photo->remoteId = 2;
    photo->date = Date(200);
    trip->points.push_back(photo);
    // Traced through the merge: the leading row with id 0 goes, id 2 at 210 loses to the photo
    // already in the trip at 200, and of the two rows with id 3 the earlier one, at 100, stays.
    // With id 4 at 300 that leaves 3, 2, 4 in order of date.
    trip->setTrackpointsWithJSON(Json::parse(R"([
        [0, 1, 1, 1, 1, "", "", 50, 0],
        [2, 1, 1, 1, 1, "", "", 210, 0],
        [3, 1, 1, 1, 1, "", "", 100, 0],
        [3, 1, 1, 1, 1, "", "", 110, 0],
        [4, 1, 1, 1, 1, "", "", 300, 0]
    ])"));
    trip->mergePoints();
    std::vector<uint64_t> ids;
    std::vector<double> dates;
    for (const auto& p : trip->points) {
        ids.push_back(p->remoteId);
        dates.push_back(p->date->timeIntervalSince1970());
    }
    EXPECT_EQ(ids, (std::vector<uint64_t>{3, 2, 4}));
    EXPECT_EQ(dates, (std::vector<double>{100, 200, 300}));
    // Comparing pointers shows that the photo itself survived and was not replaced by a track
    // point with the same id, which would have lost its picture and note.
    EXPECT_EQ(trip->points[1], photo);  // the point already there stays
}

TEST_F(TripArchive, StartPointIsMarkedOrInsertedOnce) {
    auto trip = std::make_shared<OstraTrip>();
    trip->setName("Loop");
    trip->userInfo = std::make_shared<OstraUserInfo>();
    // The first row has 2147483647 for both coordinates and is treated as having no position. The
    // start point is therefore modelled on the second row, taking its place and its time, 200, and
    // is put at the front of the list as a fourth entry.
    trip->setTrackpointsWithJSON(Json::parse(R"([
        [1, 2147483647, 2147483647, 0, 0, "", "", 100, 0],
        [2, 116.3, 39.9, 116.3, 39.9, "", "", 200, 0],
        [3, 116.4, 39.8, 116.4, 39.8, "", "", 300, 0]
    ])"));
    trip->addStartPointForTrip(*trip);
    ASSERT_EQ(trip->trackpoints.size(), 4u);
    const auto& start = trip->trackpoints[0];
    EXPECT_TRUE(start->isStartPoint);
    EXPECT_EQ(start->type(), OstraWaypointType::Text);
    EXPECT_EQ(start->userInfo, trip->userInfo);
    EXPECT_EQ(start->note, core::format(core::localized("TRIP_START"), std::string("Loop")));
    // CoordinateMake takes the latitude first, while the rows give the longitude first, so the two
    // numbers stand here in the opposite order.
    EXPECT_EQ(start->coordinate(), geo::CoordinateMake(39.9, 116.3));
    EXPECT_TRUE(start->useMarsCoordinate());
    EXPECT_EQ(start->date, Date(200));

    // Calling it again must leave the list alone: a start point is already there, and a second one
    // would show the beginning of the trip twice.
    trip->addStartPointForTrip(*trip);
    EXPECT_EQ(trip->trackpoints.size(), 4u);

    // When the first positioned point is a photo, that point is itself marked as the start.
    // Nothing is inserted, so the count stays at 2.
    auto photoTrip = std::make_shared<OstraTrip>();
    photoTrip->setTrackpointsWithJSON(Json::parse(R"([
        [1, 116.3, 39.9, 116.3, 39.9, "", "http://p/1.jpg", 100, 0],
        [2, 116.4, 39.8, 116.4, 39.8, "", "", 200, 0]
    ])"));
    photoTrip->addStartPointForTrip(*photoTrip);
    ASSERT_EQ(photoTrip->trackpoints.size(), 2u);
    EXPECT_TRUE(photoTrip->trackpoints[0]->isStartPoint);

    // With no positioned point at all there is nothing to model a start on, so the trip is left as
    // it was.
    auto nowhere = std::make_shared<OstraTrip>();
    nowhere->setTrackpointsWithJSON(Json::parse(R"([[1, 2147483647, 2147483647, 0, 0, "", "", 100, 0]])"));
    nowhere->addStartPointForTrip(*nowhere);
    EXPECT_EQ(nowhere->trackpoints.size(), 1u);
    EXPECT_FALSE(nowhere->trackpoints[0]->isStartPoint);
}

// --- Itinerary -------------------------------------------------------------------

TEST_F(TripArchive, ItineraryDaysKeepTheirListsParallel) {
    // The first day covers the awkward cases: its index is the text "2", its second place has type
    // 99 and yields no place object, and its third place has neither POIs nor hotels. The other
    // two entries are a day with an unreadable date and something that is not a day.
    const Json days = Json::parse(R"([
        {"date": "2014-05-06", "days": "2",
         "places": [
            {"place": {"type": 3, "id": 1, "name": "Lhasa"},
             "pois": [{"id": 10, "name": "Jokhang"}],
             "hotels": [{"id": 5, "hotel": {"id": 50, "name": "Inn"}, "check_in_date": "2014-05-06",
                         "check_out_date": "2014-05-07"}]},
            {"place": {"type": 99}, "pois": [{"id": 11}], "hotels": []},
            {"place": {"type": 3, "id": 2, "name": "Shigatse"}}
         ],
         "flights": [{"id": 7, "flight": "CA4401", "departure_date": "2014-05-06"}],
         "noloc_pois": [{"id": 12}],
         "noloc_hotels": [{"id": 6, "hotel": {"id": 60}}]},
        {"date": "garbage"},
        "not a day"
    ])");
    auto trip = std::make_shared<OstraTrip>();
    trip->setItineraryWithJSON(days);
    // The day with the unreadable date is kept without a date, and only the plain string is
    // dropped, so three entries give two days.
    ASSERT_EQ(trip->itineraries.size(), 2u);
    const auto& day = trip->itineraries[0];
    EXPECT_EQ(day->dayIndex, 2);
    EXPECT_TRUE(day->date.has_value());
    ASSERT_EQ(day->places.size(), 2u);  // the place that yields nothing is skipped whole
    // pois[i] and sleeps[i] belong to places[i], so the three lists must stay equally long.
    // Skipping the second place therefore also skips its POI 11; keeping that would have put it
    // under Shigatse.
    ASSERT_EQ(day->pois.size(), 2u);
    ASSERT_EQ(day->sleeps.size(), 2u);
    EXPECT_EQ(day->places[0]->name, "Lhasa");
    ASSERT_EQ(day->pois[0].size(), 1u);
    EXPECT_EQ(day->pois[0][0]->id, 10u);
    EXPECT_EQ(day->sleeps[0].size(), 1u);
    EXPECT_EQ(day->places[1]->name, "Shigatse");
    // A place without POIs still gets an empty list of its own, otherwise every later place would
    // be read with its neighbour's POIs.
    EXPECT_TRUE(day->pois[1].empty());
    ASSERT_EQ(day->flights.size(), 1u);
    EXPECT_EQ(day->flights[0]->remoteId, 7u);
    EXPECT_EQ(day->unlocatedPois.size(), 1u);
    EXPECT_EQ(day->unlocatedSleeps.size(), 1u);
    EXPECT_FALSE(trip->itineraries[1]->date.has_value());
    ASSERT_TRUE(trip->journeyJsonString);
    // The stored text must hold the whole input, including the entries that gave no day. It is
    // parsed before comparing, so spacing and key order don't matter.
    EXPECT_EQ(Json::parse(*trip->journeyJsonString), days);
}

// --- The resumed trip -------------------------------------------------------------

class ResumedTrip : public TripArchive {
protected:
    // The base SetUp has to be called by hand, or the zone and clock would not be pinned for these
    // tests. The hooks are shared by the whole process and these replacements capture the fixture,
    // so a download must not report to them after its test has ended.
    void SetUp() override {
        TripArchive::SetUp();
        auto& hooks = OstraTripHooks::shared();
        hooks.currentTripDidSync = [this] {
            completedOnMain = core::RunLoop::main().isMainThread();
            ++completions;
        };
        hooks.setProgressForData = [this](float p, bool forData) {
            EXPECT_FALSE(forData);
            progress.push_back(p);
        };
        // The default hook is kept and called inside the replacement, so photos really are written
        // and the stored-image checks mean something. The counter goes up after the save returns,
        // hence a count of 1 says that one save has finished, not merely begun.
        auto save = OstraTripHooks::defaults().saveCurrentTripWaypointImage;
        hooks.saveCurrentTripWaypointImage = [this, save](const std::shared_ptr<OstraWaypoint>& waypoint) {
            save(waypoint);
            ++saved;
        };
        jpeg = *gfx::Image::fromColor({0.9, 0.1, 0.1, 1}, 40, 30).jpegData(0.8);
    }
    Reply photoReply() const { return Reply::text(std::string(jpeg.begin(), jpeg.end()), "image/jpeg"); }
    Json photo(uint64_t id, double date) const {
        return {{"id", id}, {"photo", api.url(core::format("/p/%llu.jpg", id))}, {"date_added", date}};
    }
    // Builds a full server answer around the given waypoints. The parts are chosen to overlap: the
    // cover has the address of photo 2, and the track rows hold a leading zero id, an id 1 that
    // repeats a photo, and a 77 found nowhere else.
    Json answer(const Json& waypoints) const {
        return {{"waypoints",
                 {{"id", 900},
                  {"name", "Resumed"},
                  {"cover_image_w640", api.url("/p/2.jpg")},
                  {"days", Json::array({{{"day", 1}, {"date", "2014-05-06"}, {"waypoints", waypoints}}})}}},
                {"flights", {{"items", Json::array({{{"id", 31}, {"departure_date", "2014-05-06"}}})}}},
                {"hotels",
                 {{"items", Json::array({{{"id", 41},
                                          {"hotel", {{"id", 400}, {"name", "Inn"}}},
                                          {"check_in_date", "2014-05-06"},
                                          {"check_out_date", "2014-05-07"}}})}}},
                {"trackpoints",
                 {{"trackpoints", Json::parse(R"([[0, 1, 1, 1, 1, "", "", 10, 0],
                                                 [1, 1, 1, 1, 1, "", "", 1400000001, 0],
                                                 [77, 1, 1, 1, 1, "", "", 1400000050, 0]])")}}}};
    }

    rltest::ApiFixture api;
    core::Data jpeg;
    int completions = 0;
    bool completedOnMain = false;
    std::vector<float> progress;
    // Atomic because it is raised by the save hook and also read from within a reply handler,
    // which need not run on the same thread.
    std::atomic<int> saved{0};
};

TEST_F(ResumedTrip, BuildsTheTripAndFetchesEachPhotoOneAtATime) {
    // Starts at -1 so that a handler that never ran can't be mistaken for one that ran before any
    // photo was saved.
    std::atomic<int> savedWhenSecondArrived{-1};
    // The delay on the first photo is what makes the order visible. If both were requested
    // together, the second would arrive while the first was still waiting, and its handler would
    // note 0 saves.
    api.on("GET", "/p/1.jpg", photoReply().after(0.2));
    api.on("GET", "/p/2.jpg", [&](const rltest::RecordedRequest&) {
        savedWhenSecondArrived = saved.load();
        return photoReply();
    });
    auto user = std::make_shared<OstraUserInfo>();
    // The connection flags of the resumed trip come from the current user's settings, as the
    // answer carries none. The user must be set before the trip is built.
    user->snsSetting = {{"sina", true}, {"tencent", false}, {"qq", true}};
    OstraModelHooks::shared().setCurrentUserInfo(user);

    auto trip = OstraTrip::syncedTripFromJson(
        answer(Json::array({photo(1, 1400000000), photo(2, 1400000100), {{"id", 3}, {"text", "note"}}})));
    ASSERT_NE(trip, nullptr);
    EXPECT_EQ(trip->travelId, 900u);
    ASSERT_EQ(trip->flies.size(), 1u);
    ASSERT_EQ(trip->sleeps.size(), 1u);
    // Track points merged: the first zero-id row dropped, id 1 already a point.
    std::vector<uint64_t> ids;
    for (const auto& p : trip->points) ids.push_back(p->remoteId);
    // The note has no date_added and comes first; the others follow by time, with track point 77
    // at 1400000050 falling between the photos at 1400000000 and 1400000100.
    EXPECT_EQ(ids, (std::vector<uint64_t>{3, 1, 77, 2}));
    EXPECT_TRUE(trip->connectToSina());
    EXPECT_FALSE(trip->connectToTencent());
    EXPECT_TRUE(trip->connectToQQ());
    // The cover is the local photo with the cover's address.
    EXPECT_FALSE(trip->coverUrl.has_value());
    EXPECT_TRUE(trip->points[3]->cover);

    ASSERT_TRUE(rltest::runUntil([&] { return completions > 0; }, 20, "download completion"));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(completedOnMain);
    EXPECT_EQ(api.requestCount(), 2u);
    EXPECT_EQ(api.requests()[0].path, "/p/1.jpg");
    EXPECT_EQ(savedWhenSecondArrived.load(), 1);  // the second was asked only after the first was saved
    // Positions 1 and 3 are the photos with ids 1 and 2 in the order checked above; the note and
    // the track point have nothing to download.
    for (size_t i : {1u, 3u}) {
        EXPECT_TRUE(trip->points[i]->originalImageStored());
        EXPECT_TRUE(trip->points[i]->bigImageStored());
    }
    ASSERT_FALSE(progress.empty());
    // Progress may repeat a value but must not go backwards, and it has to end at 1.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(trip->networkQueue, nullptr);
}

TEST_F(ResumedTrip, WithoutPhotosItCompletesAtOnceAfterTheCallerIsDone) {
    auto trip = OstraTrip::syncedTripFromJson(answer(Json::array({{{"id", 3}, {"text", "note"}}})));
    ASSERT_NE(trip, nullptr);
    // Completion is posted to the loop and not called from inside syncedTripFromJson, so nothing
    // has been counted until the loop is drained.
    EXPECT_EQ(completions, 0);  // the caller makes the trip current first
    rltest::drain();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(api.requestCount(), 0u);
    EXPECT_TRUE(progress.empty());
}

TEST_F(ResumedTrip, AFailedPhotoKeepsItsAddressAndStillCompletes) {
    api.on("GET", "/p/1.jpg", photoReply());
    // The two bad photos fail in different ways, one by its status and one by a body that arrives
    // well but can't be decoded. The good photo after them shows that neither failure stops the
    // queue.
    api.on("GET", "/p/2.jpg", Reply::withStatus(404, "gone"));
    api.on("GET", "/p/4.jpg", Reply::text("not a picture", "image/jpeg"));
    api.on("GET", "/p/5.jpg", photoReply());
    auto trip = OstraTrip::syncedTripFromJson(answer(
        Json::array({photo(1, 1400000000), photo(2, 1400000100), photo(4, 1400000200), photo(5, 1400000300)})));
    ASSERT_NE(trip, nullptr);
    ASSERT_TRUE(rltest::runUntil([&] { return completions > 0; }, 20, "download completion"));
    EXPECT_EQ(api.requestCount(), 4u);  // the queue goes on after a failure
    EXPECT_EQ(saved.load(), 2);
    for (const auto& point : trip->points) {
        if (point->remoteId == 1 || point->remoteId == 5) {
            EXPECT_TRUE(point->originalImageStored());
        }
        if (point->remoteId == 2 || point->remoteId == 4) {
            EXPECT_FALSE(point->originalImageStored());
            ASSERT_TRUE(point->image_m);
            EXPECT_EQ(point->image_m->absoluteString(), api.url(core::format("/p/%llu.jpg", point->remoteId)));
        }
    }
    EXPECT_EQ(completions, 1);
}

TEST_F(ResumedTrip, PhotosAreDecodedAtTheKeptSizeAndHostileOnesNeverStored) {
    // A real JPEG whose frame header claims 10000 x 10000: a few hundred
    // bytes that would ask for 400 MB.
    core::Data claiming = *gfx::Image::fromColor({0.2, 0.4, 0.6, 1}, 16, 16).jpegData(0.5);
    // Looks for the JPEG baseline frame marker, ff c0. After it come two length bytes and one for
    // precision, so height is at i + 5 and width at i + 7, high byte first. Starting at 2 passes
    // the start-of-image marker, and the bound keeps i + 8 inside the data.
    for (size_t i = 2; i + 9 < claiming.size(); ++i) {
        if (claiming[i] == 0xff && claiming[i + 1] == 0xc0) {
            claiming[i + 5] = claiming[i + 7] = 0x27;  // 0x2710 = 10000
            claiming[i + 6] = claiming[i + 8] = 0x10;
            break;
        }
    }
    const core::Data large = *gfx::Image::fromColor({0.1, 0.8, 0.2, 1}, 4000, 3000).jpegData(0.6);
    auto bytes = [](const core::Data& d) { return std::string(d.begin(), d.end()); };
    api.on("GET", "/p/1.jpg", Reply::text(bytes(claiming), "image/jpeg"));
    api.on("GET", "/p/2.jpg", Reply::text(bytes(large), "image/jpeg"));
    // Half of a valid file: its header still describes a 4000 x 3000 picture, but the image data
    // breaks off. The decoder must not pass the part it could read as a finished photo.
    api.on("GET", "/p/4.jpg", Reply::text(bytes(core::Data(large.begin(), large.begin() + large.size() / 2)), "image/jpeg"));
    auto trip = OstraTrip::syncedTripFromJson(
        answer(Json::array({photo(1, 1400000000), photo(2, 1400000100), photo(4, 1400000200)})));
    ASSERT_NE(trip, nullptr);
    ASSERT_TRUE(rltest::runUntil([&] { return completions > 0; }, 20, "download completion"));
    EXPECT_EQ(api.requestCount(), 3u);
    EXPECT_EQ(saved.load(), 1);
    for (const auto& point : trip->points) {
        SCOPED_TRACE(point->remoteId);
        if (point->remoteId == 2) {
            ASSERT_TRUE(point->originalImageStored());
            auto kept = gfx::Image::load(point->originalImagePath());
            ASSERT_TRUE(kept.ok());
            EXPECT_EQ(kept->pixelWidth(), OstraWaypoint::kKeptPhotoPixelSize);
            // The kept photo retains its 4:3 shape: 3000 scaled by 0.4 is 1200, and the same
            // factor turns the width of 4000 into 1600.
            EXPECT_EQ(kept->pixelHeight(), 1200);
        } else if (point->remoteId == 1 || point->remoteId == 4) {
            // Refused or broken: nothing stored, the address kept for a later try.
            EXPECT_FALSE(point->originalImageStored());
            EXPECT_FALSE(point->image().has_value());
            ASSERT_TRUE(point->image_m);
        }
    }
}

TEST_F(ResumedTrip, BuiltOffTheMainLoopItStillDownloadsOnIt) {
    api.on("GET", "/p/1.jpg", photoReply());
    std::shared_ptr<OstraTrip> trip;
    std::atomic<bool> built{false};
    const Json dict = answer(Json::array({photo(1, 1400000000)}));
    core::dispatchGlobal([&] {
        // The trip is assigned before the atomic flag is set, so once the waiting loop sees the
        // flag it can also rely on the pointer. The wait asks for both flag and completion, since
        // the lambda uses locals of this test by reference.
        trip = OstraTrip::syncedTripFromJson(dict);
        built = true;
    });
    ASSERT_TRUE(rltest::runUntil([&] { return built.load() && completions > 0; }, 20, "download completion"));
    EXPECT_TRUE(completedOnMain);
    EXPECT_EQ(saved.load(), 1);
}

TEST_F(ResumedTrip, ADroppedTripHearsNothingMore) {
    api.on("GET", "/p/1.jpg", Reply::neverAnswers());
    auto trip = OstraTrip::syncedTripFromJson(answer(Json::array({photo(1, 1400000000)})));
    // The trip is dropped only after its request has reached the server; any earlier, and the test
    // might pass simply because no download had begun.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() == 1; }, 20, "photo request"));
    trip.reset();
    // Stopping the server ends the request that was left open, and draining then gives any late
    // callback its chance to run. Only after both do the zero counts say anything.
    api.stop();
    rltest::drain();
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(saved.load(), 0);
}

TEST_F(ResumedTrip, AnAnswerWithoutATripGivesNone) {
    EXPECT_EQ(OstraTrip::syncedTripFromJson(Json::object()), nullptr);
    EXPECT_EQ(OstraTrip::syncedTripFromJson(Json{{"waypoints", "<null>"}}), nullptr);
    EXPECT_EQ(OstraTrip::syncedTripFromJson(Json("text")), nullptr);
    // Missing parts leave their lists empty.
    auto trip = OstraTrip::syncedTripFromJson(Json{{"waypoints", {{"id", 3}}}, {"flights", "x"}});
    ASSERT_NE(trip, nullptr);
    EXPECT_TRUE(trip->flies.empty());
    EXPECT_TRUE(trip->sleeps.empty());
    EXPECT_TRUE(trip->trackpoints.empty());
    rltest::drain();
    // The three answers that gave no trip added nothing to this count, while the trip with nothing
    // to download still reports once.
    EXPECT_EQ(completions, 1);
}

TEST_F(ResumedTrip, StaysOfThePointsBecomeTheTripsOwn) {
    auto trip = std::make_shared<OstraTrip>();
    auto own = std::make_shared<OstraSleepInfo>();
    own->remoteId = 41;
    trip->sleeps.push_back(own);
    // Has the same remote id as the trip's stay but is a separate object, as happens when a stay
    // is read once with the hotels and again with a point.
    auto copy = std::make_shared<OstraSleepInfo>();
    copy->remoteId = 41;
    auto other = std::make_shared<OstraSleepInfo>();
    other->remoteId = 42;
    auto linked = std::make_shared<OstraWaypoint>();
    linked->setSleep(copy);
    auto unmatched = std::make_shared<OstraWaypoint>();
    unmatched->setSleep(other);
    // The third point has no stay at all, so the matching has to cope with a null one.
    trip->points = {linked, unmatched, std::make_shared<OstraWaypoint>()};
    trip->setHotelWaypoint();
    // Pointers are compared, not ids: the point must now share the trip's own stay, so that a
    // change to one is seen through the other. A stay the trip doesn't know, 42, is left in place.
    EXPECT_EQ(linked->sleep(), own);
    EXPECT_EQ(unmatched->sleep(), other);
}

}  // namespace
