// The trip downloader against the fixture server: the four stages and what
// each stores, resuming by the stored stage, the time fix, stopping in the
// photo stage, statuses and the notification, the update check, refused
// photos, the response cache and answers that are not what they should be.
#include <gtest/gtest.h>

#include "app/photo/XJImageCache.h"
#include "platform/core/Queues.h"
#include "platform/core/NotificationCenter.h"
#include "tests/app/offline/TripTestSupport.h"
#include "tests/support/FullDisk.h"

namespace {

using namespace triptest;

// Prepares one served trip, with a view that records progress and a counter for the finished
// notification. Tests change an answer of the server first and then start the download.
class TripDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        setOstraAPIBase(server.baseUrl());
        trips.serve(served);
        trip = trips.trip(served);
        view = std::make_shared<RecordingTripView>(trip);
        // The block captures `this`, so the token is kept and TearDown() removes the observer.
        // Otherwise a notification after the test would write to a destroyed fixture.
        finishedToken = core::NotificationCenter::defaultCenter()->addObserverForName(
            VNOTIFICATION_OFFLINE_DOWNLOAD_FINISHED, nullptr, [this](const core::Notification&) { ++finished; });
        tripStore().addProgressView(view, trip);
    }
    void TearDown() override { core::NotificationCenter::defaultCenter()->removeObserver(finishedToken); }

    // 77 is the id of the served trip, and also its key in the index and in downloadTotal().
    std::filesystem::path folder() const { return home.documents() / "Offline/Trips/77"; }
    size_t requests(const char* tail) const { return server.requestCount(trips.path(served, tail)); }

    rltest::TempHome home;
    rltest::ApiFixture server;
    ServedTrip served;
    // Keeps using `server`, so it has to be declared after it.
    TripServer trips{server};
    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<RecordingTripView> view;
    int finished = 0;
    core::ObserverToken finishedToken;
};

TEST_F(TripDownloaderTest, AFreshDownloadStoresEveryPartAndEndsAtFour) {
    startFreshDownload(trip);
    ASSERT_TRUE(runTripDownload(trip));

    EXPECT_EQ(tripStore().downloadStatusOfTrip(*trip), 3);
    EXPECT_EQ(tripStore().currentDownloadEntryTypeOfTrip(*trip), 4);
    // The cover is counted before the trip's own photos, which is why the total is photos + 1.
    // With three photos, the position after a full run is 4.
    EXPECT_EQ(tripStore().currentDownloadImageSerialNumberOfTrip(*trip), served.photos + 1);
    EXPECT_EQ(tripStore().modelDictOfTrip(*trip)["name"], served.name);
    EXPECT_EQ(tripStore().trackPointsOfTrip(*trip).size(), 2u);
    EXPECT_EQ(core::readText(folder() / "data_journey").value_or(""), trips.journeyText());
    for (int i = 0; i < served.photos; ++i)
        EXPECT_TRUE(core::fileExists(folder() / XJImageCache::cachedFileNameForKey(server.url(trips.photoPath(i)))));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(tripToastsWith("DOWNLOAD_SUCCEEDED"), 1u);
    EXPECT_EQ(view->progress.back(), std::make_pair(int64_t(served.photos + 1), int64_t(served.photos + 1)));
    EXPECT_GT(tripStore().lastCheckDateOfTrip(*trip)->timeIntervalSince1970(), 0);
    // A trip that has ended must leave the running total, or its share would stay in the overall
    // progress.
    EXPECT_TRUE(downloadTotal().trips().empty());
    // The index shows the trip as the list will.
    const auto& entry = tripStore().tripsInfoDict()["77"];
    EXPECT_EQ(entry["recommenCount"], 4);
    EXPECT_EQ(entry["mileage"], 321);

    // Status 3 is a passing one: half a second after the end it turns into 4. The clock is moved
    // forward here, and the drain lets the pending change run.
    rltest::advance(0.5);
    rltest::drain();
    EXPECT_EQ(tripStore().downloadStatusOfTrip(*trip), 4);
    EXPECT_EQ(view->statuses, (std::vector<int>{1, 3, 4}));
}

