// The sync service end to end: a real current trip in a fresh app home, the
// real commands, a fixture server on loopback and the virtual clock.
#include "tests/app/model/OstraSyncServiceTestSupport.h"

#include "app/model/OstraLocalCache.h"
#include "platform/core/NotificationCenter.h"

using namespace synctest;

namespace {

// --- The order of steps ------------------------------------------------------------

struct RuleCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Runs on the fresh bench before the first check and puts the trip into the state the rule is
    // about.
    std::function<void(SyncBench&, OstraTrip&)> arrange;
    std::vector<std::string> expectedWrites;  // the whole pass, in order
};

class SyncRules : public SyncBench, public ::testing::WithParamInterface<RuleCase> {};

// No sync date is set, which leaves the flight pending and unknown to the server. Tests that need
// an uploaded flight add the server id and the sync date themselves.
std::shared_ptr<OstraFlyInfo> pendingFlight() {
    auto fly = std::make_shared<OstraFlyInfo>();
    fly->date = core::Date(kT0 - 3600);
    fly->departureDate = core::Date(kT0);
    return fly;
}

std::shared_ptr<OstraSleepInfo> pendingStay() {
    auto sleep = std::make_shared<OstraSleepInfo>();
    sleep->date = core::Date(kT0 - 1800);
    return sleep;
}

std::shared_ptr<RLReview> pendingTip() {
    auto tip = std::make_shared<RLReview>();
    tip->text = "Try the dumplings";
    tip->rating = 4;
    return tip;
}

// Ends without a slash, so each use appends a suffix that begins with one.
const std::string kTrips = "/trips/" + std::to_string(kTripId);

// One check has to carry the service through the whole chain of steps. The complete list of writes
// is compared, so an extra, missing or swapped request fails the rule just as a wrong first step
// would.
TEST_P(SyncRules, PassRunsTheStepsInOrder) {
    const auto& rule = GetParam();
    rule.arrange(*this, *trip);
    service->timeToCheck();
    ASSERT_TRUE(passEnds());
    // Nothing further starts on its own (the pass is over, not paused).
    rltest::drain();
    EXPECT_EQ(writes(), rule.expectedWrites);
    EXPECT_EQ(service->status(), OstraSyncStatus::Idle);
}

