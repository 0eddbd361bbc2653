#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/core/TimeZone.h"
#include "tests/support/TempHome.h"

using core::Date;
using core::TimeZone;

namespace {

TimeZone namedZone(const char* name) {
    auto z = TimeZone::timeZoneWithName(name);
    EXPECT_TRUE(z.has_value()) << name;
    return z.value_or(TimeZone::utc());
}

TimeZone fixedZone(int seconds) {
    auto z = TimeZone::timeZoneForSecondsFromGMT(seconds);
    EXPECT_TRUE(z.has_value()) << seconds;
    return z.value_or(TimeZone::utc());
}

// The number a compact zone holds: equal zones must hold the same one.
uint32_t numberOf(const core::CompactOptionalTimeZone& zone) {
    uint32_t number;
    std::memcpy(&number, &zone, sizeof number);
    return number;
}

// "GMT+0530" for 19800: what timeZoneForSecondsFromGMT names an offset.
std::string fixedName(int seconds) {
    const int minutes = std::abs(seconds) / 60;
    char name[16];
    std::snprintf(name, sizeof name, "GMT%c%02d%02d", seconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return name;
}

// Daylight-saving changes of 2014 (UTC instants).
constexpr double kNewYorkSpring = 1394348400;  // 2014-03-09 07:00 UTC
constexpr double kNewYorkFall = 1414908000;    // 2014-11-02 06:00 UTC
constexpr double kBerlinSpring = 1396141200;   // 2014-03-30 01:00 UTC
constexpr double kBerlinFall = 1414285200;     // 2014-10-26 01:00 UTC

}  // namespace

class TimeZoneTest : public ::testing::Test {
protected:
    rltest::TempHome home;
};

TEST_F(TimeZoneTest, OffsetsAndAbbreviationsFollowDaylightSaving) {
    struct Case {
        const char* zone;
        double at;
        int offset;
        const char* abbreviation;
        bool daylight;
    };
    const Case cases[] = {
        {"America/New_York", kNewYorkSpring - 1, -18000, "EST", false},
        {"America/New_York", kNewYorkSpring, -14400, "EDT", true},
        {"America/New_York", kNewYorkFall - 1, -14400, "EDT", true},
        {"America/New_York", kNewYorkFall, -18000, "EST", false},
        {"Europe/Berlin", kBerlinSpring - 1, 3600, "GMT+1", false},
        {"Europe/Berlin", kBerlinSpring, 7200, "GMT+2", true},
        {"Europe/Berlin", kBerlinFall - 1, 7200, "GMT+2", true},
        {"Europe/Berlin", kBerlinFall, 3600, "GMT+1", false},
        {"Asia/Shanghai", kNewYorkSpring, 28800, "GMT+8", false},
        {"Asia/Shanghai", kBerlinFall - 86400 * 100, 28800, "GMT+8", false},
        {"Asia/Kolkata", kNewYorkSpring, 19800, "GMT+5:30", false},
        {"UTC", kNewYorkSpring, 0, "UTC", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " at " + std::to_string(c.at));
        TimeZone z = namedZone(c.zone);
        EXPECT_EQ(z.name(), c.zone);
        EXPECT_EQ(z.secondsFromGMT(Date(c.at)), c.offset);
        EXPECT_EQ(z.abbreviation(Date(c.at)), c.abbreviation);
        EXPECT_EQ(z.isDaylightSavingTimeForDate(Date(c.at)), c.daylight);
        EXPECT_EQ(z.daylightSavingTimeOffsetForDate(Date(c.at)), c.daylight ? 3600 : 0);
    }
}

TEST_F(TimeZoneTest, NextTransitionIsTheNextChangeOfOffset) {
    EXPECT_EQ(namedZone("America/New_York").nextDaylightSavingTimeTransitionAfterDate(Date(kNewYorkSpring)),
              Date(kNewYorkFall));
    EXPECT_EQ(namedZone("Europe/Berlin").nextDaylightSavingTimeTransitionAfterDate(Date(kBerlinSpring - 86400)),
              Date(kBerlinSpring));
    // China has kept one offset since 1991.
    EXPECT_EQ(namedZone("Asia/Shanghai").nextDaylightSavingTimeTransitionAfterDate(Date(kNewYorkSpring)), std::nullopt);
}

TEST_F(TimeZoneTest, DescriptionGivesNameAbbreviationAndOffset) {
    EXPECT_EQ(namedZone("America/New_York").descriptionAtDate(Date(kNewYorkSpring)),
              "America/New_York (EDT) offset -14400");
    EXPECT_EQ(namedZone("America/New_York").descriptionAtDate(Date(kNewYorkFall)), "America/New_York (EST) offset -18000");
    EXPECT_EQ(namedZone("Asia/Shanghai").descriptionAtDate(Date(0)), "Asia/Shanghai (GMT+8) offset 28800");
    // Without a date the description is for now, which the loop's clock decides.
    core::RunLoop::main().setNow(kBerlinSpring);
    EXPECT_EQ(namedZone("Europe/Berlin").description(), "Europe/Berlin (GMT+2) offset 7200");
}

TEST_F(TimeZoneTest, UnknownOrMalformedNamesGiveNoZone) {
    const std::string names[] = {"",
                                 "Nowhere/Foo",
                                 "asia/shanghai ",
                                 "Etc/Unknown",
                                 "../../etc/passwd",
                                 std::string("Asia/Shanghai\0x", 15),
                                 "\xff\xfe\xfd",
                                 std::string(10000, 'A')};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 40));
        EXPECT_EQ(TimeZone::timeZoneWithName(name), std::nullopt);
    }
}

