// The route downloader against the fixture server: the stages a download
// passes for each update mask, the byte counts, resuming the map file and
// the picture stages, stopping, failures and the update check.
#include <gtest/gtest.h>

#include <set>

#include <sys/stat.h>

#include "app/offline/RLOfflineRouteManager.h"
#include "app/offline/RLRouteDownloader.h"
#include "platform/core/NotificationCenter.h"
#include "tests/app/offline/RouteTestSupport.h"
#include "tests/support/FullDisk.h"

namespace {

using namespace routetest;

// Every test gets its own instance, with a new home folder, server and route. A test that changes
// served or routes.map afterwards must call serve again and build the route again, since SetUp has
// already used the old values.
class RouteDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        setOstraAPIBase(server.baseUrl());
        routes.serve(served);
        route = routes.route(served);
        // The block captures this, so TearDown has to take the observer off before the fixture is
        // destroyed.
        finished = core::NotificationCenter::defaultCenter()->addObserverForName(
            VNOTIFICATION_ROUTE_MAP_UPDATE_FINISHED, nullptr, [this](const core::Notification&) { ++updatesFinished; });
        // Each byte report adds the stage the store is in at that moment, so the vector is the
        // history of the run. Tests that set their own onReceived lose this unless they push the
        // stage themselves.
        receiver->onReceived = [this](int64_t) { stages.push_back(store().currentDownloadEntryTypeOfRoute(*route)); };
    }
    void TearDown() override { core::NotificationCenter::defaultCenter()->removeObserver(finished); }

    // Starts the download the way the download bar does for a new route:
    // entry and model file first, then the cover.
    void startFirstDownload() {
        // Saving the entry here puts the model file on disk, so the download can begin at stage 2,
        // the cover, without asking the server for the basic information.
        store().setDownloadDate(core::Date::now(), *route);
        EXPECT_TRUE(store().saveBasicInfoDictOfRoute(*route).ok());
        store().setCurrentDownloadEntryType(int(RLRouteStage::Cover), *route);
        start();
    }
    void start() {
        store().addProgressView(receiver, route);
        // The clear comes after the receiver is registered and before the start, so the first
        // entry is the start's own report, which stagesRun relies on when it skips index 0.
        stages.clear();
        store().startDownloadRoute(route);
    }
    // The stages that counted bytes, in order, once each (the start's own
    // report of the resumed size left out).
    std::vector<int> stagesRun() const {
        std::vector<int> run;
        // Only neighbours are merged: reports 2, 2, 3, 3, 4 give 2, 3, 4, while a stage that came
        // back later would be listed again and break the comparison. With no report or just one,
        // the result is empty.
        for (size_t i = 1; i < stages.size(); ++i)
            if (run.empty() || run.back() != stages[i]) run.push_back(stages[i]);
        return run;
    }
    // Every part but the map counts with a fixed preset, whatever its answer really weighs; the
    // map counts with its true size. The sum reads served and routes.map when called, so it
    // follows a test that changed them.
    int64_t firstDownloadBytes() const {
        return RLRouteDownloader::kBasicInfoBytes + RLRouteDownloader::kCoverBytes + RLRouteDownloader::kSummaryBytes +
               served.summaryImages * RLRouteDownloader::kSummaryImageBytes + int64_t(routes.map.size()) +
               RLRouteDownloader::kPointsBytes + served.pointImages * RLRouteDownloader::kPointImageBytes;
    }
    // The suffix is appended to the route's number, so part(".mbtiles.tmp") is the file
    // 42.mbtiles.tmp in the route's bundle folder.
    std::filesystem::path part(const char* suffix) const { return *store().bundlePathOfRoute(*route) / ("42" + std::string(suffix)); }

    // Members are built in this order and destroyed in reverse. The home and the server must stay
    // above routes, whose initializer uses both.
    rltest::TempHome home;
    rltest::ApiFixture server;
    ServedRoute served;
    RouteServer routes{server, home.root()};
    std::shared_ptr<OstraPlaceRoute> route;
    // Held by a shared pointer so that a test can let go of it in the middle of a download and see
    // whether anything else keeps it alive.
    std::shared_ptr<RecordingReceiver> receiver = std::make_shared<RecordingReceiver>();
    std::vector<int> stages;
    int updatesFinished = 0;
    core::ObserverToken finished;
};

