// The offline route store: its index file, entries and their fields, the
// update bookkeeping, the check throttle, deleting, and the launch steps.
#include <gtest/gtest.h>

#include "app/offline/RLOfflineRouteManager.h"
#include "app/photo/XJImageCache.h"
#include "platform/core/UserDefaults.h"
#include "tests/app/offline/RouteTestSupport.h"

namespace {

using namespace routetest;

// Tests run against a temporary home, so the index and the route folders are real files below
// base(), and a check can look at the disk as well as at what the store answers.
class RouteStoreTest : public ::testing::Test {
protected:
    std::filesystem::path base() const { return home.documents() / "Offline" / "Routes"; }
    std::shared_ptr<OstraPlaceRoute> route(const std::string& id = "42") {
        ServedRoute r;
        r.id = id;
        return routes.route(r);
    }
    // An ASSERT in a void helper returns from the helper alone. The test goes on after a failed
    // write, though it is already marked as failed.
    void writeIndex(const std::string& text) {
        ASSERT_TRUE(core::writeAtomically(base() / "Info.plist", text).ok());
    }

    // The order of these members matters. `routes` takes `server` by reference and home.root() in
    // its constructor, so both must be declared before it. Destruction runs the other way round,
    // so `routes` goes first.
    rltest::TempHome home;
    rltest::ApiFixture server;
    RouteServer routes{server, home.root()};
};

TEST_F(RouteStoreTest, AnIndexThatIsNoObjectLoadsEmptyAndTheNextChangeWritesAFreshOne) {
    for (const char* text : {"", "[1, 2]", "{broken", "\"text\""}) {
        SCOPED_TRACE(text);
        rltest::TempHome fresh;
        // The text is written below `fresh` and not through writeIndex(), which would write below
        // the fixture's own `home`.
        ASSERT_TRUE(core::writeAtomically(fresh.documents() / "Offline/Routes/Info.plist", std::string(text)).ok());
        EXPECT_EQ(store().allOfflineRoutesCount(), 0u);
        EXPECT_TRUE(store().allOfflineRoutes().empty());
        store().setDownloadStatus(RLRouteStatus::Stopped, *route());
        auto written = core::parseJson(core::readText(fresh.documents() / "Offline/Routes/Info.plist").value_or(""));
        ASSERT_TRUE(written);
        EXPECT_TRUE(written.value().is_object());
        // Entries are keyed by the id as a string, and the status is stored as a number: Stopped
        // is 2.
        EXPECT_EQ(written.value()["42"]["DownloadStatus"], 2);
    }
}

TEST_F(RouteStoreTest, AtLoadARunningDownloadReadsStoppedAndARunningUpdateReadsAvailable) {
    // The index has to be on disk before the first store() call of this test, as the statuses are
    // mapped while it is loaded. Status 1 becomes Stopped and 5 becomes UpdateReady, because no
    // download or update is running in a process that has just started. Status 3 is kept.
    writeIndex(R"({"1": {"type": 800, "id": 1, "DownloadStatus": 1},
                  "2": {"type": 800, "id": 2, "DownloadStatus": 5},
                  "3": {"type": 800, "id": 3, "DownloadStatus": 3},
                  "4": {"type": 800, "id": 4, "DownloadStatus": 6}})");
    auto status = [](const char* id) {
        // A route with just a type and an id is enough to find an entry. The id is a string here
        // and a number in the index, and both must lead to the same key.
        return store().downloadStatusOfRoute(*std::dynamic_pointer_cast<OstraPlaceRoute>(
            OstraPlace::placeFromDict(nlohmann::json{{"type", 800}, {"id", id}})));
    };
    EXPECT_EQ(status("1"), RLRouteStatus::Stopped);
    EXPECT_EQ(status("2"), RLRouteStatus::UpdateReady);
    EXPECT_EQ(status("3"), RLRouteStatus::Finished);
    EXPECT_EQ(status("4"), RLRouteStatus::UpdateReady);
}

TEST_F(RouteStoreTest, ASetterOnAMissingEntryMakesItWithBaseFieldsAndLocalStamps) {
    auto r = route();
    store().setDownloadStatus(RLRouteStatus::Downloading, *r);
    const auto* entry = store().mutableDictOfRoute(*r);
    // A fatal check, since the lines below dereference the pointer.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ((*entry)["type"], 800);
    EXPECT_EQ((*entry)["id"], 42);
    EXPECT_EQ((*entry)["name"], "Lakes and Hills");
    EXPECT_EQ((*entry)["cover"], server.url("/img/cover.jpg"));
    EXPECT_EQ((*entry)["size_map_file"], int64_t(routes.map.size()));
    for (const char* key : {"last_modified_basic_info", "last_modified_summary", "last_modified_map_file",
                            "last_modified_points"})
        EXPECT_EQ((*entry)[key], 1000.0) << key;
    EXPECT_EQ((*entry)["DownloadStatus"], 1);

    // A later refresh keeps the local stamps.
    r->last_modified_summary = 5000;
    // The route now says 5000 while the entry was made with 1000. Storing 5000 would claim a
    // summary that was never downloaded, and a server stamp of, say, 3000 would no longer look
    // newer.
    EXPECT_TRUE(store().saveBasicInfoDictOfRoute(*r).ok());
    EXPECT_EQ((*store().mutableDictOfRoute(*r))["last_modified_summary"], 1000.0);
    // A route read back from the index is a route with those values.
    auto back = store().allOfflineRoutes();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->size_map_file, int64_t(routes.map.size()));
    EXPECT_EQ(back[0]->last_modified_points, 1000.0);
}

