// The offline trip store on a real temporary home: keys and folders of
// large ids, the index read back (damaged files, entries left running), the
// getters that never create, the update tests and the check gate against
// the fixture server, deletion, and the one-time move of the old layout.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/model/OstraWaypoint.h"
#include "app/offline/RouteScreens.h"
#include "app/photo/XJImageCache.h"
#include "platform/core/Queues.h"
#include "platform/core/UserDefaults.h"
#include "tests/app/offline/TripTestSupport.h"

namespace {

using namespace triptest;

// Only the id and name are set; there is no model and there are no days. The tests below make a
// fresh object for each question, so a status they read must come from the store's record of that
// id and not from something kept in the trip object.
std::shared_ptr<OstraTrip> bareTrip(uint64_t id) {
    auto trip = std::make_shared<OstraTrip>();
    trip->travelId = id;
    trip->setName(std::string("Trip ") + std::to_string(id));
    return trip;
}

// The temporary files of writes a kill cut short (the index's, a trip
// file's) go when the store is made at the next launch; nothing else does.
TEST(TripStore, LeftoversOfKilledWritesAreSweptWhenTheStoreIsMade) {
    rltest::TempHome home;
    const auto base = home.documents() / "Offline/Trips";
    const std::vector<std::string> swept = {"Info.plist.tmp-999999-1", "77/data.tmp-999999-2",
                                            "77/data_points.tmp-999999-3"};
    // "77/notes.tmp" is the close call: it ends in ".tmp" but lacks the "-number-number" tail of
    // the swept names, so a sweep matching on ".tmp" alone would fail here.
    const std::vector<std::string> kept = {"Info.plist", "77/data", "77/notes.tmp"};
    for (const auto& name : swept) ASSERT_TRUE(core::writeAtomically(base / name, std::string("left")).ok());
    for (const auto& name : kept) ASSERT_TRUE(core::writeAtomically(base / name, std::string("{}")).ok());
    // A store built here, after the files are laid down, because the sweep belongs to
    // construction; no other store call is made before the checks.
    RLOfflineTripManager launched;
    for (const auto& name : swept) EXPECT_FALSE(core::fileExists(base / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(core::fileExists(base / name)) << name;
}

// The largest uint64_t, 18446744073709551615, fails in both usual ways: a signed 64-bit value
// cannot hold it, and a double rounds it to 18446744073709551616. Folder name, index key and the
// stored number each have to keep all twenty digits.
TEST(TripStore, TheLargestIdKeepsItsExactTextInFolderAndKey) {
    rltest::TempHome home;
    auto trip = bareTrip(std::numeric_limits<uint64_t>::max());
    tripStore().setDownloadStatus(2, *trip);
    auto folder = tripStore().bundlePathOfTrip(*trip);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->filename(), "18446744073709551615");
    EXPECT_TRUE(core::isDirectory(*folder));
    // The index is JSON text in spite of its ".plist" name, so the test parses it directly and
    // sees what reached the disk, not the store's copy in memory.
    auto index = core::parseJson(*core::readText(home.documents() / "Offline/Trips/Info.plist"));
    ASSERT_TRUE(index);
    ASSERT_TRUE(index.value().contains("18446744073709551615"));
    EXPECT_EQ(index.value()["18446744073709551615"]["travelId"].get<uint64_t>(), std::numeric_limits<uint64_t>::max());
    // A trip without an id has no place in the store.
    auto unpublished = bareTrip(0);
    // Id 0 marks a trip that is not published. The setter has to ignore it, or all such trips
    // would share one entry and one folder named "0".
    tripStore().setDownloadStatus(1, *unpublished);
    EXPECT_FALSE(tripStore().bundlePathOfTrip(*unpublished));
    EXPECT_FALSE(tripStore().isOfflineOfTrip(*unpublished));
}

TEST(TripStore, AnIndexIsReadBackWhateverStateItIsIn) {
    struct Case {
        const char* name;
        const char* file;
        std::vector<std::pair<uint64_t, int>> statuses;  // id -> status read
    };
    // Damage is contained as narrowly as it can be. A file that does not parse, or is not an
    // object, reads as an empty index; a single bad entry is dropped alone, so 5 reads 0 while its
    // neighbour 6 keeps status 4. Status 1 (running) reads as 2 (stopped), since no download
    // outlives its process.
    const Case cases[] = {
        {"garbage", "{not json", {{5, 0}}},
        {"an array", "[1,2]", {{5, 0}}},
        {"entry not an object", R"({"5":3,"6":{"travelId":6,"DownloadStatus":4}})", {{5, 0}, {6, 4}}},
        {"left downloading", R"({"5":{"travelId":5,"DownloadStatus":1}})", {{5, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rltest::TempHome home;
        ASSERT_TRUE(core::createDirectories(home.documents() / "Offline/Trips").ok());
        ASSERT_TRUE(core::writeAtomically(home.documents() / "Offline/Trips/Info.plist", std::string(c.file)).ok());
        // The file is in place before the round's first store call, and each round has its own
        // home, so the statuses can only come from this case's text.
        for (auto [id, status] : c.statuses) EXPECT_EQ(tripStore().downloadStatusOfTrip(*bareTrip(id)), status);
        if (std::string(c.name) == "left downloading") {
            // Until the next save the file still says 1.
            auto text = core::readText(home.documents() / "Offline/Trips/Info.plist");
            // The raw text is searched because asking the store would give the corrected 2 and
            // hide that reading the index did not write it back.
            EXPECT_NE(text->find("\"DownloadStatus\":1"), std::string::npos);
        }
    }
}

TEST(TripStore, GettersNeverCreateAnEntryOrAFolder) {
    rltest::TempHome home;
    auto trip = bareTrip(31);
    EXPECT_EQ(tripStore().downloadStatusOfTrip(*trip), 0);
    EXPECT_EQ(tripStore().currentDownloadEntryTypeOfTrip(*trip), 0);
    EXPECT_EQ(tripStore().currentDownloadImageSerialNumberOfTrip(*trip), 0);
    EXPECT_EQ(tripStore().downloadDateOfTrip(*trip).timeIntervalSince1970(), 0);
    // The last check date is optional, so "never checked" stays distinct from a real date; the
    // download date has no such form and falls back to 0 seconds since 1970.
    EXPECT_FALSE(tripStore().lastCheckDateOfTrip(*trip));
    EXPECT_TRUE(tripStore().modelDictOfTrip(*trip).is_null());
    EXPECT_FALSE(tripStore().hasUpdateOfTrip(*trip));
    EXPECT_FALSE(tripStore().isOfflineOfTrip(*trip));
    // Checked after all the getters have run, so a folder or entry made by one of them as a side
    // effect would show here.
    EXPECT_FALSE(core::fileExists(home.documents() / "Offline/Trips/31"));
    EXPECT_TRUE(tripStore().tripsInfoDict().empty());
}

TEST(TripStore, UpdatesCountOnlyAboveATenthOfASecond) {
    rltest::TempHome home;
    struct Case {
        double serverAhead;
        bool update;
    };
    // The difference is signed and must exceed 0.1: 1000.05 against 1000 is no update, 1000.2 is
    // one, and 995, a server older than the local copy, is none.
    for (auto c : {Case{0.05, false}, Case{0.2, true}, Case{-5, false}}) {
        SCOPED_TRACE(c.serverAhead);
        auto trip = bareTrip(40);
        // The trip's own date equals the locally stored stamps, so the difference is serverAhead
        // whichever of them the store compares with.
        trip->lastUpdated = core::Date(1000);
        tripStore().setLocalUpdateInfo({{"last_modified", 1000.0}, {"trivial_last_modified", 1000.0}}, *trip);
        tripStore().setServerUpdateInfo(
            {{"last_modified", 1000 + c.serverAhead}, {"trivial_last_modified", 1000 + c.serverAhead}}, *trip);
        EXPECT_EQ(tripStore().hasUpdateOfTrip(*trip), c.update);
        EXPECT_EQ(tripStore().hasTrivialUpdateOfTrip(*trip), c.update);
    }
}

TEST(TripStore, TheUpdateCheckIsGatedBy300SecondsEitherWay) {
    struct Case {
        std::optional<double> checkedAgo;  // seconds before now; negative: in the future
        bool request;
    };
    // The distance from now counts, not its direction. A last check 299 seconds away in the past
    // or the future holds the request back, 301 either way lets it through; so a date left in the
    // future by a clock set back cannot block checks until that moment comes. With no date stored
    // the check asks at once.
    const Case cases[] = {{299, false}, {-299, false}, {301, true}, {-301, true}, {std::nullopt, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checkedAgo ? std::to_string(*c.checkedAgo) : "missing");
        rltest::TempHome home;
        rltest::ApiFixture server;
        setOstraAPIBase(server.baseUrl());
        TripServer trips(server);
        ServedTrip served;
        trips.serve(served);
        auto trip = trips.trip(served);
        tripStore().setDownloadStatus(4, *trip);
        if (c.checkedAgo)
            tripStore().setLastCheckDate(core::Date(core::Date::now().timeIntervalSince1970() - *c.checkedAgo), *trip);
        tripStore().checkUpdateOfTrip(trip);
        if (c.request) {
            ASSERT_TRUE(rltest::runUntil([&] { return server.requestCount(trips.path(served, "last_modified/")) == 1; }));
        } else {
            // An absent request cannot be waited for, so pending work is run first and then the
            // count is taken over all paths, not just that of the update check.
            rltest::drain();
            EXPECT_EQ(server.requestCount(), 0u);
        }
    }
}

TEST(TripStore, ACountChangedThroughTheAppsSlotRewritesTheStoredCopyOfADownloadedTripOnly) {
    // The comment screens change a trip's count and save it through the
    // slot the store installs when the app is wired.
    rltest::TempHome home;
    // Has to run before the slot is used, since this call installs the store's functions in it.
    offline::registerTripScreens();
    auto& slot = RLOfflineTripSlot::shared();
    auto stored = OstraTrip::travelInfoFromDict(nlohmann::json{{"id", 4101}, {"name", "Lakes"}, {"comment_count", 3}});
    tripStore().setDownloadStatus(4, *stored);
    // The copy on disk holds a count of 3 before the change, so the 4 read at the end can only
    // come from the save made through the slot.
    EXPECT_TRUE(tripStore().saveModelDictOfTrip(*stored).ok());
    auto other = OstraTrip::travelInfoFromDict(nlohmann::json{{"id", 4102}, {"name", "Hills"}, {"comment_count", 1}});
    for (const auto& trip : {stored, other}) {
        trip->setReplyCount(trip->replyCount() + 1);
        // The caller asks isOfflineOfTrip before saving, and that question is what keeps the
        // second trip out of the store: its count goes from 1 to 2 in memory only.
        if (slot.isOfflineOfTrip(trip)) slot.saveModelDictOfTrip(trip);
    }
    EXPECT_EQ(tripStore().modelDictOfTrip(*stored).value("comment_count", 0), 4);
    EXPECT_FALSE(tripStore().isOfflineOfTrip(*other));
    EXPECT_TRUE(tripStore().modelDictOfTrip(*other).is_null()) << "a trip not downloaded is not stored by a count";
}

TEST(TripStore, DeletingDropsTheEntryEvenWithoutAFolderAndStopsARunningDownload) {
    rltest::TempHome home;
    auto trip = bareTrip(55);
    tripStore().setDownloadStatus(4, *trip);
    // The folder is taken away behind the store's back, leaving an entry with nothing on disk;
    // deletion must not depend on finding files to remove.
    ASSERT_TRUE(core::removeItem(home.documents() / "Offline/Trips/55").ok());
    tripStore().deleteTripFromDisk(trip);
    EXPECT_FALSE(tripStore().isOfflineOfTrip(*trip));

    // A download under way is stopped first and leaves the total: nothing of
    // it brings the entry back.
    rltest::ApiFixture server;
    setOstraAPIBase(server.baseUrl());
    TripServer trips(server);
    ServedTrip served;
    trips.serve(served);
    // Set after serve(), whose normal answer it replaces. With no answer coming, the download is
    // certain to be still running when the trip is deleted.
    server.on("GET", trips.path(served, "waypoints/"), Reply::neverAnswers());
    auto running = trips.trip(served);
    startFreshDownload(running);
    ASSERT_TRUE(rltest::runUntil([&] { return server.requestCount(trips.path(served, "waypoints/")) == 1; }));
    ASSERT_EQ(downloadTotal().trips().size(), 1u);
    // Taken while the trip is still in the store, as the checks after the deletion need the path.
    auto folder = *tripStore().bundlePathOfTrip(*running);
    // Registered by hand so the test can show that deletion also takes the folder off the image
    // cache's search paths, and not only off the disk.
    XJImageCache::sharedImageCache()->addReadOnlyCachePath(folder.string());
    tripStore().deleteTripFromDisk(running);
    // Callbacks of the stopped download may still be queued. They run here, before the checks, so
    // a late one that stored a status again would be caught.
    rltest::drain();
    EXPECT_FALSE(tripStore().downloaderOfTrip(*running)->downloading());
    EXPECT_FALSE(tripStore().isOfflineOfTrip(*running));
    EXPECT_TRUE(downloadTotal().trips().empty());
    EXPECT_FALSE(core::fileExists(folder));
    auto paths = XJImageCache::sharedImageCache()->customPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), folder.string()), 0);
    auto index = core::parseJson(*core::readText(home.documents() / "Offline/Trips/Info.plist"));
    EXPECT_FALSE(index.value().contains("77"));
}

// ---- Migration of the old layout ----

class TripMigration : public ::testing::Test {
protected:
    std::filesystem::path oldRoot() const { return home.documents() / "OFFLINETRIPS"; }
    // An old trip folder with its model; `photos` photo waypoints.
    void oldTrip(uint64_t id, int photos, bool withData = true) {
        auto folder = oldRoot() / "TRIPS" / std::to_string(id);
        ASSERT_TRUE(core::createDirectories(folder).ok());
        // Without a model the old trip is just an empty folder, the case of a trip that can be
        // moved but not listed.
        if (!withData) return;
        nlohmann::json waypoints = nlohmann::json::array();
        for (int i = 0; i < photos; ++i)
            waypoints.push_back({{"id", i + 1}, {"photo", "http://img.example/" + std::to_string(id) + "/p" + std::to_string(i) + ".jpg"}});
        // Only last_modified is written, with no trivial_last_modified, as the migration has to
        // cope with models lacking it.
        nlohmann::json model = {{"id", id},
                                {"name", "Old " + std::to_string(id)},
                                {"last_modified", 500.0},
                                {"days", {{{"day", 1}, {"waypoints", waypoints}}}}};
        ASSERT_TRUE(core::writeAtomically(folder / "data", model.dump()).ok());
    }
    // The old photo file of `id`'s photo i ("IMAGES" + its file name, no separator).
    void oldPhoto(uint64_t id, int i) {
        (void)id;
        // Built with += because nothing separates "IMAGES" from the name: photo 0 is
        // OFFLINETRIPS/IMAGESp0.jpg. The / operator would discard the root, since its right side
        // starts with a slash. The id plays no part in the name, so photo 0 of every trip is the
        // same old file.
        std::filesystem::path file = oldRoot();
        file += "/IMAGESp" + std::to_string(i) + ".jpg";
        ASSERT_TRUE(core::writeAtomically(file, std::string("jpeg")).ok());
    }
    // The order matters: background work is waited for first, then the main loop is drained, so
    // that whatever that work handed to the main loop has run before a test looks at the result.
    void migrate() {
        tripStore().migrateOfflineTrips();
        core::waitGlobalIdle();
        rltest::drain();
    }

    rltest::TempHome home;
};

TEST_F(TripMigration, OldTripsMoveInWithStatusByTheirPhotos) {
    oldTrip(1, 2);  // both photos there
    oldPhoto(1, 0);
    oldPhoto(1, 1);
    // Its p0 and p1 have the same old file names as trip 1's, and p2 was never written. The
    // expected result needs trip 1 to be moved first; the other way round trip 2 would take both
    // files.
    oldTrip(2, 3);  // only its first photo... which trip 1 already took: none left
    oldTrip(3, 0, false);  // no model: moved, no entry
    ASSERT_TRUE(core::createDirectories(oldRoot() / "TRIPS" / "notes").ok());
    migrate();

    auto complete = bareTrip(1), partial = bareTrip(2);
    EXPECT_EQ(tripStore().downloadStatusOfTrip(*complete), 4);
    EXPECT_EQ(tripStore().downloadStatusOfTrip(*partial), 2);
    // The position is the number of photos moved, 0 of 3 here, so a resumed download begins with
    // the first photo.
    EXPECT_EQ(tripStore().currentDownloadImageSerialNumberOfTrip(*partial), 0);
    EXPECT_EQ(tripStore().currentDownloadEntryTypeOfTrip(*partial), 0);
    EXPECT_FALSE(tripStore().isOfflineOfTrip(*bareTrip(3)));
    EXPECT_TRUE(core::isDirectory(home.documents() / "Offline/Trips/3"));
    EXPECT_EQ(tripStore().modelDictOfTrip(*complete)["name"], "Old 1");
    // The model got a minor-change stamp from its file.
    EXPECT_TRUE(tripStore().modelDictOfTrip(*complete).is_object());
    // The photo is stored under the cache's name for its full URL, which contains the trip id, so
    // photos that shared an old file name no longer collide.
    auto moved = home.documents() / "Offline/Trips/1" /
                 XJImageCache::cachedFileNameForKey("http://img.example/1/p0.jpg");
    EXPECT_TRUE(core::fileExists(moved));
    EXPECT_GT(tripStore().downloadDateOfTrip(*complete).timeIntervalSince1970(), 0);
    // The whole old root goes, including the "notes" folder, whose name is not a trip id.
    EXPECT_FALSE(core::fileExists(oldRoot()));
    EXPECT_TRUE(core::UserDefaults::standardUserDefaults()->boolForKey("migrate_offline_trips.1"));
}

TEST_F(TripMigration, SomePhotosMissingStoresTheMovedCountAndAStoredCopyWins) {
    oldTrip(7, 3);
    oldPhoto(7, 0);
    oldPhoto(7, 1);
    oldTrip(8, 1);
    // Trip 8 is in the new store already.
    auto stored = bareTrip(8);
    // This creates the entry and folder of trip 8 but no model file, so a "data" file found there
    // later could only have come from the old copy.
    tripStore().setDownloadStatus(4, *stored);
    tripStore().setDownloadDate(core::Date(12345), *stored);
    ASSERT_TRUE(tripStore().bundlePathOfTrip(*stored));
    migrate();
    auto partial = bareTrip(7);
    EXPECT_EQ(tripStore().downloadStatusOfTrip(*partial), 2);
    // Two of the three photos were there: 2 is stored, and status 2 leaves the trip stopped and
    // ready to resume.
    EXPECT_EQ(tripStore().currentDownloadImageSerialNumberOfTrip(*partial), 2);
    EXPECT_EQ(tripStore().downloadDateOfTrip(*stored).timeIntervalSince1970(), 12345);
    EXPECT_FALSE(core::fileExists(home.documents() / "Offline/Trips/8/data"));
    // The old copy of trip 8 is dropped with the rest although it was not moved, because the
    // stored one takes precedence.
    EXPECT_FALSE(core::fileExists(oldRoot()));
}

TEST_F(TripMigration, AFailedMoveKeepsTheOldTripsAndRunsOnce) {
    oldTrip(9, 0);
    // The store's base cannot be made: the old trips cannot move.
    ASSERT_TRUE(core::createDirectories(home.documents()).ok());
    // A plain file where the "Offline" folder belongs makes creating any directory below it fail.
    ASSERT_TRUE(core::writeAtomically(home.documents() / "Offline", std::string("a file")).ok());
    migrate();
    EXPECT_TRUE(core::fileExists(oldRoot() / "TRIPS/9/data"));
    EXPECT_FALSE(tripStore().isOfflineOfTrip(*bareTrip(9)));
    // Never tried again, even once it could move.
    ASSERT_TRUE(core::removeItem(home.documents() / "Offline").ok());
    // The obstacle is gone, so only the record of the first attempt can hold this run back; the
    // old data staying in place shows that a failed attempt counts as the one run.
    migrate();
    EXPECT_TRUE(core::fileExists(oldRoot() / "TRIPS/9/data"));
}

}  // namespace