TEST_F(RouteDownloaderTest, AFirstDownloadStoresEveryPartAndCountsPresetsAndMapBytes) {
    startFirstDownload();
    // A true result says only that the run came to its end. Stopped and failed runs return true as
    // well, so the status has to be checked on its own.
    ASSERT_TRUE(runDownload(route));

    EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Finished);
    // Stage 1 is absent because startFirstDownload stored the basic information itself.
    EXPECT_EQ(stagesRun(), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(receiver->received, firstDownloadBytes());
    // The store's own count and the one told to the receiver must agree, or a view added later
    // would show another figure.
    EXPECT_EQ(store().receivedTotalSizeOfRoute(*route), firstDownloadBytes());
    EXPECT_EQ(receiver->total, route->size);
    EXPECT_EQ(core::readData(part(".mbtiles")).value_or(core::Data{}), core::Data(routes.map.begin(), routes.map.end()));
    EXPECT_FALSE(core::fileExists(part(".mbtiles.tmp")));
    EXPECT_TRUE(store().summaryArrayOfRoute(*route).is_array());
    EXPECT_EQ(store().poiDictOfRoute(*route)["line"].size(), 3u);
    EXPECT_EQ(toastsWith("DOWNLOAD_SUCCEEDED"), 1u);
    // The notification belongs to updates; a first download ends without it, even though it stores
    // a map.
    EXPECT_EQ(updatesFinished, 0);
    // The first report counts stage 1 as stored already.
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(server.requestCount("/route_maps/42/info/"), 0u);
}