INSTANTIATE_TEST_SUITE_P(
    OneCasePerRule, SyncRules,
    ::testing::Values(
        RuleCase{"NotMarkedForUploadStartsNothing",
                 [](SyncBench& b, OstraTrip& t) {
                     // The waypoint and the flight are both pending, so the empty list of writes
                     // can only come from this mark.
                     t.shouldUpload = false;
                     b.addPoint(textWaypoint(10, "a"));
                     t.flies.push_back(pendingFlight());
                 },
                 {}},
        RuleCase{"NewTripIsCreatedFirst",
                 [](SyncBench& b, OstraTrip&) { b.addPoint(trackpoint(10)); },
                 {"/trips/create/", kTrips + "/add_trackpoints/"}},
        RuleCase{"RenameGoesBeforeEveryItem",
                 [](SyncBench& b, OstraTrip& t) {
                     auto& r = b;
                     r.createdOnServer();
                     // The dirty mark stands for a rename the server has not heard of. It goes out
                     // as /trips/update/ before the four pending items, which follow by kind:
                     // flight, stay, tip, point.
                     t.dirty = true;
                     t.flies.push_back(pendingFlight());
                     t.sleeps.push_back(pendingStay());
                     t.tips.push_back(pendingTip());
                     r.addPoint(textWaypoint(10, "a"));
                 },
                 {"/trips/update/", kTrips + "/flights/", kTrips + "/hotels/", "/tips/add/",
                  kTrips + "/add_waypoint/"}},
        RuleCase{"FlightBeforeStayTipAndPoints",
                 [](SyncBench& b, OstraTrip& t) {
                     auto& r = b;
                     r.createdOnServer();
                     // The items are added in the reverse of the order expected on the wire, so
                     // the rule holds only if the service picks by kind and not by the order of
                     // arrival.
                     r.addPoint(trackpoint(5));
                     t.tips.push_back(pendingTip());
                     t.sleeps.push_back(pendingStay());
                     t.flies.push_back(pendingFlight());
                 },
                 {kTrips + "/flights/", kTrips + "/hotels/", "/tips/add/", kTrips + "/add_trackpoints/"}},
        RuleCase{"UploadedFlightGetsItsCitiesBeforeItsDetails",
                 [](SyncBench& b, OstraTrip& t) {
                     b.createdOnServer();
                     auto fly = pendingFlight();
                     // With a server id and a change ten seconds after its upload, the flight is
                     // an update: it goes to /flights/900/ and not to the trip's own flights path.
                     // The flag set below puts the info request in front of it.
                     fly->remoteId = 900;
                     fly->syncDate = core::Date(kT0);
                     fly->lastModified = core::Date(kT0 + 10);
                     fly->needUpdateDepartureArrivalInformation = true;
                     t.flies.push_back(fly);
                 },
                 {"/flights/900/info/", "/flights/900/"}},
        RuleCase{"StayTheServerNeverHadIsDroppedWithoutACall",
                 [](SyncBench& b, OstraTrip& t) {
                     b.createdOnServer();
                     auto stay = pendingStay();
                     // Inactive, with neither a sync date nor a server id: there is nothing to
                     // delete remotely, so the pass moves straight on to the waypoint.
                     stay->isActive = false;
                     t.sleeps.push_back(stay);
                     b.addPoint(textWaypoint(10, "a"));
                 },
                 {kTrips + "/add_waypoint/"}},
        RuleCase{"WaypointGoesAlone",
                 [](SyncBench& b, OstraTrip&) {
                     auto& r = b;
                     r.createdOnServer();
                     // Two waypoints take two requests, while track points share one. The same
                     // path is therefore expected twice before the batch.
                     r.addPoint(textWaypoint(10, "a"));
                     r.addPoint(textWaypoint(20, "b"));
                     r.addPoint(trackpoint(30));
                 },
                 {kTrips + "/add_waypoint/", kTrips + "/add_waypoint/", kTrips + "/add_trackpoints/"}},
        RuleCase{"EndedTripIsEndedLast",
                 [](SyncBench& b, OstraTrip& t) {
                     auto& r = b;
                     r.createdOnServer();
                     r.addPoint(trackpoint(10));
                     // The end date alone does not end the trip at once; the pending track point
                     // has to be up first.
                     t.endDate = core::Date(kT0 + 100);
                 },
                 {kTrips + "/add_trackpoints/", "/trips/end/"}},
        RuleCase{"NothingPendingSendsNothing", [](SyncBench& b, OstraTrip&) { b.createdOnServer(); },
                 {}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// --- Track points ------------------------------------------------------------------

TEST_F(SyncBench, TwelveHundredTrackPointsGoInThreeChainedBatches) {
    createdOnServer();
    // Point i is dated kT0 + i, which lets a batch be recognised by the time of its first point.
    for (int i = 0; i < 1200; ++i) trip->points.push_back(trackpoint(i));
    service->timeToCheck();
    // runUntil never moves the virtual clock: no timer can fire in between.
    ASSERT_TRUE(passEnds());
    auto batches = api.requestsTo(kTrips + "/add_trackpoints/");
    ASSERT_EQ(batches.size(), 3u);
    // 501 + 501 + 198 = 1200: two full batches and the rest, sent in one pass.
    EXPECT_EQ(trackpointCount(batches[0]), 501u);
    EXPECT_EQ(trackpointCount(batches[1]), 501u);
    EXPECT_EQ(trackpointCount(batches[2]), 198u);
    EXPECT_TRUE(trip->pendingPoints().empty());
    // The batches are consecutive: the second starts where the first ended.
    auto first = core::parseJson(*batches[1].formValue("trackpoints"));
    ASSERT_TRUE(first);
    // The first batch holds points 0 to 500, so the second has to open with point 501. A lower
    // number would mean points sent twice, a higher one points left out.
    EXPECT_DOUBLE_EQ((*first)[0]["time"].get<double>(), kT0 + 501);
}

TEST_F(SyncBench, BatchReachesPastAPendingWaypoint) {
    createdOnServer();
    addPoint(trackpoint(10));
    addPoint(trackpoint(20));
    addPoint(textWaypoint(30, "between"));
    addPoint(trackpoint(40));
    service->timeToCheck();
    ASSERT_TRUE(passEnds());
    // The first pending point is a track point, so a batch goes first. It gathers the points at
    // 10, 20 and 40 and steps over the waypoint at 30, which follows in its own request.
    ASSERT_EQ(writes(), (std::vector<std::string>{kTrips + "/add_trackpoints/", kTrips + "/add_waypoint/"}));
    auto batch = core::parseJson(*api.requestsTo(kTrips + "/add_trackpoints/")[0].formValue("trackpoints"));
    ASSERT_TRUE(batch);
    ASSERT_EQ(batch->size(), 3u);
    EXPECT_DOUBLE_EQ((*batch)[2]["time"].get<double>(), kT0 + 40);
    EXPECT_EQ(api.requestsTo(kTrips + "/add_waypoint/")[0].formValue("text"), "between");
}

// --- Timers, manual mode and failures ---------------------------------------------------

TEST_F(SyncBench, FirstCheckAfterFiveSecondsThenEveryMinute) {
    createdOnServer();
    addPoint(textWaypoint(10, "a"));
    api.on("POST", kTrips + "/add_waypoint/", Reply::withStatus(500, "{}"));
    // Stops just short of the five-second check; the 0.2 seconds below carry the clock to 5.1 and
    // past it.
    rltest::advance(4.9);
    rltest::drain();
    EXPECT_EQ(writeCount(), 0u);
    rltest::advance(0.2);
    // The server counts a request before the service has handled its answer, so waiting for the
    // count alone could move the clock on in the middle of a step.
    ASSERT_TRUE(rltest::runUntil([&] { return writeCount() == 1 && service->status() == OstraSyncStatus::Idle; }));
    // The failure ends the pass; nothing is retried before the next tick.
    rltest::advance(59);
    rltest::drain();
    EXPECT_EQ(writeCount(), 1u);
    rltest::advance(1.2);
    ASSERT_TRUE(rltest::runUntil([&] { return writeCount() == 2 && service->status() == OstraSyncStatus::Idle; }));
    // The item is still pending and is tried first again.
    EXPECT_EQ(writes()[1], kTrips + "/add_waypoint/");
    EXPECT_TRUE(trip->points[0]->needSyncToServer());
}

TEST_F(SyncBench, TimeToCheckIsIgnoredWhileAPassRuns) {
    createdOnServer();
    addPoint(textWaypoint(10, "a"));
    // The delay keeps the step out long enough for the second check and the second start to arrive
    // while the service is working.
    api.on("POST", kTrips + "/add_waypoint/", Reply::json({{"id", 1}}).after(0.5));
    service->timeToCheck();
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kTrips + "/add_waypoint/") == 1; }));
    EXPECT_EQ(service->status(), OstraSyncStatus::Working);
    service->timeToCheck();
    service->start();
    ASSERT_TRUE(passEnds());
    // Neither the repeated check nor the repeated start may post the waypoint that is still
    // waiting for its answer.
    EXPECT_EQ(api.requestCount(kTrips + "/add_waypoint/"), 1u);
    EXPECT_FALSE(trip->points[0]->needSyncToServer());
}