TEST_F(RouteStoreTest, TheCheckDateSetterAndTheServerAnswerNeverMakeAnEntry) {
    auto r = route();
    // Neither call may leave a trace for a route without an entry: no dictionary, no index file on
    // disk, and a check date that reads as the epoch. Otherwise looking at a route online would
    // list it as an offline one.
    store().setLastCheckDate(core::Date(500), *r);
    store().setServerUpdateInfo(routes.lastModified(ServedRoute{}), *r);
    EXPECT_EQ(store().mutableDictOfRoute(*r), nullptr);
    EXPECT_EQ(store().lastCheckDateOfRoute(*r).timeIntervalSince1970(), 0);
    EXPECT_FALSE(core::fileExists(base() / "Info.plist"));
}

TEST_F(RouteStoreTest, APartHasAnUpdateOnlyWhenTheServerIsMoreThanATenthOfASecondLater) {
    struct Case {
        std::optional<double> server;
        double local;
        bool update;
    };
    // The first case sits on the limit. In doubles 1000.1 - 1000 comes out slightly above 0.1, so
    // a test written as a difference would report an update, while 1000 + 0.1 rounds to 1000.1
    // itself and does not. An older server stamp and a missing one both mean no update.
    const Case cases[] = {
        {1000.1, 1000, false}, {1000.11, 1000, true}, {999, 1000, false}, {std::nullopt, 1000, false}, {0.2, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server.value_or(-1));
        auto r = route();
        store().setDownloadStatus(RLRouteStatus::Settled, *r);
        // The other three parts carry the stamp 1000 on both sides. That leaves the map as the one
        // part that can differ, so hasUpdateOfRoute() must agree with mapHasUpdateOfRoute().
        auto answer = routes.lastModified(ServedRoute{});
        if (c.server) {
            answer["last_modified_map_file"] = *c.server;
        } else {
            answer.erase("last_modified_map_file");
        }
        store().setServerUpdateInfo(answer, *r);
        // The local side of the comparison comes from the route object, not from the index entry.
        // The case {0.2, 0} shows it: the entry still holds 1000, against which 0.2 would be no
        // update.
        r->last_modified_map_file = c.local;
        EXPECT_EQ(store().mapHasUpdateOfRoute(*r), c.update);
        EXPECT_EQ(store().hasUpdateOfRoute(*r), c.update);
    }
}

TEST_F(RouteStoreTest, TheSameAsServerStepCopiesTheServerStampOrGivesTheServerKeyTheLocalOne) {
    auto r = route();
    store().setDownloadStatus(RLRouteStatus::Settled, *r);
    store().setLocalSummaryUpdateDateSameAsServer(*r);  // no answer stored yet
    // Without a server stamp there is nothing to copy, so the step runs the other way and the
    // local 1000 fills the server key. Equal stamps then read as no update.
    EXPECT_EQ((*store().mutableDictOfRoute(*r))["server_last_modified_summary"], 1000.0);
    EXPECT_FALSE(store().summaryHasUpdateOfRoute(*r));

    auto answer = routes.lastModified(ServedRoute{});
    answer["last_modified_summary"] = 2000.0;
    store().setServerUpdateInfo(answer, *r);
    EXPECT_TRUE(store().summaryHasUpdateOfRoute(*r));
    // The server's 2000 has to reach both the route object, which the update check compares, and
    // the index entry, which survives a restart.
    store().setLocalSummaryUpdateDateSameAsServer(*r);
    EXPECT_EQ(r->last_modified_summary, 2000.0);
    EXPECT_EQ((*store().mutableDictOfRoute(*r))["last_modified_summary"], 2000.0);
    EXPECT_FALSE(store().summaryHasUpdateOfRoute(*r));
}

