// A trip download killed (SIGKILL) at two points - in the model stage and
// in the photo stage in the middle of an index write - and started again on
// the same home each time: the index always parses, a download left
// running reads stopped, and a start resumes at the stored stage with the
// photos already stored counting as cached.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "app/offline/RLOfflineContentManager.h"
#include "app/photo/XJImageCache.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "tests/app/offline/TripTestSupport.h"
#include "tests/support/ChildProcess.h"

namespace {

using namespace triptest;

constexpr const char* kTripKillSay = "trip-kill: ";
constexpr const char* kTripKillHome = "RL_TRIP_KILL_HOME";
constexpr const char* kTripKillApi = "RL_TRIP_KILL_API";
constexpr const char* kTripKillModel = "RL_TRIP_KILL_MODEL";
constexpr const char* kTripKillAt = "RL_TRIP_KILL_AT";

[[noreturn]] void holdUntilKilled(const char* said) {
    rltest::childSay(kTripKillSay, said);
    for (;;) pause();
}

TEST(DISABLED_TripKillChildEntry, DownloadsUntilTheKillPoint) {
    const char* home = std::getenv(kTripKillHome);
    const char* api = std::getenv(kTripKillApi);
    const char* model = std::getenv(kTripKillModel);
    const char* at = std::getenv(kTripKillAt);
    if (!home || !api || !model || !at) GTEST_SKIP() << "run by TripKill only";
    core::RunLoop::main().useVirtualClock();
    core::resetProcessState();
    core::AppHome::setRoot(home);
    setOstraAPIBase(api);
    offline::registerTripScreens();
    const std::string point = at;
    std::shared_ptr<OstraTrip> trip;
    if (point == "model") {
        // A fresh download from a trip row.
        trip = OstraTrip::travelInfoFromDict(nlohmann::json::parse(model));
        startFreshDownload(trip);
        rltest::childSay(kTripKillSay, "model");
        // The loop sends the request; its answer never comes.
        core::RunLoop::main().runUntil([] { return false; }, 60);
        holdUntilKilled("never killed");
    }
    // A resume after a launch: the trip as the offline list makes it.
    trip = RLOfflineContentManager::tripFromEntry(tripStore().tripsInfoDict()["77"]);
    ASSERT_TRUE(trip);
    auto view = std::make_shared<RecordingTripView>(trip);
    view->onProgress = [&](int64_t current) {
        // Photos end in any order: the first report past two photos on disk.
        if (current < 3) return;
        // The photos reported stored are on disk (their writes are queued).
        XJImageCache::sharedImageCache()->ioQueue->waitIdle();
        // Killed while the index is being written: its temporary file is half
        // there. Other photos may be written on other threads meanwhile, so
        // the crash names the index.
        core::simulateCrashOnNextWriteOf(core::AppHome::documents() / "Offline/Trips/Info.plist");
        tripStore().setCurrentDownloadImageSerialNumber(2, *trip);
        holdUntilKilled("index");
    };
    tripStore().addProgressView(view, trip);
    tripStore().startDownloadTrip(trip);
    core::RunLoop::main().runUntil([] { return false; }, 60);
    rltest::childSay(kTripKillSay, "never reached the kill point");
}

TEST(TripKill, AKilledDownloadResumesAtItsStoredStage) {
    rltest::TempHome home;
    rltest::ApiFixture server;
    setOstraAPIBase(server.baseUrl());
    ServedTrip served;
    TripServer trips(server);
    trips.serve(served);
    server.onSequence("GET", trips.path(served, "waypoints/"),
                      {Reply::neverAnswers(), Reply::json(trips.model(served))});
    auto index = [&] {
        auto parsed = core::parseJson(core::readText(home.documents() / "Offline/Trips/Info.plist").value_or(""));
        return parsed && parsed.value().is_object() ? parsed.value() : nlohmann::json();
    };
    auto runChild = [&](const char* at, const char* expected, const std::function<bool()>& before) {
        rltest::ChildProcess child("DISABLED_TripKillChildEntry.*", kTripKillSay,
                                   {{kTripKillHome, home.root().string()},
                                    {kTripKillApi, server.baseUrl()},
                                    {kTripKillModel, trips.model(served).dump()},
                                    {kTripKillAt, at}});
        ASSERT_TRUE(child.started());
        auto line = child.next();
        ASSERT_TRUE(line) << "the child ended early";
        ASSERT_EQ(*line, expected);
        ASSERT_TRUE(rltest::runUntil(before));
        child.kill();
        EXPECT_EQ(child.wait(), -1);
    };

    runChild("model", "model", [&] { return server.requestCount(trips.path(served, "waypoints/")) == 1; });
    auto first = index();
    ASSERT_TRUE(first.contains("77"));
    EXPECT_EQ(first["77"]["DownloadStatus"], 1);
    EXPECT_EQ(first["77"]["DownloadEntryType"], 1);

    runChild("photos", "index", [] { return true; });
    auto second = index();
    ASSERT_TRUE(second.contains("77")) << "the half-written index replaced the whole one";
    EXPECT_EQ(second["77"]["DownloadEntryType"], 3);
    // The position written before the kill: never past the photos then on disk.
    EXPECT_LE(second["77"]["DownloadEntrySerialNumber"].get<int>(), 2);
    EXPECT_EQ(server.requestCount("/media/cover.jpg"), 1u);
    EXPECT_EQ(server.requestCount(trips.photoPath(0)), 1u);

    // The killed write left its temporary index file; the store made at the
    // next launch removes it.
    auto leftovers = [&] {
        size_t n = 0;
        for (const auto& name : core::listDirectory(home.documents() / "Offline/Trips"))
            n += name.find("Info.plist.tmp-") == 0;
        return n;
    };
    EXPECT_EQ(leftovers(), 1u);

    // Started again here, as after the next launch.
    auto trip = RLOfflineContentManager::tripFromEntry(tripStore().tripsInfoDict()["77"]);
    EXPECT_EQ(leftovers(), 0u);
    EXPECT_EQ(tripStore().downloadStatusOfTrip(*trip), 2);
    tripStore().startDownloadTrip(trip);
    ASSERT_TRUE(runTripDownload(trip));
    EXPECT_EQ(tripStore().downloadStatusOfTrip(*trip), 3);
    // The stored photos were found in the trip's folder, not fetched again.
    EXPECT_EQ(server.requestCount("/media/cover.jpg"), 1u);
    EXPECT_EQ(server.requestCount(trips.photoPath(0)), 1u);
    EXPECT_EQ(server.requestCount(trips.path(served, "waypoints/")), 2u);
    EXPECT_TRUE(tripStore().modelDictOfTrip(*trip).is_object());
    EXPECT_TRUE(index()["77"].is_object());
}

}  // namespace