TEST_F(SyncBench, WifiOnlyTripOnCellularWaitsUnlessTheUserAsks) {
    createdOnServer();
    trip->wifiOnly = true;
    // The network is switched and settled before any point is pending, so the change itself cannot
    // start a pass.
    http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaOther);
    rltest::drain();
    addPoint(textWaypoint(10, "a"));
    addPoint(textWaypoint(20, "b"));

    service->timeToCheck();
    rltest::drain();
    EXPECT_EQ(writeCount(), 0u);
    EXPECT_EQ(service->status(), OstraSyncStatus::Idle);
    EXPECT_EQ(service->workmode, OstraSyncWorkMode::Automatic);

    // The upload-now switch: manual mode ignores the Wi-Fi-only mark. The
    // second waypoint fails, which drops back to automatic.
    api.onSequence("POST", kTrips + "/add_waypoint/",
                   {Reply::json({{"id", 1}}), Reply::json({{"error_code", 50000}}, 500)});
    // Asked before the mode is set: when nothing is pending this question puts the mode back to
    // automatic, as the next test shows.
    ASSERT_TRUE(service->hasUnsyncedChanges());
    service->workmode = OstraSyncWorkMode::Manual;
    service->showNetworkErrorDialog = true;
    service->timeToCheck();
    service->showNetworkErrorDialog = false;
    ASSERT_TRUE(passEnds());
    // The first waypoint is accepted and the second refused, and that refusal ends both the pass
    // and manual mode.
    EXPECT_EQ(writeCount(), 2u);
    EXPECT_FALSE(trip->points[0]->needSyncToServer());
    EXPECT_TRUE(trip->points[1]->needSyncToServer());
    EXPECT_EQ(service->workmode, OstraSyncWorkMode::Automatic);

    // Automatic again: the next checks wait for Wi-Fi.
    rltest::advance(130);
    rltest::drain();
    EXPECT_EQ(writeCount(), 2u);
    api.on("POST", kTrips + "/add_waypoint/", Reply::json({{"id", 2}}));
    http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
    // No check is asked for here: the change to Wi-Fi starts the pass by itself.
    ASSERT_TRUE(rltest::runUntil([&] { return writeCount() == 3 && service->status() == OstraSyncStatus::Idle; }));
    EXPECT_TRUE(trip->pendingPoints().empty());
}

