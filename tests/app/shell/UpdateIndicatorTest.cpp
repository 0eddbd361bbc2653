// New-content marks against the fixture server: the destination date check
// now and at each activation, what "seen" remembers (the server's date),
// the first caller's block, failures, the tablet, and the per-place flags.
#include "app/net/OstraAPIBase.h"
#include "app/shell/RLUpdateIndicatorService.h"
#include "platform/core/Date.h"
#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/http/Transport.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// The service is reached through static functions, so a test steers it only by the fixture's
// replies, the stored dates and the activation notification, and reads the outcome from the
// requests, the marks and the defaults.
class UpdateIndicator : public ::testing::Test {
protected:
    void SetUp() override {
        setOstraAPIBase(api.baseUrl());
        serverDate(1000);
    }
    // Registering an address again replaces its reply, so a test can move the server's date
    // midway. The travel products answer 7 seconds later than the destinations, which exposes a
    // check that reads the wrong address: 1000 against 1007.
    void serverDate(double seconds) {
        api.on("GET", "/destination/last_modified/", rltest::ApiFixture::Reply::json({{"last_modified", seconds}}));
        api.on("GET", "/tp/last_modified/", rltest::ApiFixture::Reply::json({{"last_modified", seconds + 7}}));
    }
    // Waits until every request of the check reached the server and its
    // transfer ended; the short run after it lets the answer be read.
    void settle(size_t requests) {
        // The number is a running total for the whole test, not the requests since the last call,
        // so successive checks pass 1, 2, 3 and so on.
        EXPECT_TRUE(rltest::runUntil([&] { return api.requestCount() >= requests; }));
        EXPECT_TRUE(rltest::runUntil([] { return http::Transport::shared().activeTransfers() == 0; }));
        // The condition is never true, so this runs the loop for the full 0.3 seconds.
        rltest::runUntil([] { return false; }, 0.3);
    }
    // A mark comes after the answer was read, which a loaded machine may delay.
    void expectMarks(int expected) {
        // With an expected count of 0 there is nothing to wait for. A mark that should not come
        // only shows up if settle() has let the answer be read first.
        if (expected > 0) rltest::runUntil([&] { return marks >= expected; });
        EXPECT_EQ(marks, expected);
    }
    // "Seen" is written once the answer was read (or asked for again).
    void expectSeen(const char* key, double seconds) {
        EXPECT_TRUE(rltest::runUntil([&] { return seen(key).has_value(); }));
        // The wait above may have timed out, and reading an empty optional on the next line would
        // be undefined.
        ASSERT_TRUE(seen(key));
        EXPECT_EQ(seen(key)->timeIntervalSince1970(), seconds);
    }
    // Stands in for the user returning to the app, which makes the service ask again for every
    // check it was given a block for.
    void becomeActive() {
        core::NotificationCenter::defaultCenter()->post(core::UIApplicationDidBecomeActiveNotification);
    }
    std::optional<core::Date> seen(const char* key) {
        return core::UserDefaults::standardUserDefaults()->dateForKey(key);
    }

    rltest::TempHome home;
    rltest::ApiFixture api;
    int marks = 0;
    RLUpdateIndicatorService::MarkBlock mark = [this] { ++marks; };
};

TEST_F(UpdateIndicator, FirstRunShowsTheMarkAsSoonAsTheAnswerArrives) {
    RLUpdateIndicatorService::updateIndicatorForDestination(mark);
    // The block does not run inside the call. It has to wait for the server's answer.
    EXPECT_EQ(marks, 0);
    settle(1);
    expectMarks(1);
    EXPECT_EQ(api.requestsTo("/destination/last_modified/").size(), 1u);
}

TEST_F(UpdateIndicator, SeenContentMarksAgainOnlyAfterALaterServerChange) {
    RLUpdateIndicatorService::updateIndicatorForDestination(mark);
    settle(1);
    RLUpdateIndicatorService::setIndicatorForDestination();
    // The stored value is the date the server gave, 1000, and not the moment of the call.
    expectSeen(RLDestinationUpdateDateKey, 1000);
    marks = 0;
    // Earlier than the seen date, 900 against 1000, so no mark. Together with the equal date below
    // it fixes the comparison as strictly later.
    serverDate(900);
    becomeActive();
    settle(2);
    EXPECT_EQ(marks, 0);
    serverDate(1000);  // the same date: seen
    becomeActive();
    settle(3);
    EXPECT_EQ(marks, 0);
    serverDate(2000);
    becomeActive();
    settle(4);
    expectMarks(1);
}

TEST_F(UpdateIndicator, ADeviceClockFarAheadHidesNoLaterChange) {
    // The clock is moved before the first call. Were the device's time stored as seen, it would
    // lie in 2100 and the server's 2000 could not count as later.
    core::RunLoop::main().setNow(core::Date(4102444800).timeIntervalSince1970());  // 2100
    RLUpdateIndicatorService::updateIndicatorForDestination(mark);
    settle(1);
    RLUpdateIndicatorService::setIndicatorForDestination();
    expectSeen(RLDestinationUpdateDateKey, 1000);
    marks = 0;
    serverDate(2000);
    becomeActive();
    settle(2);
    expectMarks(1);
}