TEST_F(TripDownloaderTest, AStartResumesAtTheStoredStage) {
    // With no stored stage, and at stages 0 and 1, the run begins with the waypoints. Stages 2, 3
    // and 4 go on with the track, the photos and the schedule, provided the model file exists. The
    // last two cases lack that file, so they must fall back to the waypoints despite their late
    // stage.
    struct Case {
        std::optional<int> stage;
        const char* firstRequest;
        bool modelStored = true;  // a later stage stands on the model's file
    };
    // The photo stage asks for several photos at once: the first request is one of them.
    const Case cases[] = {{std::nullopt, "waypoints/"}, {0, "waypoints/"},    {1, "waypoints/"},
                          {2, "trackpoints/"},          {3, "/media/"},       {4, "schedule/"},
                          {3, "waypoints/", false},     {4, "waypoints/", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage ? *c.stage : -1);
        SCOPED_TRACE(c.modelStored ? "model stored" : "no model file");
        // A new home and a new server per case, so files and request counts of one case cannot
        // satisfy the next.
        rltest::TempHome caseHome;
        rltest::ApiFixture caseServer;
        setOstraAPIBase(caseServer.baseUrl());
        TripServer caseTrips(caseServer);
        caseTrips.serve(served);
        auto caseTrip = caseTrips.trip(served);
        tripStore().setDownloadStatus(2, *caseTrip);
        if (c.stage) tripStore().setCurrentDownloadEntryType(*c.stage, *caseTrip);
        // An empty optional compares as less than any value, so the case without a stage does not
        // get in here.
        if (c.stage >= 2 && c.modelStored) {
            caseTrip->dictionayValue = caseTrips.model(served);
            EXPECT_TRUE(tripStore().saveModelDictOfTrip(*caseTrip).ok());
        }
        tripStore().startDownloadTrip(caseTrip);
        ASSERT_TRUE(runTripDownload(caseTrip));
        auto all = caseServer.requests();
        ASSERT_FALSE(all.empty());
        // An entry with a leading slash is a path from the root, the others are tails of the
        // trip's path. Below, just the beginning is compared, so "/media/" accepts whichever
        // picture is asked for first.
        std::string first = c.firstRequest[0] == '/' ? c.firstRequest : caseTrips.path(served, c.firstRequest);
        EXPECT_EQ(all.front().path.substr(0, first.size()), first) << all.front().path;
        EXPECT_EQ(tripStore().downloadStatusOfTrip(*caseTrip), 3);
    }
}

TEST_F(TripDownloaderTest, AMissingMinorStampCostsOneUncachedRequestAndItsFailureFails) {
    served.withTrivial = false;
    trips.serve(served);
    // Must follow serve(), which would set its own answer for the trip again. The second stamp,
    // 1234.5, is the one that the model lacks and that has to end up in both the model and the
    // index.
    server.on("GET", trips.path(served, "last_modified/"), Reply::json(trips.stamps(served, 1000, 1234.5)));
    startFreshDownload(trip);
    ASSERT_TRUE(runTripDownload(trip));
    EXPECT_EQ(requests("last_modified/"), 1u);
    EXPECT_EQ(tripStore().modelDictOfTrip(*trip)["trivial_last_modified"], 1234.5);
    EXPECT_EQ(tripStore().tripsInfoDict()["77"]["trivial_last_modified"], 1234.5);

    // Now the fix fails: the whole download fails at the model stage.
    server.on("GET", trips.path(served, "last_modified/"), Reply::withStatus(500));
    // Going back to stage 0 makes the finished trip load its model again, which leads to the time
    // fix once more.
    tripStore().setCurrentDownloadEntryType(0, *trip);
    tripStore().startDownloadTrip(trip);
    ASSERT_TRUE(runTripDownload(trip));
    EXPECT_EQ(tripStore().downloadStatusOfTrip(*trip), 2);
    // The stage stays at 1, so the next start repeats the model and does not go on without the
    // stamp.
    EXPECT_EQ(tripStore().currentDownloadEntryTypeOfTrip(*trip), 1);
    EXPECT_EQ(tripToastsWith("DOWNLOAD_FAILED"), 1u);
}