TEST_F(SyncBench, NothingToUploadSetsAutomaticMode) {
    createdOnServer();
    service->workmode = OstraSyncWorkMode::Manual;
    // The question has a side effect: with nothing left to upload it also ends manual mode.
    // Callers that mean to start a manual pass have to set the mode after asking.
    EXPECT_FALSE(service->hasUnsyncedChanges());
    EXPECT_EQ(service->workmode, OstraSyncWorkMode::Automatic);
}

// --- Reachability --------------------------------------------------------------------

struct NetworkCase {
    const char* name;
    OstraSyncWorkMode workmode;
    bool wifiOnly;
    bool running;                      // a step is in flight when the network changes
    http::NetworkStatus from, to;
    // Read only in rows where no step is running; expectStop is read only in the others.
    bool expectCheck;                  // an idle service starts a pass
    bool expectStop;                   // a running pass is stopped
};

class SyncReachability : public SyncBench, public ::testing::WithParamInterface<NetworkCase> {};

// Losing the network stops a running pass in either mode. A move to cellular stops it only for a
// Wi-Fi-only trip in automatic mode. An idle service starts a pass on a usable network in
// automatic mode, but leaves the start to the user in manual mode.
TEST_P(SyncReachability, NetworkChangeStartsOrStopsThePass) {
    const auto& c = GetParam();
    // Nothing is pending while the network settles on `from`.
    createdOnServer();
    trip->wifiOnly = c.wifiOnly;
    http::Reachability::setForcedStatus(c.from);
    rltest::drain();
    // Added only once the first network status has been delivered, so a pass seen later comes from
    // the second change.
    addPoint(textWaypoint(10, "a"));
    if (c.running) {
        // Without an answer the step cannot finish by itself, which leaves the network change as
        // the only thing that can end the pass.
        api.on("POST", kTrips + "/add_waypoint/", Reply::neverAnswers());
        service->workmode = OstraSyncWorkMode::Manual;  // start the pass whatever the network
        service->timeToCheck();
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kTrips + "/add_waypoint/") == 1; }));
    }
    // The pass was started in manual mode; the mode under test is set only now, so it is what the
    // service finds when the network changes.
    service->workmode = c.workmode;
    // Forgets the events of the start, so that an update counted below was sent by the stop.
    presenter->events.clear();

    http::Reachability::setForcedStatus(c.to);
    rltest::drain();

    if (c.running) {
        EXPECT_EQ(service->status(), c.expectStop ? OstraSyncStatus::Idle : OstraSyncStatus::Working);
        if (c.expectStop) {
            // Also holds for the row that was in manual mode: a stopped pass always leaves the
            // service automatic.
            EXPECT_EQ(service->workmode, OstraSyncWorkMode::Automatic);
            EXPECT_GE(presenter->count("update"), 1u);
            // The cancelled item stays pending and is not marked as syncing.
            EXPECT_TRUE(trip->points[0]->needSyncToServer());
            // A mark left set would make the item look as if its upload were still out, and later
            // passes would not take it up.
            EXPECT_FALSE(trip->points[0]->syncing);
        }
    } else {
        // The default reply accepts the waypoint, so a started pass makes one write and goes idle.
        // For the other rows the run loop was drained above, so a pass would already have shown.
        if (c.expectCheck)
            ASSERT_TRUE(
                rltest::runUntil([&] { return writeCount() == 1 && service->status() == OstraSyncStatus::Idle; }));
        else
            EXPECT_EQ(writeCount(), 0u);
    }
}