TEST_F(TimeZoneTest, FixedOffsetZonesAreNamedByTheirOffset) {
    struct Case {
        int seconds;
        const char* name;
    };
    for (Case c : {Case{28800, "GMT+0800"}, Case{-12600, "GMT-0330"}, Case{0, "GMT+0000"}}) {
        auto z = TimeZone::timeZoneForSecondsFromGMT(c.seconds);
        ASSERT_TRUE(z);
        EXPECT_EQ(z->name(), c.name);
        EXPECT_EQ(z->secondsFromGMT(Date(kNewYorkSpring)), c.seconds);
        EXPECT_FALSE(z->nextDaylightSavingTimeTransitionAfterDate(Date(0)).has_value());
    }
    EXPECT_EQ(TimeZone::timeZoneForSecondsFromGMT(19 * 3600), std::nullopt);
    EXPECT_EQ(TimeZone::timeZoneForSecondsFromGMT(-19 * 3600), std::nullopt);
}

TEST_F(TimeZoneTest, DefaultFollowsSystemUntilSetAndResetForgetsBoth) {
    TimeZone host = TimeZone::systemTimeZone();
    EXPECT_EQ(TimeZone::defaultTimeZone(), host);

    TimeZone::setSystemTimeZone(namedZone("Asia/Shanghai"));
    EXPECT_EQ(TimeZone::systemTimeZone().name(), "Asia/Shanghai");
    EXPECT_EQ(TimeZone::defaultTimeZone().name(), "Asia/Shanghai");

    TimeZone::setDefaultTimeZone(namedZone("Europe/Berlin"));
    EXPECT_EQ(TimeZone::defaultTimeZone().name(), "Europe/Berlin");
    EXPECT_EQ(TimeZone::localTimeZone().name(), "Europe/Berlin");
    EXPECT_EQ(TimeZone::systemTimeZone().name(), "Asia/Shanghai");

    core::resetProcessState();
    EXPECT_EQ(TimeZone::systemTimeZone(), host);
    EXPECT_EQ(TimeZone::defaultTimeZone(), host);
}