TEST_F(RouteStoreTest, UpdateChecksWaitThreeHundredSecondsAfterTheLastOne) {
    setOstraAPIBase(server.baseUrl());
    server.on("GET", "/route_maps/42/last_modified/", Reply::json(routes.lastModified(ServedRoute{})));
    auto r = route();
    store().setDownloadStatus(RLRouteStatus::Settled, *r);
    double now = core::Date::now().timeIntervalSince1970();
    struct Case {
        double ago;
        size_t requests;
    };
    // The distance to the last check counts without its sign. A negative `ago` puts that check in
    // the future, as after a clock was set back: -299 still waits and -300 asks again. With a
    // signed difference, such a date would block checks until the clock had caught up.
    for (const Case& c : {Case{299, 0}, Case{-299, 0}, Case{300, 1}, Case{-300, 1}}) {
        SCOPED_TRACE(c.ago);
        // Counts start at zero for each case, so one request here cannot be left over from the
        // case before.
        server.clearRequests();
        store().setLastCheckDate(core::Date(now - c.ago), *r);
        store().checkUpdateOfRoute(r);
        if (c.requests) {
            ASSERT_TRUE(rltest::runUntil([&] { return server.requestCount() == c.requests; }));
        }
        // In the cases that expect no request there is nothing to wait for. Draining the run loop
        // gives an unwanted one the chance to show up before the count is taken.
        rltest::drain();
        EXPECT_EQ(server.requestCount(), c.requests);
    }
}

TEST_F(RouteStoreTest, DeletingRemovesEntryFolderAndCacheRegistrationAlsoWithoutAnEntry) {
    auto kept = route("7");
    auto gone = route("42");
    store().setDownloadStatus(RLRouteStatus::Settled, *kept);
    store().setDownloadStatus(RLRouteStatus::Settled, *gone);
    store().registerCustomImageChachePaths();
    auto folder = *store().bundlePathOfRoute(*gone);
    // A file inside the folder makes sure that deleting copes with a folder that is not empty.
    ASSERT_TRUE(core::writeAtomically(folder / "42.model", std::string("{}")).ok());
    store().deleteRouteFromDisk(*gone);
    EXPECT_FALSE(core::fileExists(folder));
    EXPECT_EQ(store().mutableDictOfRoute(*gone), nullptr);
    EXPECT_NE(store().mutableDictOfRoute(*kept), nullptr);
    // The index is read back from disk, because an entry removed in memory alone would return at
    // the next launch.
    auto saved = core::parseJson(core::readText(base() / "Info.plist").value_or(""));
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved.value().contains("42"));

    // This route has files but no entry. Its folder must go all the same, or nothing in the list
    // would lead to it any more.
    auto loose = route("99");
    auto looseFolder = *store().bundlePathOfRoute(*loose);
    ASSERT_TRUE(core::writeAtomically(looseFolder / "x.jpg", std::string("x")).ok());
    store().deleteRouteFromDisk(*loose);
    EXPECT_FALSE(core::fileExists(looseFolder));
}

TEST_F(RouteStoreTest, IdsThatAreNotPlainDecimalNameNoFileAndMakeNoEntry) {
    for (const char* id : {"../../etc", "12/34", "-5", "1e3", "", " 7", "99999999999999999999999"}) {
        SCOPED_TRACE(id);
        // The place is built by hand because RouteServer::route() passes the id through
        // std::stoull, which would turn "12/34" into 12 and throw on an empty string. The raw text
        // has to reach the store.
        auto r = std::dynamic_pointer_cast<OstraPlaceRoute>(
            OstraPlace::placeFromDict(nlohmann::json{{"type", 800}, {"id", id}, {"name", "x"}}));
        if (!r) continue;  // no route at all is as safe
        // The id becomes a folder name, so "../../etc" would climb out of the routes folder. An id
        // that is refused gives an empty optional, and the setter below then makes no entry.
        EXPECT_FALSE(store().bundlePathOfRoute(*r));
        store().setDownloadStatus(RLRouteStatus::Downloading, *r);
        EXPECT_EQ(store().downloadStatusOfRoute(*r), RLRouteStatus::None);
        EXPECT_EQ(store().allOfflineRoutesCount(), 0u);
    }
    // This is 2^64 - 1, which still fits an unsigned 64-bit number. The last id in the list above
    // is larger and is refused.
    auto big = route("18446744073709551615");  // the largest id
    EXPECT_EQ(store().bundlePathOfRoute(*big)->filename(), "18446744073709551615");
}

TEST_F(RouteStoreTest, TheRoutesListNewestDownloadFirst) {
    const std::pair<const char*, double> dated[] = {{"1", 100}, {"2", 300}, {"3", 200}};
    // The dates do not follow the ids, so neither ascending nor descending id order could pass for
    // the expected 2, 3, 1. Setting the date also makes the entry.
    for (const auto& [id, date] : dated) store().setDownloadDate(core::Date(date), *route(id));
    std::vector<std::string> order;
    for (const auto& r : store().allOfflineRoutes()) order.push_back(*r->mapId());
    EXPECT_EQ(order, (std::vector<std::string>{"2", "3", "1"}));
}

