// The points file's journal: its format read back (records, a record cut
// short or changed, a header it does not know), and the store writing a long
// trip's saves into it: what any reader finds after each save is the trip as
// saved, the points file itself is not rewritten for a few changed points,
// and a save cut short, a journal beside another points file or a journal
// that does not fit never costs a point that was saved before.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraLocalCache.h"
#include "app/model/OstraPointsJournal.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/Files.h"
#include "platform/core/KeyedArchiver.h"
#include "tests/app/model/LocalCacheTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using localcachetest::LocalCacheTest;
namespace fs = std::filesystem;

std::shared_ptr<const std::string> text(std::string value) {
    return std::make_shared<const std::string>(std::move(value));
}

TEST(PointsJournalFormat, RecordsReadBackUntilOneIsCutShortOrChanged) {
    const pointsjournal::BaseMark base{"0a1b2c3d", 4321};
    const std::string first = pointsjournal::record(3, false, {{0, text("null,null")}, {1, text("null")}});
    const std::string second = pointsjournal::record(2, true, {});
    const std::string journal = pointsjournal::header(base, 2) + first + second;
    EXPECT_EQ(pointsjournal::record(2, true, {}, "before\n"), "before\n" + second);

    auto whole = pointsjournal::parse(journal);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->base, base);
    EXPECT_EQ(whole->runLength, 2u);
    EXPECT_FALSE(whole->torn);
    ASSERT_EQ(whole->records.size(), 2u);
    EXPECT_EQ(whole->records[0].pointCount, 3u);
    EXPECT_FALSE(whole->records[0].records);
    ASSERT_EQ(whole->records[0].runs.size(), 2u);
    EXPECT_EQ(whole->records[0].runs[0].first, 0u);
    EXPECT_EQ(whole->records[0].runs[0].second, "null,null");
    EXPECT_EQ(whole->records[0].runs[1].second, "null");
    EXPECT_EQ(whole->records[1].pointCount, 2u);
    EXPECT_TRUE(whole->records[1].records);

    struct Case {
        const char* name;
        std::string text;
        size_t records;
    };
    std::string changed = journal;
    changed[pointsjournal::header(base, 2).size() + first.size() - 3] = 'X';  // inside the first body
    const std::vector<Case> cases = {
        {"cut inside the second record", journal.substr(0, journal.size() - 3), 1},
        {"cut inside the first record's frame", journal.substr(0, pointsjournal::header(base, 2).size() + 4), 0},
        {"a byte of the first record changed", changed, 0},
        {"garbage after the records", journal + "@zz", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = pointsjournal::parse(c.text);
        ASSERT_TRUE(parsed);
        EXPECT_TRUE(parsed->torn);
        EXPECT_EQ(parsed->records.size(), c.records);
    }
    for (const std::string& bad :
         {std::string(), std::string("RLPointsJournal 2 0a1b2c3d 1 2\n"), std::string("RLPointsJournal 1 0a1b 1 2\n"),
          std::string("RLPointsJournal 1 0a1b2c3d 1 0\n")})
        EXPECT_FALSE(pointsjournal::parse(bad)) << bad;
    EXPECT_EQ(pointsjournal::pointsFileNameOf("1234.journal"), std::optional<std::string>("1234"));
    EXPECT_FALSE(pointsjournal::pointsFileNameOf("1234"));
    EXPECT_FALSE(pointsjournal::pointsFileNameOf(".journal"));
}

