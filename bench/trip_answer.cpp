// A resumed trip's answer of 2,000 waypoints and 50,000 track points: read
// into a trip (trip dictionary, track-point rows, merge), and the trip with
// its points archived and restored as the store keeps them. Each row times
// its baseline in the same iterations, alternating with the work, and
// reports `ratio` = work / baseline (medians of 5 repetitions); each side
// frees what it made before its time ends, so both pay the same for it:
//   read    - the bare JSON parse of the answer text;
//   archive - a JSON dump of the same trip data (the parsed answer);
//   restore - a JSON parse of that dump.
// Also the heap a track point and a photo waypoint hold, and the peak
// memory of a fresh process that restores the trip from the store's files,
// against the answer text's size x 4.
//
// Where the time went (callgrind instruction counts, Release, one iteration;
// shares of the row's own work, baseline excluded).
// Before (key-per-value archive, 2,448-byte waypoints):
//   read 2.7 G: waypoint constructor 41% (the item stamp's two RAND_bytes
//     26%, the local id's core::format 13%), track-point rows 54% (a second
//     local id per row 13%), JSON parse 27%, trip dictionary 6%.
//   archive 1.55 G (39.8 MB): encodeWithCoder 73% (beginKey 37%, string
//     appends 30%, doubles 14%), CRC-32 a byte a step 21%.
//   restore 7.7 G: parsing the archive into a JSON tree 66%, freeing it
//     ~20%, decodeNode 17% (KeyedUnarchiver::find 11%), CRC-32 4%.
// After (flat records, stamps from a per-thread generator, local ids
// written directly, CRC-32 eight bytes a step, zones looked up once):
//   read 1.3 G: JSON parse 56%, track-point rows 12%, trip dictionary 7%,
//     waypoint constructor 7%, local ids 5%, merge 4%.
//   archive 0.72 G (17.5 MB): encodeWithCoder 79% (doubles' shortest
//     text 25%, strings 17%), CRC-32 8%.
//   restore 3.1 G: parsing the archive 68%, decodeNode 16%, the waypoint
//     constructor 14%, CRC-32 4%.
// Then the points read straight from the archive's bytes (records without a
// JSON tree), unarchiving alone (rootArray):
//   before 3.25 G: parsing each element into a JSON tree 65% (the lexer 53%,
//     its text appends 11%, strtod 6%), freeing the trees ~12%, decodeNode
//     12% (the waypoint constructor 11%, readRecord 7%), CRC-32 2%.
//   after 1.20 G: scanning the elements 39% (plain texts 5%, doubles 4%),
//     the waypoint constructor 24% (readRecord 16%), JSON values of the
//     plain numbers 7%, CRC-32 5%.
// Then the archive row, archiving alone (record layout 1 -> 2):
//   before 0.70 G (17.5 MB, 336 B a point): encodeWithCoder 81% (doubles'
//     shortest text 26%, text appends 17%, one push_back per separator 13%,
//     the app version looked up per point 3%), copying the text into the
//     archive's bytes 9%, CRC-32 9%.
//   after 0.27 G (11.9 MB, 228 B a point; layout 2 writes the booleans as
//     bits and only the values set and unlike their neighbours, a record
//     gathered and appended at once, no copy at the end, objects met looked
//     up in an open-addressed table, CRC-32 folded 64 bytes a step):
//     encodeWithCoder 90% (doubles 31%: 8 decimals or fewer 17%, the
//     general search 11%; integers 23%; record appends 15%; texts 9%),
//     appending to the archive's bytes 4%, the table of objects 2%, CRC-32 2%.
//   Left in time, not in instructions: the page faults of the 12 MB written
//   (an allocation of that size is a fresh mapping each time).
// The ratios depend on the machine. On a virtual machine where system calls
// and page faults are dear (perf, cpu-clock samples of the whole row):
//   read, before: 3.2 (157 ms against 48 ms); the process id that every
//     point's new local id names was asked of the system each time: getpid
//     14% of the row's samples, its system call most of the kernel's share.
//   read, after (the id asked once, again in a forked child): 1.58 and 1.74.
//   archive, before: 2.1-2.6, where the previous machine read 1.83:
//     copying bytes 25% and vector appends 14% (perf with DWARF call
//     graphs): the finished 12 MB archive was copied out of its Result (its
//     operator* handed a reference even on a temporary, so `Data d =
//     *archive()` copied), and every record went into the archive's bytes
//     through vector<uint8_t>::insert from char pointers, which copies byte
//     by byte; the kernel's page-fault path 17%.
//   archive, after (a Result about to go away hands its value on, and text
//     goes into the bytes as uint8_t, one memmove): 1.34 and 1.38 at a load
//     of 4-9 (the starting build beside it 2.10 and 2.17); 1.44 and 1.45 on
//     a quiet machine (the starting build 2.59 and 2.62). What is left of
//     the appends is mostly the page faults of the fresh 13 MB buffer.
//   restore, when the root array's reading was made to take its text in
//     pieces (perf, cpu-clock): the split loop kept its state in members,
//     which the text's bytes may alias, so it stored and loaded them at
//     every byte (the loop 10% of the row against 7% before: 1.36-1.44
//     against 1.26-1.31 for the build before). Its state in locals, and a
//     table of what each byte means so the common byte takes one branch and
//     an escape skips its byte at once: 1.21-1.25 (the build before, beside
//     it, 1.28-1.31).
// Then track points kept as rows (perf, cpu-clock, the read row): made from
//   the answer's rows through an object each (the object's constructor, its
//   row, its destructor), then the merge copying rows into a second list and
//   the sort building a third, the read went from 1.62-1.69 to 2.39-2.54:
//   the rows' chunk writes 12% (their page faults most of it), the objects
//   made and dropped 6%. Rows made straight from the answer's values
//   (OstraTrip::trackRowFromRow), chunks not zeroed first, the sort
//   permuting in place: 1.80-1.82 beside the build before at 1.70 (the same
//   work time, 87-92 ms; the baseline's parse runs faster beside the smaller
//   heap). Archive 1.63-1.65 (1.28; 24 ms of work against 56 ms, the
//   baseline's dump also faster), restore 1.23-1.24 (1.12-1.17).
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "bench/RatioRows.h"
#include "bench/TripBench.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