TEST_F(TimeZoneTest, KnownNamesAllOpen) {
    auto names = TimeZone::knownTimeZoneNames();
    ASSERT_GT(names.size(), 300u);
    for (const char* expected : {"America/New_York", "Asia/Shanghai", "Europe/Berlin"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    for (const std::string& name : names) EXPECT_TRUE(TimeZone::timeZoneWithName(name).has_value()) << name;
}

// The compact optional zone reads, converts and compares exactly as the
// std::optional it came from, across a table of values.
TEST(CompactOptionalTimeZoneTest, ReadsAndComparesLikeTheOptional) {
    const std::vector<std::optional<TimeZone>> values = {std::nullopt, TimeZone::utc(), namedZone("Asia/Tokyo"),
                                                         namedZone("Europe/London")};
    for (const auto& a : values) {
        const core::CompactOptionalTimeZone compact = a;
        const std::string label = a ? a->name() : "none";
        EXPECT_EQ(compact.has_value(), a.has_value()) << label;
        EXPECT_EQ(bool(compact), a.has_value()) << label;
        EXPECT_EQ(std::optional<TimeZone>(compact), a) << label;
        EXPECT_EQ(compact == std::nullopt, !a) << label;
        EXPECT_EQ(compact.value_or(namedZone("America/New_York")).name(),
                  a ? a->name() : std::string("America/New_York"))
            << label;
        if (a) {
            EXPECT_EQ(compact->name(), a->name());
            EXPECT_EQ((*compact).secondsFromGMT(Date(0)), a->secondsFromGMT(Date(0)));
            EXPECT_TRUE(compact == *a);
        } else {
            EXPECT_THROW(compact.value(), std::bad_optional_access);
        }
        for (const auto& b : values) {
            const core::CompactOptionalTimeZone other = b;
            EXPECT_EQ(compact == other, a == b) << label;
            EXPECT_EQ(compact == b, a == b) << label;
        }
    }
    core::CompactOptionalTimeZone zone = TimeZone::utc();
    zone = std::nullopt;
    EXPECT_FALSE(zone.has_value());
    zone.emplace(namedZone("Asia/Tokyo"));
    EXPECT_EQ(zone->name(), "Asia/Tokyo");
    zone.reset();
    EXPECT_FALSE(zone);
}

// Compact zones point at one kept copy per name and rules: zones made apart
// share it, zones of one name but other rules do not, and what a compact zone
// reads stays valid after every zone it was made from is gone.
TEST(CompactOptionalTimeZoneTest, EqualZonesShareOneKeptCopy) {
    struct Case {
        const char* label;
        std::optional<TimeZone> a, b;
        bool shared;
    };
    const std::vector<Case> cases = {
        {"same name twice", namedZone("Asia/Shanghai"), namedZone("Asia/Shanghai"), true},
        {"same fixed offset made twice", TimeZone::timeZoneForSecondsFromGMT(8 * 3600),
         TimeZone::timeZoneForSecondsFromGMT(8 * 3600), true},
        {"other names", namedZone("Asia/Shanghai"), namedZone("Asia/Tokyo"), false},
        // Both are named "GMT+0800"; the seconds tell them apart.
        {"same name, other offset", TimeZone::timeZoneForSecondsFromGMT(8 * 3600),
         TimeZone::timeZoneForSecondsFromGMT(8 * 3600 + 30), false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.a && c.b) << c.label;
        const core::CompactOptionalTimeZone a = c.a, b = c.b;
        EXPECT_EQ(&*a == &*b, c.shared) << c.label;
        EXPECT_EQ(a->secondsFromGMT(Date(0)), c.a->secondsFromGMT(Date(0))) << c.label;
        EXPECT_EQ(b->secondsFromGMT(Date(0)), c.b->secondsFromGMT(Date(0))) << c.label;
        EXPECT_EQ(b->name(), c.b->name()) << c.label;
    }

    core::CompactOptionalTimeZone kept;
    {
        auto made = TimeZone::timeZoneForSecondsFromGMT(-(5 * 3600 + 17 * 60));
        ASSERT_TRUE(made);
        kept = *made;
    }
    EXPECT_EQ(kept->name(), "GMT-0517");
    EXPECT_EQ(kept->secondsFromGMT(Date(0)), -(5 * 3600 + 17 * 60));
    const core::CompactOptionalTimeZone unknown = TimeZone::timeZoneWithName("Nowhere/Atlantis");
    EXPECT_FALSE(unknown);
}

// Threads making compact zones of the same zones at once all get the same copy of each.
TEST(CompactOptionalTimeZoneTest, ThreadsShareTheKeptCopies) {
    constexpr int kThreads = 8;
    constexpr int kOffsets = 40;
    // Fixed-offset zones never asked for before: each thread makes its own of every one.
    const int base = 3 * 3600 + 7;
    std::vector<std::vector<const TimeZone*>> seen(kThreads, std::vector<const TimeZone*>(kOffsets));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kOffsets; ++i) {
                const int offset = base + ((i + t) % kOffsets) * 60;
                const core::CompactOptionalTimeZone zone = TimeZone::timeZoneForSecondsFromGMT(offset);
                seen[t][(i + t) % kOffsets] = &*zone;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < kOffsets; ++i) {
        ASSERT_NE(seen[0][i], nullptr);
        EXPECT_EQ(seen[0][i]->secondsFromGMT(Date(0)), base + i * 60) << i;
        for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t][i], seen[0][i]) << "thread " << t << ", zone " << i;
    }
}

// Threads interning the same zones at the same moment get one number per
// zone, and each reads back that zone: one shared zone per name, and fixed
// offsets each thread makes for itself.
TEST(CompactOptionalTimeZoneTest, ZonesInternedAtOnceGetOneNumber) {
    constexpr int kThreads = 8;
    const char* const names[] = {"Pacific/Chatham", "America/St_Johns", "Asia/Kathmandu", "Australia/Eucla"};
    constexpr int kNames = 4;
    constexpr int kOffsets = 30;
    const int base = -(9 * 3600 + 23);  // odd seconds: zones no other test makes
    auto offsetAt = [&](int i) { return base + i * 60; };
    std::vector<std::vector<core::CompactOptionalTimeZone>> seen(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<TimeZone> zones;
            for (const char* name : names) zones.push_back(*TimeZone::timeZoneWithName(name));
            for (int i = 0; i < kOffsets; ++i) zones.push_back(*TimeZone::timeZoneForSecondsFromGMT(offsetAt(i)));
            start.arrive_and_wait();
            for (const TimeZone& zone : zones) seen[t].emplace_back(zone);
        });
    }
    for (auto& thread : threads) thread.join();
    ASSERT_EQ(seen[0].size(), size_t(kNames + kOffsets));
    for (int i = 0; i < kNames + kOffsets; ++i) {
        const std::string name = i < kNames ? names[i] : fixedName(offsetAt(i - kNames));
        const int offset = i < kNames ? namedZone(names[i]).secondsFromGMT(Date(0)) : offsetAt(i - kNames);
        for (int t = 0; t < kThreads; ++t) {
            const auto& zone = seen[t][i];
            ASSERT_TRUE(zone) << name;
            EXPECT_EQ(numberOf(zone), numberOf(seen[0][i])) << name << ", thread " << t;
            EXPECT_EQ(zone->name(), name);
            EXPECT_EQ(zone->secondsFromGMT(Date(0)), offset) << name;
        }
    }
}

