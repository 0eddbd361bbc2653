/*
 * Checks run-once building under nesting, threads and failure. ReentrantSingleton takes a make
 * step and an optional setup step: the same thread may ask again during either, getting nothing
 * before the object exists and the partly built object after, while other threads wait for setup
 * to end. A failed build leaves nothing behind, so the next call tries again. OnceGuard applies
 * similar rules to a plain callable and returns whether this call ran it. Two of the thread tests
 * watch waiting() to know that the other thread is really blocked.
 */
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Once.h"
#include "platform/core/Reset.h"
#include "tests/support/TempHome.h"

using core::OnceGuard;
using core::ReentrantSingleton;

namespace {

// Shaped like the app state: setting it up reaches code that asks for the
// shared instance again.
struct AppStateLike {
    static inline std::atomic<int> made{0};
    static inline std::atomic<int> setUp{0};
    std::string user;
    // A plain pointer, as it may point to the object itself and a shared_ptr would then keep it
    // alive for good.
    AppStateLike* seenWhileSettingUp = nullptr;
    // Three outcomes stay apart: "unset" if restore() never got this far, "null" if the nested
    // call got nothing, otherwise the user it saw.
    std::string userSeenWhileSettingUp = "unset";

    static std::shared_ptr<AppStateLike> sharedInstance() {
        return ReentrantSingleton<AppStateLike>::get(
            [] {
                ++made;
                return std::make_shared<AppStateLike>();
            },
            [](const std::shared_ptr<AppStateLike>& s) {
                ++setUp;
                s->restore();
            });
    }
    void restore() {
        // Set before the nested call, so what that call reads back shows that it got this object
        // in its half-done state.
        user = "restored";
        auto again = sharedInstance();  // what a helper called from here would do
        seenWhileSettingUp = again.get();
        userSeenWhileSettingUp = again ? again->user : "null";
    }
};

class OnceTest : public ::testing::Test {
protected:
    // The counters are static and outlive each test. Zeroing them does not drop an existing
    // instance, which a test expecting made to be 1 must not find.
    void SetUp() override {
        AppStateLike::made = 0;
        AppStateLike::setUp = 0;
    }
    rltest::TempHome home;
};

}  // namespace

TEST_F(OnceTest, NestedCallDuringSetupGetsThePartlyBuiltInstance) {
    auto state = AppStateLike::sharedInstance();
    ASSERT_TRUE(state);
    EXPECT_EQ(AppStateLike::made, 1);
    EXPECT_EQ(AppStateLike::setUp, 1);
    EXPECT_EQ(state->seenWhileSettingUp, state.get());
    EXPECT_EQ(state->userSeenWhileSettingUp, "restored");
    EXPECT_EQ(AppStateLike::sharedInstance(), state);
    EXPECT_EQ(AppStateLike::made, 1);
}

TEST_F(OnceTest, ACallFromInsideMakeGetsNothing) {
    struct Inner {};
    // Starts non-null so that the nullptr below must come from the nested call.
    std::shared_ptr<Inner> seen = std::make_shared<Inner>();
    auto made = ReentrantSingleton<Inner>::get([&] {
        seen = ReentrantSingleton<Inner>::get([] { return std::make_shared<Inner>(); });
        return std::make_shared<Inner>();
    });
    EXPECT_TRUE(made);
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(ReentrantSingleton<Inner>::existing(), made);
}

TEST_F(OnceTest, OtherThreadsWaitUntilSetupHasFinished) {
    struct Slow {
        bool ready = false;
    };
    std::atomic<bool> otherReturned{false};
    std::atomic<bool> otherSawReady{false};
    std::shared_ptr<Slow> otherGot;
    std::thread other;
    auto make = [] { return std::make_shared<Slow>(); };
    auto built = ReentrantSingleton<Slow>::get(make, [&](const std::shared_ptr<Slow>& s) {
        // Started from inside setup, so the second thread is sure to arrive while this one is
        // still building. It must be joined after get() returns: joining here would deadlock, as
        // it waits for this setup to end.
        other = std::thread([&] {
            otherGot = ReentrantSingleton<Slow>::get(make);
            otherSawReady = otherGot && otherGot->ready;
            otherReturned = true;
        });
        // Finish only once the other thread is blocked in get() (or has
        // wrongly returned while we are still setting up).
        while (ReentrantSingleton<Slow>::waiting() == 0 && !otherReturned) std::this_thread::yield();
        EXPECT_FALSE(otherReturned) << "another thread got the instance before its setup ended";
        s->ready = true;
    });
    other.join();
    EXPECT_EQ(otherGot, built);
    EXPECT_TRUE(otherSawReady);
    EXPECT_EQ(ReentrantSingleton<Slow>::waiting(), 0u);
}

