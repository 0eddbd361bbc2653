// A route download killed (SIGKILL) in the map stage, then started again on
// the same home: the index still parses, a running download reads stopped,
// a running update reads available, and the map resumes from the partial
// file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "tests/app/offline/RouteTestSupport.h"
#include "tests/support/ChildProcess.h"

namespace {

using namespace routetest;

// The child is given this prefix in childSay and the parent in ChildProcess; the parent's next()
// then yields just the word after it, such as "map".
constexpr const char* kRouteKillSay = "route-kill: ";
// These three variables hand the child the parent's temporary home, the base URL of its server and
// the route as JSON text. The child skips itself when one of them is unset.
constexpr const char* kRouteKillHome = "RL_ROUTE_KILL_HOME";
constexpr const char* kRouteKillApi = "RL_ROUTE_KILL_API";
constexpr const char* kRouteKillRoute = "RL_ROUTE_KILL_ROUTE";

// The DISABLED_ prefix keeps GoogleTest from running this body in a normal run; the parent test
// starts it by that name in a process of its own.
TEST(DISABLED_RouteKillChildEntry, DownloadsUntilTheMapArrives) {
    const char* home = std::getenv(kRouteKillHome);
    const char* api = std::getenv(kRouteKillApi);
    const char* dict = std::getenv(kRouteKillRoute);
    if (!home || !api || !dict) GTEST_SKIP() << "run by RouteKill only";
    core::RunLoop::main().useVirtualClock();
    core::resetProcessState();
    core::AppHome::setRoot(home);
    setOstraAPIBase(api);
    auto route = std::dynamic_pointer_cast<OstraPlaceRoute>(OstraPlace::placeFromDict(nlohmann::json::parse(dict)));
    ASSERT_TRUE(route);
    // Another route whose update was running when the process ended.
    auto updating = std::dynamic_pointer_cast<OstraPlaceRoute>(
        OstraPlace::placeFromDict(nlohmann::json{{"type", 800}, {"id", 43}, {"name", "Other"}}));
    // Mask and status are stored together, so that the parent finds an interrupted update with a
    // part still to fetch and can expect UpdateReady for route 43.
    store().setUpdateMask(RLRouteParts::kPoints, *updating);
    store().setDownloadStatus(RLRouteStatus::Updating, *updating);

    auto receiver = std::make_shared<RecordingReceiver>();
    // Runs on each receipt and returns until the stored stage is the map file, so "map" is said
    // once. Blocking inside the callback holds the run loop, and the loop around pause() matters
    // because pause() returns after a handled signal.
    receiver->onReceived = [&](int64_t) {
        if (store().currentDownloadEntryTypeOfRoute(*route) != int(RLRouteStage::MapFile)) return;
        rltest::childSay(kRouteKillSay, "map");
        // The loop stops here: nothing more of this download is delivered.
        for (;;) pause();
    };
    // The record is written by hand before the start: date, basic information, then the cover as
    // the stage to begin with. The receiver is added before the start so that it misses no
    // receipt.
    store().setDownloadDate(core::Date::now(), *route);
    EXPECT_TRUE(store().saveBasicInfoDictOfRoute(*route).ok());
    store().setCurrentDownloadEntryType(int(RLRouteStage::Cover), *route);
    store().addProgressView(receiver, route);
    store().startDownloadRoute(route);
    // The condition is never true, so this ends only at its limit. The text said afterwards
    // differs from "map" and makes the parent's comparison fail at once.
    core::RunLoop::main().runUntil([] { return false; }, 60);
    rltest::childSay(kRouteKillSay, "never reached the map");
}

TEST(RouteKill, AKilledMapDownloadResumesFromItsPartialFile) {
    rltest::TempHome home;
    rltest::ApiFixture server;
    ServedRoute served;
    RouteServer routes(server, home.root());
    routes.serve(served);
    // The answers are used in order: the child's request gets the map cut off at half its size,
    // the resumed download gets the second reply.
    server.onSequence("GET", "/maps/42.mbtiles",
                      {routes.mapReply().truncatedAfter(routes.map.size() / 2), routes.mapReply()});
    {
        rltest::ChildProcess child("DISABLED_RouteKillChildEntry.*", kRouteKillSay,
                                   {{kRouteKillHome, home.root().string()},
                                    {kRouteKillApi, server.baseUrl()},
                                    {kRouteKillRoute, routes.routeDict(served).dump()}});
        ASSERT_TRUE(child.started());
        auto line = child.next();
        ASSERT_TRUE(line) << "the child ended early";
        ASSERT_EQ(*line, "map");
        // Let the cut answer land in the partial file before the kill.
        ASSERT_TRUE(rltest::runUntil([&] { return server.requestCount("/maps/42.mbtiles") == 1; }));
        child.kill();
        EXPECT_EQ(child.wait(), -1);
    }
    auto base = home.documents() / "Offline/Routes";
    // The index is parsed as JSON in spite of its file name. A missing file turns into empty text,
    // which is not valid JSON.
    auto index = core::parseJson(core::readText(base / "Info.plist").value_or(""));
    ASSERT_TRUE(index);
    ASSERT_TRUE(index.value().is_object());
    auto partial = core::readData(base / "42/42.mbtiles.tmp");
    ASSERT_TRUE(partial);
    // The Range check below needs a partial file with something in it, or there would be no offset
    // to resume from.
    ASSERT_FALSE(partial->empty());

    setOstraAPIBase(server.baseUrl());
    auto route = routes.route(served);
    EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Stopped);
    auto other = std::dynamic_pointer_cast<OstraPlaceRoute>(
        OstraPlace::placeFromDict(nlohmann::json{{"type", 800}, {"id", 43}}));
    EXPECT_EQ(store().downloadStatusOfRoute(*other), RLRouteStatus::UpdateReady);
    // The stage must survive the kill, because the restart below sets none itself and has to go on
    // with the map.
    EXPECT_EQ(store().currentDownloadEntryTypeOfRoute(*route), int(RLRouteStage::MapFile));

    store().startDownloadRoute(route);
    ASSERT_TRUE(runDownload(route));
    EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Finished);
    auto maps = server.requestsTo("/maps/42.mbtiles");
    // One request came from the child and one from the resumed download, so the map was not
    // fetched again from the beginning.
    ASSERT_EQ(maps.size(), 2u);
    // The range begins at the first byte not yet held: a partial file of 500 bytes, offsets 0 to
    // 499, would ask for "bytes=500-".
    EXPECT_EQ(maps[1].header("Range"), "bytes=" + std::to_string(partial->size()) + "-");
    // Comparing every byte shows that the two halves join without a gap or an overlap, which a
    // check of the size alone could miss.
    EXPECT_EQ(core::readData(base / "42/42.mbtiles").value_or(core::Data{}),
              core::Data(routes.map.begin(), routes.map.end()));
    EXPECT_FALSE(core::fileExists(base / "42/42.mbtiles.tmp"));
}

}  // namespace
