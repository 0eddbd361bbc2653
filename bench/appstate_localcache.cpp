// The current-trip store with 2,000 photo waypoints (files already on disk)
// and 20,000 track points: how long the main loop is held by a background
// save (the snapshot it takes at the end of the turn before handing the
// write to a global queue) for a few or all points changed, against a save
// done wholly on the calling thread, and reading the points back.
// One Release run (load about 5): a save comparing every point held the loop
// 5.3 ms for 1 changed point and 6.9 ms for 500; one naming its changed
// points 0.30 and 2.1 ms (every point changed: 40 against 72 ms, where the
// named save archives each point again without the comparison's shortcuts).
//
// The first snapshot of a store archives every point, each on its own, and a
// save of a long trip may write the whole points file (two rows below, each
// with its baseline from the same run). Release, 22,000 points, medians of 5,
// four runs of each side alternating (load 0.4 to 10):
// before (a new archiver per point, its class name looked up under the
// registry's lock, a checksum made and dropped per point; the file gathered
// into one buffer of its size before the write):
//   snapshot / bulk archive of the same points: ratio 4.9, 2.4, 3.7, 2.9
//     (52-73 ms against 14-22 ms);
//   whole-file save / writing the same bytes ready in memory: 1.65, 1.67,
//     1.81, 1.51 (4.4 MB); 1.44, 1.66, 1.54, 2.09 (60,000 track points, 12.6 MB).
// after (one archiver per snapshot, emptied between points; the file written
// from its runs as they are, the checksum run over them):
//   snapshot: ratio 3.4, 2.3, 2.6, 2.4 (33-50 ms against 13-18 ms);
//   whole-file save: 1.12, 1.22, 1.25, 1.12 (4.4 MB); 1.05, 1.15, 1.27, 1.38
//     (12.6 MB).
// What the snapshot row keeps beyond archiving is the store's memory for a
// trip met the first time (each point's kept values and archived text): its
// page faults were 44% of the row's samples in a profile. `faults` (per
// save) stayed 0 on both sides here: the allocator handed the big buffer
// back from its own pool each time.
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/model/OstraLocalCache.h"
#include "app/model/OstraPointList.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "bench/RatioRows.h"
#include "bench/TripBench.h"
#include "platform/core/Files.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "tests/support/TempHome.h"