using NS = http::NetworkStatus;
constexpr auto kAuto = OstraSyncWorkMode::Automatic;
constexpr auto kManual = OstraSyncWorkMode::Manual;
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Matrix, SyncReachability,
    ::testing::Values(
        NetworkCase{"AutoCellularChecks", kAuto, false, false, NS::NotReachable, NS::ReachableViaOther, true, false},
        NetworkCase{"AutoWifiChecks", kAuto, false, false, NS::NotReachable, NS::ReachableViaWiFi, true, false},
        NetworkCase{"AutoWifiOnlyOnWifiChecks", kAuto, true, false, NS::ReachableViaOther, NS::ReachableViaWiFi, true, false},
        NetworkCase{"AutoWifiOnlyOnCellularWaits", kAuto, true, false, NS::NotReachable, NS::ReachableViaOther, false, false},
        NetworkCase{"AutoLostStops", kAuto, false, true, NS::ReachableViaWiFi, NS::NotReachable, false, true},
        NetworkCase{"AutoWifiOnlyToCellularStops", kAuto, true, true, NS::ReachableViaWiFi, NS::ReachableViaOther, false, true},
        NetworkCase{"AutoCellularToWifiKeepsRunning", kAuto, false, true, NS::ReachableViaOther, NS::ReachableViaWiFi, false, false},
        NetworkCase{"ManualLostStops", kManual, true, true, NS::ReachableViaWiFi, NS::NotReachable, false, true},
        NetworkCase{"ManualWifiOnlyToCellularKeepsRunning", kManual, true, true, NS::ReachableViaWiFi, NS::ReachableViaOther, false, false},
        NetworkCase{"ManualIdleDoesNotCheck", kManual, false, false, NS::NotReachable, NS::ReachableViaWiFi, false, false}),
    [](const ::testing::TestParamInfo<NetworkCase>& info) { return std::string(info.param.name); });
// clang-format on

// --- Presenter -------------------------------------------------------------------------

TEST_F(SyncBench, PresenterHearsEachStepStartAndEnd) {
    createdOnServer();
    trip->tips.push_back(pendingTip());
    addPoint(textWaypoint(10, "a"));
    addPoint(trackpoint(20));
    trip->endDate = core::Date(kT0 + 100);
    service->timeToCheck();
    ASSERT_TRUE(passEnds());
    // Upload progress of the waypoint arrives while it is posted; how often
    // depends on the transport.
    EXPECT_GE(presenter->count("progress"), 1u);
    // Taken out because their number varies; what remains has a fixed order and can be compared as
    // a whole.
    std::erase(presenter->events, std::string("progress"));
    EXPECT_EQ(presenter->events, (std::vector<std::string>{
                                     "update",              // status 1
                                     "tip", "update",       // tip step starts
                                     "tip",                 // tip uploaded
                                     "waypoint a",          // waypoint starts
                                     "waypoint a",          // waypoint uploaded
                                     "update",              // batch uploaded (its start is silent)
                                     "trip",                // end-trip starts
                                     "trip",                // trip ended
                                     "update",              // idle
                                 }));
    // The path of a tip does not name the trip, unlike those of flights, stays and points, so the
    // form has to carry its id.
    EXPECT_EQ(api.requestsTo("/tips/add/")[0].formValue("trip_id"), std::to_string(kTripId));
}

// The presenter hears of a pass starting and may change the points then (an
// editor saving): the first step is chosen from the points as they are after.
TEST_F(SyncBench, PointsChangedWhileThePassStartsChooseItsFirstStep) {
    createdOnServer();
    auto uploaded = textWaypoint(5, "uploaded");
    uploaded->remoteId = 70;
    // Equal dates make this waypoint settled, so the track point is the only pending point when
    // the check is called.
    uploaded->syncDate = uploaded->lastModified;
    addPoint(uploaded);
    addPoint(trackpoint(20));
    struct InsertingPresenter : RecordingPresenter {
        std::shared_ptr<OstraTrip> trip;
        void updateView() override {
            RecordingPresenter::updateView();
            if (!trip) return;
            // Inserting at the front moves every point along by one. The track point was at index
            // 1; afterwards the uploaded waypoint is there, and the new one is at 0. A position
            // worked out before this call would name the wrong point.
            trip->points.insert(trip->points.begin(), textWaypoint(1, "front"));
            // Lets go of the trip so that later updates of the same pass insert nothing more.
            trip.reset();
        }
    };
    auto inserting = std::make_shared<InsertingPresenter>();
    inserting->trip = trip;
    service->presentViewController = inserting;
    service->timeToCheck();
    ASSERT_TRUE(passEnds());
    // The inserted waypoint goes first. Had the step been chosen before the presenter was told,
    // the batch would lead.
    EXPECT_EQ(writes(), (std::vector<std::string>{kTrips + "/add_waypoint/", kTrips + "/add_trackpoints/"}));
    // Once when its upload starts and once when it is done.
    EXPECT_EQ(inserting->count("waypoint front"), 2u);
}

