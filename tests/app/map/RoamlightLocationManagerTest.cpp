/*
 * Checks how RoamlightLocationManager shares one geo::LocationManager among many listeners. The
 * tests push fixes, errors and permission changes through the device's location source, post
 * application notifications, and compare what the listeners heard with the manager's running state
 * and its start and stop counts. Two pieces of shared state matter throughout: the listener list,
 * which decides whether updates should run, and the cached latest fix, which a newcomer may
 * receive at registration. Time moves through the advance helper, and drain lets work queued for a
 * later run loop turn happen.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/map/RoamlightLocationManager.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"
#include "platform/geo/LocationSource.h"
#include "platform/ui/AlertView.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using geo::AuthorizationStatus;
using geo::Coordinate;

namespace {

constexpr Coordinate kHere{39.9075, 116.3912};
// Over 400 m from kHere, so a push of one after the other is well beyond the 5 m filter.
constexpr Coordinate kThere{39.9100, 116.3950};

struct Listener : RoamlightLocationManagerListener {
    std::vector<Coordinate> fixes;
    int failures = 0;
    std::function<void()> onFix;
    void locationManager(RoamlightLocationManager&, const geo::Location& location) override {
        // Stored before the hook runs, so the fix counts even when the hook changes who is
        // registered.
        fixes.push_back(location.coordinate);
        if (onFix) onFix();
    }
    void locationManagerUpdateFailed(RoamlightLocationManager&) override { ++failures; }
};

// Implements neither callback.
struct Silent : RoamlightLocationManagerListener {};

class SharedLocationSource : public ::testing::Test {
protected:
    SharedLocationSource() { device->setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse); }

    rltest::TempHome home;
    std::shared_ptr<geo::LocationSource> device = geo::LocationSource::shared();
    std::shared_ptr<RoamlightLocationManager> source = RoamlightLocationManager::sharedInstance();
    geo::LocationManager& manager() { return *source->locationManager(); }

    // The returned listener may already hold a fix, because addListener hands over a fresh cached
    // one before it returns.
    std::shared_ptr<Listener> listen() {
        auto l = std::make_shared<Listener>();
        source->addListener(l);
        return l;
    }
    void post(const char* name) { core::NotificationCenter::defaultCenter()->post(name); }
};

}  // namespace

TEST_F(SharedLocationSource, IsMadeOnceWithAFiveMetreFilterAndBestAccuracy) {
    EXPECT_EQ(RoamlightLocationManager::sharedInstance(), source);
    EXPECT_EQ(manager().distanceFilter, 5.0);
    EXPECT_EQ(manager().desiredAccuracy, geo::kLocationAccuracyBest);
    EXPECT_FALSE(manager().isUpdatingLocation()) << "nothing runs without listeners";
    EXPECT_FALSE(source->latestLocation());
}

TEST_F(SharedLocationSource, FixesGoToEveryListenerInRegistrationOrderAndAreCached) {
    std::vector<int> order;
    auto first = listen();
    auto second = listen();
    first->onFix = [&] { order.push_back(1); };
    second->onFix = [&] { order.push_back(2); };
    EXPECT_TRUE(manager().isUpdatingLocation());
    device->pushLocation(kHere);
    EXPECT_EQ(order, (std::vector{1, 2}));
    ASSERT_TRUE(source->latestLocation());
    EXPECT_EQ(source->latestLocation()->coordinate, kHere);
    EXPECT_EQ(source->latestUpdateDate(), core::Date::now());
    // A fix closer than 5 m to the last one is held back by the filter.
    device->pushLocation(Coordinate{kHere.latitude + 0.00002, kHere.longitude});
    // 0.00002 degrees of latitude is about 2.2 m, less than the 5 m filter, so the count stays at
    // the one fix from kHere.
    EXPECT_EQ(first->fixes.size(), 1u);
}

TEST_F(SharedLocationSource, ANewListenerGetsACachedFixOfAtMostThirtySeconds) {
    auto first = listen();
    device->pushLocation(kHere);
    // Taken after the first registration and push, so the differences below come from the three
    // later registrations alone.
    const int starts = manager().startCount(), stops = manager().stopCount();

    rltest::advance(10);
    auto early = listen();
    EXPECT_EQ(early->fixes, std::vector{kHere}) << "handed over at once";
    EXPECT_EQ(manager().stopCount(), stops) << "no stop before the start";
    EXPECT_EQ(manager().startCount(), starts + 1);
    EXPECT_TRUE(manager().isUpdatingLocation());

    rltest::advance(20);  // exactly 30 s: still fresh
    auto onTime = listen();
    EXPECT_EQ(onTime->fixes, std::vector{kHere});

    rltest::advance(1);  // 31 s
    auto late = listen();
    EXPECT_TRUE(late->fixes.empty());
    EXPECT_FALSE(source->latestLocation()) << "the stale fix is dropped";
    EXPECT_FALSE(source->latestUpdateDate());
    EXPECT_EQ(manager().stopCount(), stops + 1);
    // Early, onTime and late each caused one start, which makes three. Only late, which found the
    // fix 31 s old, caused a stop first.
    EXPECT_EQ(manager().startCount(), starts + 3);
    // The restart brings a fresh first fix from the device.
    rltest::drain();
    // The position has not changed, yet the 5 m filter does not hold it back, because it is the
    // first fix after a stop.
    EXPECT_EQ(late->fixes, std::vector{kHere});
    // The pushed fix and the one after the restart. The replays to early and onTime went to those
    // newcomers alone.
    EXPECT_EQ(first->fixes.size(), 2u);
    EXPECT_EQ(source->latestUpdateDate(), core::Date::now());
}

TEST_F(SharedLocationSource, RegisteringTwiceNeitherReplaysNorRestarts) {
    auto listener = listen();
    device->pushLocation(kHere);
    const int starts = manager().startCount(), stops = manager().stopCount();
    source->addListener(listener);
    EXPECT_EQ(listener->fixes.size(), 1u);
    EXPECT_EQ(manager().startCount(), starts);
    EXPECT_EQ(manager().stopCount(), stops);
    EXPECT_EQ(source->listeners().size(), 1u);
    // A null listener is ignored, so the list never holds an entry that a delivery could not call.
    source->addListener(nullptr);
    EXPECT_EQ(source->listeners().size(), 1u);
}

TEST_F(SharedLocationSource, TheLastRemovalStopsUpdatesAndForgetsTheFix) {
    auto a = listen();
    auto b = listen();
    device->pushLocation(kHere);
    source->removeListener(a);
    EXPECT_TRUE(manager().isUpdatingLocation());
    // The cached fix lasts as long as somebody listens; it is the removal of b, the last one, that
    // clears it.
    EXPECT_TRUE(source->latestLocation());
    source->removeListener(a);  // absent: nothing changes
    EXPECT_EQ(source->listeners().size(), 1u);
    source->removeListener(b);
    EXPECT_FALSE(manager().isUpdatingLocation());
    EXPECT_FALSE(source->latestLocation());

    // Otherwise the new start would bring the device's current position, and the check after the
    // drain could not show that nothing old came back.
    device->setDeliversCurrentLocationOnStart(false);
    auto again = listen();
    EXPECT_TRUE(again->fixes.empty()) << "the old fix cannot be replayed";
    rltest::drain();
    EXPECT_TRUE(again->fixes.empty());
}

TEST_F(SharedLocationSource, AFixWithNobodyListeningStopsUpdatesButStaysCached) {
    auto a = listen();
    source->removeListener(a);
    // The listener left, but the device had already started delivering.
    manager().startUpdatingLocation();
    device->pushLocation(kThere);
    // The arriving fix itself triggers the stop: the source finds its list empty, but keeps the
    // fix for whoever registers next.
    EXPECT_FALSE(manager().isUpdatingLocation());
    ASSERT_TRUE(source->latestLocation());
    rltest::advance(25);
    // At 25 s the fix is within the 30 s limit, so b receives it during registration, although it
    // was not listening when the fix came.
    auto b = listen();
    EXPECT_EQ(b->fixes, std::vector{kThere});
    EXPECT_TRUE(manager().isUpdatingLocation());
}

TEST_F(SharedLocationSource, ResigningActiveSuspendsAndBecomingActiveResumesOnlyWithListeners) {
    auto a = listen();
    device->pushLocation(kHere);
    post(core::UIApplicationWillResignActiveNotification);
    EXPECT_FALSE(manager().isUpdatingLocation());
    EXPECT_FALSE(source->latestLocation());
    EXPECT_EQ(source->listeners().size(), 1u) << "listeners stay registered";
    // Updates resume because a stayed in the list. The same pair of notifications is posted again
    // below with an empty list, and then nothing starts.
    post(core::UIApplicationDidBecomeActiveNotification);
    EXPECT_TRUE(manager().isUpdatingLocation());

    source->removeListener(a);
    post(core::UIApplicationWillResignActiveNotification);
    post(core::UIApplicationDidBecomeActiveNotification);
    EXPECT_FALSE(manager().isUpdatingLocation()) << "nobody listens";
}

TEST_F(SharedLocationSource, DeniedAccessAlertsEveryTimeAndStopsUntilTheNextRegistration) {
    // Explicit permission requests exist from iOS 8 on, and the end of this test counts them.
    core::Device::setSystemVersion("8.1");
    auto a = listen();
    // Takes part in the denial without a failure callback of its own, which must not disturb the
    // delivery to a.
    auto silent = std::make_shared<Silent>();
    source->addListener(silent);
    // Requests are made on a later run loop turn. Left pending, they would be added to the count
    // taken before b registers.
    rltest::drain();  // the permission requests of these registrations
    device->pushLocation(kHere);
    device->pushError(geo::kLocationErrorDenied);
    EXPECT_EQ(a->failures, 1);
    EXPECT_FALSE(source->latestLocation());
    EXPECT_FALSE(manager().isUpdatingLocation());
    ASSERT_EQ(ui::AlertView::shownAlerts().size(), 1u);
    auto alert = ui::AlertView::shownAlerts()[0];
    EXPECT_FALSE(alert->title.has_value());
    EXPECT_EQ(alert->message, "Allow Roamlight to use your location in the phone's settings.");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex), core::localized("GOT_IT"));
    // The alert has nobody to report to, so its one button merely closes it.
    EXPECT_TRUE(alert->delegate.expired());

    // The phone reports the denial again: another alert.
    manager().startUpdatingLocation();
    device->pushError(geo::kLocationErrorDenied);
    EXPECT_EQ(ui::AlertView::shownAlerts().size(), 2u);
    EXPECT_EQ(a->failures, 2);

    // A new listener asks for permission again (on the next turn) and starts.
    const size_t requests = device->authorizationRequests().size();
    auto b = listen();
    EXPECT_TRUE(manager().isUpdatingLocation());
    EXPECT_EQ(device->authorizationRequests().size(), requests);
    rltest::drain();
    ASSERT_EQ(device->authorizationRequests().size(), requests + 1);
    EXPECT_EQ(device->authorizationRequests().back(), geo::LocationSource::RequestKind::WhenInUse);
}

TEST_F(SharedLocationSource, OtherErrorsDropTheFixButKeepUpdating) {
    auto a = listen();
    device->pushLocation(kHere);
    // Two different codes, neither of them a denial. Each one reaches the listener, hence two
    // failures, but unlike a denial they leave updates running and show no alert.
    device->pushError(geo::kLocationErrorLocationUnknown);
    device->pushError(geo::kLocationErrorNetwork);
    EXPECT_EQ(a->failures, 2);
    EXPECT_FALSE(source->latestLocation());
    EXPECT_TRUE(manager().isUpdatingLocation());
    EXPECT_TRUE(ui::AlertView::shownAlerts().empty());
}

// Uses no fixture, because each case needs its own home and shared objects, and the fixture would
// set an authorisation status beforehand.
TEST(SharedLocationSourcePermission, OnlyAlwaysAuthorisationWithListenersRestartsUpdates) {
    struct Case {
        AuthorizationStatus status;
        bool withListener;
        bool restarts;
    } cases[] = {
        {AuthorizationStatus::AuthorizedAlways, true, true},
        {AuthorizationStatus::AuthorizedAlways, false, false},
        {AuthorizationStatus::AuthorizedWhenInUse, true, false},
        {AuthorizationStatus::Denied, true, false},
    };
    for (const auto& c : cases) {
        // Packs both inputs into one number: the status value times ten, plus 1 when there is a
        // listener.
        SCOPED_TRACE(static_cast<int>(c.status) * 10 + c.withListener);
        rltest::TempHome fresh;
        auto device = geo::LocationSource::shared();
        auto source = RoamlightLocationManager::sharedInstance();
        std::shared_ptr<Listener> l;
        if (c.withListener) {
            l = std::make_shared<Listener>();
            source->addListener(l);
        }
        // Read after the registration, which starts updates itself, so the comparison below
        // measures the effect of the permission change alone.
        const int starts = source->locationManager()->startCount();
        device->setAuthorizationStatus(c.status);
        EXPECT_EQ(source->locationManager()->startCount(), starts + (c.restarts ? 1 : 0));
    }
}

TEST_F(SharedLocationSource, ListenersMayComeAndGoFromInsideTheirCallback) {
    auto a = listen();
    auto b = listen();
    auto c = std::make_shared<Listener>();
    // a removes b and adds c while the fix is being delivered.
    a->onFix = [&] {
        source->removeListener(b);
        source->addListener(c);
        a->onFix = nullptr;
    };
    // The delivery goes by the listeners present when the fix arrived, so b still gets it and c is
    // not called a second time. That c receives kHere from inside the callback also shows that the
    // fix is cached before the listeners are told.
    device->pushLocation(kHere);
    EXPECT_EQ(b->fixes.size(), 1u) << "a removed listener still hears the current fix";
    EXPECT_EQ(c->fixes, std::vector{kHere}) << "the newcomer got the cached fix, once, at registration";
    device->pushLocation(kThere);
    // The second fix goes by the changed list: a and c reach two fixes each, while b, now gone,
    // stays at one.
    EXPECT_EQ(a->fixes.size(), 2u);
    EXPECT_EQ(b->fixes.size(), 1u);
    EXPECT_EQ(c->fixes.size(), 2u);
}