// The cases run as rounds on one finished route: the server's stamp for one part moves ahead, the
// check turns that into a mask, and the start runs just the stages of that mask. Each round relies
// on the stamps the one before it left.
TEST_F(RouteDownloaderTest, AnUpdateFetchesOnlyThePartsItsMaskNames) {
    struct Case {
        const char* what;
        std::vector<const char*> changed;
        unsigned mask;
        std::vector<int> stages;
        int notifications;
    };
    // The masks are single bits. Two of the parts take more stages than their name tells: basic
    // information also brings the cover, and the summary its pictures. Only the map and the points
    // post the finished notification.
    const Case cases[] = {
        {"basic information", {"last_modified_basic_info"}, 1, {1, 2}, 0},
        {"summary", {"last_modified_summary"}, 2, {3, 4}, 0},
        {"map file", {"last_modified_map_file"}, 4, {5}, 1},
        {"points", {"last_modified_points"}, 8, {6, 7}, 1},
    };
    startFirstDownload();
    ASSERT_TRUE(runDownload(route));
    double stamp = served.stamp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto answer = routes.lastModified(served);
        // With a base stamp of S, the first round offers S + 10 for its part and the second S +
        // 20, while the other parts stay at the base. That leaves one bit in the mask.
        for (const char* key : c.changed) answer[key] = stamp + 10;
        server.on("GET", "/route_maps/42/last_modified/", Reply::json(answer));
        // A partial map from an earlier run must not survive a map update.
        ASSERT_TRUE(core::writeAtomically(part(".mbtiles.tmp"), std::string("stale")).ok());
        // The last check is put back to 1970 before each call of checkUpdateOfRoute, so no recent
        // check is on record when it decides whether to ask.
        store().setLastCheckDate(core::Date(0), *route);
        store().checkUpdateOfRoute(route);
        ASSERT_TRUE(rltest::runUntil([&] { return store().updateMaskOfRoute(*route) == c.mask; }));
        EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::UpdateReady);
        // For mask 4 the partial file must be gone, since it belongs to the replaced map. For
        // masks 1, 2 and 8 the map did not change and the partial file must stay.
        EXPECT_EQ(core::fileExists(part(".mbtiles.tmp")), !(c.mask & RLRouteParts::kMapFile));
        core::removeItem(part(".mbtiles.tmp")).ignore();  // only this case's leftover

        // The start stage is derived from the mask: 1 gives stage 1, 2 gives 3, 4 gives 5 and 8
        // gives 6, the first entry of each case's list.
        store().setCurrentDownloadEntryType(int(routeStartStageForMask(c.mask)), *route);
        updatesFinished = 0;
        start();
        // No turn of the loop lies between the start and this check, so the status must change
        // within the start call itself.
        EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Updating);
        ASSERT_TRUE(runDownload(route));
        EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Finished);
        EXPECT_EQ(stagesRun(), c.stages);
        EXPECT_EQ(updatesFinished, c.notifications);
        EXPECT_FALSE(store().hasUpdateOfRoute(*route));
        stamp += 10;
        served.stamp = stamp;
        // The stamps of this round become the base of the next.
        server.on("GET", "/route_maps/42/last_modified/", Reply::json(routes.lastModified(served)));
        // All four stamps are raised, also those of unchanged parts. Otherwise a part left at the
        // old base would show up as a second bit in a later round.
        for (const char* key : {"last_modified_basic_info", "last_modified_summary", "last_modified_map_file",
                                "last_modified_points"}) {
            answer[key] = stamp;
        }
        // The server's stamps go in first, because the four calls below take the local dates from
        // them.
        store().setServerUpdateInfo(answer, *route);
        store().setLocalBasicInfoUpdateDateSameAsServer(*route);
        store().setLocalSummaryUpdateDateSameAsServer(*route);
        store().setLocalMapUpdateDateSameAsServer(*route);
        store().setLocalPoiUpdateDateSameAsServer(*route);
    }
}

TEST_F(RouteDownloaderTest, AnUpdateCountsAgainstTheSizesOfItsPartsAndTheProgressAgainstTheWholeRoute) {
    startFirstDownload();
    ASSERT_TRUE(runDownload(route));
    auto answer = routes.lastModified(served);
    // One second is past the slack within which stamps count as equal; a tenth, as in the test of
    // equal stamps, is not.
    answer["last_modified_map_file"] = served.stamp + 1;
    server.on("GET", "/route_maps/42/last_modified/", Reply::json(answer));
    store().setLastCheckDate(core::Date(0), *route);
    store().checkUpdateOfRoute(route);
    ASSERT_TRUE(rltest::runUntil([&] { return store().updateMaskOfRoute(*route) == RLRouteParts::kMapFile; }));
    store().setCurrentDownloadEntryType(int(RLRouteStage::MapFile), *route);
    start();
    ASSERT_TRUE(runDownload(route));
    EXPECT_EQ(receiver->received, int64_t(routes.map.size()));
    EXPECT_EQ(receiver->total, route->size_map_file);
    // The two measures differ on purpose: received over total would be about the whole of this
    // update, while progress is the map's share of the entire route. The division is done in
    // double and narrowed last, as the comparison is in float.
    EXPECT_FLOAT_EQ(receiver->progress, float(double(routes.map.size()) / double(route->size)));
}

TEST_F(RouteDownloaderTest, EqualStampsGiveNoUpdateAndLeaveTheStatus) {
    startFirstDownload();
    ASSERT_TRUE(runDownload(route));
    auto answer = routes.lastModified(served);
    answer["last_modified_points"] = served.stamp + 0.1;  // within the slack
    server.on("GET", "/route_maps/42/last_modified/", Reply::json(answer));
    // The old mask also makes the wait below mean something: were the mask 0 from the beginning,
    // the wait would end before the answer had arrived.
    store().setUpdateMask(RLRouteParts::kSummary, *route);  // an old mask the check clears
    store().setLastCheckDate(core::Date(0), *route);
    store().checkUpdateOfRoute(route);
    ASSERT_TRUE(rltest::runUntil([&] { return store().updateMaskOfRoute(*route) == 0; }));
    EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Finished);
}