TEST_F(SyncBench, EndedTripIsReplacedAndTheServiceGoesIdle) {
    createdOnServer();
    trip->endDate = core::Date(kT0 + 100);
    service->timeToCheck();
    ASSERT_TRUE(passEnds());
    EXPECT_EQ(writes(), std::vector<std::string>{"/trips/end/"});
    auto current = OstraModel::sharedInstance()->currentTripInfo();
    // The ended trip object is replaced, not emptied for reuse, so the pointer held by the bench
    // no longer names the current trip.
    EXPECT_NE(current, trip);
    // The fresh trip is not marked for upload: the next checks stay quiet.
    rltest::advance(120);
    rltest::drain();
    // The 120 seconds cover the checks due at 5 and 65; the one write is still the end of the old
    // trip.
    EXPECT_EQ(writeCount(), 1u);
    EXPECT_EQ(service->status(), OstraSyncStatus::Idle);
}

TEST_F(SyncBench, EachCheckAsksOnceForFlightDetails) {
    createdOnServer();
    for (int i = 0; i < 2; ++i) {
        auto fly = pendingFlight();
        // Settled as far as uploading goes, so the pass has nothing to send and any request on
        // this path comes from the missing details.
        fly->syncDate = fly->lastModified;  // uploaded, details still missing
        fly->remoteId = 900 + i;
        fly->needFetchDetailFromServer = true;
        trip->flies.push_back(fly);
    }
    const std::string details = kTrips + "/flights/";
    service->timeToCheck();
    // Both flights lack details, yet one check makes a single request; the second flight does not
    // add its own.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(details) == 1; }));
    service->timeToCheck();
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(details) == 2; }));
    // Uploading a new flight uses the same path, so only the method tells a question about details
    // from a write.
    for (const auto& request : api.requestsTo(details)) EXPECT_EQ(request.method, "GET");
    // A trip the server does not have yet has no flights to ask about.
    trip->travelId = 0;
    // Without this the check would find a trip with no server id that is marked for upload, and
    // would set out to create it.
    trip->shouldUpload = false;
    service->timeToCheck();
    rltest::drain();
    EXPECT_EQ(api.requestCount(details), 2u);
}

TEST_F(SyncBench, RemovedTripIsClearedAndAnnounced) {
    createdOnServer();
    int announced = 0;
    // Starts out true so that the expectation below fails if the observer never runs.
    bool hadFilterKey = true;
    auto token = core::NotificationCenter::defaultCenter()->addObserverForName(
        V_REMOVE_TRAVEL_SUCCEED, nullptr, [&](const core::Notification& n) {
            ++announced;
            // Looks for the key both as a plain value and as an object, since either form would
            // count as present.
            hadFilterKey = n.userInfo.value("filterkey") != nullptr || bool(n.userInfo.object("filterkey"));
            EXPECT_FALSE(n.object);
        });
    service->targetTripIsRemoved();
    // The run loop is not turned in between, so the announcement has to be made within the call
    // itself.
    EXPECT_EQ(announced, 1);
    EXPECT_FALSE(hadFilterKey);
    auto current = OstraModel::sharedInstance()->currentTripInfo();
    ASSERT_TRUE(current);
    EXPECT_NE(current, trip);
    // A server id of 0 marks the replacement as a trip the server does not know.
    EXPECT_EQ(current->travelId, 0u);
    // The observer refers to local variables of this test, so it must be gone before they are.
    core::NotificationCenter::defaultCenter()->removeObserver(token);
}

