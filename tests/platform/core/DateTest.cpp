/*
 * Pins Date to the run loop's clock and checks its UTC text form, including times before 1970 and
 * values that are no time at all.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/core/Date.h"
#include "platform/core/RunLoop.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using core::Date;

class DateTest : public ::testing::Test {
protected:
    rltest::TempHome home;
};

TEST_F(DateTest, NowIsTheLoopClock) {
    core::RunLoop::main().setNow(1398938400.25);
    EXPECT_EQ(Date::now(), Date(1398938400.25));
    rltest::advance(90);
    EXPECT_EQ(Date::now().timeIntervalSince1970(), 1398938490.25);
    // The clock now stands at 1398938400.25 + 90 = 1398938490.25. Quarters are exact in a double,
    // so the differences can be compared for equality without a tolerance.
    EXPECT_EQ(Date(1398938400).timeIntervalSinceNow(), -90.25);
    EXPECT_EQ(Date::dateWithTimeIntervalSinceNow(-30.25), Date(1398938460));
}

TEST_F(DateTest, DescriptionIsUtcWithWholeSeconds) {
    EXPECT_EQ(Date(0).description(), "1970-01-01 00:00:00 +0000");
    EXPECT_EQ(Date(1398938400.75).description(), "2014-05-01 10:00:00 +0000");
    // Before 1970 the second still rounds down.
    EXPECT_EQ(Date(-0.5).description(), "1969-12-31 23:59:59 +0000");
    EXPECT_EQ(Date::distantPast().description(), "0001-01-01 00:00:00 +0000");
    EXPECT_EQ(Date::distantFuture().description(), "4001-01-01 00:00:00 +0000");
    EXPECT_EQ(Date(std::nan("")).description(), "invalid date");
    EXPECT_EQ(Date(HUGE_VAL).description(), "invalid date");
}