TEST_F(RouteDownloaderTest, AStopInTheMapStageResumesFromThePartialFileWithoutCountingItTwice) {
    server.onSequence("GET", "/maps/42.mbtiles",
                      {routes.mapReply().truncatedAfter(routes.map.size() / 2), routes.mapReply()});
    bool stopped = false;
    receiver->onReceived = [&](int64_t) {
        int stage = store().currentDownloadEntryTypeOfRoute(*route);
        stages.push_back(stage);
        if (stage == int(RLRouteStage::MapFile) && !stopped) {
            // The flag is set before the stop, so a report made from within the stop call cannot
            // stop the route a second time.
            stopped = true;
            store().stopDownloadRoute(route);
        }
    };
    startFirstDownload();
    ASSERT_TRUE(runDownload(route));
    ASSERT_TRUE(stopped);
    EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Stopped);
    // A stop by the user is neither a failure nor a success, so no toast of either kind may
    // appear.
    EXPECT_EQ(toastsWith("DOWNLOAD_FAILED"), 0u);
    EXPECT_EQ(toastsWith("DOWNLOAD_SUCCEEDED"), 0u);
    // Let the cut answer finish landing in the partial file.
    ASSERT_TRUE(rltest::runUntil([&] { return server.requestCount("/maps/42.mbtiles") == 1; }));

    receiver->onReceived = [&](int64_t) { stages.push_back(store().currentDownloadEntryTypeOfRoute(*route)); };
    start();
    ASSERT_TRUE(runDownload(route));
    EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Finished);
    // Bytes kept from the first run count once. If the resumed size were added on top of a count
    // that already held it, the sum would come out larger than a download in one go.
    EXPECT_EQ(receiver->received, firstDownloadBytes());
    EXPECT_EQ(core::readData(part(".mbtiles")).value_or(core::Data{}), core::Data(routes.map.begin(), routes.map.end()));
    auto maps = server.requestsTo("/maps/42.mbtiles");
    ASSERT_EQ(maps.size(), 2u);
    auto range = maps[1].header("Range");
    if (range) {
        EXPECT_NE(*range, "bytes=0-");  // resumed from the part on disk, when any reached it
    }
}

TEST_F(RouteDownloaderTest, AStopAfterThreeSummaryPicturesResumesAtTheFourth) {
    served.summaryImages = 5;
    // The number of pictures changed after SetUp, so the answers and the route are made again
    // before the download starts.
    routes.serve(served);
    route = routes.route(served);
    bool stopped = false;
    int64_t receivedAtStop = 0;
    // The presets make this sum exact, so the equality below picks out the single report that
    // follows the third picture.
    const int64_t afterThree = RLRouteDownloader::kBasicInfoBytes + RLRouteDownloader::kCoverBytes +
                               RLRouteDownloader::kSummaryBytes + 3 * RLRouteDownloader::kSummaryImageBytes;
    receiver->onReceived = [&](int64_t received) {
        if (!stopped && store().currentDownloadEntryTypeOfRoute(*route) == int(RLRouteStage::SummaryImages) &&
            received == afterThree) {
            stopped = true;
            receivedAtStop = received;
            // As a tap would: on the loop's next turn, once the picture is stored.
            core::dispatchMain([&] { store().stopDownloadRoute(route); });
        }
    };
    startFirstDownload();
    ASSERT_TRUE(runDownload(route));
    ASSERT_TRUE(stopped);
    // The serial number counts from zero and names the next picture to fetch: pictures 0, 1 and 2
    // are stored, so 3 stands for the fourth, s3.jpg.
    EXPECT_EQ(store().currentDownloadEntrySerialNumber(*route), 3);
    // Emptied so that the first request seen below is the resumed run's own.
    server.clearRequests();
    receiver->onReceived = nullptr;
    start();
    // Checked before the loop turns: the start itself must report the bytes already stored, so the
    // progress does not fall back to zero.
    EXPECT_EQ(receiver->received, receivedAtStop);
    ASSERT_TRUE(runDownload(route));
    auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().path, "/img/s3.jpg");
    EXPECT_EQ(server.requestCount("/img/s0.jpg") + server.requestCount("/img/s2.jpg"), 0u);
    EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Finished);
}

