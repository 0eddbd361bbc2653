/*
 * Exercises the chain from a pushed or scheduled position in the shared LocationSource, through
 * the managers that are updating, to their delegates, along with the rules for permission, errors
 * and distance. A recorder keeps, in order, what its manager reported. Pushes and status changes
 * reach delegates inside the call, whereas the effects of a start (first position, refusal,
 * permission prompt) come on a later turn, so tests drain the loop for those. Time is virtual and
 * moves with advance().
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/geo/LocationManager.h"
#include "platform/geo/LocationSource.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using geo::AuthorizationStatus;
using geo::Coordinate;
using geo::Location;
using geo::LocationManager;
using geo::LocationSource;

namespace {

// Records what a manager tells its delegate.
struct LocationRecorder : geo::LocationManagerDelegate {
    std::vector<Location> fixes;
    // Runs parallel to fixes: previous[i] came with fixes[i], and is empty for the first fix after
    // a restart.
    std::vector<std::optional<Location>> previous;
    // Raw codes, which the tests also write as numbers: 0 for an unknown location, 1 for denied, 2
    // for a network error.
    std::vector<int> errors;
    std::vector<AuthorizationStatus> statuses;
    // Run after the fix is recorded, so a test can stop or drop managers in the middle of a
    // delivery and still count that fix. It may be left empty.
    std::function<void(LocationManager&)> onFix;

    void locationManagerDidUpdateToLocation(LocationManager& m, const Location& newLocation,
                                            const std::optional<Location>& oldLocation) override {
        fixes.push_back(newLocation);
        previous.push_back(oldLocation);
        if (onFix) onFix(m);
    }
    void locationManagerDidFailWithError(LocationManager&, const core::Error& error) override {
        // The domain is checked here on each error, as the tests compare codes alone.
        EXPECT_EQ(error.domain, geo::kLocationErrorDomain);
        errors.push_back(error.code);
    }
    void locationManagerDidChangeAuthorizationStatus(LocationManager&, AuthorizationStatus status) override {
        statuses.push_back(status);
    }
};

// A point `metres` east of `from` (along its parallel).
Coordinate east(Coordinate from, double metres) {
    // Metres per degree of longitude there, over a step short enough to be straight.
    const double perDegree = geo::distanceBetween(from, {from.latitude, from.longitude + 1e-4}) / 1e-4;
    // At kStart a degree of longitude is about 85.3 km, so 100 metres come to roughly 0.00117
    // degrees.
    return {from.latitude, from.longitude + metres / perDegree};
}

constexpr Coordinate kStart{39.9075, 116.3912};

class LocationManagerTest : public ::testing::Test {
protected:
    // Members are built in order, so this is set up before source is fetched and torn down after
    // it is released.
    rltest::TempHome home;
    std::shared_ptr<LocationSource> source = LocationSource::shared();

    // The recorder is handed back because a manager does not own its delegate: once the caller let
    // it go, nothing would be recorded.
    std::pair<std::shared_ptr<LocationManager>, std::shared_ptr<LocationRecorder>> makeManager() {
        auto manager = LocationManager::create();
        auto recorder = std::make_shared<LocationRecorder>();
        manager->delegate = recorder;
        return {manager, recorder};
    }
    void authorize() { source->setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways); }
};

}  // namespace

TEST(Location, DistanceIsTheGreatCircleInMetres) {
    struct Case {
        Coordinate a, b;
        // Metres on a sphere: one degree is pi * 6371008.8 / 180, about 111195, and 180 degrees
        // are 20015114. Longitudes 180 and -180 are the same meridian, so both rows expect one
        // distance.
        double metres, tolerance;
    } cases[] = {
        {{0, 0}, {0, 0}, 0, 1e-9},
        {{0, 0}, {1, 0}, 111195, 1},           // one degree of a meridian
        {{39.9, 116.4}, {31.23, 121.47}, 1067000, 3000},  // Beijing to Shanghai
        {{0, 0}, {0, 180}, 20015114, 1},       // half the equator, mean radius 6371008.8 m
        {{0, 0}, {0, -180}, 20015114, 1},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(geo::distanceBetween(c.a, c.b), c.metres, c.tolerance) << c.b.latitude << "," << c.b.longitude;
        EXPECT_NEAR(geo::distanceBetween(c.b, c.a), c.metres, c.tolerance);
    }
    Location a(kStart, 5, core::Date(0)), b(east(kStart, 50), 5, core::Date(0));
    EXPECT_NEAR(a.distanceFromLocation(b), 50, 1e-3);
}

TEST(Location, ValidityNeedsAnAccuracyAndACoordinate) {
    // An accuracy of 0 is still valid and a negative one is not; a default-built Location does not
    // pass either.
    EXPECT_TRUE(Location(kStart, 0, core::Date(0)).isValid());
    EXPECT_FALSE(Location(kStart, -1, core::Date(0)).isValid());
    EXPECT_FALSE(Location(geo::kCoordinateInvalid, 5, core::Date(0)).isValid());
    EXPECT_FALSE(Location().isValid());
    EXPECT_EQ(geo::locationError(1).code, geo::kLocationErrorDenied);
    EXPECT_EQ(geo::locationError(1).domain, "kCLErrorDomain");
}

TEST_F(LocationManagerTest, FixesReachOnlyUpdatingManagersOfAnAuthorisedApp) {
    auto [running, runningLog] = makeManager();
    auto [stopped, stoppedLog] = makeManager();
    // The version matters: before 8 the start itself would prompt, and the drain below could then
    // grant permission too early.
    core::Device::setSystemVersion("8.1");
    running->startUpdatingLocation();
    source->pushLocation(kStart);  // not allowed yet
    rltest::drain();
    EXPECT_TRUE(runningLog->fixes.empty());
    EXPECT_TRUE(source->authorizationRequests().empty()) << "a start on system 8 does not prompt";

    authorize();
    // The source kept the position pushed while it was not allowed, and authorize() itself
    // delivers it without a turn of the loop.
    ASSERT_EQ(runningLog->fixes.size(), 1u) << "the current position arrives once allowed";
    EXPECT_EQ(runningLog->statuses, std::vector{AuthorizationStatus::AuthorizedAlways});
    EXPECT_EQ(stoppedLog->statuses, std::vector{AuthorizationStatus::AuthorizedAlways}) << "every delegate hears it";

    source->pushLocation(east(kStart, 100), 8);
    ASSERT_EQ(runningLog->fixes.size(), 2u);
    EXPECT_EQ(runningLog->fixes[1].coordinate, east(kStart, 100));
    EXPECT_EQ(runningLog->fixes[1].horizontalAccuracy, 8);
    EXPECT_EQ(runningLog->fixes[1].timestamp, core::Date::now()) << "an undated fix is dated now";
    ASSERT_TRUE(runningLog->previous[1].has_value());
    EXPECT_EQ(runningLog->previous[1]->coordinate, kStart);
    EXPECT_TRUE(stoppedLog->fixes.empty());
    EXPECT_EQ(running->location()->coordinate, east(kStart, 100));
    EXPECT_EQ(stopped->location()->coordinate, east(kStart, 100)) << "the device's last fix, whoever asks";

    running->stopUpdatingLocation();
    source->pushLocation(east(kStart, 200));
    EXPECT_EQ(runningLog->fixes.size(), 2u);
}

TEST_F(LocationManagerTest, DistanceFilterHoldsBackFixesCloserThanItToTheLastDelivered) {
    authorize();
    auto [filtered, filteredLog] = makeManager();
    auto [all, allLog] = makeManager();
    filtered->distanceFilter = 30;
    filtered->startUpdatingLocation();
    all->startUpdatingLocation();
    // Metres east of the start, and whether the 30 m manager gets it: the
    // filter measures from the last fix it delivered, not the last pushed.
    struct Step {
        double metres;
        bool delivered;
    } steps[] = {{0, true}, {10, false}, {29, false}, {31, true}, {50, false}, {62, true}, {62, false}, {100, true}};
    // With a filter of 30, the step to 50 is 50 metres from the start but 19 from the fix
    // delivered at 31, so it is held back; 62 is 31 away and passes; the second 62 is 0 away and
    // does not. That leaves 0, 31, 62 and 100.
    for (const auto& s : steps) source->pushLocation(east(kStart, s.metres));
    std::vector<double> expected;
    for (const auto& s : steps)
        if (s.delivered) expected.push_back(s.metres);
    ASSERT_EQ(filteredLog->fixes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(geo::distanceBetween(kStart, filteredLog->fixes[i].coordinate), expected[i], 1e-3);
    EXPECT_EQ(allLog->fixes.size(), std::size(steps));

    // A restart forgets the last delivered fix: the next one always passes.
    filtered->stopUpdatingLocation();
    source->setDeliversCurrentLocationOnStart(false);
    filtered->startUpdatingLocation();
    // One metre from the fix at 100, so it would be held back if the restart still knew that one.
    // The old location handed to the delegate is empty for the same reason.
    source->pushLocation(east(kStart, 101));
    EXPECT_EQ(filteredLog->fixes.size(), expected.size() + 1);
    EXPECT_FALSE(filteredLog->previous.back().has_value());
}

TEST_F(LocationManagerTest, StartDeliversTheCurrentPositionAsAFreshFixOnTheNextTurn) {
    authorize();
    source->pushLocation(Location(kStart, 5, core::Date::now()));
    // The stored fix is now 40 seconds old; the start below hands it over with the current time
    // instead.
    rltest::advance(40);
    auto [manager, log] = makeManager();
    manager->startUpdatingLocation();
    EXPECT_TRUE(log->fixes.empty()) << "never inside the start call";
    rltest::drain();
    ASSERT_EQ(log->fixes.size(), 1u);
    EXPECT_EQ(log->fixes[0].coordinate, kStart);
    EXPECT_EQ(log->fixes[0].timestamp, core::Date::now());

    // Starting again while running changes nothing; a stop before the turn cancels it.
    manager->startUpdatingLocation();
    rltest::drain();
    EXPECT_EQ(log->fixes.size(), 1u);
    manager->stopUpdatingLocation();
    manager->startUpdatingLocation();
    manager->stopUpdatingLocation();
    rltest::drain();
    EXPECT_EQ(log->fixes.size(), 1u);
    // Counts calls, not changes of state: the start made while already running is the second of
    // the three.
    EXPECT_EQ(manager->startCount(), 3);
    EXPECT_EQ(manager->stopCount(), 2);

    source->setDeliversCurrentLocationOnStart(false);
    manager->startUpdatingLocation();
    rltest::drain();
    EXPECT_EQ(log->fixes.size(), 1u);
}

TEST_F(LocationManagerTest, ScheduledFixesAndErrorsArriveAtTheirVirtualTimes) {
    authorize();
    source->setDeliversCurrentLocationOnStart(false);
    auto [manager, log] = makeManager();
    manager->startUpdatingLocation();
    const core::Date start = core::Date::now();
    // A default Date leaves the fix undated, and it is dated when it goes out, not when it is
    // scheduled.
    source->scheduleLocation(10, Location(kStart, 5, core::Date()));
    source->scheduleError(15, geo::kLocationErrorLocationUnknown);
    source->scheduleLocation(20, Location(east(kStart, 40), 5, core::Date()));
    rltest::advance(9.9);
    EXPECT_TRUE(log->fixes.empty());
    rltest::advance(0.1);
    ASSERT_EQ(log->fixes.size(), 1u);
    EXPECT_EQ(log->fixes[0].timestamp, start.dateByAddingTimeInterval(10));
    rltest::advance(5);
    EXPECT_EQ(log->errors, std::vector{0});
    EXPECT_TRUE(manager->isUpdatingLocation()) << "errors never stop updates by themselves";
    rltest::advance(5);
    ASSERT_EQ(log->fixes.size(), 2u);
    EXPECT_EQ(log->fixes[1].timestamp, start.dateByAddingTimeInterval(20));
}

TEST_F(LocationManagerTest, ADeviceWithoutAPositionSaysSoOnceItWasAskedTo) {
    struct Case {
        const char* what;
        // Seconds until the source reports that it has no position; empty turns the report off.
        std::optional<double> reportAfter;
        std::function<void(LocationManager&)> meanwhile;  // one second after the start
        std::vector<int> errors;  // three seconds after the start
    };
    const std::vector<Case> cases = {
        {"reported after two seconds", 2.0, nullptr, {geo::kLocationErrorLocationUnknown}},
        {"not asked to: waits silently", std::nullopt, nullptr, {}},
        {"a fix came first", 2.0, [&](LocationManager&) { source->pushLocation(kStart); }, {}},
        {"stopped first", 2.0, [](LocationManager& m) { m.stopUpdatingLocation(); }, {}},
    };
    authorize();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The third row pushes a fix, which the shared source would otherwise still hold when the
        // next row starts its manager.
        source->clearCurrentLocation();
        source->setReportsNoFixAfter(c.reportAfter);
        auto [manager, log] = makeManager();
        manager->startUpdatingLocation();
        rltest::advance(1);
        // Runs at one second, before the report due at two; the check then falls at three, after
        // it.
        if (c.meanwhile) c.meanwhile(*manager);
        rltest::advance(2);
        EXPECT_EQ(log->errors, c.errors);
        manager->stopUpdatingLocation();
    }

    // Started while permission is still to be asked for (a system that does
    // not prompt on start): the two seconds count from the answer.
    core::Device::setSystemVersion("8.1");
    source->clearCurrentLocation();
    source->setReportsNoFixAfter(2.0);
    source->setAuthorizationStatus(AuthorizationStatus::NotDetermined);
    auto [manager, log] = makeManager();
    manager->startUpdatingLocation();
    // Five seconds are well past the two, so a count that began at the start would have reported
    // by now.
    rltest::advance(5);
    EXPECT_TRUE(log->errors.empty()) << "no permission yet";
    authorize();
    rltest::advance(2);
    // The cast makes the vector's element type int, to match errors.
    EXPECT_EQ(log->errors, std::vector{int(geo::kLocationErrorLocationUnknown)});
    EXPECT_TRUE(manager->isUpdatingLocation()) << "it keeps trying";
    source->pushLocation(kStart);
    EXPECT_EQ(log->fixes.size(), 1u) << "a later fix still comes";
}

TEST_F(LocationManagerTest, ErrorsGoToUpdatingManagersOnly) {
    authorize();
    auto [running, runningLog] = makeManager();
    auto [stopped, stoppedLog] = makeManager();
    running->startUpdatingLocation();
    source->pushError(geo::kLocationErrorNetwork);
    source->pushError(geo::kLocationErrorDenied);
    EXPECT_EQ(runningLog->errors, (std::vector{2, 1}));
    EXPECT_TRUE(stoppedLog->errors.empty());
}

TEST_F(LocationManagerTest, RefusedPermissionReportsDeniedAndWithholdsFixes) {
    auto [manager, log] = makeManager();
    authorize();
    manager->startUpdatingLocation();
    rltest::drain();
    // Delegates hear the new status and, when updating, a denied error too, both inside this call.
    source->setAuthorizationStatus(AuthorizationStatus::Denied);
    EXPECT_EQ(log->statuses.back(), AuthorizationStatus::Denied);
    EXPECT_EQ(log->errors, std::vector{1}) << "an updating manager hears the refusal";
    source->pushLocation(kStart);
    EXPECT_TRUE(log->fixes.empty());

    // Starting while refused (or with services off) reports the refusal on the next turn.
    manager->stopUpdatingLocation();
    // The manager was stopped first, since a start while already running changes nothing and would
    // not report.
    manager->startUpdatingLocation();
    EXPECT_EQ(log->errors.size(), 1u);
    rltest::drain();
    EXPECT_EQ(log->errors, (std::vector{1, 1}));

    manager->stopUpdatingLocation();
    authorize();
    source->setLocationServicesEnabled(false);
    // Permission is granted here, so the third denied error comes from the services being off.
    manager->startUpdatingLocation();
    rltest::drain();
    EXPECT_EQ(log->errors, (std::vector{1, 1, 1}));
    EXPECT_FALSE(LocationManager::locationServicesEnabled());
}

TEST(LocationPermission, RequestsFollowTheSystemVersionAndTheUsersAnswer) {
    struct Case {
        const char* system;
        bool explicitRequest;  // request when-in-use before starting
        // What the user will say. Empty grants what was asked: when-in-use for that request,
        // always for the start on 7.1.
        std::optional<AuthorizationStatus> answer;
        AuthorizationStatus expected;
        // Prompts expected, in order. On 7.1 the explicit call adds none, so the start's own
        // prompt is the single entry in both rows.
        std::vector<LocationSource::RequestKind> requests;
    };
    using K = LocationSource::RequestKind;
    const Case cases[] = {
        // Before 8 the start itself prompts, and the grant is plain "authorised" (3).
        {"7.1", false, std::nullopt, AuthorizationStatus::AuthorizedAlways, {K::Always}},
        // Before 8 the request calls do not exist.
        {"7.1", true, std::nullopt, AuthorizationStatus::AuthorizedAlways, {K::Always}},
        {"8.0", false, std::nullopt, AuthorizationStatus::NotDetermined, {}},
        {"8.0", true, std::nullopt, AuthorizationStatus::AuthorizedWhenInUse, {K::WhenInUse}},
        {"8.0", true, AuthorizationStatus::Denied, AuthorizationStatus::Denied, {K::WhenInUse}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.system) + (c.explicitRequest ? " with request" : " start only"));
        // A new one for each row, so the status and the recorded requests of one row do not reach
        // the next.
        rltest::TempHome fresh;
        core::Device::setSystemVersion(c.system);
        auto source = LocationSource::shared();
        source->setAuthorizationAnswer(c.answer);
        auto manager = LocationManager::create();
        auto log = std::make_shared<LocationRecorder>();
        manager->delegate = log;
        // Compared as text, which orders the one-digit major versions in these rows.
        EXPECT_EQ(manager->respondsToRequestAuthorization(), std::string(c.system) >= "8.0");
        if (c.explicitRequest) manager->requestWhenInUseAuthorization();
        manager->startUpdatingLocation();
        EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::NotDetermined)
            << "the user answers on a later turn";
        rltest::drain();
        EXPECT_EQ(LocationManager::authorizationStatus(), c.expected);
        EXPECT_EQ(source->authorizationRequests(), c.requests);
        // One decision means exactly one callback; for an undecided row nothing is claimed about
        // callbacks.
        if (c.expected != AuthorizationStatus::NotDetermined) {
            EXPECT_EQ(log->statuses, std::vector{c.expected});
        }
        // A decided status is not asked again.
        if (manager->respondsToRequestAuthorization() && c.expected != AuthorizationStatus::NotDetermined) {
            // Asks for more than the when-in-use row was granted, and the status still stays as it
            // is.
            manager->requestAlwaysAuthorization();
            rltest::drain();
            EXPECT_EQ(LocationManager::authorizationStatus(), c.expected);
        }
    }
}

TEST_F(LocationManagerTest, DelegatesMayStopOrDropManagersWhileFixesAreDelivered) {
    authorize();
    source->setDeliversCurrentLocationOnStart(false);
    auto [first, firstLog] = makeManager();
    auto second = LocationManager::create();
    auto secondLog = std::make_shared<LocationRecorder>();
    second->delegate = secondLog;
    first->startUpdatingLocation();
    second->startUpdatingLocation();
    // The first delegate stops its own manager and lets go of the second one.
    firstLog->onFix = [&](LocationManager& m) {
        m.stopUpdatingLocation();
        // Drops the last reference the test holds. The second manager still gets this fix, so the
        // delivery has to keep the managers it serves alive until it has reached them.
        second.reset();
    };
    source->pushLocation(kStart);
    EXPECT_EQ(firstLog->fixes.size(), 1u);
    EXPECT_EQ(secondLog->fixes.size(), 1u) << "a manager dropped during a delivery still gets that fix";
    // One manager stopped itself and the other no longer exists, so the source counts neither.
    EXPECT_EQ(source->updatingManagerCount(), 0u);
    source->pushLocation(east(kStart, 100));
    EXPECT_EQ(firstLog->fixes.size(), 1u);
    EXPECT_EQ(secondLog->fixes.size(), 1u);

    // A manager whose delegate is gone keeps running without calling anyone.
    auto orphan = LocationManager::create();
    orphan->delegate = std::make_shared<LocationRecorder>();  // released at once
    orphan->startUpdatingLocation();
    // Neither this push nor the error finds a delegate to call, yet the manager stays updating and
    // still answers location().
    source->pushLocation(kStart);
    source->pushError(2);
    EXPECT_TRUE(orphan->isUpdatingLocation());
    EXPECT_EQ(orphan->location()->coordinate, kStart);
}

// A plain TEST without the fixture, as one TempHome has to end and another begin within a single
// test.
TEST(LocationDevice, SettingsAndTheLastFixAreForgottenBetweenTests) {
    {
        rltest::TempHome home;
        EXPECT_TRUE(LocationManager::headingAvailable());
        LocationSource::shared()->setHeadingAvailable(false);
        LocationSource::shared()->setAuthorizationStatus(AuthorizationStatus::Denied);
        LocationSource::shared()->pushLocation(kStart);
        // Shows that the setting took hold, so the default seen below means it was undone.
        EXPECT_FALSE(LocationManager::headingAvailable());
    }
    // The reset may come from the end of the first home or the start of this one; the checks below
    // hold for both.
    rltest::TempHome next;
    EXPECT_TRUE(LocationManager::headingAvailable());
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::NotDetermined);
    EXPECT_FALSE(LocationSource::shared()->currentLocation().has_value());
}