TEST_F(UpdateIndicator, SeenBeforeAnyAnswerAsksTheServer) {
    // No check has run, so there is no server date to remember yet. The call fetches it by itself,
    // which accounts for the single request.
    RLUpdateIndicatorService::setIndicatorForDestination();
    settle(1);
    expectSeen(RLDestinationUpdateDateKey, 1000);
}

TEST_F(UpdateIndicator, LaterActivationsRunTheFirstCallersBlock) {
    RLUpdateIndicatorService::updateIndicatorForDestination(mark);
    settle(1);
    int second = 0;
    // A later caller gets its own check and its block runs once for it, but the block kept for
    // activations is still the first. Hence after the activation marks rises to 2 while second
    // stays at 1.
    RLUpdateIndicatorService::updateIndicatorForDestination([&] { ++second; });
    settle(2);
    expectMarks(1);
    // Its block runs once the second answer was read, later on a loaded machine.
    EXPECT_TRUE(rltest::runUntil([&] { return second > 0; }, 10, "the second caller's block"));
    EXPECT_EQ(second, 1);
    becomeActive();
    settle(3);
    expectMarks(2);
    EXPECT_EQ(second, 1);
}

// A missing date marks only while nothing has been stored, so a new user still sees the hint. A
// failed or unreadable answer does not mark, whether or not a date is stored.
TEST_F(UpdateIndicator, FailuresAndAnswersWithoutADate) {
    struct Case {
        const char* what;
        rltest::ApiFixture::Reply reply;
        bool dateStored;
        int expectedMarks;
    };
    const std::vector<Case> cases = {
        {"failure, nothing seen yet", rltest::ApiFixture::Reply::withStatus(500), false, 0},
        {"failure, seen before", rltest::ApiFixture::Reply::withStatus(500), true, 0},
        {"no date, nothing seen yet", rltest::ApiFixture::Reply::json({{"other", 1}}), false, 1},
        {"no date, seen before", rltest::ApiFixture::Reply::json({{"other", 1}}), true, 0},
        {"not JSON", rltest::ApiFixture::Reply::text("<html>", "text/html"), false, 0},
    };
    for (const auto& c : cases) {
        auto defaults = core::UserDefaults::standardUserDefaults();
        if (c.dateStored)
            defaults->setDate(core::Date(500), RLDestinationUpdateDateKey);
        else
            defaults->removeObjectForKey(RLDestinationUpdateDateKey);
        api.on("GET", "/destination/last_modified/", c.reply);
        marks = 0;
        // Requests add up over the cases, so each one waits for one more than the count at its
        // start.
        size_t before = api.requestCount();
        RLUpdateIndicatorService::updateIndicatorForDestination(mark);
        settle(before + 1);
        SCOPED_TRACE(c.what);
        expectMarks(c.expectedMarks);
    }
}

TEST_F(UpdateIndicator, TheTabletNeitherAsksNorMarks) {
    core::Device::setIdiom(core::Idiom::Pad);
    RLUpdateIndicatorService::updateIndicatorForDestination(mark);
    RLUpdateIndicatorService::updateHolidayForStroll(mark);
    RLUpdateIndicatorService::updateOffMapForDestination(mark, "12");
    RLUpdateIndicatorService::setIndicatorForDestination();
    becomeActive();
    // Time for a request to show itself. Checking at once would pass even if one were about to be
    // sent.
    rltest::runUntil([] { return false; }, 0.3);
    EXPECT_EQ(api.requestCount(), 0u);
    EXPECT_EQ(marks, 0);
}

TEST_F(UpdateIndicator, TheTravelProductsCheckRemembersTheServersDate) {
    RLUpdateIndicatorService::updateHolidayForStroll(mark);
    settle(1);
    expectMarks(1);
    RLUpdateIndicatorService::setHolidayForStroll();
    // Marking as seen asks the server again, although the first check has already read a date, so
    // the second request belongs to this call.
    settle(2);
    EXPECT_EQ(api.requestsTo("/tp/last_modified/").size(), 2u);
    // 1000 plus the 7 seconds that serverDate() adds for this address.
    expectSeen(RLStrollHolidayUpdateDateKey, 1007);
    becomeActive();
    settle(3);
    expectMarks(1);
}

TEST_F(UpdateIndicator, PlaceFlagsAreSetOncePerPlace) {
    for (int round = 0; round < 2; ++round) {
        marks = 0;
        RLUpdateIndicatorService::updateOffMapForDestination(mark, "12");
        RLUpdateIndicatorService::updateHolidayForDestination(mark, "12");
        // Place flags are purely local: the blocks run inside the calls, with no waiting. The
        // first round marks for both sections, the second for neither, because both flags were set
        // in between.
        EXPECT_EQ(marks, round == 0 ? 2 : 0);
        RLUpdateIndicatorService::setOffMapForDestination("12");
        RLUpdateIndicatorService::setHolidayForDestination("12");
    }
    // The key is the place's id, an underscore and the name of the flag, and the value is a fixed
    // word instead of a date. Place 13 has no such key and therefore still marks.
    EXPECT_EQ(core::UserDefaults::standardUserDefaults()->stringForKey("12_RLDestinationOffMapUpdateDateKey"), "have");
    marks = 0;
    RLUpdateIndicatorService::updateOffMapForDestination(mark, "13");
    expectMarks(1);
}

}  // namespace