TEST_F(RouteStoreTest, TheMigrationRenamesOldPartNamesOnceAndLeavesHostileNamesAlone) {
    struct Case {
        const char* id;
        std::string mapUrl;
        std::vector<std::string> before;
        std::vector<std::string> after;
    };
    // In case 5 the old part name, "lakes", is the file name in the map URL, and the parts take
    // the id instead. In case 6 the name equals the id already. In case 8 the URL ends in "..",
    // which must not be used as a name. The lists in `after` are in the order listDirectory() is
    // expected to return.
    const Case cases[] = {
        {"5", "http://maps.example/files/lakes.mbtiles",
         {"lakes.summary", "lakes.model", "lakes.poi", "lakes.mbtiles.tmp", "lakes.mbtiles"},
         {"5.mbtiles", "5.mbtiles.tmp", "5.model", "5.poi", "5.summary"}},
        {"6", "http://maps.example/files/6.mbtiles", {"6.mbtiles", "6.summary"}, {"6.mbtiles", "6.summary"}},
        {"8", "http://maps.example/files/..", {"x.model"}, {"x.model"}},
    };
    nlohmann::json index = nlohmann::json::object();
    for (const auto& c : cases) index[c.id] = {{"type", 800}, {"id", std::stoi(c.id)}, {"map_url", c.mapUrl}};
    writeIndex(index.dump());
    // Each file holds its own old name, so its content tells later where it came from.
    for (const auto& c : cases)
        for (const auto& name : c.before)
            ASSERT_TRUE(core::writeAtomically(base() / c.id / name, name).ok());

    store().migrateOfflineRoutes();
    for (const auto& c : cases) EXPECT_EQ(core::listDirectory(base() / c.id), c.after) << c.id;
    // The finished map must come from "lakes.mbtiles" and not from the partial
    // "lakes.mbtiles.tmp", whose name starts the same way.
    EXPECT_EQ(core::readText(base() / "5" / "5.mbtiles").value_or(""), "lakes.mbtiles");

    // A second launch does nothing, even with old names back.
    ASSERT_TRUE(core::writeAtomically(base() / "5" / "lakes.poi", std::string("again")).ok());
    store().migrateOfflineRoutes();
    EXPECT_TRUE(core::fileExists(base() / "5" / "lakes.poi"));
    EXPECT_TRUE(core::UserDefaults::standardUserDefaults()->boolForKey("migrate_offline_routes.1"));
}

TEST_F(RouteStoreTest, AFailedIndexWriteKeepsTheStoredIndex) {
    auto r = route();
    store().setDownloadStatus(RLRouteStatus::Settled, *r);
    auto before = core::readText(base() / "Info.plist");
    // If the index could not be read at all, two failed reads might compare as equal further down
    // and hide its loss.
    ASSERT_TRUE(before);
    // No ASSERT stands between the two switches, so an early return cannot leave the disk full for
    // later tests.
    core::simulateFullDisk(true);
    store().setDownloadStatus(RLRouteStatus::Stopped, *r);
    core::simulateFullDisk(false);
    EXPECT_EQ(core::readText(base() / "Info.plist"), before);
    EXPECT_EQ(store().downloadStatusOfRoute(*r), RLRouteStatus::Stopped);  // kept in memory, written next time
}

// A kill mid-write leaves the writer's temporary files, a kill between a
// map's download and its check the unchecked map: the store made at the
// next launch removes them, and keeps a partial map (resumed) and its
// validator, and anything not of its making.
TEST_F(RouteStoreTest, LeftoversOfKilledWritesAreSweptWhenTheStoreIsMade) {
    const auto folder = base() / "42";
    const std::vector<std::string> swept = {"Info.plist.tmp-999999-1", "42/42.model.tmp-999999-7",
                                            "42/42.mbtiles.new"};
    // "notes.tmp-x" shows that ".tmp-" in a name is not enough for the sweep to take a file. The
    // checked map stays although its unchecked neighbour ending in ".new" goes.
    const std::vector<std::string> kept = {"Info.plist", "42/42.mbtiles.tmp", "42/42.mbtiles.tmp.validator",
                                           "42/notes.tmp-x", "42/42.mbtiles"};
    for (const auto& name : swept) ASSERT_TRUE(core::writeAtomically(base() / name, std::string("left")).ok());
    // "{}" is used because Info.plist is among these files and is loaded as the index, where it
    // reads as an empty one.
    for (const auto& name : kept) ASSERT_TRUE(core::writeAtomically(base() / name, std::string("{}")).ok());
    // A manager is constructed directly, because the sweep is part of making one. The files must
    // be in place before this line.
    RLOfflineRouteManager launched;
    for (const auto& name : swept) EXPECT_FALSE(core::fileExists(base() / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(core::fileExists(base() / name)) << name;
}

}  // namespace