TEST_F(TripDownloaderTest, StoppingInThePhotoStageKeepsThePositionAfterTheLastStoredPhoto) {
    // An unanswered request holds the photo stage at a known place for as long as the test needs.
    server.on("GET", trips.photoPath(1), Reply::neverAnswers());
    startFreshDownload(trip);
    // Photo 3 of 4 (the cover, photo0, then photo1) is waited for; photo2,
    // asked for at the same time, is stored already.
    const auto stored = [&](const std::string& path) {
        return core::fileExists(folder() / XJImageCache::cachedFileNameForKey(server.url(path)));
    };
    ASSERT_TRUE(rltest::runUntil([&] {
        return stored("/media/cover.jpg") && stored(trips.photoPath(0)) && stored(trips.photoPath(2)) &&
               downloadTotal().trips().at("77").progress == 3;
    }));
    EXPECT_EQ(server.requestCount(trips.photoPath(1)), 1u);
    tripStore().stopDownloadTrip(trip);
    rltest::drain();
    EXPECT_EQ(tripStore().downloadStatusOfTrip(*trip), 2);
    EXPECT_EQ(tripStore().currentDownloadEntryTypeOfTrip(*trip), 3);
    // The position counts the unbroken run of stored photos: the cover and photo0 make 2. Photo2
    // is on disk as well but lies behind the gap. Counting it would give 3, and a resumed download
    // could pass over photo1.
    EXPECT_EQ(tripStore().currentDownloadImageSerialNumberOfTrip(*trip), 2);
    EXPECT_TRUE(downloadTotal().trips().empty());
    // Stopping on purpose is not a failure, although it ends in the same status 2.
    EXPECT_EQ(tripToastsWith("DOWNLOAD_FAILED"), 0u);

    // Resumed: stored photos count as cached, the rest are fetched.
    server.on("GET", trips.photoPath(1), Reply::text(trips.picture, "image/jpeg"));
    // Background work is finished first, because it could still put pictures into the memory cache
    // after it was emptied. With that cache empty, photos not asked for again must have been found
    // on disk.
    core::waitGlobalIdle();
    XJImageCache::sharedImageCache()->memCache->removeAllObjects();
    tripStore().startDownloadTrip(trip);
    ASSERT_TRUE(runTripDownload(trip));
    EXPECT_EQ(tripStore().downloadStatusOfTrip(*trip), 3);
    for (const auto& path : {std::string("/media/cover.jpg"), trips.photoPath(0), trips.photoPath(2)})
        EXPECT_EQ(server.requestCount(path), 1u) << path << " was on disk";
    // One request was left unanswered before the stop, and one was made after resuming.
    EXPECT_EQ(server.requestCount(trips.photoPath(1)), 2u);
}

// Photos are kept as their bytes came, never decoded and encoded again: from
// the network, or copied from the shared cache's own folder (a photo seen on
// the trip page) without asking the network. An answer that is no picture
// fails the download once the photos under way have ended.
TEST_F(TripDownloaderTest, PhotosAreKeptAsTheirBytesCame) {
    const std::string served0 = rltest::sampleJpeg(64, 48, 0.7);
    server.on("GET", trips.photoPath(0), Reply::text(served0, "image/jpeg"));
    // The two samples differ in size from each other, so the bytes in the trip's folder show which
    // source a photo was taken from.
    const std::string seen = rltest::sampleJpeg(32, 32, 0.5);
    const auto cached = XJImageCache::sharedImageCache()->defaultCachePathForKey(server.url(trips.photoPath(2)));
    // Placed in the shared cache before the start, under the name for the photo's URL. The zero
    // requests below prove that this copy was used.
    ASSERT_TRUE(core::writeAtomically(cached, seen.data(), seen.size()).ok());
    startFreshDownload(trip);
    ASSERT_TRUE(runTripDownload(trip));
    ASSERT_EQ(tripStore().downloadStatusOfTrip(*trip), 3);
    const auto file = [&](const std::string& path) {
        return core::readText(folder() / XJImageCache::cachedFileNameForKey(server.url(path))).value_or("");
    };
    EXPECT_EQ(file(trips.photoPath(0)), served0);
    EXPECT_EQ(file(trips.photoPath(2)), seen);
    EXPECT_EQ(server.requestCount(trips.photoPath(2)), 0u);

    // Not a picture: the download stops at that photo, the others kept.
    server.on("GET", trips.photoPath(1), Reply::text("<html>busy</html>", "text/html"));
    // The stored copy has to go, or the photo would count as present and the bad answer would
    // never be fetched.
    ASSERT_TRUE(core::removeItem(folder() / XJImageCache::cachedFileNameForKey(server.url(trips.photoPath(1)))).ok());
    tripStore().setCurrentDownloadEntryType(3, *trip);
    tripStore().startDownloadTrip(trip);
    ASSERT_TRUE(runTripDownload(trip));
    EXPECT_EQ(tripStore().downloadStatusOfTrip(*trip), 2);
    // The cover and photo0 are in order, so the position is 2, and the next start begins at
    // photo1.
    EXPECT_EQ(tripStore().currentDownloadImageSerialNumberOfTrip(*trip), 2);
    // The helper returns an empty string for a file it cannot read, so this holds when the HTML
    // was not saved as a photo.
    EXPECT_EQ(file(trips.photoPath(1)), "");
    EXPECT_EQ(file(trips.photoPath(0)), served0);
}