TEST_F(RouteDownloaderTest, BadAnswersFailTheirStageOnceAndKeepWhatIsStored) {
    struct Case {
        const char* what;
        const char* path;
        Reply reply;
        RLRouteStage stage;
        // True for the points alone. They come after the map stage, so by the time they fail the
        // new map has already taken the old one's place.
        bool mapReplaced = false;  // the map stage came before the failure
    };
    const Case cases[] = {
        {"summary not an object", "/route_maps/42/summary/", Reply::json(nlohmann::json::array()), RLRouteStage::Summary},
        {"summary missing", "/route_maps/42/summary/", Reply::json({{"items", 1}}), RLRouteStage::Summary},
        {"points without a line", "/route_maps/42/", Reply::json({{"isolated", nlohmann::json::array()}}),
         RLRouteStage::Points, true},
        {"map not found", "/maps/42.mbtiles", Reply::withStatus(404, "{}"), RLRouteStage::MapFile},
        {"map not a map file", "/maps/42.mbtiles", Reply::text("<html>moved</html>", "text/html"),
         RLRouteStage::MapFile},
        {"map cut off", "/maps/42.mbtiles",
         Reply::text(routes.map, "application/octet-stream").truncatedAfter(100), RLRouteStage::MapFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        size_t failedBefore = toastsWith("DOWNLOAD_FAILED");
        // All good answers are put back first and the bad one is laid over them below. In the
        // reverse order serve would undo the bad answer.
        routes.serve(served);
        core::removeItem(*store().bundlePathOfRoute(*route)).ignore();
        store().setCurrentDownloadEntryType(int(RLRouteStage::Cover), *route);
        // The null character is added on its own because a string built from a literal ends at the
        // first null, which would lose the "old" behind it. The old file lets the test tell a kept
        // map from a replaced one.
        ASSERT_TRUE(core::writeAtomically(part(".mbtiles"), std::string("SQLite format 3") + '\0' + "old").ok());
        server.on("GET", c.path, c.reply);
        startFirstDownload();
        ASSERT_TRUE(runDownload(route));
        EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Stopped);
        // The stage stays where the failure happened, which is where the next start takes up the
        // work.
        EXPECT_EQ(store().currentDownloadEntryTypeOfRoute(*route), int(c.stage));
        // Toasts add up over the cases, so the test compares with the count before the case
        // instead of with 1.
        EXPECT_EQ(toastsWith("DOWNLOAD_FAILED"), failedBefore + 1);
        EXPECT_EQ(core::readText(part(".mbtiles")).value_or(""),
                  c.mapReplaced ? routes.map : std::string("SQLite format 3") + '\0' + "old");
        EXPECT_FALSE(core::fileExists(part(".mbtiles.new")));
    }
}

TEST_F(RouteDownloaderTest, AFailedUpdateStaysAnAvailableUpdate) {
    startFirstDownload();
    ASSERT_TRUE(runDownload(route));
    // The mask is set by hand, without a check, since only the end of a failed update matters
    // here. The route still has its complete old parts, so it returns to UpdateReady and not to
    // Stopped.
    store().setUpdateMask(RLRouteParts::kPoints, *route);
    store().setCurrentDownloadEntryType(int(RLRouteStage::Points), *route);
    server.on("GET", "/route_maps/42/", Reply::withStatus(500, "{}"));
    start();
    ASSERT_TRUE(runDownload(route));
    EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::UpdateReady);
}

