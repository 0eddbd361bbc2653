// Reading a resumed trip's answer a slice at a time on the main loop: the
// trip comes out as read at once, other work runs between the slices, an
// answer beyond what a trip holds is refused before anything is read, and a
// cancelled reading says nothing more.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraResumedTripReader.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/RunLoop.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using Reader = OstraResumedTripReader;
using Outcome = Reader::Outcome;

// A reading of a whole trip's points ends in seconds, but in tens of them under
// the sanitizers on a busy machine: the bound only catches a hang.
constexpr double kReadingWait = 120;

class ResumedTripReading : public ::testing::Test {
protected:
    void SetUp() override { core::RunLoop::main().useVirtualClock(1400000000); }

    // `days` days of `perDay` text waypoints, `rows` track-point rows (every
    // tenth one a text, so some rows are objects), a flight and a stay.
    static Json answer(int days, int perDay, int rows) {
        Json dayList = Json::array();
        uint64_t id = 1;
        for (int d = 0; d < days; ++d) {
            Json waypoints = Json::array();
            for (int i = 0; i < perDay; ++i, ++id)
                waypoints.push_back({{"id", id}, {"text", "note " + std::to_string(id)}, {"date_added", 1400000000 + id * 60}});
            dayList.push_back({{"day", d + 1}, {"date", "2014-05-1" + std::to_string(d)}, {"waypoints", waypoints}});
        }
        Json track = Json::array();
        for (int i = 0; i < rows; ++i)
            track.push_back({100000 + i, 91.1, 29.6, 91.09, 29.59, i % 10 == 0 ? "on the road" : "", "",
                             1400000030 + i * 7, 0});
        return {{"waypoints", {{"id", 900}, {"name", "Long road"}, {"days", dayList}}},
                {"flights", {{"items", Json::array({{{"id", 31}, {"departure_date", "2014-05-10"}}})}}},
                {"hotels", {{"items", Json::array({{{"id", 41}, {"hotel", {{"id", 400}, {"name", "Inn"}}}}})}}},
                {"trackpoints", {{"trackpoints", track}}}};
    }

    // What a reading ended with.
    struct Ending {
        std::optional<Outcome> outcome;
        std::shared_ptr<OstraTrip> trip;
        int calls = 0;
    };
    static Reader::Done recordInto(Ending& ending) {
        return [&ending](Outcome outcome, std::shared_ptr<OstraTrip> trip) {
            ending.outcome = outcome;
            ending.trip = std::move(trip);
            ++ending.calls;
        };
    }

    rltest::TempHome home;
};

// The ids of a trip's points in order, and the days' sizes.
std::vector<uint64_t> pointIds(OstraTrip& trip) {
    std::vector<uint64_t> ids;
    for (size_t i = 0; i < trip.points.size(); ++i) ids.push_back(trip.points.remoteIdAt(i));
    return ids;
}

std::vector<size_t> daySizes(const OstraTrip& trip) {
    std::vector<size_t> sizes;
    for (const auto& day : trip.days) sizes.push_back(day.waypoints.size());
    return sizes;
}

TEST_F(ResumedTripReading, SlicesYieldToTheMainLoopAndGiveTheTripReadAtOnce) {
    struct Case {
        const char* what;
        Reader::SliceSizes sizes;
    };
    const Case cases[] = {
        {"small slices, a day over several", {7, 90}},
        {"a slice per step", {1000, 1000}},
    };
    const Json whole = answer(3, 25, 400);
    auto expected = Reader::readWhole(whole);
    ASSERT_TRUE(expected);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ending ending;
        auto reader = Reader::start(whole, recordInto(ending), c.sizes);
        EXPECT_EQ(reader->slicesRead(), 0u) << "nothing is read in the caller's turn";
        // Other work keeps its turn: a task that posts itself again sees the
        // reading at every stage, not only before and after it.
        std::vector<size_t> seen;
        std::function<void()> other = [&] {
            seen.push_back(reader->slicesRead());
            if (!reader->finished()) core::dispatchMain(other);
        };
        core::dispatchMain(other);
        ASSERT_TRUE(rltest::runUntil([&] { return ending.calls > 0; }, kReadingWait, "the reading"));
        rltest::drain();
        ASSERT_EQ(ending.outcome, Outcome::Read);
        ASSERT_TRUE(ending.trip);
        EXPECT_EQ(ending.calls, 1);
        const size_t slices = reader->slicesRead();
        EXPECT_GT(slices, 6u) << "check, trip, days, flights, stays, rows, merge and links";
        for (size_t n = 1; n < slices; ++n)
            EXPECT_NE(std::find(seen.begin(), seen.end(), n), seen.end()) << "other work ran after slice " << n;

        auto& trip = *ending.trip;
        EXPECT_EQ(trip.travelId, 900u);
        EXPECT_EQ(trip.name(), "Long road");
        EXPECT_EQ(pointIds(trip), pointIds(*expected));
        EXPECT_EQ(daySizes(trip), daySizes(*expected));
        EXPECT_EQ(daySizes(trip), (std::vector<size_t>{25, 25, 25}));
        EXPECT_EQ(trip.trackpoints.size(), 400u);
        ASSERT_EQ(trip.flies.size(), 1u);
        ASSERT_EQ(trip.sleeps.size(), 1u);
        EXPECT_EQ(trip.sleeps[0]->remoteId, 41u);
        ASSERT_TRUE(trip.dictionayValue);
        EXPECT_EQ((*trip.dictionayValue)["days"].size(), 3u) << "the trip keeps its dictionary whole";
    }
}