TEST_F(TripDownloaderTest, TheLastStageTellsEveryoneEitherWay) {
    server.on("GET", trips.path(served, "schedule/"), Reply::withStatus(503));
    startFreshDownload(trip);
    ASSERT_TRUE(runTripDownload(trip));
    // The notification says that the run is over, not that it succeeded. Observers have to read
    // the status, which is 2 here.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(tripStore().downloadStatusOfTrip(*trip), 2);
    // Stage 4 is kept after the failure, so the next start needs the schedule alone.
    EXPECT_EQ(tripStore().currentDownloadEntryTypeOfTrip(*trip), 4);
    EXPECT_EQ(tripToastsWith("DOWNLOAD_FAILED"), 1u);
    EXPECT_EQ(view->statuses, (std::vector<int>{1, 2}));
}

TEST_F(TripDownloaderTest, ASecondStartWhileRunningStartsNoSecondChain) {
    startFreshDownload(trip);
    // Called again at once, before the run loop has turned. A second chain would show up as
    // doubled requests and a second notification.
    tripStore().startDownloadTrip(trip);
    ASSERT_TRUE(runTripDownload(trip));
    EXPECT_EQ(requests("waypoints/"), 1u);
    EXPECT_EQ(server.requestCount("/media/cover.jpg"), 1u);
    EXPECT_EQ(finished, 1);
}

TEST_F(TripDownloaderTest, APhotoRefusedForGoodIsSkipped) {
    // A 404 is final: the photo is passed over and the trip still completes. If it counted as a
    // failure, one photo deleted on the server would keep the trip from ever finishing.
    server.on("GET", trips.photoPath(1), Reply::withStatus(404));
    startFreshDownload(trip);
    ASSERT_TRUE(runTripDownload(trip));
    EXPECT_EQ(tripStore().downloadStatusOfTrip(*trip), 3);
    EXPECT_TRUE(core::fileExists(folder() / XJImageCache::cachedFileNameForKey(server.url(trips.photoPath(2)))));

    // A photo that fails otherwise stops the download where it is.
    server.on("GET", trips.photoPath(1), Reply::dropped());
    core::waitGlobalIdle();
    XJImageCache::sharedImageCache()->memCache->removeAllObjects();
    tripStore().setCurrentDownloadEntryType(3, *trip);
    tripStore().startDownloadTrip(trip);
    ASSERT_TRUE(runTripDownload(trip));
    EXPECT_EQ(tripStore().downloadStatusOfTrip(*trip), 2);
    // The cover and photo0 are done, and the position stays before photo1.
    EXPECT_EQ(tripStore().currentDownloadImageSerialNumberOfTrip(*trip), 2);
}

TEST_F(TripDownloaderTest, ANewerServerVersionMakesTheTripResumableFromTheStart) {
    startFreshDownload(trip);
    ASSERT_TRUE(runTripDownload(trip));
    // Moves past the change from status 3 to 4, so that it cannot interfere with the status set by
    // the check.
    rltest::advance(0.5);
    rltest::drain();
    server.on("GET", trips.path(served, "last_modified/"), Reply::json(trips.stamps(served, 1000.2, 1000)));
    // The download itself stored a check date. Setting it back to almost the epoch keeps the new
    // check from being held off as too recent.
    tripStore().setLastCheckDate(core::Date(1), *trip);
    tripStore().checkUpdateOfTrip(trip);
    ASSERT_TRUE(rltest::runUntil([&] { return tripStore().downloadStatusOfTrip(*trip) == 2; }));
    // Stage and position both return to 0, since parts of two versions must not be mixed. The
    // stored server stamp records why.
    EXPECT_EQ(tripStore().currentDownloadEntryTypeOfTrip(*trip), 0);
    EXPECT_EQ(tripStore().currentDownloadImageSerialNumberOfTrip(*trip), 0);
    EXPECT_EQ(tripStore().tripsInfoDict()["77"]["server_last_modified"], 1000.2);
}