// --- Mended faults ---------------------------------------------------------------------

TEST_F(SyncBench, TipAlreadyUploadingEndsThePassInsteadOfWedging) {
    createdOnServer();
    auto tip = pendingTip();
    trip->tips.push_back(tip);
    addPoint(textWaypoint(10, "a"));
    // The delay keeps the editor's upload out while the service makes its first check.
    api.on("POST", "/tips/add/", Reply::json({{"id", 902}}).after(1.0));
    // An editor is uploading the tip already.
    bool editorHeard = false;
    tip->syncWith([&](const Json&) { editorHeard = true; }, [] {});
    ASSERT_TRUE(tip->syncing);

    service->timeToCheck();
    // Read straight after the call, with no turn of the run loop: the service meets the busy tip
    // and gives the pass up at once instead of waiting for an answer that goes to the editor.
    EXPECT_EQ(service->status(), OstraSyncStatus::Idle);
    // The editor's upload ends; the next check carries on with the rest.
    ASSERT_TRUE(rltest::runUntil([&] { return editorHeard; }));
    // The tip is settled by now, so this pass finds only the waypoint. One tip request in total
    // means that the editor's upload was the only one.
    service->timeToCheck();
    ASSERT_TRUE(passEnds());
    EXPECT_EQ(api.requestCount("/tips/add/"), 1u);
    EXPECT_EQ(api.requestCount(kTrips + "/add_waypoint/"), 1u);
}

TEST_F(SyncBench, ItemRejectedThreeTimesIsSkippedForThisLaunch) {
    createdOnServer();
    auto bad = textWaypoint(10, "bad");
    addPoint(bad);
    addPoint(trackpoint(20));
    trip->endDate = core::Date(kT0 + 100);
    int rejections = 0;
    // Counts the rejections on the server's side, so the test can tell which pass it is in. The
    // body carries the error code that the presenter is expected to receive.
    api.on("POST", kTrips + "/add_waypoint/", [&](const rltest::RecordedRequest&) {
        ++rejections;
        return Reply::json({{"error_code", 40001}, {"prompt", "bad waypoint"}}, 400);
    });
    for (int pass = 1; pass <= 2; ++pass) {
        service->timeToCheck();
        ASSERT_TRUE(rltest::runUntil([&] { return rejections == pass && service->status() == OstraSyncStatus::Idle; }));
        // A rejection ends the pass at the waypoint, so the track point behind it has to wait as
        // long as the waypoint is still being tried.
        EXPECT_EQ(api.requestCount(kTrips + "/add_trackpoints/"), 0u) << "pass " << pass;
    }
    // Two rejections are not enough; the third, below, marks the waypoint as skipped and reports
    // it to the presenter once.
    EXPECT_TRUE(presenter->skippedItems.empty());
    service->timeToCheck();
    ASSERT_TRUE(rltest::runUntil([&] { return rejections == 3 && service->status() == OstraSyncStatus::Idle; }));
    ASSERT_EQ(presenter->skippedItems.size(), 1u);
    EXPECT_EQ(presenter->skippedItems[0], bad);
    EXPECT_EQ(presenter->skippedCodes[0], 40001);
    EXPECT_TRUE(service->isSkipped(*bad));

    // The next pass goes past it; the waypoint itself stays pending.
    service->timeToCheck();
    ASSERT_TRUE(passEnds());
    EXPECT_EQ(api.requestCount(kTrips + "/add_trackpoints/"), 1u);
    // Still three: the skipped waypoint was passed over, not posted a fourth time.
    EXPECT_EQ(rejections, 3);
    EXPECT_TRUE(bad->needSyncToServer());
    // Ending the trip would clear it, skipped waypoint and all: it waits.
    EXPECT_EQ(api.requestCount("/trips/end/"), 0u);
    EXPECT_EQ(OstraModel::sharedInstance()->currentTripInfo(), trip);
}