TEST_F(RouteDownloaderTest, ACheckAnswerDuringADownloadLeavesTheDownloadAlone) {
    // An answer that never comes holds the download in the map stage for as long as the test needs
    // it.
    server.on("GET", "/maps/42.mbtiles", Reply::neverAnswers());
    auto answer = routes.lastModified(served);
    answer["last_modified_map_file"] = served.stamp + 100;
    server.on("GET", "/route_maps/42/last_modified/", Reply::json(answer));
    startFirstDownload();
    ASSERT_TRUE(rltest::runUntil([&] { return server.requestCount("/maps/42.mbtiles") == 1; }));
    // On an idle route a newer map stamp removes this file, but here it stands for the part the
    // running download is writing, so the check must leave it.
    ASSERT_TRUE(core::writeAtomically(part(".mbtiles.tmp"), std::string("partial")).ok());
    store().downloaderOfRoute(*route)->checkUpdate();
    ASSERT_TRUE(rltest::runUntil([&] { return server.requestCount("/route_maps/42/last_modified/") == 1; }));
    rltest::drain();
    // The request count rises when the server is asked, before the answer is dealt with. Only the
    // new check date shows that the answer was taken in, so the checks below would prove nothing
    // without this wait.
    ASSERT_TRUE(rltest::runUntil([&] { return store().lastCheckDateOfRoute(*route).timeIntervalSince1970() > 0; }));
    EXPECT_EQ(store().updateMaskOfRoute(*route), 0u);
    EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Downloading);
    EXPECT_TRUE(core::fileExists(part(".mbtiles.tmp")));
    store().stopDownloadRoute(route);
}

TEST_F(RouteDownloaderTest, StartWhileRunningDoesNothingAndAFreedReceiverDropsOut) {
    server.on("GET", "/maps/42.mbtiles", Reply::neverAnswers());
    startFirstDownload();
    ASSERT_TRUE(rltest::runUntil([&] { return server.requestCount("/maps/42.mbtiles") == 1; }));
    store().startDownloadRoute(route);
    rltest::drain();
    // A second request for the map would mean that the second start had set off another run beside
    // the first.
    EXPECT_EQ(server.requestCount("/maps/42.mbtiles"), 1u);
    int calls = receiver->statusCalls;
    std::weak_ptr<RecordingReceiver> weak = receiver;
    receiver.reset();
    // The fixture's callback captures this and not the receiver, so nothing here holds it. Expiry
    // at once shows that the store keeps no owning reference either.
    EXPECT_TRUE(weak.expired());
    store().stopDownloadRoute(route);  // tells nobody freed
    EXPECT_GT(calls, 0);
}

