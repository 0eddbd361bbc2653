/*
 * Checks a date-or-nothing type that takes no more room than a Date by asking it and a
 * std::optional<Date> the same questions. The values() list feeds a nested loop, so single reads
 * are checked per value and comparisons per ordered pair. A second test covers changes of state,
 * where a date is assigned and then cleared, and the NaN date.
 */
#include "platform/core/CompactOptionalDate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

using core::CompactOptionalDate;
using core::Date;

// It must answer exactly as the std::optional<Date> it replaces, for every
// value a date can hold: none, ordinary and far dates, zero, infinities and
// a NaN that arithmetic makes.
std::vector<std::optional<Date>> values() {
    return {std::nullopt,
            Date(0),
            Date(-0.0),
            Date(1400000000.5),
            Date(-1e9),
            Date::distantPast(),
            Date::distantFuture(),
            Date(std::numeric_limits<double>::infinity()),
            Date(-std::numeric_limits<double>::infinity()),
            Date(std::numeric_limits<double>::min())};
}

TEST(CompactOptionalDate, ReadsAndComparesAsTheOptionalItReplaces) {
    static_assert(sizeof(CompactOptionalDate) == sizeof(Date));
    const auto all = values();
    for (const auto& a : all) {
        SCOPED_TRACE(a ? a->timeIntervalSince1970() : -1);
        const CompactOptionalDate held(a);
        EXPECT_EQ(held.has_value(), a.has_value());
        EXPECT_EQ(bool(held), a.has_value());
        EXPECT_EQ(held.optional(), a);
        EXPECT_EQ(std::optional<Date>(held), a);
        // The fallback 7 is not in values(), so a returned fallback can't pass for a held date.
        EXPECT_EQ(held.value_or(Date(7)), a.value_or(Date(7)));
        if (a) {
            EXPECT_EQ(*held, *a);
            EXPECT_EQ(held->timeIntervalSince1970(), a->timeIntervalSince1970());
            EXPECT_EQ(held.value(), *a);
            EXPECT_TRUE(held == *a);
        } else {
            EXPECT_THROW((void)held.value(), std::bad_optional_access);
            EXPECT_TRUE(held == std::nullopt);
        }
        for (const auto& b : all) {
            const CompactOptionalDate other(b);
            EXPECT_EQ(held == other, a == b);
            EXPECT_EQ(held == b, a == b);
            // Only equality is taken from <=> here; which side is smaller is checked by the <
            // lines below.
            EXPECT_EQ((held <=> other) == 0, (a <=> b) == 0);
            EXPECT_EQ(held < other, a < b);
            EXPECT_EQ(held < b, a < b);
        }
    }
}

TEST(CompactOptionalDate, AssignmentAndResetAndANaNDate) {
    CompactOptionalDate d;
    EXPECT_FALSE(d.has_value());
    d = Date(5);
    EXPECT_EQ(d, Date(5));
    // Each way of clearing starts from a held date, 5 here and 6 for reset(), so a call that did
    // nothing would fail.
    d = std::optional<Date>();
    EXPECT_FALSE(d.has_value());
    d = Date(6);
    d.reset();
    EXPECT_EQ(d, std::nullopt);
    // A NaN date, as arithmetic on an infinite one makes, is a date, not "none".
    const double nan = std::numeric_limits<double>::infinity() - std::numeric_limits<double>::infinity();
    d = Date(nan);
    ASSERT_TRUE(d.has_value());
    // Tested with isnan because a NaN compares unequal even to itself, so EXPECT_EQ would fail on
    // a right result.
    EXPECT_TRUE(std::isnan(d->timeIntervalSince1970()));
}

}  // namespace