// The store reads a journal from its file a record at a time: it must find
// what parsing the whole text finds, however the file ends.
TEST(PointsJournalFormat, TheFileReaderFindsWhatTheWholeTextHolds) {
    rltest::TempHome home;
    const auto path = home.root() / "12.journal";
    const pointsjournal::BaseMark base{"0a1b2c3d", 4321};
    const std::string head = pointsjournal::header(base, 2);
    const std::string first = pointsjournal::record(3, false, {{0, text("null,null")}, {1, text("null")}});
    const std::string second = pointsjournal::record(2, true, {{0, text(std::string(5000, 'x'))}});
    const std::string journal = head + first + second;
    std::string changed = journal;
    changed[head.size() + first.size() - 3] = 'X';
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"whole", journal},
        {"header only", head},
        {"cut inside the second record", journal.substr(0, journal.size() - 3)},
        {"cut inside the first record's frame", journal.substr(0, head.size() + 4)},
        {"a byte of the first record changed", changed},
        {"garbage after the records", journal + "@zz"},
        {"a length past the file", head + "@00000000 99999\nabc\n"},
        {"a length that overflows", head + "@00000000 18446744073709551615\nabc\n"},
        {"a frame without its newline", head + "@00000000 3"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(core::writeAtomically(path, bytes).ok());
        auto whole = pointsjournal::parse(bytes);
        ASSERT_TRUE(whole);
        auto reader = pointsjournal::Reader::open(path);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->base(), whole->base);
        EXPECT_EQ(reader->runLength(), whole->runLength);
        pointsjournal::Record record;
        for (const auto& expected : whole->records) {
            ASSERT_TRUE(reader->next(record));
            EXPECT_EQ(record.pointCount, expected.pointCount);
            EXPECT_EQ(record.records, expected.records);
            EXPECT_EQ(record.runs, expected.runs);
        }
        EXPECT_FALSE(reader->next(record));
        EXPECT_EQ(reader->torn(), whole->torn);
    }
    for (const std::string& bad : {std::string(), std::string("RLPointsJournal 2 0a1b2c3d 1 2\n"),
                                  std::string("RLPointsJournal 1 0a1b2c3d 4321")}) {
        ASSERT_TRUE(core::writeAtomically(path, bad).ok());
        EXPECT_FALSE(pointsjournal::Reader::open(path)) << bad;
    }
    EXPECT_FALSE(pointsjournal::Reader::open(home.root() / "missing.journal"));
}

TEST(PointsJournalFormat, AWholeRecordThatDoesNotFitThePointsIsAnError) {
    auto point = std::make_shared<OstraWaypoint>();
    point->localId = "1-device-1";
    auto archive = core::KeyedArchiver::archivedDataWithRootObject(point);
    ASSERT_TRUE(archive.ok());
    const std::string document(archive->begin(), archive->end());
    const auto head = document.find("\"root\":") + 7;
    const auto end = document.find(",\"$checksum\"");
    const std::string one = document.substr(head, end - head - 1);  // the point's object
    const bool records = document.find("\"$records\":") != std::string::npos;

    struct Case {
        const char* name;
        std::vector<std::pair<size_t, std::string>> runs;
        size_t count;
        size_t before;  // points before the record
        bool fits;
    };
    const std::vector<Case> cases = {
        {"a run replaced", {{0, one + "," + one}}, 3, 3, true},
        {"points added in a new run", {{1, one}}, 3, 2, true},
        {"points cut off", {}, 1, 3, true},
        {"a run past the count", {{2, one}}, 3, 3, false},
        {"a run of the wrong length", {{0, one}}, 3, 3, false},
        {"a new run not written", {}, 5, 3, false},
        {"a run that is not a point", {{0, "1,2"}}, 3, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<pointsjournal::Run> runs;
        for (const auto& [index, run] : c.runs) runs.push_back({index, text(run)});
        // The parsed journal views its text: the text outlives it.
        const std::string bytes =
            pointsjournal::header({"00000000", 1}, 2) + pointsjournal::record(c.count, records, runs);
        auto journal = pointsjournal::parse(bytes);
        ASSERT_TRUE(journal);
        std::vector<std::shared_ptr<OstraWaypoint>> points(c.before);
        for (auto& p : points) p = std::make_shared<OstraWaypoint>();
        const auto before = points;
        auto applied = pointsjournal::apply(*journal, points);
        EXPECT_EQ(applied.ok(), c.fits);
        if (!c.fits) {
            EXPECT_EQ(points, before);  // as after the last record that fitted
            continue;
        }
        ASSERT_EQ(points.size(), c.count);
        for (const auto& [index, run] : c.runs)
            for (size_t i = index * 2; i < std::min(c.count, index * 2 + 2); ++i)
                EXPECT_EQ(points[i]->localId, "1-device-1") << i;
    }
}

// A store whose every points file gets a journal, over a trip of track points.
class JournalStoreTest : public LocalCacheTest {
protected:
    static constexpr int kPoints = 2000;  // 32 runs: a few changed runs stay well under half the file
    void SetUp() override {
        LocalCacheTest::SetUp();
        cache->setJournalFrom(0);
        for (int i = 0; i < kPoints; ++i) trip->points.push_back(point(i));
    }
    static std::shared_ptr<OstraWaypoint> point(int n) {
        auto w = plainPoint(12, n, n % 50 == 7 ? 2 : 3, 1000 + n);
        w->lastModified = w->date;
        return w;
    }
    // What a reader must find: each point's id, note and sync date.
    static std::vector<std::string> summary(const std::vector<std::shared_ptr<OstraWaypoint>>& points) {
        std::vector<std::string> lines;
        for (const auto& p : points)
            lines.push_back(p->localId + "|" + p->note.value_or("-") + "|" +
                            (p->syncDate ? std::to_string(p->syncDate->timeIntervalSince1970()) : "-"));
        return lines;
    }
    // What a new process would read.
    std::vector<std::string> stored() {
        auto reader = std::make_shared<OstraLocalCache>();
        auto points = reader->pointsForTrip(12);
        return points ? summary(*points) : std::vector<std::string>{"(nothing)"};
    }
    std::string file(const fs::path& path) { return core::readText(path).value_or("(missing)"); }
    fs::path journal() const { return pointsjournal::journalPath(dataFile(12)); }
    void synced(size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) trip->points[i]->syncDate = core::Date(5000.0 + i);
    }
    // A change every time.
    void edit(size_t i) { trip->points[i]->note = "edit " + std::to_string(++edits); }
    // The store of a process started now.
    std::shared_ptr<OstraLocalCache> relaunched() {
        auto store = std::make_shared<OstraLocalCache>();
        store->setJournalFrom(0);
        store->currentTripSource = [this] { return trip; };
        return store;
    }
    int edits = 0;
};