TEST_F(OnceTest, RacingThreadsBuildExactlyOnce) {
    struct Shared {};
    std::atomic<int> makes{0};
    std::atomic<bool> go{false};
    // Sized up front, so each thread writes its own element and nothing is reallocated under them.
    std::vector<std::shared_ptr<Shared>> results(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            results[i] = ReentrantSingleton<Shared>::get([&] {
                ++makes;
                return std::make_shared<Shared>();
            });
        });
    }
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(makes, 1);
    for (const auto& r : results) EXPECT_EQ(r, results[0]);
    // The comparison above would also hold if all of them were null.
    EXPECT_TRUE(results[0]);
}

TEST_F(OnceTest, AFailedBuildLeavesTheGuardUsable) {
    struct Fragile {};
    int makes = 0;
    bool failSetup = true;
    auto get = [&] {
        return ReentrantSingleton<Fragile>::get(
            [&] {
                ++makes;
                return std::make_shared<Fragile>();
            },
            [&](const std::shared_ptr<Fragile>&) {
                if (failSetup) throw std::runtime_error("disk full");
            });
    };
    EXPECT_THROW(get(), std::runtime_error);
    EXPECT_EQ(ReentrantSingleton<Fragile>::existing(), nullptr);
    failSetup = false;
    EXPECT_TRUE(get());
    // The first object was made but its setup threw, so it was dropped and the retry had to make
    // another.
    EXPECT_EQ(makes, 2);

    struct Unmade {};
    int attempts = 0;
    auto maybe = [&] {
        return ReentrantSingleton<Unmade>::get([&]() -> std::shared_ptr<Unmade> {
            // A null from make counts as not built, so the second call runs make again.
            return ++attempts == 1 ? nullptr : std::make_shared<Unmade>();
        });
    };
    EXPECT_EQ(maybe(), nullptr);
    EXPECT_TRUE(maybe());
    EXPECT_EQ(attempts, 2);
}

TEST_F(OnceTest, ResetOfTheProcessStateForgetsTheInstance) {
    auto first = AppStateLike::sharedInstance();
    core::resetProcessState();
    EXPECT_EQ(ReentrantSingleton<AppStateLike>::existing(), nullptr);
    auto second = AppStateLike::sharedInstance();
    // first is still held here, so the new object cannot reuse its address and look equal by
    // chance.
    EXPECT_NE(first, second);
    EXPECT_EQ(AppStateLike::made, 2);
}

TEST_F(OnceTest, OnceGuardRunsOnceAndToleratesReentry) {
    OnceGuard guard;
    int runs = 0;
    bool nestedRan = true;
    EXPECT_TRUE(guard.call([&] {
        ++runs;
        // Runs inside the outer call, so it returns false without counting; waiting for the outer
        // call to end would deadlock.
        nestedRan = guard.call([&] { ++runs; });
    }));
    EXPECT_FALSE(nestedRan);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(guard.done());
    EXPECT_FALSE(guard.call([&] { ++runs; }));
    EXPECT_EQ(runs, 1);

    guard.reset();
    EXPECT_FALSE(guard.done());
    EXPECT_TRUE(guard.call([&] { ++runs; }));
    EXPECT_EQ(runs, 2);
}

TEST_F(OnceTest, OnceGuardMakesOtherThreadsWaitAndSurvivesAThrow) {
    OnceGuard guard;
    EXPECT_THROW(guard.call([] { throw std::runtime_error("first try fails"); }), std::runtime_error);
    EXPECT_FALSE(guard.done());

    std::atomic<bool> finished{false};
    std::atomic<bool> otherReturned{false};
    std::atomic<bool> otherSawFinished{false};
    // Starts true, so the false checked at the end must come from the call.
    std::atomic<bool> otherRan{true};
    std::thread other;
    EXPECT_TRUE(guard.call([&] {
        other = std::thread([&] {
            otherRan = guard.call([] {});
            otherSawFinished = finished.load();
            otherReturned = true;
        });
        while (guard.waiting() == 0 && !otherReturned) std::this_thread::yield();
        EXPECT_FALSE(otherReturned);
        finished = true;
    }));
    other.join();
    EXPECT_FALSE(otherRan);
    EXPECT_TRUE(otherSawFinished);
}
