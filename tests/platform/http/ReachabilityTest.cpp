/*
 * Runs the reachability monitor against the loopback fixture, where a listening server is a
 * reachable host and api.stop() makes it unreachable. The block set by monitor() appends each
 * reported status to a list, so the tests wait for the list to grow and then read the new entry by
 * its index. The same block notes whether it ever ran off the main thread. A forced status belongs
 * to the class and not to one monitor, so the test that sets it also has to lift it.
 */
#include <vector>

#include "platform/http/Reachability.h"
#include "tests/platform/http/HttpTestSupport.h"

namespace {

using namespace rltest;
using http::NetworkStatus;
using http::Reachability;

class ReachabilityTest : public HttpTest {
protected:
    std::vector<NetworkStatus> changes;
    bool offMain = false;

    std::shared_ptr<Reachability> monitor() {
        auto r = Reachability::reachabilityForURL(api.baseUrl());
        r->setStatusChangedBlock([this](NetworkStatus s) {
            changes.push_back(s);
            offMain |= !core::RunLoop::main().isMainThread();
        });
        return r;
    }
};

TEST_F(ReachabilityTest, ReportsTheHostAndItsChangesOnTheMainLoop) {
    auto r = monitor();
    // Nothing has been measured before the notifier starts, which is a state apart from not
    // reachable.
    EXPECT_EQ(r->currentReachabilityStatus(), NetworkStatus::Unknown);
    EXPECT_TRUE(r->startNotifier());
    // A second start returns false, because the notifier is already running.
    EXPECT_FALSE(r->startNotifier());
    ASSERT_TRUE(runUntil([&] { return changes.size() == 1; }));
    EXPECT_EQ(changes[0], NetworkStatus::ReachableViaWiFi);
    EXPECT_TRUE(r->isReachable());

    r->refresh();  // the same status again: no notification
    api.stop();
    r->refresh();
    // A size of exactly 2 also shows that the refresh with an unchanged status added no entry.
    ASSERT_TRUE(runUntil([&] { return changes.size() == 2; }));
    EXPECT_EQ(changes[1], NetworkStatus::NotReachable);
    EXPECT_FALSE(r->isReachable());
    EXPECT_FALSE(offMain);
}

TEST_F(ReachabilityTest, NotifierMeasuresAgainOnTheLoopClock) {
    auto r = monitor();
    r->checkInterval = 30;
    r->startNotifier();
    ASSERT_TRUE(runUntil([&] { return changes.size() == 1; }));
    api.stop();
    drain();
    EXPECT_EQ(changes.size(), 1u) << "nothing is measured before the interval passes";
    // Moves the loop's own clock by the whole interval, so the test does not spend 30 real
    // seconds.
    advance(30);
    ASSERT_TRUE(runUntil([&] { return changes.size() == 2; }));
    EXPECT_EQ(changes[1], NetworkStatus::NotReachable);

    r->stopNotifier();
    EXPECT_FALSE(r->isNotifying());
}

TEST_F(ReachabilityTest, ForcedStatusWinsUntilLifted) {
    auto r = monitor();
    r->startNotifier();
    ASSERT_TRUE(runUntil([&] { return changes.size() == 1; }));

    Reachability::setForcedStatus(NetworkStatus::ReachableViaOther);
    ASSERT_TRUE(runUntil([&] { return changes.size() == 2; }));
    EXPECT_EQ(changes[1], NetworkStatus::ReachableViaOther);
    r->refresh();
    drain();
    EXPECT_EQ(r->currentReachabilityStatus(), NetworkStatus::ReachableViaOther) << "measuring does not undo a forced status";

    Reachability::setForcedStatus(NetworkStatus::NotReachable);
    ASSERT_TRUE(runUntil([&] { return changes.size() == 3; }));
    EXPECT_EQ(changes[2], NetworkStatus::NotReachable);

    // A monitor made while forced starts with the forced status.
    auto later = Reachability::reachabilityWithHostName("127.0.0.1", api.port());
    // This monitor has no block, so it adds nothing to the list, and its status has to be polled
    // instead.
    later->startNotifier();
    ASSERT_TRUE(runUntil([&] { return later->currentReachabilityStatus() == NetworkStatus::NotReachable; }));

    // The server is still up, so lifting the forced status brings the measured one back as a
    // fourth change.
    Reachability::setForcedStatus(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return changes.size() == 4; }));
    EXPECT_EQ(changes[3], NetworkStatus::ReachableViaWiFi);
    EXPECT_FALSE(offMain);
}

TEST_F(ReachabilityTest, OnlyHttpUrlsMakeAMonitor) {
    EXPECT_EQ(Reachability::reachabilityForURL("ftp://127.0.0.1/"), nullptr);
    EXPECT_EQ(Reachability::reachabilityForURL("not a url"), nullptr);
    auto r = Reachability::reachabilityForURL("https://api.example.com/v1/");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->host(), "api.example.com");
    // The URL names no port, so the number follows from the https scheme.
    EXPECT_EQ(r->port(), 443);
}

}  // namespace