TEST_F(JournalStoreTest, SavesOfAFewChangedPointsGoToTheJournalAndReadBackAsSaved) {
    cache->doSaveWork();  // the first save of a process writes the points file whole
    const std::string base = file(dataFile(12));
    EXPECT_FALSE(core::fileExists(journal()));
    EXPECT_EQ(stored(), summary(trip->points));

    // Each step what a sync pass, a recording or an editor does between saves.
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"a batch uploaded", [&] { synced(0, 40); }},
        {"a note edited", [&] { edit(107); }},
        {"two points swapped", [&] { std::swap(trip->points[0], trip->points[200]); }},
        {"points recorded at the end",
         [&] {
             for (int i = kPoints; i < kPoints + 30; ++i) trip->points.push_back(point(i));
         }},
        {"nothing changed", [] {}},
        {"the last points removed", [&] { trip->points.resize(kPoints - 50); }},
        {"a point replaced", [&] { trip->points[3] = point(1003); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        cache->doSaveWork();
        EXPECT_FALSE(cache->lastWriteError());
        EXPECT_EQ(file(dataFile(12)), base);  // not rewritten
        EXPECT_TRUE(core::fileExists(journal()));
        EXPECT_EQ(stored(), summary(trip->points));
    }

    // Background saves take the same way.
    synced(40, 100);
    cache->saveCurrentTripWaypoints();
    cache->waitForBackgroundSaves();
    EXPECT_EQ(file(dataFile(12)), base);
    EXPECT_EQ(stored(), summary(trip->points));
}

