/*
 * Tests the process-wide notification centre. Observers register for a name and a sender, either
 * as a callback that yields a token or as a method of an owner, and a post runs the matching ones
 * on the posting thread before it returns. The tests move from matching and payloads to removal by
 * token or owner, then to changes made during a post, dead senders, concurrent use and a process
 * reset that replaces the centre.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.h"
#include "platform/core/Reset.h"
#include "tests/support/TempHome.h"

using core::AnyObject;
using core::Notification;
using core::NotificationCenter;
using core::ObserverToken;

namespace {

// Keeps the names it hears in order of arrival. It serves as the owner for method observers and as
// the mismatched type in the user info test.
struct Listener {
    std::vector<std::string> heard;
    void onNotification(const Notification& n) { heard.push_back(n.name); }
};

struct Trip {
    int id = 0;
};

class NotificationCenterTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    // A shared reference taken when the fixture is built, after home. It keeps pointing at the
    // same centre even if a reset installs another one, and keeping the old centre alive means the
    // two cannot share an address when they are compared.
    std::shared_ptr<NotificationCenter> center = NotificationCenter::defaultCenter();
};

TEST_F(NotificationCenterTest, DeliversByNameAndSenderInRegistrationOrder) {
    auto tripA = std::make_shared<Trip>();
    auto tripB = std::make_shared<Trip>();
    std::vector<std::string> log;
    // A null sender here accepts any sender, including none. A post without an object gives a null
    // Trip, which is logged as -1.
    center->addObserverForName("V_TRIP", nullptr, [&](const Notification& n) {
        log.push_back("any:" + std::to_string(n.object.as<Trip>() ? n.object.as<Trip>()->id : -1));
    });
    center->addObserverForName("V_TRIP", tripA, [&](const Notification&) { log.push_back("onlyA"); });
    // An empty name matches whatever name is posted.
    center->addObserverForName("", nullptr, [&](const Notification& n) { log.push_back("all:" + n.name); });
    tripA->id = 1;
    tripB->id = 2;

    center->post("V_TRIP", tripA);
    center->post("V_TRIP", tripB);
    center->post("V_OTHER");
    center->post("V_TRIP");

    // Posting with tripB, or with no sender, skips "onlyA". Within each post the entries follow
    // the order of registration.
    EXPECT_EQ(log, (std::vector<std::string>{"any:1", "onlyA", "all:V_TRIP", "any:2", "all:V_TRIP", "all:V_OTHER",
                                             "any:-1", "all:V_TRIP"}));
}

TEST_F(NotificationCenterTest, UserInfoCarriesValuesAndObjectsOfTheirOwnType) {
    auto trip = std::make_shared<Trip>();
    trip->id = 7;
    core::UserInfo info{{"progress", 42}};
    info.setObject("waypoint", trip);
    Notification seen;
    // Copies the notification so that its payload can be examined after the post has returned.
    center->addObserverForName("P", nullptr, [&](const Notification& n) { seen = n; });
    center->post("P", nullptr, info);

    ASSERT_NE(seen.userInfo.value("progress"), nullptr);
    EXPECT_EQ(*seen.userInfo.value("progress"), 42);
    EXPECT_EQ(seen.userInfo.objectAs<Trip>("waypoint"), trip);
    // Asking for another type gives nothing rather than a bad cast.
    EXPECT_EQ(seen.userInfo.objectAs<Listener>("waypoint"), nullptr);
    EXPECT_EQ(seen.userInfo.value("missing"), nullptr);
    EXPECT_FALSE(seen.userInfo.object("missing"));
    // The waypoint was stored as an object, not a value, so contains has to look at both kinds.
    EXPECT_TRUE(seen.userInfo.contains("waypoint"));
    EXPECT_FALSE(seen.userInfo.empty());
    EXPECT_TRUE(core::UserInfo().empty());
}

TEST_F(NotificationCenterTest, TokenRemovesOnlyItsOwnRegistration) {
    int first = 0, second = 0;
    ObserverToken a = center->addObserverForName("N", nullptr, [&](const Notification&) { ++first; });
    // The returned token is discarded, yet the observer stays registered and hears both posts.
    // Dropping a token does not end its registration.
    center->addObserverForName("N", nullptr, [&](const Notification&) { ++second; });
    center->post("N");
    center->removeObserver(a);
    center->removeObserver(a);               // twice is harmless
    center->removeObserver(ObserverToken());  // so is an empty token
    center->post("N");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST_F(NotificationCenterTest, OwnerMethodObserversNeverKeepTheOwnerAlive) {
    auto listener = std::make_shared<Listener>();
    // Expires as soon as the last strong reference goes, so it would reveal one held by the
    // centre.
    std::weak_ptr<Listener> weak = listener;
    center->addObserver(listener, &Listener::onNotification, core::UIApplicationDidBecomeActiveNotification);
    center->post(core::UIApplicationDidBecomeActiveNotification);
    EXPECT_EQ(listener->heard.size(), 1u);
    EXPECT_EQ(center->observerCount(), 1u);

    listener.reset();
    EXPECT_TRUE(weak.expired());
    // The registration stops counting once its owner is dead, with no removeObserver call.
    EXPECT_EQ(center->observerCount(), 0u);
    center->post(core::UIApplicationDidBecomeActiveNotification);  // must not touch the dead listener
}

TEST_F(NotificationCenterTest, RemovingAnOwnerDropsAllItsRegistrationsOrJustOneName) {
    auto owner = std::make_shared<Listener>();
    auto other = std::make_shared<Listener>();
    center->addObserver(owner, &Listener::onNotification, core::UIKeyboardWillShowNotification);
    center->addObserver(owner, &Listener::onNotification, core::UIKeyboardWillHideNotification);
    center->addObserver(other, &Listener::onNotification, core::UIKeyboardWillShowNotification);

    // The owner is identified by its raw address. Passing a name removes that one registration,
    // while the call without a name further down removes what is left.
    center->removeObserver(owner.get(), core::UIKeyboardWillHideNotification);
    center->post(core::UIKeyboardWillShowNotification);
    center->post(core::UIKeyboardWillHideNotification);
    EXPECT_EQ(owner->heard, (std::vector<std::string>{core::UIKeyboardWillShowNotification}));

    center->removeObserver(owner.get());
    center->post(core::UIKeyboardWillShowNotification);
    EXPECT_EQ(owner->heard.size(), 1u);
    EXPECT_EQ(other->heard.size(), 2u);
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringAPostIsNotCalledAfterwards) {
    std::vector<int> calls;
    // Declared ahead of the first callback, which captures it by reference. It gets its value from
    // the second registration, before anything is posted.
    ObserverToken second;
    center->addObserverForName("N", nullptr, [&](const Notification&) {
        calls.push_back(1);
        center->removeObserver(second);
        // Added during the post: hears only the next one.
        center->addObserverForName("N", nullptr, [&](const Notification&) { calls.push_back(3); });
    });
    second = center->addObserverForName("N", nullptr, [&](const Notification&) { calls.push_back(2); });
    center->post("N");
    EXPECT_EQ(calls, (std::vector<int>{1}));
    center->post("N");
    // In the second post the first observer logs 1 and registers another observer, which has to
    // wait. The one added during the first post then logs 3.
    EXPECT_EQ(calls, (std::vector<int>{1, 1, 3}));
}

TEST_F(NotificationCenterTest, ObserverMayRemoveItselfAndPostAgainFromInsideAPost) {
    int outer = 0, inner = 0;
    // Captured by reference because the token exists only once registration returns. By the time
    // the callback runs, it holds the real value.
    ObserverToken self;
    self = center->addObserverForName("Outer", nullptr, [&](const Notification&) {
        ++outer;
        center->removeObserver(self);
        // Removing and posting from inside a callback would deadlock if the centre held a
        // non-recursive lock while calling observers.
        center->post("Inner");
    });
    center->addObserverForName("Inner", nullptr, [&](const Notification&) { ++inner; });
    center->post("Outer");
    // The observer has removed itself, so this post reaches nobody and "Inner" is not posted
    // again.
    center->post("Outer");
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 1);
}

TEST_F(NotificationCenterTest, ObserverForADeadSenderIgnoresANewObjectAtTheSameAddress) {
    // Two distinct shared objects at one address, one after the other.
    static Trip storage;
    // The empty deleter leaves the static object alone, so first and reused have the same address
    // but separate ownership. Matching senders by address alone would wrongly deliver the second
    // post.
    auto first = std::shared_ptr<Trip>(&storage, [](Trip*) {});
    int calls = 0;
    center->addObserverForName("N", first, [&](const Notification&) { ++calls; });
    center->post("N", first);
    EXPECT_EQ(calls, 1);
    first.reset();
    auto reused = std::shared_ptr<Trip>(&storage, [](Trip*) {});
    center->post("N", reused);
    EXPECT_EQ(calls, 1);
}

TEST_F(NotificationCenterTest, PostDeliversOnThePostingThread) {
    std::thread::id deliveredOn;
    center->addObserverForName("Bg", nullptr, [&](const Notification&) { deliveredOn = std::this_thread::get_id(); });
    std::thread::id poster;
    std::thread t([&] {
        poster = std::this_thread::get_id();
        center->post("Bg");
    });
    // The join must come before the ids are read, as it makes the other thread's writes visible
    // here.
    t.join();
    EXPECT_EQ(deliveredOn, poster);
    EXPECT_NE(deliveredOn, std::this_thread::get_id());
}

TEST_F(NotificationCenterTest, ConcurrentPostsAndRemovalsAreSafe) {
    // Atomic because four posting threads may increment it at the same time.
    std::atomic<int> heard{0};
    std::vector<ObserverToken> tokens;
    for (int i = 0; i < 50; ++i)
        tokens.push_back(center->addObserverForName("C", nullptr, [&](const Notification&) { ++heard; }));
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 200; ++i) center->post("C");
        });
    // Removal runs while the posters are still busy, so how many calls get through varies and no
    // exact total is checked.
    for (auto& token : tokens) center->removeObserver(token);
    // With the posters joined, no callback can still be running when the count is read. The final
    // post must then leave it unchanged.
    for (auto& t : posters) t.join();
    int before = heard;
    center->post("C");
    EXPECT_EQ(heard, before);
    EXPECT_EQ(center->observerCount(), 0u);
}

TEST_F(NotificationCenterTest, ResetGivesAFreshCentre) {
    int calls = 0;
    center->addObserverForName("N", nullptr, [&](const Notification&) { ++calls; });
    core::resetProcessState();  // what every new test does
    // Asks for the default centre again, because center still refers to the one from before the
    // reset.
    NotificationCenter::defaultCenter()->post("N");
    EXPECT_EQ(calls, 0);
    EXPECT_NE(NotificationCenter::defaultCenter(), center);
}

}  // namespace