extern char** environ;

namespace {

using rlbench::Clock;
using rlbench::ratioRow;
using rlbench::secondsSince;
using rlbench::Sides;

// Blocks mapped on their own (large lists) count too: they are not in uordblks.
size_t heapInUse() {
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

using rlbench::answerText;
using rlbench::kTrackpoints;
using rlbench::kWaypoints;
using rlbench::readTrip;

void BM_TripReadAnswer(benchmark::State& state) {
    Sides sides;
    for (auto _ : state) {
        auto start = Clock::now();
        auto parsed = core::parseJson(answerText());
        benchmark::DoNotOptimize(parsed->size());
        parsed = Json();
        sides.baseline += secondsSince(start);

        start = Clock::now();
        auto answer = core::parseJson(answerText());
        auto trip = readTrip(*answer);
        benchmark::DoNotOptimize(trip->points.size());
        answer = Json();
        trip.reset();
        const double work = secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
    }
    sides.report(state);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(answerText().size()));
}
BENCHMARK(BM_TripReadAnswer)->Apply(ratioRow);

struct Saved {
    core::Data trip;
    core::Data points;
};

Saved archive(const std::shared_ptr<OstraTrip>& trip) {
    return {*core::KeyedArchiver::archivedDataWithRootObject(trip),
            *core::KeyedArchiver::archivedDataWithRootObject(trip->points)};
}

std::shared_ptr<OstraTrip> restore(const Saved& saved) {
    auto trip = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraTrip>(saved.trip);
    auto points = core::KeyedUnarchiver::unarchiveArrayOfClassWithData<OstraWaypoint>(saved.points);
    if (!trip.ok() || !points.ok()) return nullptr;
    (*trip)->points = std::move(*points);
    return *trip;
}

void BM_TripArchive(benchmark::State& state) {
    const Json answer = *core::parseJson(answerText());
    auto trip = readTrip(answer);
    size_t bytes = 0;
    Sides sides;
    for (auto _ : state) {
        auto start = Clock::now();
        auto text = core::toCompactJson(answer);
        benchmark::DoNotOptimize(text.size());
        text = std::string();
        sides.baseline += secondsSince(start);

        start = Clock::now();
        auto saved = archive(trip);
        bytes = saved.trip.size() + saved.points.size();
        benchmark::DoNotOptimize(bytes);
        saved = Saved();
        const double work = secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
    }
    sides.report(state);
    state.counters["points"] = double(trip->points.size());
    state.counters["archive_bytes"] = double(bytes);
    state.counters["bytes_per_point"] = double(bytes) / double(trip->points.size());
}
BENCHMARK(BM_TripArchive)->Apply(ratioRow);

void BM_TripRestore(benchmark::State& state) {
    const Json answer = *core::parseJson(answerText());
    const auto saved = archive(readTrip(answer));
    const std::string dump = core::toCompactJson(answer);
    Sides sides;
    for (auto _ : state) {
        auto start = Clock::now();
        auto parsed = core::parseJson(dump);
        benchmark::DoNotOptimize(parsed->size());
        parsed = Json();
        sides.baseline += secondsSince(start);

        start = Clock::now();
        auto trip = restore(saved);
        if (!trip) state.SkipWithError("the archive did not restore");
        benchmark::DoNotOptimize(trip);
        trip.reset();
        const double work = secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
    }
    sides.report(state);
}
BENCHMARK(BM_TripRestore)->Apply(ratioRow);

// Heap held per point (the point, its control block and its slot in the
// list): track points as the answer's rows make them (plain, and with a
// category), photo waypoints as the store restores them and as the answer
// makes them (with the answer's dictionary each keeps). Photos are on disk,
// not in memory.
// Release, two runs each, same figures both times (bytes):
//                      sizeof  photo (restored)  track point  photo (answer)
//   before                464             647.5        607.2          4,800
//   after                 400             583.5        543.3          4,864
//   local id compact      384             494.8        431.4          4,775
//   dates 8 bytes each    360             460.8        399.5          4,741
//   no padding, zone 8    328             430.6        367.5          4,711
//   author's URLs heap    328             430.6        367.5          3,425
//   no request owner      296       399.3-549.3        335.6          3,407
//   track points as rows  296       396.7-399.4        188.1          3,406
//   rows with serials     296       396.9-397.1        196.3          3,407
// The comments, the zone and the server-only fields (place, larger photo
// URLs, the answer's dictionary) no longer keep their room in every point;
// a point read from an answer pays for the side record instead. The local
// id (some 77 characters, 96 bytes of its own) is now a shared head and two
// numbers inside the point (OstraLocalIdText); its three optional dates
// take 8 bytes each (core::CompactOptionalDate). Then the point's flags fill
// the room after its base's, the zone is one pointer to a kept copy, and the
// place of interest, camera name and photo generation moved to the records
// that hold them: 32 bytes off a track point, which now holds the 352-byte
// chunk of a 328-byte object (the next step down, 312, leaves only public
// fields to move). The empty author of a point read from an answer keeps
// its four URLs on the heap (2,120 -> 840 bytes). The restored photo's
// figure is bimodal on this machine, before and after alike (some runs read
// about 150 bytes more: 612.6 before, 580.3 after).
// Then a point stopped being a request owner (a table pointer and an
// accessor slot it never used), its point of interest and camera name joined
// its record of rare values, and its zone became a 4-byte number beside its
// other 4-byte fields: 32 bytes off every point (the next chunk down, 304,
// needs 16 more, from public fields only).
// Then the trip's list kept its track points as rows (OstraTrackRow, 168
// bytes in chunks of 256, plus the list's 16-byte slot) rather than objects
// behind shared pointers, made straight from the answer's rows; the object
// is made only when someone asks for the point (same runs beside the build
// before: 188.1 against 335.6). Points with a text, a photo or a category
// stay objects.
// Then each row got a serial, kept in its chunk beside the other rows'
// (8 bytes a point): the current-trip store knows a row by it from one save
// to the next, and its same-order check reads the serials side by side.
// A track-point row with a category also holds a place of interest of its
// own: 2,528 bytes a point while a place kept its four URLs inline (a
// 2,096-byte object), 1,248 with them on the heap (816 bytes), 1,328 once
// its place of interest lives in the larger record of rare values.
void BM_TripHeapPerPoint(benchmark::State& state) {
    constexpr int kCount = 5000;
    const Json answer = *core::parseJson(answerText());
    const Json& rows = answer["trackpoints"]["trackpoints"];
    const Json someRows(rows.begin(), rows.begin() + kCount);
    // The same rows with a category: each such point holds a place of interest.
    Json categoryRows = someRows;
    for (auto& row : categoryRows) row[8] = 3;
    std::vector<Json> photoDicts;
    for (const auto& day : answer["waypoints"]["days"])
        for (const auto& w : day["waypoints"])
            if (w.contains("photo")) photoDicts.push_back(w);
    std::vector<std::shared_ptr<OstraWaypoint>> photos;
    for (int i = 0; i < kCount; ++i) {
        auto w = std::make_shared<OstraWaypoint>();
        w->setType(OstraWaypointType::Photo);
        w->note = "Photo " + std::to_string(i);
        w->setCoordinate({39.9 + i * 1e-5, 116.4});
        w->countryCode = "CN";
        w->province = "Beijing";
        w->city = "Beijing";
        photos.push_back(std::move(w));
    }
    const auto photoArchive = *core::KeyedArchiver::archivedDataWithRootObject(photos);
    photos.clear();
    double track = 0, categoryTrack = 0, restored = 0, fromAnswer = 0;
    for (auto _ : state) {
        auto trip = std::make_shared<OstraTrip>();
        size_t before = heapInUse();
        trip->setTrackpointsWithJSON(someRows);
        track = double(heapInUse() - before) / kCount;

        auto categoryTrip = std::make_shared<OstraTrip>();
        before = heapInUse();
        categoryTrip->setTrackpointsWithJSON(categoryRows);
        categoryTrack = double(heapInUse() - before) / kCount;

        before = heapInUse();
        auto back = core::KeyedUnarchiver::unarchiveArrayOfClassWithData<OstraWaypoint>(photoArchive);
        restored = double(heapInUse() - before) / kCount;

        std::vector<std::shared_ptr<OstraWaypoint>> read;
        read.reserve(photoDicts.size());
        before = heapInUse();
        for (const auto& dict : photoDicts) read.push_back(OstraWaypoint::waypointFromDict(dict));
        fromAnswer = double(heapInUse() - before) / double(photoDicts.size());
        benchmark::DoNotOptimize(back);
    }
    state.counters["track_point_bytes"] = track;
    state.counters["category_track_point_bytes"] = categoryTrack;
    state.counters["photo_waypoint_bytes"] = restored;
    state.counters["answer_photo_waypoint_bytes"] = fromAnswer;
    state.counters["sizeof_waypoint"] = double(sizeof(OstraWaypoint));
}
BENCHMARK(BM_TripHeapPerPoint)->Unit(benchmark::kMillisecond)->Iterations(1);

// The peak memory of a fresh process that restores the trip from the
// store's two files, and of one that only starts: the small program
// restore_trip_child, which loads only what a restore needs (a process of
// this benchmark program idles at some 20 MiB, nearly all of it the code of
// the ~80 libraries it links). The goal is the answer text's size x 4.
// Reported: the process's peak RSS (peak_mib, ratio), its RSS before the
// restore (idle_mib), the growth of its peak RSS over the restore
// (restore_rss_mib) and the C++ heap's high-water mark during the restore
// (heap_peak_mib, ratio_heap). The child reports its own figures: wait4's
// would carry the parent's size across the spawn.
// Before (Release, three runs beside each other): peak RSS 51.4-51.5 MiB,
// idle 18.1-18.2, growth over the restore 33.4-33.5, heap high-water 35.4
// (2.24x the limit of 15.8): the points file's 12 MB read whole into a
// buffer grown by doubling (16 MB at the end, 24 MB while it last grew),
// held while the 52,000 points (18 MB) were made from it. After (the file
// read a piece at a time, whole-file reads sized from the file's length):
// peak RSS 39.3-39.4, growth 21.5-21.6, heap high-water 18.9 (1.19x), nearly
// all of it the points themselves. Then (32 bytes off each point, same runs
// beside the build before): peak RSS 37.8-37.9, growth 19.9-20.0, heap
// high-water 17.3 (1.09x). Then (the points file read into the trip's list,
// each track point made a row as soon as it is read, rows in chunks so the
// list never copies them to a larger block; two runs each, beside the build
// before): peak RSS 31.0-31.5 (37.8-37.9), growth 13.1-13.4 (19.9-20.0), heap
// high-water 10.8 (0.68x; 17.3). A process of the trip model holds 18 MiB
// before its main() runs (the ~75 libraries it loads, 2.5 MiB of it
// anonymous), more than the limit by itself.
struct ChildPeak {
    long peak = -1, idle = -1, overRestore = -1, heap = -1;  // KiB
};

ChildPeak childPeak(const core::fs::path& dir, bool restore) {
    // RL_RESTORE_TRIP_CHILD in the environment runs another build's child,
    // for figures side by side with that build.
    static const std::string program =
        std::getenv("RL_RESTORE_TRIP_CHILD") ? std::getenv("RL_RESTORE_TRIP_CHILD") : RL_RESTORE_TRIP_CHILD;
    std::string folder = dir.string(), mode = restore ? "restore" : "start";
    std::string self = program;
    char* argv[] = {self.data(), folder.data(), mode.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return {};
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    auto text = core::readText(dir / "peak");
    ChildPeak figures;
    if (!text || std::sscanf(text->c_str(), "%ld %ld %ld %ld", &figures.peak, &figures.idle, &figures.overRestore,
                             &figures.heap) != 4)
        return {};
    return figures;
}

void BM_TripRestorePeakMemory(benchmark::State& state) {
    const auto saved = archive(readTrip(*core::parseJson(answerText())));
    const auto dir = core::fs::temp_directory_path() / ("rl-bench-peak-" + std::to_string(getpid()));
    core::fs::create_directories(dir);
    (void)core::writeAtomically(dir / "app.data", saved.trip);
    (void)core::writeAtomically(dir / "points", saved.points);
    ChildPeak restored, started;
    for (auto _ : state) {
        restored = childPeak(dir, true);
        started = childPeak(dir, false);
    }
    core::fs::remove_all(dir);
    if (restored.peak < 0 || started.peak < 0) state.SkipWithError("the restoring process failed");
    const double limit = double(answerText().size()) * 4 / 1024;
    state.counters["peak_mib"] = double(restored.peak) / 1024;
    state.counters["idle_mib"] = double(started.peak) / 1024;
    state.counters["restore_rss_mib"] = double(restored.overRestore) / 1024;
    state.counters["heap_peak_mib"] = double(restored.heap) / 1024;
    state.counters["limit_mib"] = limit / 1024;
    state.counters["ratio"] = double(restored.peak) / limit;
    state.counters["ratio_heap"] = double(restored.heap) / limit;
}
BENCHMARK(BM_TripRestorePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