TEST_F(SyncBench, ServerAndNetworkFailuresNeverSkipAnItem) {
    createdOnServer();
    auto point = textWaypoint(10, "a");
    addPoint(point);
    // One failure per pass, more than the rejection limit; a dropped
    // connection may be retried by the transport, so each pass is answered
    // by its own reply however many requests it makes.
    const std::vector<Reply> failures = {Reply::json({{"error_code", 50001}}, 500), Reply::dropped(),
                                         Reply::json({{"error_code", 50001}}, 503), Reply::dropped()};
    // The handler reads this variable by reference, so every request made during one pass gets the
    // same reply, transport retries included.
    size_t pass = 0;
    api.on("POST", kTrips + "/add_waypoint/", [&](const rltest::RecordedRequest&) {
        return pass < failures.size() ? failures[pass] : Reply::json({{"id", 4}});
    });
    // Runs five times: passes 0 to 3 meet the four failures, and pass 4, past the end of the list,
    // gets the accepting reply.
    for (; pass <= failures.size(); ++pass) {
        // Taken anew for each pass and compared with "more than", because a retried connection can
        // add several requests at once.
        const size_t before = api.requestCount(kTrips + "/add_waypoint/");
        service->timeToCheck();
        ASSERT_TRUE(rltest::runUntil([&] {
            return api.requestCount(kTrips + "/add_waypoint/") > before && service->status() == OstraSyncStatus::Idle;
        })) << "pass " << pass;
    }
    // Four failed passes are one more than the three rejections that would skip an item, so server
    // errors and dropped connections are not counted as rejections.
    EXPECT_TRUE(presenter->skippedItems.empty());
    EXPECT_FALSE(point->needSyncToServer());
    EXPECT_EQ(point->remoteId, 4u);
}

TEST_F(SyncBench, AnUploadTheServerHadNoRoomForIsTriedAgainSoonByItself) {
    createdOnServer();
    // The first check of the service's own timers has passed; the next is a minute away.
    rltest::advance(OstraSyncService::kFirstCheckDelay);
    rltest::drain();
    auto point = textWaypoint(10, "a");
    addPoint(point);
    size_t answered = 0;
    api.on("POST", kTrips + "/add_waypoint/", [&](const rltest::RecordedRequest&) {
        ++answered;
        // Requests one and two are turned away as busy and the third is accepted, which gives two
        // waits to compare.
        return answered <= 2 ? Reply::json({{"prompt", "Too busy"}}, 503) : Reply::json({{"id", 4}});
    });
    // Wants the exact number of requests and an idle service, so one retry too many fails here as
    // well as one too few.
    auto settled = [&](size_t requests) {
        return rltest::runUntil([&] {
            return api.requestCount(kTrips + "/add_waypoint/") == requests && service->status() == OstraSyncStatus::Idle;
        });
    };
    service->timeToCheck();
    ASSERT_TRUE(settled(1));
    // Tried again after the busy delay, not a minute later.
    rltest::advance(OstraSyncService::kBusyRetryDelay);
    ASSERT_TRUE(settled(2));
    // A second busy answer in a row waits twice as long.
    rltest::advance(OstraSyncService::kBusyRetryDelay);
    rltest::drain();
    // One busy delay after the second refusal nothing has been sent yet. The advance below
    // completes the second delay, and only then does the third request go out.
    EXPECT_EQ(api.requestCount(kTrips + "/add_waypoint/"), 2u);
    rltest::advance(OstraSyncService::kBusyRetryDelay);
    ASSERT_TRUE(settled(3));
    EXPECT_FALSE(point->needSyncToServer());
    // A busy answer does not count towards the rejections that make the service skip an item.
    EXPECT_TRUE(presenter->skippedItems.empty());
}

TEST_F(SyncBench, EverySuccessfulStepSavesTheTripArchive) {
    // The trip is not on the server yet, so the steps before the waypoint have to create it and to
    // settle the rename.
    trip->dirty = true;
    addPoint(textWaypoint(10, "a"));
    // Hold the pass after the rename so the archive can be read in between.
    api.on("POST", kTrips + "/add_waypoint/", Reply::neverAnswers());
    service->timeToCheck();
    // Once the waypoint is on its way the earlier steps are over, so whatever they save must
    // already be in the archive.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kTrips + "/add_waypoint/") == 1; }));
    auto stored = OstraModel::storedTrips();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->count(kUserId), 1u);
    // The checks read the stored trip and not the live one, which would show the same values even
    // if nothing had been saved.
    auto archived = stored->at(kUserId);
    EXPECT_EQ(archived->travelId, kTripId);
    EXPECT_TRUE(archived->isCreatedInServer());
    EXPECT_FALSE(archived->dirty);  // the rename is on the server too
}

}  // namespace