// The map stage takes a file only whole: one cut short by a server that
// gave no length, or with garbage after the SQLite header, is refused, its
// bytes dropped, and the next start fetches the file whole.
TEST_F(RouteDownloaderTest, ACutOrDamagedMapFileIsRefusedAndTheNextStartFetchesItWhole) {
    // The first 100 bytes are the true SQLite header and the length is the true one, so neither a
    // look at the header nor a count of bytes can refuse this file; its content has to be
    // examined.
    std::string garbage = routes.map.substr(0, 100);
    garbage.resize(routes.map.size(), '\x5a');
    struct Case {
        const char* what;
        Reply reply;
    };
    // In the first case the closing of the connection is the only mark of the body's end, so to
    // HTTP half a map looks like a complete answer. The second announces its size and keeps to it.
    const Case cases[] = {
        {"cut short without a length",
         Reply::raw("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n" +
                    routes.map.substr(0, routes.map.size() / 2))},
        {"garbage after the header, of the announced size", Reply::text(garbage, "application/octet-stream")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store().deleteRouteFromDisk(*route);
        server.clearRequests();
        const size_t failedBefore = toastsWith("DOWNLOAD_FAILED"), doneBefore = toastsWith("DOWNLOAD_SUCCEEDED");
        server.onSequence("GET", "/maps/42.mbtiles", {c.reply, routes.mapReply()});
        startFirstDownload();
        ASSERT_TRUE(runDownload(route));
        EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Stopped);
        EXPECT_EQ(store().currentDownloadEntryTypeOfRoute(*route), int(RLRouteStage::MapFile));
        EXPECT_EQ(toastsWith("DOWNLOAD_FAILED"), failedBefore + 1);
        EXPECT_EQ(toastsWith("DOWNLOAD_SUCCEEDED"), doneBefore);
        // The partial file must go too: a resume would build on bad bytes. With nothing left on
        // disk the next request carries no Range, as checked below.
        for (const char* suffix : {".mbtiles", ".mbtiles.new", ".mbtiles.tmp"})
            EXPECT_FALSE(core::fileExists(part(suffix))) << suffix;

        start();
        ASSERT_TRUE(runDownload(route));
        EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Finished);
        auto maps = server.requestsTo("/maps/42.mbtiles");
        ASSERT_EQ(maps.size(), 2u);
        EXPECT_FALSE(maps[1].header("Range").has_value()) << "fetched whole";
        EXPECT_EQ(core::readData(part(".mbtiles")).value_or(core::Data{}),
                  core::Data(routes.map.begin(), routes.map.end()));
        EXPECT_EQ(receiver->received, firstDownloadBytes());
    }
}

// A resume asks for the rest of the file its part came from only: after the
// server's file changed, the server answers the new file whole and that is
// the map, never the old part with the new file's rest.
TEST_F(RouteDownloaderTest, AResumeAfterTheServersFileChangedTakesTheNewFileWhole) {
    const std::string changed = mapFileBytes(home.root(), 4, 3000);
    // Different sizes make sure that the two maps cannot be mistaken for each other.
    ASSERT_NE(changed.size(), routes.map.size());
    // The first answer announces its full length and breaks off halfway, which marks the part as
    // incomplete but usable. The second comes from a server that does honour ranges, so only the
    // changed ETag can make it send the whole file.
    server.onSequence(
        "GET", "/maps/42.mbtiles",
        {Reply::text(routes.map, "application/octet-stream").header("ETag", "\"map-1\"").truncatedAfter(routes.map.size() / 2),
         Reply::text(changed, "application/octet-stream").header("ETag", "\"map-2\"").ranges()});
    startFirstDownload();
    ASSERT_TRUE(runDownload(route));
    ASSERT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Stopped);
    ASSERT_TRUE(core::fileExists(part(".mbtiles.tmp"))) << "the cut part stays for a resume";

    start();
    ASSERT_TRUE(runDownload(route));
    EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Finished);
    auto maps = server.requestsTo("/maps/42.mbtiles");
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_TRUE(maps[1].header("Range").has_value());
    // If-Range carries the tag the part was stored under. As "map-1" no longer matches "map-2",
    // the server ignores the Range and answers in full, and the download must then drop the old
    // part.
    EXPECT_EQ(maps[1].header("If-Range"), "\"map-1\"");
    EXPECT_EQ(core::readData(part(".mbtiles")).value_or(core::Data{}), core::Data(changed.begin(), changed.end()));
}