TEST_F(JournalStoreTest, TheFileIsWrittenWholeAgainWhenTheJournalGrowsOrPointsMove) {
    cache->doSaveWork();
    const std::string base = file(dataFile(12));
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        // Half of the points changed: as much journal as half the file.
        {"half the points changed", [&] { synced(0, kPoints / 2 + 100); }},
        {"a point listed twice", [&] { trip->points.push_back(trip->points[5]); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        edit(1);
        cache->doSaveWork();  // a journal now
        ASSERT_TRUE(core::fileExists(journal()));
        const std::string before = file(dataFile(12));

        step.change();
        cache->doSaveWork();
        EXPECT_FALSE(cache->lastWriteError());
        EXPECT_NE(file(dataFile(12)), before);
        EXPECT_FALSE(core::fileExists(journal()));
        EXPECT_EQ(stored(), summary(trip->points));
    }
    EXPECT_NE(file(dataFile(12)), base);

    // Another process (a new store) writes its first save whole.
    trip->points.pop_back();  // no point listed twice
    cache->doSaveWork();
    edit(2);
    cache->doSaveWork();
    ASSERT_TRUE(core::fileExists(journal()));
    edit(9);
    relaunched()->doSaveWork();
    EXPECT_FALSE(core::fileExists(journal()));
    EXPECT_EQ(stored(), summary(trip->points));
}

TEST_F(JournalStoreTest, ASaveCutShortCostsOnlyItsOwnChanges) {
    cache->doSaveWork();
    synced(0, 40);
    cache->doSaveWork();
    const auto saved = summary(trip->points);

    // The process dies while appending the next record: half of it is on the disk.
    synced(40, 80);
    trip->points[100]->note = "never saved";
    core::simulateCrashOnNextWrite(true);
    cache->doSaveWork();
    EXPECT_TRUE(cache->lastWriteError());
    EXPECT_EQ(stored(), saved);

    // The next save cannot append after the cut record: it writes the file whole.
    cache->doSaveWork();
    EXPECT_FALSE(cache->lastWriteError());
    EXPECT_FALSE(core::fileExists(journal()));
    EXPECT_EQ(stored(), summary(trip->points));
}

TEST_F(JournalStoreTest, AJournalBesideAnotherPointsFileOrThatDoesNotFitIsNotApplied) {
    cache->doSaveWork();
    synced(0, 40);
    cache->doSaveWork();
    const std::string oldJournal = file(journal());

    // Written whole since: the old journal put back beside it is ignored.
    edit(0);
    relaunched()->doSaveWork();
    ASSERT_FALSE(core::fileExists(journal()));
    const auto saved = summary(trip->points);
    touch(journal(), oldJournal);
    EXPECT_EQ(stored(), saved);
    EXPECT_TRUE(core::fileExists(journal()));

    // A whole record naming a run the file does not have: the points before it
    // are answered and the journal is kept aside, not lost.
    auto mark = pointsjournal::markOfFile(dataFile(12));
    ASSERT_TRUE(mark);
    touch(journal(),
          pointsjournal::header(*mark, 64) + pointsjournal::record(kPoints, false, {{kPoints, text("null")}}));
    EXPECT_EQ(stored(), saved);
    EXPECT_FALSE(core::fileExists(journal()));
    bool keptAside = false;
    for (const auto& name : core::listDirectory(home.documents() / "data"))
        keptAside = keptAside || name.starts_with("12.journal.broken-");
    EXPECT_TRUE(keptAside);
}

TEST_F(JournalStoreTest, ClearingATripTakesItsJournalAndClearingOthersKeepsIt) {
    cache->doSaveWork();
    synced(0, 40);
    cache->doSaveWork();
    ASSERT_TRUE(core::fileExists(journal()));
    const auto other = pointsjournal::journalPath(dataFile(99));
    touch(dataFile(99));
    touch(other);
    cache->storedTrips = [] {
        return core::Result<std::map<uint64_t, std::shared_ptr<OstraTrip>>>(
            std::map<uint64_t, std::shared_ptr<OstraTrip>>());
    };

    ASSERT_TRUE(cache->clearUsersNonCurrentTrips().ok());
    EXPECT_TRUE(core::fileExists(journal()));
    EXPECT_FALSE(core::fileExists(other));
    EXPECT_FALSE(core::fileExists(dataFile(99)));

    cache->clearAllForTrip(12);
    EXPECT_FALSE(core::fileExists(journal()));
    EXPECT_FALSE(core::fileExists(dataFile(12)));

    // Saved again after the clear: written whole, nothing of the old journal read.
    synced(40, 50);
    cache->doSaveWork();
    EXPECT_FALSE(core::fileExists(journal()));
    EXPECT_EQ(stored(), summary(trip->points));
}

}  // namespace