// Compact zones made and read on worker threads while other threads intern
// new zones, and zones just interned read on threads that did not intern
// them: the table grows by chunks under the readers.
TEST(CompactOptionalTimeZoneTest, ReadsRightWhileTheTableGrows) {
    constexpr int kNew = 1500;  // several chunks' worth
    const int base = 5 * 3600 + 41;
    auto offsetAt = [&](int i) { return base + i * 7; };
    std::vector<core::CompactOptionalTimeZone> made(kNew);
    std::atomic<int> published{0};
    std::thread interner([&] {
        for (int i = 0; i < kNew; ++i) {
            made[i] = fixedZone(offsetAt(i));
            published.store(i + 1, std::memory_order_release);
        }
    });

    constexpr int kReaders = 3;
    const char* const names[] = {"Europe/Lisbon", "America/Caracas", "Asia/Yangon", "Africa/Nairobi"};
    std::vector<int> faults(kReaders);
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&, r] {
            int& fault = faults[r];
            int done = 0;
            for (int round = 0; done < kNew; ++round) {
                done = published.load(std::memory_order_acquire);
                // The newest zones the interner has handed out.
                for (int i = std::max(0, done - 8); i < done; ++i) {
                    if (made[i]->secondsFromGMT(Date(0)) != offsetAt(i) || made[i]->name() != fixedName(offsetAt(i)))
                        ++fault;
                }
                // Zones of its own: named ones, and new fixed offsets interned beside the interner.
                const char* name = names[round % 4];
                const core::CompactOptionalTimeZone own = *TimeZone::timeZoneWithName(name);
                if (own->name() != name) ++fault;
                const int offset = -(2 * 3600 + 13 + (round % 400) * 60 + r * 3);
                const core::CompactOptionalTimeZone fixed = TimeZone::timeZoneForSecondsFromGMT(offset);
                if (fixed->secondsFromGMT(Date(0)) != offset || fixed->name() != fixedName(offset)) ++fault;
            }
        });
    }
    interner.join();
    for (auto& reader : readers) reader.join();
    for (int r = 0; r < kReaders; ++r) EXPECT_EQ(faults[r], 0) << "reader " << r;
    for (int i = 0; i < kNew; ++i) {
        ASSERT_TRUE(made[i]);
        EXPECT_EQ(made[i]->secondsFromGMT(Date(0)), offsetAt(i)) << i;
    }
}

// Every whole-minute offset the factory makes (some thousands of zones, many
// chunks of the table): each keeps its own number, reads back its own name
// and offset, and gets the same number when made again.
TEST(CompactOptionalTimeZoneTest, ManyZonesKeepDistinctNumbers) {
    std::vector<int> offsets;
    for (int minutes = -18 * 60; minutes <= 18 * 60; ++minutes) offsets.push_back(minutes * 60);
    std::vector<core::CompactOptionalTimeZone> compact;
    for (int offset : offsets) compact.emplace_back(fixedZone(offset));
    std::set<uint32_t> numbers;
    std::set<const TimeZone*> copies;
    for (size_t i = 0; i < offsets.size(); ++i) {
        SCOPED_TRACE(offsets[i]);
        ASSERT_TRUE(compact[i]);
        numbers.insert(numberOf(compact[i]));
        copies.insert(&*compact[i]);
        EXPECT_EQ(compact[i]->name(), fixedName(offsets[i]));
        EXPECT_EQ(compact[i]->secondsFromGMT(Date(0)), offsets[i]);
        const core::CompactOptionalTimeZone again = fixedZone(offsets[i]);
        EXPECT_EQ(numberOf(again), numberOf(compact[i]));
        EXPECT_TRUE(again == compact[i]);
        if (i > 0) {
            EXPECT_FALSE(compact[i] == compact[i - 1]);
        }
    }
    EXPECT_EQ(numbers.size(), offsets.size());
    EXPECT_EQ(copies.size(), offsets.size());
    EXPECT_EQ(numbers.count(0), 0u);
}