TEST_F(TripDownloaderTest, ACheckAnswerDuringADownloadChangesNothingOfIt) {
    // Photo0 never arrives, so the download is certain to be running in stage 3 when the answer to
    // the check comes in.
    server.on("GET", trips.photoPath(0), Reply::neverAnswers());
    // Stamps of 5000 would normally reset the trip to stage 0, as in the test before. Doing that
    // now would pull the stage away from under the running chain.
    server.on("GET", trips.path(served, "last_modified/"), Reply::json(trips.stamps(served, 5000, 5000)));
    startFreshDownload(trip);
    ASSERT_TRUE(rltest::runUntil([&] { return server.requestCount(trips.photoPath(0)) == 1; }));
    tripStore().checkUpdateOfTrip(trip);
    ASSERT_TRUE(rltest::runUntil([&] { return requests("last_modified/") == 1; }));
    // The request being counted does not mean that its answer was handled. The drain gives it the
    // time to do harm.
    rltest::drain();
    EXPECT_EQ(tripStore().downloadStatusOfTrip(*trip), 1);
    EXPECT_EQ(tripStore().currentDownloadEntryTypeOfTrip(*trip), 3);
    EXPECT_TRUE(tripStore().downloaderOfTrip(*trip)->downloading());
    // Ends the download, which would otherwise still wait for its photo when the fixture is
    // destroyed.
    tripStore().stopDownloadTrip(trip);
}

TEST_F(TripDownloaderTest, StagesNeverStoreAStaleCachedAnswer) {
    served.name = "First";
    // The answer may be cached for an hour, so a stage that accepted cached data would find it on
    // the second run and pass.
    server.on("GET", trips.path(served, "waypoints/"),
              Reply::json(trips.model(served)).header("Cache-Control", "max-age=3600"));
    startFreshDownload(trip);
    ASSERT_TRUE(runTripDownload(trip));
    // With the server failing, the cache would be the one way to succeed. The run must end in
    // status 2, and the earlier model stays readable.
    server.on("GET", trips.path(served, "waypoints/"), Reply::dropped());
    tripStore().setCurrentDownloadEntryType(0, *trip);
    tripStore().startDownloadTrip(trip);
    ASSERT_TRUE(runTripDownload(trip));
    // (The transport tries a dropped GET once more.)
    EXPECT_GE(requests("waypoints/"), 2u);
    EXPECT_EQ(tripStore().downloadStatusOfTrip(*trip), 2);
    EXPECT_EQ(tripStore().modelDictOfTrip(*trip)["name"], "First");
    EXPECT_EQ(tripStore().currentDownloadEntryTypeOfTrip(*trip), 1);
}