namespace {

using localcachetest::LocalCacheTest;

// Saves that name the points they changed: only those are looked at, unless
// the trip's points moved since the last snapshot or another save asked in
// the same turn named nothing.
class ChangedPointsSaveTest : public LocalCacheTest {
protected:
    void SetUp() override {
        LocalCacheTest::SetUp();
        for (int i = 0; i < 200; ++i) {
            auto point = plainPoint(12, i, 3, 1000 + i);
            point->lastModified = point->date;
            trip->points.push_back(point);
        }
        trip->points.push_back(photoPoint(12, 900, 5000));
        cache->doSaveWork();
    }
    std::optional<std::string> storedNote(size_t index) {
        auto points = std::make_shared<OstraLocalCache>()->pointsForTrip(12);
        if (!points || index >= points->size()) return std::string("(missing)");
        return (*points)[index]->note;
    }
};

TEST_F(ChangedPointsSaveTest, OnlyTheNamedPointsAreLookedAtWhileThePointsStayInPlace) {
    struct Case {
        const char* name;
        std::function<void(OstraTrip&, OstraLocalCache&)> asks;  // after point 3's note and point 150's note changed
        bool otherSaved;  // point 150's change, not named, was saved
    };
    const std::vector<Case> cases = {
        {"named only", [](OstraTrip& t, OstraLocalCache& c) { c.saveCurrentTripWaypoints({t.points[3]}); }, false},
        {"named twice and nothing",
         [](OstraTrip& t, OstraLocalCache& c) {
             c.saveCurrentTripWaypoints({t.points[3], t.points[3]});
             c.saveCurrentTripWaypoints(std::vector<std::shared_ptr<OstraWaypoint>>{});
         },
         false},
        {"a plain save in the same turn",
         [](OstraTrip& t, OstraLocalCache& c) {
             c.saveCurrentTripWaypoints({t.points[3]});
             c.saveCurrentTripWaypoints();
         },
         true},
        {"a plain save first",
         [](OstraTrip& t, OstraLocalCache& c) {
             c.saveCurrentTripWaypoints();
             c.saveCurrentTripWaypoints({t.points[3]});
         },
         true},
        {"a point added since the last snapshot",
         [](OstraTrip& t, OstraLocalCache& c) {
             t.points.push_back(plainPoint(12, 201, 3, 9000));
             c.saveCurrentTripWaypoints({t.points[3]});
         },
         true},
        {"a named point not in the trip",
         [](OstraTrip& t, OstraLocalCache& c) {
             c.saveCurrentTripWaypoints({t.points[3], plainPoint(12, 555, 3, 9000)});
         },
         true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string named = "named " + std::to_string(++round);
        const std::string other = "other " + std::to_string(round);
        trip->points[3]->note = named;
        trip->points[150]->note = other;
        c.asks(*trip, *cache);
        cache->waitForBackgroundSaves();
        EXPECT_FALSE(cache->lastWriteError());
        EXPECT_EQ(storedNote(3), std::optional<std::string>(named));
        if (c.otherSaved)
            EXPECT_EQ(storedNote(150), std::optional<std::string>(other));
        else
            EXPECT_NE(storedNote(150), std::optional<std::string>(other));
        // A plain save afterwards takes everything.
        cache->doSaveWork();
        EXPECT_EQ(storedNote(150), std::optional<std::string>(other));
    }
}

// Named points are found wherever they are, in any order: next to the last
// one found, or far from it.
TEST_F(ChangedPointsSaveTest, NamedPointsAreFoundInAnyOrderNearOrFar) {
    for (int i = 200; i < 700; ++i) {
        auto point = plainPoint(12, 1000 + i, 3, 2000 + i);
        point->lastModified = point->date;
        trip->points.push_back(point);
    }
    cache->doSaveWork();
    const std::vector<std::vector<size_t>> rounds = {
        {600, 601, 640}, {10, 650, 11, 400}, {699, 0, 350, 351, 9}, {5, 5, 600}};
    int round = 0;
    for (const auto& named : rounds) {
        SCOPED_TRACE(++round);
        const std::string note = "round " + std::to_string(round);
        std::vector<std::shared_ptr<OstraWaypoint>> points;
        for (size_t index : named) {
            trip->points[index]->note = note;
            points.push_back(trip->points[index]);
        }
        trip->points[300]->note = note;  // changed, not named: not looked at
        cache->saveCurrentTripWaypoints(points);
        cache->waitForBackgroundSaves();
        EXPECT_FALSE(cache->lastWriteError());
        for (size_t index : named) EXPECT_EQ(storedNote(index), std::optional<std::string>(note)) << index;
        EXPECT_NE(storedNote(300), std::optional<std::string>(note));
    }
}

TEST_F(ChangedPointsSaveTest, ANamedPointThatChangedItsPhotoIsLookedAtWithTheWholeTrip) {
    auto photo = trip->points.back();
    for (const char* kind : {"original", "big", "small"}) ASSERT_TRUE(core::fileExists(image("12-device-900", kind)));
    // Point 5 becomes a photo: the list of photos to write is made again from every point.
    auto& fifth = *trip->points[5];
    fifth.setType(OstraWaypointType::Photo);
    fifth.setImage(gfx::Image::fromColor({0.1, 0.2, 0.8, 1}, 320, 240));
    cache->saveCurrentTripWaypoints({trip->points[5]});
    cache->waitForBackgroundSaves();
    EXPECT_FALSE(cache->lastWriteError());
    for (const char* kind : {"original", "big", "small"})
        EXPECT_TRUE(core::fileExists(image(trip->points[5]->localId, kind))) << kind;
}

}  // namespace