// A write that fails (the disk filled up) fails the download at its stage;
// it never completes with a part missing, and once there is room a start
// resumes at that stage and ends with every part.
TEST_F(RouteDownloaderTest, AFailedWriteFailsTheDownloadWhichThenResumesWhole) {
    // An ASSERT that fails leaves the test before the line that frees the disk, so this guard does
    // it at the end of the scope and later tests can write again.
    rltest::FreeDiskAtEnd freeDisk;
    struct Case {
        const char* what;
        std::string path;
        Reply reply;
        RLRouteStage stage;
        const char* part;
    };
    const Case cases[] = {
        {"basic information", "/route_maps/42/info/", Reply::json(routes.routeDict(served)), RLRouteStage::BasicInfo,
         ".model"},
        {"summary", "/route_maps/42/summary/", Reply::json(routes.summary(served)), RLRouteStage::Summary, ".summary"},
        {"map file", "/maps/42.mbtiles", routes.mapReply(), RLRouteStage::MapFile, ".mbtiles"},
        {"points", "/route_maps/42/", Reply::json(routes.points(served)), RLRouteStage::Points, ".poi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store().deleteRouteFromDisk(*route);
        routes.serve(served);
        // The disk fills with this one answer, so the stages before it store their parts normally
        // and the write of this part is the first to fail.
        server.on("GET", c.path, rltest::fillingTheDisk(c.reply));
        const size_t failedBefore = toastsWith("DOWNLOAD_FAILED"), doneBefore = toastsWith("DOWNLOAD_SUCCEEDED");
        store().setDownloadDate(core::Date::now(), *route);
        // Starts at stage 1 instead of through startFirstDownload, which would save the model file
        // beforehand and leave the basic information case with no write to fail.
        store().setCurrentDownloadEntryType(int(RLRouteStage::BasicInfo), *route);
        start();
        ASSERT_TRUE(runDownload(route));
        // Room is made before the checks and the second start, which has to write again.
        core::simulateFullDisk(false);
        EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Stopped);
        EXPECT_EQ(store().currentDownloadEntryTypeOfRoute(*route), int(c.stage));
        EXPECT_EQ(toastsWith("DOWNLOAD_FAILED"), failedBefore + 1);
        EXPECT_EQ(toastsWith("DOWNLOAD_SUCCEEDED"), doneBefore);
        // The failed part must not exist under its final name, where it could be taken for a
        // stored one.
        EXPECT_FALSE(core::fileExists(part(c.part)));

        server.on("GET", c.path, c.reply);
        start();
        ASSERT_TRUE(runDownload(route));
        EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Finished);
        EXPECT_EQ(toastsWith("DOWNLOAD_SUCCEEDED"), doneBefore + 1);
        for (const char* suffix : {".model", ".summary", ".mbtiles", ".poi"})
            EXPECT_TRUE(core::fileExists(part(suffix))) << suffix;
    }
}

// The index is what a restart needs: the map's progress ticks move the
// counts on screen but never rewrite it (a rewrite replaces the file).
TEST_F(RouteDownloaderTest, TheMapsProgressTicksNeverRewriteTheIndex) {
    // A larger map than the usual one, so that its stage reports more than once. The answers and
    // the route are then made again to match its size.
    routes.map = mapFileBytes(home.root(), 24, 200'000);
    routes.serve(served);
    route = routes.route(served);
    const auto index = home.documents() / "Offline/Routes/Info.plist";
    std::vector<ino_t> inodes;
    receiver->onReceived = [&](int64_t) {
        // Other stages may write the index when they finish a part, so only reports from the map
        // stage are compared.
        if (store().currentDownloadEntryTypeOfRoute(*route) != int(RLRouteStage::MapFile)) return;
        struct stat info {};
        // A rewrite puts a new file under the same name, which shows as another inode number even
        // if the content is equal. A failed stat adds nothing, and the size check below catches a
        // run that found no file.
        if (::stat(index.c_str(), &info) == 0) inodes.push_back(info.st_ino);
    };
    startFirstDownload();
    ASSERT_TRUE(runDownload(route));
    EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Finished);
    // A single inode would always equal itself, so at least two reports are needed for the
    // comparison to say anything.
    ASSERT_GE(inodes.size(), 2u) << "the map reported its progress";
    for (ino_t inode : inodes) EXPECT_EQ(inode, inodes.front());
}

}  // namespace