TEST_F(TripDownloaderTest, BadAnswersFailOnceAndKeepTheFiles) {
    struct Case {
        const char* name;
        const char* tail;
        Reply reply;
        int status;       // after the run
        bool pointsFile;  // "data_points" written
    };
    auto ownerless = trips.model(served);
    ownerless["user"] = nullptr;
    // An answer whose outer shape is wrong fails the run. A gap inside a proper object, such as a
    // null owner or no usable track rows, is accepted: the trip completes, and without track rows
    // there is no "data_points" file.
    const Case cases[] = {
        {"model an array", "waypoints/", Reply::text("[1,2]", "application/json"), 2, false},
        {"model not JSON", "waypoints/", Reply::text("<html>", "text/html"), 2, false},
        {"a null owner", "waypoints/", Reply::json(ownerless), 3, true},
        {"no trackpoints", "trackpoints/", Reply::json({{"other", 1}}), 3, false},
        {"trackpoints a string", "trackpoints/", Reply::json({{"trackpoints", "x"}}), 3, false},
        {"track answer an array", "trackpoints/", Reply::text("[]", "application/json"), 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rltest::TempHome caseHome;
        rltest::ApiFixture caseServer;
        setOstraAPIBase(caseServer.baseUrl());
        TripServer caseTrips(caseServer);
        caseTrips.serve(served);
        caseServer.on("GET", caseTrips.path(served, c.tail), c.reply);
        auto caseTrip = caseTrips.trip(served);
        startFreshDownload(caseTrip);
        ASSERT_TRUE(runTripDownload(caseTrip));
        EXPECT_EQ(tripStore().downloadStatusOfTrip(*caseTrip), c.status);
        // A single toast for a failed run, as a bad answer must not be reported by its stage and
        // again by the end of the chain.
        EXPECT_EQ(tripToastsWith("DOWNLOAD_FAILED"), c.status == 2 ? 1u : 0u);
        EXPECT_EQ(core::fileExists(caseHome.documents() / "Offline/Trips/77/data_points"), c.pointsFile);
    }
}

// A write that fails (the disk filled up) fails the download at its stage,
// never "Download complete" with a file missing; once there is room again a
// start resumes at that stage and the trip is whole.
TEST_F(TripDownloaderTest, AFailedWriteFailsTheDownloadWhichThenResumesWhole) {
    // A failed ASSERT returns before the disk is set back further down. This object is here for
    // that way out.
    rltest::FreeDiskAtEnd freeDisk;
    struct Case {
        const char* what;
        std::string path;
        Reply reply;
        int stage;
        std::string file;
    };
    // One case for each stage, 1 to 4, with the file that stage writes. The photo's file name is
    // derived from the URL on `server`, so the loop keeps this one server and renews just the
    // home.
    const Case cases[] = {
        {"the model", trips.path(served, "waypoints/"), Reply::json(trips.model(served)), 1, "data"},
        {"the track rows", trips.path(served, "trackpoints/"), Reply::json(trips.trackRows()), 2, "data_points"},
        {"a photo", trips.photoPath(1), Reply::text(trips.picture, "image/jpeg"), 3,
         XJImageCache::cachedFileNameForKey(server.url(trips.photoPath(1)))},
        {"the itinerary", trips.path(served, "schedule/"), Reply::text(trips.journeyText(), "application/json"), 4,
         "data_journey"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rltest::TempHome caseHome;
        setOstraAPIBase(server.baseUrl());
        trips.serve(served);
        // Comes after serve(), which would replace it with the ordinary answer. The disk becomes
        // full with this answer and not earlier, so the stages before it can still store their
        // files and the failure falls on the intended one.
        server.on("GET", c.path, rltest::fillingTheDisk(c.reply));
        auto caseTrip = trips.trip(served);
        // Toasts are counted from here on, so the checks hold whatever was shown before this run.
        const size_t failedBefore = tripToastsWith("DOWNLOAD_FAILED");
        const size_t doneBefore = tripToastsWith("DOWNLOAD_SUCCEEDED");
        startFreshDownload(caseTrip);
        ASSERT_TRUE(runTripDownload(caseTrip));
        // Room is made again before the checks and the second start, both of which expect a
        // working disk.
        core::simulateFullDisk(false);
        EXPECT_EQ(tripStore().downloadStatusOfTrip(*caseTrip), 2);
        EXPECT_EQ(tripStore().currentDownloadEntryTypeOfTrip(*caseTrip), c.stage);
        EXPECT_EQ(tripToastsWith("DOWNLOAD_FAILED"), failedBefore + 1);
        EXPECT_EQ(tripToastsWith("DOWNLOAD_SUCCEEDED"), doneBefore);
        // The file must be missing altogether. A partial one could pass for a stored part when the
        // download resumes.
        EXPECT_FALSE(core::fileExists(caseHome.documents() / "Offline/Trips/77" / c.file));

        server.on("GET", c.path, c.reply);
        core::waitGlobalIdle();
        XJImageCache::sharedImageCache()->memCache->removeAllObjects();
        // The stage is not set by hand here: the resumed run relies on what the failed one left in
        // the index.
        tripStore().startDownloadTrip(caseTrip);
        ASSERT_TRUE(runTripDownload(caseTrip));
        EXPECT_EQ(tripStore().downloadStatusOfTrip(*caseTrip), 3);
        EXPECT_EQ(tripToastsWith("DOWNLOAD_SUCCEEDED"), doneBefore + 1);
        // All four parts are looked for in each case, not just the one that failed, so a stage
        // skipped while resuming would be noticed.
        for (const std::string& name : {std::string("data"), std::string("data_points"), std::string("data_journey"),
                                        XJImageCache::cachedFileNameForKey(server.url(trips.photoPath(1)))})
            EXPECT_TRUE(core::fileExists(caseHome.documents() / "Offline/Trips/77" / name)) << name;
        EXPECT_EQ(tripStore().modelDictOfTrip(*caseTrip)["name"], served.name);
    }
}

}  // namespace