TEST_F(ResumedTripReading, SlicedMergingGivesThePointsInDateOrderTiesKeepingTheirOrder) {
    // Rows out of order, one row of a day waypoint's id (the same point), a
    // first row without an id (dropped), and a row dated as a waypoint.
    Json whole = answer(2, 10, 0);
    Json& track = whole["trackpoints"]["trackpoints"];
    track.push_back({0, 91.1, 29.6, 91.09, 29.59, "", "", 1400000001, 0});
    for (int i = 0; i < 3000; ++i)
        track.push_back({200000 + i, 91.1, 29.6, 91.09, 29.59, "", "", 1400000000 + ((i * 37) % 3000) * 3, 0});
    track.push_back({5, 91.1, 29.6, 91.09, 29.59, "", "", 1400000300, 0});
    // The order independently: waypoints first, then the rows, stably by date.
    struct Point {
        double date;
        uint64_t id;
    };
    std::vector<Point> expected;
    for (uint64_t id = 1; id <= 20; ++id) expected.push_back({1400000000.0 + double(id) * 60, id});
    for (int i = 0; i < 3000; ++i)
        expected.push_back({1400000000.0 + ((i * 37) % 3000) * 3, uint64_t(200000 + i)});
    std::stable_sort(expected.begin(), expected.end(), [](const Point& a, const Point& b) { return a.date < b.date; });
    std::vector<uint64_t> expectedIds;
    for (const auto& p : expected) expectedIds.push_back(p.id);

    for (const Reader::SliceSizes sizes : {Reader::SliceSizes{7, 90}, Reader::SliceSizes{500, 5000}}) {
        SCOPED_TRACE(sizes.rows);
        Ending ending;
        auto reader = Reader::start(whole, recordInto(ending), sizes);
        ASSERT_TRUE(rltest::runUntil([&] { return ending.calls > 0; }, kReadingWait, "the reading"));
        ASSERT_EQ(ending.outcome, Outcome::Read);
        EXPECT_EQ(pointIds(*ending.trip), expectedIds);
        EXPECT_EQ(ending.trip->points.rowCount(), 3000u) << "the rows stay rows";
    }
    EXPECT_EQ(pointIds(*Reader::readWhole(whole)), expectedIds);
}

TEST_F(ResumedTripReading, AnAnswerBeyondWhatATripHoldsIsRefusedBeforeItIsRead) {
    // Entries that are no waypoint and no row still count: the bound is on
    // what the answer holds, checked before anything is made of it.
    auto holding = [](size_t waypoints, size_t rows) {
        Json answer = {{"waypoints",
                        {{"id", 5},
                         {"days", Json::array({{{"day", 1}, {"waypoints", Json(std::vector<int>(waypoints, 0))}}})}}},
                       {"trackpoints", {{"trackpoints", Json(std::vector<int>(rows, 0))}}}};
        return answer;
    };
    struct Case {
        const char* what;
        Json answer;
        Outcome outcome;
    };
    const size_t most = OstraTrip::kMaxPoints;
    const Case cases[] = {
        {"as many points as a trip holds", holding(most / 2, most - most / 2), Outcome::Read},
        {"one waypoint more", holding(most / 2 + 1, most - most / 2), Outcome::TooLong},
        {"one row more", holding(0, most + 1), Outcome::TooLong},
        {"not an object", Json::array({1, 2}), Outcome::NoTrip},
        {"no trip dictionary", Json{{"trackpoints", {{"trackpoints", Json::array()}}}}, Outcome::NoTrip},
        {"a trip of \"<null>\"", Json{{"waypoints", "<null>"}}, Outcome::NoTrip},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Reader::pointsOf(c.answer) > most, c.outcome == Outcome::TooLong);
        Ending ending;
        auto reader = Reader::start(c.answer, recordInto(ending));
        ASSERT_TRUE(rltest::runUntil([&] { return ending.calls > 0; }, kReadingWait, "the reading"));
        EXPECT_EQ(ending.outcome, c.outcome);
        EXPECT_EQ(ending.trip != nullptr, c.outcome == Outcome::Read);
        if (c.outcome != Outcome::Read) {
            EXPECT_EQ(reader->slicesRead(), 1u) << "refused at the first look";
        }
        EXPECT_EQ(Reader::readWhole(c.answer) != nullptr, c.outcome == Outcome::Read);
    }
}

TEST_F(ResumedTripReading, ACancelledReadingStopsAndSaysNothing) {
    Ending ending;
    auto reader = Reader::start(answer(2, 30, 200), recordInto(ending), {5, 20});
    ASSERT_TRUE(rltest::runUntil([&] { return reader->slicesRead() >= 3; }, kReadingWait, "a few slices"));
    reader->cancel();
    const size_t read = reader->slicesRead();
    rltest::drain();
    EXPECT_EQ(reader->slicesRead(), read);
    EXPECT_FALSE(reader->finished());
    EXPECT_EQ(ending.calls, 0);
}

}  // namespace