namespace {

constexpr int kPhotoWaypoints = 2000;
constexpr int kTrackpoints = 20000;

// How the trip keeps its track points: as objects (recorded in this run of
// the app) or as rows (read back at launch, or from the server's answer).
enum class Kept { Objects, Rows };

struct StoreHome {
    explicit StoreHome(int trackpoints = kTrackpoints, Kept kept = Kept::Objects) {
        trip->localId = 1400000000;
        const double t0 = 1400000000;
        trip->points.reserve(kPhotoWaypoints + trackpoints);
        rlbench::appendTrackpoints(*trip, trackpoints, t0);
        const auto photo = gfx::Image::fromColor({0.3, 0.6, 0.2, 1}, 64, 48);
        for (int i = 0; i < kPhotoWaypoints; ++i) {
            auto w = std::make_shared<OstraWaypoint>();
            w->localId = "1400000000-bench-" + std::to_string(i);
            w->setType(OstraWaypointType::Photo);
            w->date = core::Date(t0 + i * 100.0 + 5);
            w->setImage(photo);
            trip->points.push_back(std::move(w));
        }
        cache->currentTripSource = [t = trip] { return t; };
        cache->doSaveWork();  // every photo file exists from here on
        if (kept == Kept::Rows) {
            // Read back as a launch reads them, and saved once as the launch's first save does.
            if (auto read = cache->trackpoints()) trip->points = std::move(*read);
            cache->doSaveWork();
        }
    }
    rltest::TempHome home;
    std::shared_ptr<OstraTrip> trip = std::make_shared<OstraTrip>();
    std::shared_ptr<OstraLocalCache> cache = std::make_shared<OstraLocalCache>();
};

// Runs what the main loop has queued: the end of the turn takes the snapshot.
void endTheTurn() {
    while (core::RunLoop::main().runOnce()) {
    }
}

// Main-loop time of a background save (the ask, and the snapshot taken at the
// end of the turn) when `changed` points changed since the last save, as after
// one sync step: 1 (a waypoint got its server id), 500 (a batch of track
// points got their sync date), or every point. The write on the global queue,
// and the pause the store keeps after a snapshot (100 times its length, during
// which saves asked share the next snapshot), are waited out untimed.
// named=1: the save names the points it changed (as a sync step's does), so
// the snapshot looks at those only; named=0, beside it: every point is compared.
// rows=1: the track points are rows (the trip as a launch reads it back);
// the point a save changes becomes an object first. Release, changed=1,
// two runs of each side alternating (ms of main loop, named=0 | named=1):
//   before (the launch's first save made every row an object again):
//     objects 5.10 | 0.116, 4.95 | 0.108; rows 4.59 | 0.185, 4.12 | 0.121
//   after (rows stay rows; the store knows them by their serials, and a row
//   made an object since keeps its slot and archived form):
//     objects 4.90 | 0.109, 4.88 | 0.106; rows 0.87 | 0.272, 0.61 | 0.196
// A save comparing every point skips the digest of a row (it never
// changes); a save naming its points still reads every serial for the
// order, and takes in the object made from a row.
void BM_BackgroundSaveHoldsTheMainLoop(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    StoreHome home(kTrackpoints, state.range(2) != 0 ? Kept::Rows : Kept::Objects);
    const auto changed = static_cast<size_t>(state.range(0));
    const bool named = state.range(1) != 0;
    std::vector<std::shared_ptr<OstraWaypoint>> touched;
    auto& points = home.trip->points;
    double stamp = 1500000000;
    size_t next = 0;
    Clock::duration last = std::chrono::seconds(1);
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::min<Clock::duration>(105 * last, std::chrono::milliseconds(1050)));
        stamp += 1;
        touched.clear();
        for (size_t i = 0; i < changed; ++i) {
            auto& point = points[(next + i) % points.size()];
            point->syncDate = core::Date(stamp);
            touched.push_back(point);
        }
        next += changed;
        const auto start = Clock::now();
        state.ResumeTiming();
        if (named)
            home.cache->saveCurrentTripWaypoints(touched);
        else
            home.cache->saveCurrentTripWaypoints();
        endTheTurn();
        state.PauseTiming();
        last = Clock::now() - start;
        home.cache->waitForBackgroundSaves();
        endTheTurn();  // the background task's end
        state.ResumeTiming();
    }
    state.counters["points"] = kPhotoWaypoints + kTrackpoints;
}
BENCHMARK(BM_BackgroundSaveHoldsTheMainLoop)
    ->ArgNames({"changed", "named", "rows"})
    ->ArgsProduct({{1, 500, kPhotoWaypoints + kTrackpoints}, {0, 1}, {0}})
    ->Args({1, 0, 1})
    ->Args({1, 1, 1})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The whole save on the calling thread (the editors' doSaveWork).
void BM_DirectSave(benchmark::State& state) {
    StoreHome home;
    for (auto _ : state) home.cache->doSaveWork();
}
BENCHMARK(BM_DirectSave)->Unit(benchmark::kMillisecond);

// Reading the current trip's points back, as a launch does. Since its track
// points become rows as they are read (Release, 22,000 points, three runs
// alternating with the build before): 28.5-29.8 ms against 25.1-27.5, and
// some runs 42-45 ms, when the allocator gave the last read's rows back to
// the system and this virtual machine's page faults are paid again (never
// with MALLOC_TRIM_THRESHOLD_ raised).
void BM_ReadPointsBack(benchmark::State& state) {
    StoreHome home;
    for (auto _ : state) {
        auto points = home.cache->trackpoints();
        benchmark::DoNotOptimize(points);
    }
}
BENCHMARK(BM_ReadPointsBack)->Unit(benchmark::kMillisecond);

// Reading the points back at launch after many small saves: the points file
// and a journal of one record per save, grown to just under the size at
// which the next save writes the file whole again (half the points file).
// Beside it, in the same iterations, reading the same points from a points
// file without a journal: `ratio`. Release, 22,000 points, 168 records
// (2.1 MiB of journal beside a 4.3 MiB file), medians of 5, two runs of each
// side alternating: before (the journal read whole, and each record applied
// to a copy of the whole list of points, so that a record that does not fit
// leaves them as they were: records x points copies): 81 ms, ratio 3.57 and
// 3.54; after (read a record at a time; each record's runs read before any
// point is replaced, then moved in place): 37 ms, ratio 1.58 and 1.58. What
// is left is decoding the journal's runs (about half the trip's points here).
void BM_ReadPointsBackWithJournal(benchmark::State& state) {
    StoreHome home;
    const auto file = home.home.documents() / "data" / std::to_string(home.trip->localId);
    const auto journal = core::fs::path(file.string() + ".journal");
    // A store of a later launch: it appends once it has written the file itself.
    auto store = std::make_shared<OstraLocalCache>();
    store->currentTripSource = home.cache->currentTripSource;
    store->doSaveWork();
    const size_t runs = home.trip->points.size() / 64;
    int saves = 0;
    auto journalSize = [&] { return core::fileExists(journal) ? core::fs::file_size(journal) : 0; };
    while (journalSize() + 40000 < core::fs::file_size(file) / 2) {
        const size_t run = (size_t(saves) * 7) % runs;
        home.trip->points[run * 64 + 5]->note = "edit " + std::to_string(++saves);
        store->doSaveWork();
    }
    if (!core::fileExists(journal)) state.SkipWithError("no journal was written");
    // The same points as another trip's, in a file without a journal.
    auto copy = std::make_shared<OstraTrip>();
    copy->localId = home.trip->localId + 1;
    copy->points = home.trip->points;
    auto plain = std::make_shared<OstraLocalCache>();
    plain->currentTripSource = [copy] { return copy; };
    plain->doSaveWork();

    rlbench::Sides sides;
    for (auto _ : state) {
        auto start = rlbench::Clock::now();
        auto base = plain->trackpoints();
        sides.baseline += rlbench::secondsSince(start);
        start = rlbench::Clock::now();
        auto read = store->trackpoints();
        const double work = rlbench::secondsSince(start);
        if (!read || !base || read->size() != base->size() || (*read)[5]->note != home.trip->points[5]->note)
            state.SkipWithError("the journal did not read back as saved");
        sides.work += work;
        state.SetIterationTime(work);
    }
    sides.report(state);
    state.counters["records"] = saves;
    state.counters["journal_mib"] = double(journalSize()) / (1 << 20);
    state.counters["file_mib"] = double(core::fs::file_size(file)) / (1 << 20);
}
BENCHMARK(BM_ReadPointsBackWithJournal)->Apply(rlbench::ratioRow);

// Page faults of the whole process so far (every thread's).
long pageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The first snapshot of a store (as at each launch, or after the points were
// reordered) archives every point one by one; beside it, in the same
// iterations, the whole points array archived at once: `ratio`.
// rows=1: the track points are rows; the baseline archives objects made of
// them before the run (the same bytes), as the trip's list would make them.
void BM_SnapshotArchivesEveryPoint(benchmark::State& state) {
    StoreHome home(kTrackpoints, state.range(0) != 0 ? Kept::Rows : Kept::Objects);
    auto copy = home.trip->points.copyKeepingRows();
    const auto& objects = copy.objects();
    rlbench::Sides sides;
    for (auto _ : state) {
        auto start = rlbench::Clock::now();
        auto bulk = core::KeyedArchiver::archivedDataWithRootObject(objects);
        benchmark::DoNotOptimize(bulk.ok());
        bulk = core::Data();
        sides.baseline += rlbench::secondsSince(start);

        auto store = std::make_shared<OstraLocalCache>();
        store->currentTripSource = home.cache->currentTripSource;
        start = rlbench::Clock::now();
        store->saveCurrentTripWaypoints();
        endTheTurn();  // the snapshot
        const double work = rlbench::secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
        store->waitForBackgroundSaves();
        endTheTurn();
    }
    sides.report(state);
    state.counters["points"] = kPhotoWaypoints + kTrackpoints;
}
BENCHMARK(BM_SnapshotArchivesEveryPoint)->ArgName("rows")->Arg(0)->Arg(1)->Apply(rlbench::ratioRow);

// A save that writes the whole points file (no journal), as when the journal
// has grown to half the file, beside writing the same bytes, ready in
// memory, to a file of their own: `ratio`; and the page faults of one save
// (`faults`; a fresh buffer of the file's size faults in every page of it),
// for 20,000 and 60,000 track points (with 2,000 photo waypoints).
void BM_WholePointsFileSave(benchmark::State& state) {
    StoreHome home(static_cast<int>(state.range(0)));
    home.cache->setJournalFrom(std::numeric_limits<uint64_t>::max());
    const auto pointsFile = home.cache->documentRoot() / std::to_string(home.trip->localId);
    const auto bytes = core::readData(pointsFile);
    if (!bytes) {
        state.SkipWithError("no points file");
        return;
    }
    const auto copy = home.home.root() / "copy";
    const std::vector<std::shared_ptr<OstraWaypoint>> none;
    rlbench::Sides sides;
    long faults = 0;
    for (auto _ : state) {
        auto start = rlbench::Clock::now();
        if (!core::writeAtomically(copy, *bytes)) state.SkipWithError("copy not written");
        sides.baseline += rlbench::secondsSince(start);

        const long before = pageFaults();
        start = rlbench::Clock::now();
        home.cache->saveCurrentTripWaypoints(none);  // nothing changed: the snapshot costs nothing
        home.cache->waitForBackgroundSaves();
        const double work = rlbench::secondsSince(start);
        faults += pageFaults() - before;
        sides.work += work;
        state.SetIterationTime(work);
        endTheTurn();
    }
    if (core::readData(pointsFile) != bytes) state.SkipWithError("the points file changed");
    sides.report(state);
    state.counters["bytes"] = static_cast<double>(bytes->size());
    state.counters["faults"] = state.iterations() ? static_cast<double>(faults) / state.iterations() : 0;
}
BENCHMARK(BM_WholePointsFileSave)->ArgName("trackpoints")->Arg(kTrackpoints)->Arg(60000)->Apply(rlbench::ratioRow);

// The heap a store holds per point once it has saved a trip (what it keeps
// to archive again only the points that change, and the runs of text the
// points file is written from), for 20,000 and 60,000 track points with the
// 2,000 photo waypoints (a track point itself holds some 370 bytes: see
// trip_answer.cpp).
// Before: each point's archived text was kept twice (its own string, and
// inside its run's joined text) with a loosely packed copy of the archived
// values: 638 bytes a point (20,000 track points), 632 (60,000). After (a
// point's text is a place in its run, the values packed by size): 226 and
// 217; the first snapshot's ratio went from 2.87 to 2.16 and a named save of
// 500 points from 0.97 to 0.61 ms in the same pair of runs (load about 4).
// Those figures left out the blocks the allocator maps on their own, among
// them the list of slots: counted, the store held 529 and 521 bytes a point,
// more than the points themselves. Then (a 128-bit digest of the archived
// values instead of a copy of them, the text waiting to be joined held on
// the heap): 289 and 282. The price is on the saves that compare every
// point (22,000 points, two runs each, alternating): 1 changed point
// 1.79 -> 4.45 ms of main loop, 500 changed 1.95 -> 4.35, all 13.0 -> 16.9;
// saves that name their points (a sync step's) 0.07 and 0.4 -> 0.5 ms; the
// first snapshot's ratio 2.01 -> 2.21. The store spaces its snapshots by
// their length (see OstraLocalCache.h), so this stays about 1% of the loop.
// Blocks the allocator maps on their own (the list of slots, large run
// texts) count too: they are not in uordblks.
size_t heapInUse() {
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_StoreHeapPerPoint(benchmark::State& state) {
    StoreHome home(static_cast<int>(state.range(0)), state.range(1) != 0 ? Kept::Rows : Kept::Objects);
    const double points = static_cast<double>(home.trip->points.size());
    double storeBytes = 0;
    for (auto _ : state) {
        const size_t start = heapInUse();
        auto store = std::make_shared<OstraLocalCache>();
        store->currentTripSource = home.cache->currentTripSource;
        store->saveCurrentTripWaypoints();
        endTheTurn();
        store->waitForBackgroundSaves();
        endTheTurn();
        storeBytes = static_cast<double>(heapInUse() - start);
    }
    state.counters["store_bytes_per_point"] = storeBytes / points;
}
// The heap a launch holds for the current trip's points once its first save
// is done: the points read back from their file (the track points as rows)
// and what the store keeps to save them again, per point, for 20,000 and
// 60,000 track points (with the 2,000 photo waypoints); `rows`: how many
// points are still rows after the save. Release, two runs each (bytes a
// point, 20,000 | 60,000): before, when the save made every row an object
// again, 649.4 | 630.5 (no rows left); after 541.7 | 505.5 (every track
// point still a row).
void BM_RestoredTripHeapAfterItsFirstSave(benchmark::State& state) {
    StoreHome home(static_cast<int>(state.range(0)));
    const double points = static_cast<double>(home.trip->points.size());
    double bytes = 0, rows = 0;
    for (auto _ : state) {
        const size_t start = heapInUse();
        auto trip = std::make_shared<OstraTrip>();
        trip->localId = home.trip->localId;
        if (auto read = home.cache->trackpoints()) trip->points = std::move(*read);
        auto store = std::make_shared<OstraLocalCache>();
        store->currentTripSource = [trip] { return trip; };
        store->saveCurrentTripWaypoints();
        endTheTurn();
        store->waitForBackgroundSaves();
        endTheTurn();
        bytes = static_cast<double>(heapInUse() - start);
        rows = static_cast<double>(trip->points.rowCount());
    }
    state.counters["bytes_per_point"] = bytes / points;
    state.counters["rows"] = rows;
}
BENCHMARK(BM_RestoredTripHeapAfterItsFirstSave)
    ->ArgName("trackpoints")
    ->Arg(kTrackpoints)
    ->Arg(60000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_StoreHeapPerPoint)
    ->ArgNames({"trackpoints", "rows"})
    ->ArgsProduct({{kTrackpoints, 60000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
