/*
 * Checks the store that keeps a trip's points, photo files and message histories on disk and in
 * the user defaults. Points are saved in two ways: doSaveWork writes before it returns, while
 * saveCurrentTripWaypoints opens a background task, takes a snapshot of the points later on the
 * main loop and leaves the writing to a background queue. Tests of the second way therefore run
 * the loop or call waitForBackgroundSaves before they look at a file. The fixture's trip is the
 * current one, with id 12, and replacing or swapping that pointer changes the current trip. Many
 * tests compare the file with a full archive of the live points, since the store reuses the
 * archived form of points that did not change.
 */
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModelHooks.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraRequest.h"
#include "app/notification/OstraMessage.h"
#include "platform/core/Files.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queues.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "tests/app/model/LocalCacheTestSupport.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace fs = std::filesystem;

namespace {

using localcachetest::LocalCacheTest;

TEST_F(LocalCacheTest, NoCurrentTripOrNoFileReadsAsNoPoints) {
    EXPECT_FALSE(cache->trackpoints().has_value());  // the trip has no file yet

    trip = nullptr;
    EXPECT_FALSE(cache->trackpoints().has_value());
    // With no current trip both ways of saving do nothing. The wait gives a wrongly queued save
    // the chance to show itself before the folder is listed.
    cache->doSaveWork();
    cache->saveCurrentTripWaypoints();
    cache->waitForBackgroundSaves();
    EXPECT_TRUE(core::listDirectory(home.documents() / "data").empty());
}

// Type 2 is a text point and type 3 a track point. All three kinds go into the points file, but
// only the photo point gets image files, one each for the original, the big and the small size.
TEST_F(LocalCacheTest, SavesEveryKindOfPointAndTheThreePhotoFiles) {
    auto photo = photoPoint(12, 1, 1000);
    trip->points = {photo, plainPoint(12, 2, 2, 2000), plainPoint(12, 3, 3, 3000)};
    cache->setRequireUpdateDisk(true);

    cache->doSaveWork();

    // The save clears the flag that asked for it. No wait is needed, as doSaveWork has finished
    // writing when it returns.
    EXPECT_FALSE(cache->requireUpdateDisk());
    EXPECT_EQ(savedIds(12), (std::vector<std::string>{"12-device-1", "12-device-2", "12-device-3"}));
    auto restored = cache->trackpoints();
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ((*restored)[1]->note, std::optional<std::string>("note 2"));
    EXPECT_TRUE((*restored)[2]->isTrackpoint());
    for (const char* kind : {"original", "big", "small"})
        EXPECT_TRUE(core::fileExists(image("12-device-1", kind))) << kind;
    EXPECT_FALSE(core::fileExists(image("12-device-2", "small")));  // a text point has no photo

    auto small = cache->smallPhotoForWaypointWithId(std::string("12-device-1"));
    ASSERT_TRUE(small.has_value());
    // The small size is 250 pixels wide, while the original keeps its 640.
    EXPECT_EQ(small->pixelWidth(), 250);
    auto original = cache->originalPhotoForWaypointWithId(std::string("12-device-1"));
    ASSERT_TRUE(original.has_value());
    EXPECT_EQ(original->pixelWidth(), 640);
    EXPECT_TRUE(cache->bigPhotoForWaypointWithId(std::string("12-device-1")).has_value());
}

TEST_F(LocalCacheTest, SavingAgainWritesEachPhotoFileOnce) {
    trip->points = {photoPoint(12, 1, 1000)};
    cache->doSaveWork();
    // Mark the stored files: a second write would replace the marks.
    for (const char* kind : {"original", "big", "small"}) touch(image("12-device-1", kind), "mark");

    // A new point makes the points file out of date, so this save has real work to do and still
    // has to leave the photo files alone.
    trip->points.push_back(plainPoint(12, 2, 2, 2000));
    cache->doSaveWork();

    EXPECT_EQ(savedIds(12).size(), 2u);  // the points file was written again
    for (const char* kind : {"original", "big", "small"})
        EXPECT_EQ(core::readText(image("12-device-1", kind)), std::optional<std::string>("mark")) << kind;
}

// The two thumbnails are treated as a pair: when one is missing both are made again, while an
// original already on disk is left as it is.
TEST_F(LocalCacheTest, MissingThumbnailRewritesBothThumbnailsButNotTheOriginal) {
    auto photo = photoPoint(12, 1, 1000);
    trip->points = {photo};
    cache->doSaveWork();
    touch(image("12-device-1", "original"), "mark");
    touch(image("12-device-1", "big"), "mark");
    ASSERT_TRUE(core::removeItem(image("12-device-1", "small")).ok());
    // The original on disk is only the text "mark" by now, so the pixels for the new thumbnails
    // have to come from this image.
    photo->setImage(gfx::Image::fromColor({0, 0, 0.8, 1}, 640, 480));  // the waypoint slices from memory

    cache->saveCurrentTripWaypointImage(photo);

    EXPECT_EQ(core::readText(image("12-device-1", "original")), std::optional<std::string>("mark"));
    EXPECT_NE(core::readText(image("12-device-1", "big")), std::optional<std::string>("mark"));
    EXPECT_TRUE(cache->smallPhotoForWaypointWithId(std::string("12-device-1")).has_value());
}

TEST_F(LocalCacheTest, BackgroundSaveRunsInsideABackgroundTask) {
    auto app = ui::Application::sharedApplication();
    // The tests compare with the count found at the start, so tasks already open for other reasons
    // do not matter.
    const size_t before = app->openBackgroundTasks();
    trip->points = {photoPoint(12, 1, 1000)};

    cache->saveCurrentTripWaypoints();
    // The task is opened in the call itself, before the loop has run, so the system knows of the
    // work from the moment it is asked for.
    EXPECT_EQ(app->openBackgroundTasks(), before + 1);

    // Runs the main loop until the task ends. Its end is posted there after the write, so the
    // files can be read from here on.
    EXPECT_TRUE(rltest::runUntil([&] { return app->openBackgroundTasks() == before; }));
    EXPECT_EQ(savedIds(12), std::vector<std::string>{"12-device-1"});
    EXPECT_TRUE(core::fileExists(image("12-device-1", "small")));
}

// A save asked for in a turn covers all changes of that turn, also those made after the call. Once
// the snapshot is taken, later changes to the same objects must not reach the writer; they need
// another save.
TEST_F(LocalCacheTest, BackgroundSaveWritesThePointsAsTheyAreAtTheEndOfTheTurn) {
    auto text = plainPoint(12, 1, 2, 1000);
    trip->points = {text};

    cache->saveCurrentTripWaypoints();
    text->note = "changed in the same turn";             // reaches the disk with this save
    trip->points.push_back(plainPoint(12, 2, 2, 2000));  // so does a point added in the turn
    rltest::drain();                                     // the end of the turn: the snapshot is taken
    text->note = "changed after the snapshot";           // the writer never sees it
    cache->waitForBackgroundSaves();

    auto saved = cache->trackpoints();
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->size(), 2u);
    EXPECT_EQ((*saved)[0]->note, std::optional<std::string>("changed in the same turn"));

    // The note was changed after the first snapshot, and this second request is what brings it to
    // the disk.
    cache->saveCurrentTripWaypoints();
    cache->waitForBackgroundSaves();
    saved = cache->trackpoints();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ((*saved)[0]->note, std::optional<std::string>("changed after the snapshot"));
}

// Three requests in a single turn join into one task and one snapshot, which holds the points of
// all three.
TEST_F(LocalCacheTest, SavesAskedInOneTurnShareOneTaskAndWriteTheLastState) {
    auto app = ui::Application::sharedApplication();
    const size_t before = app->openBackgroundTasks();
    for (int n = 1; n <= 3; ++n) {
        trip->points.push_back(plainPoint(12, n, 3, 1000 + n));
        cache->saveCurrentTripWaypoints();
    }
    EXPECT_EQ(app->openBackgroundTasks(), before + 1);
    EXPECT_FALSE(core::fileExists(dataFile(12)));  // nothing is archived before the turn ends

    EXPECT_TRUE(rltest::runUntil([&] { return app->openBackgroundTasks() == before; }));
    EXPECT_EQ(savedIds(12), (std::vector<std::string>{"12-device-1", "12-device-2", "12-device-3"}));
}

TEST_F(LocalCacheTest, SavesAskedSoonAfterASnapshotShareTheNextOneAndReachTheDiskUnasked) {
    // Archiving 1,000 points the first time holds the loop long enough for a pause.
    for (int n = 0; n < 1000; ++n) trip->points.push_back(plainPoint(12, n, 3, 1000 + n));
    auto app = ui::Application::sharedApplication();
    const size_t before = app->openBackgroundTasks();
    cache->saveCurrentTripWaypoints();
    // The first save has to be finished completely, so that the requests below can only join each
    // other and not this one.
    ASSERT_TRUE(rltest::runUntil([&] { return app->openBackgroundTasks() == before; }));

    for (int n = 1; n <= 3; ++n) {
        trip->points[0]->note = "ask " + std::to_string(n);
        cache->saveCurrentTripWaypoints();
        // Ends the turn after each request. Sharing one task here is therefore due to the pause
        // after the long snapshot, not to the joining within a turn that the test above covers.
        rltest::drain();
    }
    EXPECT_EQ(app->openBackgroundTasks(), before + 1);  // one task for the three
    // No waitForBackgroundSaves: the end of the pause alone brings the last state to the disk.
    EXPECT_TRUE(rltest::runUntil([&] { return app->openBackgroundTasks() == before; }));
    auto saved = cache->trackpoints();
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->size(), 1000u);
    EXPECT_EQ((*saved)[0]->note, std::optional<std::string>("ask 3"));
}

// A pending save belongs to the trip that was current when it was asked for. If the trip were
// looked up only at the end of the turn, the points of trip 12 would be lost.
TEST_F(LocalCacheTest, AskedSaveKeepsItsTripWhenAnotherBecomesCurrentInTheSameTurn) {
    trip->points = {plainPoint(12, 1, 3, 1000), plainPoint(12, 2, 3, 1001)};
    cache->saveCurrentTripWaypoints();
    trip = makeTrip(13);  // signing out in the same turn
    cache->waitForBackgroundSaves();

    EXPECT_EQ(savedIds(12), (std::vector<std::string>{"12-device-1", "12-device-2"}));
    // Nobody asked for a save of the new trip, so it has no file.
    EXPECT_FALSE(core::fileExists(dataFile(13)));
}

TEST_F(LocalCacheTest, AnOlderSnapshotNeverOverwritesANewerSave) {
    // Background saves and direct saves from the main loop, interleaved: the
    // file always ends with the last state asked for, and stays readable.
    for (int round = 0; round < 20; ++round) {
        trip->points.push_back(plainPoint(12, 2 * round, 3, 1000 + 2 * round));
        // This save is still pending when the direct one below writes a newer state. If it were
        // written afterwards from older points, the second point of the round would be missing.
        cache->saveCurrentTripWaypoints();
        trip->points.push_back(plainPoint(12, 2 * round + 1, 3, 1001 + 2 * round));
        cache->doSaveWork();
    }
    cache->waitForBackgroundSaves();
    // Twenty rounds of two points each.
    EXPECT_EQ(savedIds(12).size(), 40u);
}

// The ids 12 and 123 are chosen because one begins with the other: a clear that matched file names
// by "12" alone would also take the images of trip 123.
TEST_F(LocalCacheTest, ClearingATripRemovesOnlyItsFilesAndDropsItsPendingSaves) {
    trip->points = {photoPoint(12, 1, 1000)};
    cache->doSaveWork();
    auto other = makeTrip(123);
    other->points = {photoPoint(123, 1, 1000)};
    // Makes trip 123 current for one save and then swaps back, so both trips have files on disk
    // and trip 12 is current again.
    trip.swap(other);
    cache->doSaveWork();
    trip.swap(other);

    trip->points.push_back(plainPoint(12, 2, 2, 2000));
    cache->saveCurrentTripWaypoints();  // queued before the clear
    cache->clearAllForTrip(12);
    cache->waitForBackgroundSaves();

    EXPECT_FALSE(core::fileExists(dataFile(12)));
    // Three images are left, the three sizes of trip 123's photo.
    EXPECT_TRUE(core::listDirectory(home.documents() / "images").size() == 3u);
    for (const char* kind : {"original", "big", "small"}) {
        EXPECT_FALSE(core::fileExists(image("12-device-1", kind))) << kind;
        EXPECT_TRUE(core::fileExists(image("123-device-1", kind))) << kind;
    }
    EXPECT_EQ(savedIds(123), std::vector<std::string>{"123-device-1"});

    // A save asked after the clear writes again.
    cache->doSaveWork();
    // Clearing touches the disk only. The trip still has both points in memory, so the next save
    // writes them again.
    EXPECT_EQ(savedIds(12).size(), 2u);
}

// --- Archiving only what changed ---------------------------------------------------

// Each save's file must be exactly the archive of the points as they are, even
// though unchanged points are not archived again: one change per archived field.
TEST_F(LocalCacheTest, EveryArchivedFieldChangeReachesTheFile) {
    // Held here as well as by the points, so that one of the changes can rename the place without
    // going through a waypoint.
    auto poi = std::make_shared<OstraPOI>();
    poi->name = "Hotel";
    // The changes build on each other and their order matters: the change inside the metadata
    // needs the metadata set just before it, and renaming the place needs the place. Negative zero
    // follows zero for the date because the two compare equal with ==, so a test for changes by
    // plain comparison would miss the step although the archive has to show it.
    const std::vector<std::pair<const char*, std::function<void(OstraWaypoint&)>>> changes = {
        {"date", [](OstraWaypoint& w) { w.date = core::Date(5000); }},
        {"date at zero", [](OstraWaypoint& w) { w.date = core::Date(0.0); }},
        {"date at negative zero", [](OstraWaypoint& w) { w.date = core::Date(-0.0); }},
        {"localTrackId", [](OstraWaypoint& w) { w.localTrackId += 1; }},
        {"lastModified", [](OstraWaypoint& w) { w.lastModified = core::Date(6000); }},
        {"syncDate", [](OstraWaypoint& w) { w.syncDate = core::Date(6000); }},
        {"remoteId", [](OstraWaypoint& w) { w.remoteId = 881; }},
        {"isActive", [](OstraWaypoint& w) { w.isActive = false; }},
        {"localStamp", [](OstraWaypoint& w) { w.localStamp += 1; }},
        {"localId", [](OstraWaypoint& w) { w.localId += "x"; }},
        {"dirtyMode", [](OstraWaypoint& w) { w.dirtyMode = 3; }},
        {"type", [](OstraWaypoint& w) { w.setType(OstraWaypointType::Text); }},
        {"note", [](OstraWaypoint& w) { w.note = "a note"; }},
        {"note none", [](OstraWaypoint& w) { w.note = std::nullopt; }},
        {"isRecommended", [](OstraWaypoint& w) { w.setIsRecommended(true); }},
        {"privacy", [](OstraWaypoint& w) { w.privacy = 2; }},
        {"travelId", [](OstraWaypoint& w) { w.travelId = 42; }},
        {"coordinate", [](OstraWaypoint& w) { w.setCoordinateOnly({1.5, 2.5}); }},
        {"negative zero", [](OstraWaypoint& w) { w.setCoordinateOnly({-0.0, 2.5}); }},
        {"realCoordinate", [](OstraWaypoint& w) { w.setRealCoordinate({3.5, 4.5}); }},
        {"city", [](OstraWaypoint& w) { w.city = "Hangzhou"; }},
        {"province", [](OstraWaypoint& w) { w.province = "Zhejiang"; }},
        {"countryCode", [](OstraWaypoint& w) { w.countryCode = "CN"; }},
        {"countryName", [](OstraWaypoint& w) { w.countryName = "China"; }},
        {"syncSina", [](OstraWaypoint& w) { w.syncSina = true; }},
        {"syncTencent", [](OstraWaypoint& w) { w.syncTencent = true; }},
        {"cover", [](OstraWaypoint& w) { w.cover = true; }},
        {"imageUpdate", [](OstraWaypoint& w) { w.imageUpdate = true; }},
        {"linkedSleepIdentifier", [](OstraWaypoint& w) { w.linkedSleepIdentifier = 77; }},
        {"imageSize", [](OstraWaypoint& w) { w.imageSize = {100, 50}; }},
        {"includesEXIFDate", [](OstraWaypoint& w) { w.setIncludesEXIFDate(false); }},
        {"photoMetadata", [](OstraWaypoint& w) { w.photoMetadata = Json{{"{TIFF}", {{"Model", "X"}}}}; }},
        {"photoMetadata inside", [](OstraWaypoint& w) { (*w.photoMetadata)["{TIFF}"]["Model"] = "Y"; }},
        {"cameraName", [](OstraWaypoint& w) { w.setCameraName("Camera"); }},
        {"isStartPoint", [](OstraWaypoint& w) { w.isStartPoint = true; }},
        {"isEndPoint", [](OstraWaypoint& w) { w.isEndPoint = true; }},
        {"image_m", [](OstraWaypoint& w) { w.image_m = core::Url::fromString("https://img.example/m.jpg"); }},
        {"image_s", [](OstraWaypoint& w) { w.image_s = core::Url::fromString("https://img.example/s.jpg"); }},
        {"timezone", [](OstraWaypoint& w) { w.timezone = core::TimeZone::timeZoneWithName("Asia/Tokyo"); }},
        {"place", [poi](OstraWaypoint& w) { w.setPoi(poi); }},
        {"place changed in place", [poi](OstraWaypoint& w) { poi->name = "Hotel renamed"; (void)w; }},
        {"place removed", [](OstraWaypoint& w) { w.setPoi(nullptr); }},
    };
    trip->points = {plainPoint(12, 1, 3, 1000), photoPoint(12, 2, 1500), plainPoint(12, 3, 3, 2000)};
    for (const auto& [field, change] : changes) {
        // Steps over index 1, the photo, which stays unchanged between saves and so also shows
        // that reused archives fit in with new ones.
        for (size_t i = 0; i < trip->points.size(); i += 2) change(*trip->points[i]);  // not the photo
        if (std::string(field) == "imageSize") change(*trip->points[1]);
        cache->saveCurrentTripWaypoints();
        cache->waitForBackgroundSaves();
        // Archives the live points from scratch, independent of anything the store has kept. The
        // file must match it byte for byte, which a decoded comparison of a few fields could not
        // show.
        auto expected = core::KeyedArchiver::archivedDataWithRootObject(trip->points);
        ASSERT_TRUE(expected.ok());
        auto written = core::readData(dataFile(12));
        ASSERT_TRUE(written.has_value()) << field;
        EXPECT_EQ(std::string(written->begin(), written->end()), std::string(expected->begin(), expected->end()))
            << field;
    }
    auto saved = cache->trackpoints();
    ASSERT_TRUE(saved.has_value());
    // Values set early in the table are still there at the end, since each step left the earlier
    // ones in place.
    EXPECT_EQ((*saved)[0]->remoteId, 881u);
    EXPECT_EQ((*saved)[0]->city, std::optional<std::string>("Hangzhou"));
}

TEST_F(LocalCacheTest, PointsAddedRemovedMovedAndChangedAcrossALongTrip) {
    // Long enough for the points to be kept in several runs.
    for (int n = 0; n < 700; ++n) trip->points.push_back(plainPoint(12, n, n % 50 == 0 ? 2 : 3, 1000 + n));
    auto& points = trip->points;
    // The steps run on one trip, one after another, so each starts from what the store kept of the
    // step before. Inserting near the start shifts nearly 700 unchanged points, and emptying and
    // refilling shows that nothing of the old list comes back. The fixed indexes rely on the sizes
    // at their step, between 690 and 701 until the list is emptied.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"first save", [] {}},
        {"nothing changed", [] {}},
        {"one point in the middle", [&] { points[400]->syncDate = core::Date(9000); }},
        {"first and last", [&] { points.front()->remoteId = 5; points.back()->note = "last"; }},
        {"inserted near the start", [&] { points.insert(points.begin() + 3, plainPoint(12, 900, 2, 1002.5)); }},
        {"removed", [&] { points.erase(points.begin() + 300, points.begin() + 310); }},
        {"moved", [&] { std::swap(points[10], points[600]); }},
        {"appended", [&] { points.push_back(plainPoint(12, 901, 3, 5000)); }},
        {"appended, one changed far before",
         [&] {
             points[5]->note = "early";
             points.push_back(plainPoint(12, 903, 3, 5001));
         }},
        {"changed and moved", [&] { points[20]->remoteId = 77; std::swap(points[20], points[500]); }},
        {"the last run shortened", [&] { points.pop_back(); }},
        {"emptied", [&] { points.clear(); }},
        {"filled again", [&] { points.push_back(plainPoint(12, 902, 3, 6000)); }},
    };
    for (const auto& [step, change] : steps) {
        change();
        cache->saveCurrentTripWaypoints();
        cache->waitForBackgroundSaves();
        auto expected = core::KeyedArchiver::archivedDataWithRootObject(points);
        ASSERT_TRUE(expected.ok());
        auto written = core::readData(dataFile(12));
        ASSERT_TRUE(written.has_value()) << step;
        // Compared as a plain condition, so a failure names the step and does not print two
        // archives of hundreds of points.
        EXPECT_TRUE(*written == *expected) << step;
        EXPECT_EQ(savedIds(12).size(), points.size()) << step;
    }
}

// The list can hold a track point as a compact row instead of an object. Asking for a row through
// the index operator turns it into an object for good, so the number of rows after each save shows
// whether the save itself did that to any of them.
TEST_F(LocalCacheTest, TrackPointsKeptAsRowsAreSavedWithoutBecomingObjects) {
    // A long trip as a reader leaves it: track points as rows, a few waypoints as objects.
    auto& points = trip->points;
    // Indexes 0, 100 and so on up to 600 are waypoints, 7 in all, which leaves 693 rows.
    for (int n = 0; n < 700; ++n)
        if (n % 100 == 0)
            points.push_back(plainPoint(12, n, 2, 1000 + n));
        else
            points.pushCompact(trackPoint(n));
    ASSERT_EQ(points.rowCount(), 693u);
    // Finds the first row from an index on, since a fixed index may hold an object by now. There
    // has to be a row at or after it, because the search has no other end.
    auto rowAtOrAfter = [&](size_t i) {
        while (!points.isRow(i)) ++i;
        return i;
    };
    using Named = std::vector<std::shared_ptr<OstraWaypoint>>;
    // Each step changes the points and answers what a save may name as
    // changed (nothing: the save does not say).
    const std::vector<std::tuple<const char*, std::function<Named()>, size_t>> steps = {
        {"first save", [] { return Named(); }, 693},
        {"nothing changed", [] { return Named(); }, 693},
        {"a waypoint changed",
         [&] {
             points.objectAt(300)->note = "changed";
             return Named();
         },
         693},
        {"a row asked for and changed",
         [&] {
             // The index operator makes an object of this row, unlike objectAt above, which is
             // used on a point that is an object already.
             points[401]->syncDate = core::Date(9000);
             return Named();
         },
         692},
        {"rows asked for and changed by a save that names them",
         [&] {
             // Indexes 500 and 600 hold waypoints at this step, so the search moves on to the rows
             // at 501 and 601.
             Named batch = {points[rowAtOrAfter(500)], points[rowAtOrAfter(600)]};
             for (const auto& point : batch) point->syncDate = core::Date(9100);
             return batch;
         },
         690},
        {"inserted near the start",
         [&] {
             points.insertAt(3, plainPoint(12, 900, 2, 1002.5));
             return Named();
         },
         690},
        {"removed",
         [&] {
             points.eraseAt(250, 10);
             return Named();
         },
         680},
        {"rows appended",
         [&] {
             points.pushCompact(trackPoint(901));
             points.pushCompact(trackPoint(902));
             return Named();
         },
         682},
        {"a row copied to the end twice",
         [&] {
             // Copying a row gives another row, so the same point is listed three times and the
             // count grows by two without any object being made.
             points.appendFrom(points, 20);
             points.appendFrom(points, 20);
             return Named();
         },
         684},
        {"sorted by date",
         [&] {
             points.stableSortByDate();
             return Named();
         },
         684},
        {"the last run shortened",
         [&] {
             points.eraseAt(points.size() - 1);
             return Named();
         },
         683},
        {"a row's object put in another row's place: one object listed twice",
         [&] {
             const size_t a = rowAtOrAfter(110), b = rowAtOrAfter(a + 1);
             // Both sides become objects, which takes two off the count, and then both places
             // share one of them. The archive has to refer to that object twice, not hold two
             // equal ones.
             points[a] = points[b];
             return Named{points[a]};
         },
         681},
    };
    for (const auto& [step, change, rows] : steps) {
        const auto named = change();
        // An empty answer means the step does not name its changes, and the store has to find them
        // itself. A named list goes through the other overload.
        if (named.empty())
            cache->saveCurrentTripWaypoints();
        else
            cache->saveCurrentTripWaypoints(named);
        cache->waitForBackgroundSaves();
        // Checked after the save, so it would also reveal a save that turned rows into objects to
        // archive them.
        EXPECT_EQ(points.rowCount(), rows) << step;
        EXPECT_TRUE(fileHoldsTheArchiveOf(points)) << step;
    }
}

// A long trip the store has not seen would hold up the main loop if it were archived in one go. It
// is archived ahead in slices over many turns instead, and the snapshot follows once that is done.
TEST_F(LocalCacheTest, ALongTripNewToTheStoreIsArchivedAheadOverManyTurnsAndSavedAsItIsAtTheEnd) {
    // A trip just made current (a resumed one): rows and waypoints no snapshot holds.
    auto& points = trip->points;
    for (int n = 0; n < 5000; ++n) {
        if (n % 50 == 0)
            points.push_back(plainPoint(12, n, 2, 1000 + n));
        else
            points.pushCompact(trackPoint(n));
    }
    // One point in fifty is a waypoint, 100 of the 5000.
    ASSERT_EQ(points.rowCount(), 4900u);
    // With a slice of no time each turn does as little as it can, which keeps the work going long
    // enough for the checks below.
    cache->setWarmSlice(std::chrono::microseconds(0));  // a few points a turn
    auto app = ui::Application::sharedApplication();
    const size_t before = app->openBackgroundTasks();
    cache->saveCurrentTripWaypoints();
    // Runs single turns instead of waiting for the end, so that the test can look in while the
    // save is still under way.
    for (int turn = 0; turn < 10; ++turn) core::RunLoop::main().runOnce();
    // Lets the background queues finish first. A missing file then means that no write was
    // started, not that one is still running.
    core::waitGlobalIdle();
    EXPECT_FALSE(core::fileExists(dataFile(12)));  // still archiving ahead: no snapshot, no write

    // Changes meanwhile reach the file: a waypoint archived ahead already, a
    // row removed, a waypoint added.
    points.objectAt(0)->note = "changed after it was archived ahead";
    // Index 601 holds a row, which is why 4899 rows are expected at the end; the point added below
    // is an object and does not count.
    points.eraseAt(601);
    points.push_back(plainPoint(12, 900, 2, 5000));
    ASSERT_TRUE(rltest::runUntil([&] { return app->openBackgroundTasks() == before; }));
    EXPECT_TRUE(fileHoldsTheArchiveOf(points));
    EXPECT_EQ(points.rowCount(), 4899u);  // the rows stayed rows

    // Thousands of points put before those the store holds: archived ahead,
    // the held ones' archived form copied.
    for (int n = 0; n < 4200; ++n) points.insertAt(100, plainPoint(12, 10000 + n, 3, 1100.5));
    // The point that was at 3000 before the insertions. It changes along with them, so its kept
    // archive must not be copied while those of its neighbours may be.
    points[3000 + 4200]->note = "a held point changed";
    cache->saveCurrentTripWaypoints();
    ASSERT_TRUE(rltest::runUntil([&] { return app->openBackgroundTasks() == before; }));
    EXPECT_TRUE(fileHoldsTheArchiveOf(points));
}

TEST_F(LocalCacheTest, APointListedTwiceComesBackAsOneObject) {
    auto point = plainPoint(12, 1, 2, 1000);
    // The first save lists the point once. Only the second lists it twice, so the kept archive of
    // a single point has to become a shared one.
    trip->points = {plainPoint(12, 2, 3, 900), point};
    cache->doSaveWork();  // the point's archive is kept from here
    trip->points.push_back(point);
    cache->doSaveWork();

    auto saved = cache->trackpoints();
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->size(), 3u);
    // Compares pointers: both entries come back as the same object, not as two equal points.
    EXPECT_EQ((*saved)[1], (*saved)[2]);
    EXPECT_EQ((*saved)[1]->note, std::optional<std::string>("note 1"));
}

TEST_F(LocalCacheTest, AnEndOfTaskThatNeverRunsKeepsNoApplicationAlive) {
    // A weak pointer, because a strong one held by the test would itself keep the application
    // alive and hide what is tested.
    std::weak_ptr<ui::Application> app = ui::Application::sharedApplication();
    trip->points = {plainPoint(12, 1, 3, 1000)};
    cache->saveCurrentTripWaypoints();
    cache->waitForBackgroundSaves();  // the end of its task is posted to the main loop, not run

    // The loop is reset with the end of the task still waiting in it. Once the process state is
    // gone too, the application can only survive if something left over from that save still owns
    // it.
    core::RunLoop::main().reset();
    core::resetProcessState();
    EXPECT_TRUE(app.expired());
}

// Puts one points file and one image on disk for each of six trips, so that the clearing has both
// to keep and to delete. A test chooses what the list of stored trips answers.
class ClearNonCurrentTest : public LocalCacheTest {
protected:
    void SetUp() override {
        // The base goes first, as the files and the hook below need its home and its cache.
        LocalCacheTest::SetUp();
        // Trips 123 and 1234 begin with the digits of the current trip 12, so keeping files by a
        // prefix of the id would keep too many.
        for (uint64_t id : {5, 7, 12, 99, 123, 1234}) {
            touch(dataFile(id));
            touch(image(std::to_string(id) + "-device-1", "small"));
        }
        // An image whose name carries no trip id; it belongs to no kept trip and has to go as
        // well.
        touch(home.documents() / "images" / "stray.jpeg");
        // Counts the calls, which shows whether the clearing went as far as writing the trips'
        // information.
        cache->dumpTripsInfoToDisk = [this] { ++dumps; };
    }
    // The keys differ from the trip ids, so the files to keep must be found by the id inside each
    // trip. The null entry has to be passed over.
    std::map<uint64_t, std::shared_ptr<OstraTrip>> stored{{1, makeTrip(5)}, {2, makeTrip(7)}, {3, nullptr}};
    int dumps = 0;
};

TEST_F(ClearNonCurrentTest, KeepsTheFilesOfStoredTripsAndOfTheCurrentTrip) {
    cache->storedTrips = [this] { return core::Result<std::map<uint64_t, std::shared_ptr<OstraTrip>>>(stored); };

    // Keeps trips 5 and 7 because they are stored and 12 because it is current; 99, 123 and 1234
    // are neither.
    ASSERT_TRUE(cache->clearUsersNonCurrentTrips().ok());

    // The names are listed in text order, which puts "12" before "5".
    EXPECT_EQ(core::listDirectory(home.documents() / "data"), (std::vector<std::string>{"12", "5", "7"}));
    EXPECT_EQ(core::listDirectory(home.documents() / "images"),
              (std::vector<std::string>{"12-device-1_smallImg.jpeg", "5-device-1_smallImg.jpeg",
                                        "7-device-1_smallImg.jpeg"}));
    EXPECT_EQ(dumps, 1);
}

// Without the list of stored trips there is no telling which files are still needed, so the
// clearing has to refuse before it deletes or writes anything and pass the error on.
TEST_F(ClearNonCurrentTest, DeletesNothingWhenTheStoredTripsCannotBeRead) {
    const auto dataBefore = core::listDirectory(home.documents() / "data");
    const auto imagesBefore = core::listDirectory(home.documents() / "images");

    cache->storedTrips = [] {
        return core::Result<std::map<uint64_t, std::shared_ptr<OstraTrip>>>(
            core::Error("core.archive", 4, "app.data is broken"));
    };
    // The error of the reader comes back unchanged, so the caller can tell why nothing was
    // cleared.
    auto status = cache->clearUsersNonCurrentTrips();
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message, "app.data is broken");

    cache->storedTrips = nullptr;  // not wired: the same refusal
    EXPECT_FALSE(cache->clearUsersNonCurrentTrips().ok());

    EXPECT_EQ(core::listDirectory(home.documents() / "data"), dataBefore);
    EXPECT_EQ(core::listDirectory(home.documents() / "images"), imagesBefore);
    EXPECT_EQ(dumps, 0);
}

TEST_F(LocalCacheTest, BrokenPointsFileReadsAsNoPointsAndIsKeptAside) {
    // An archive cut off in the middle, as an interrupted write would leave it.
    touch(dataFile(12), "{\"$archiver\": \"RLKeyedArch");
    EXPECT_FALSE(cache->trackpoints().has_value());
    // Reading moves the broken file away from its name, so the next save cannot overwrite it.
    EXPECT_FALSE(core::fileExists(dataFile(12)));
    EXPECT_EQ(core::listDirectory(home.documents() / "data").size(), 1u);  // the kept copy

    trip->points = {plainPoint(12, 1, 2, 1000)};
    cache->doSaveWork();
    EXPECT_EQ(savedIds(12).size(), 1u);
    // The new points file and the copy kept aside.
    EXPECT_EQ(core::listDirectory(home.documents() / "data").size(), 2u);
}

TEST_F(LocalCacheTest, PhotoLookupsAnswerNothingForBadIdsOrFiles) {
    EXPECT_FALSE(cache->smallPhotoForWaypointWithId(std::string()).has_value());
    EXPECT_FALSE(cache->bigPhotoForWaypointWithId(std::nullopt).has_value());
    EXPECT_FALSE(core::fileExists(home.documents() / "images"));  // an empty id never touches the disk

    // A well-formed id without a file gives the same empty answer as a missing id.
    EXPECT_FALSE(cache->originalPhotoForWaypointWithId(std::string("12-none")).has_value());
    // The file exists here but does not decode as an image, and that too must give nothing instead
    // of an empty picture.
    touch(image("12-garbage", "small"), "not a jpeg");
    EXPECT_FALSE(cache->smallPhotoForWaypointWithId(std::string("12-garbage")).has_value());
}

// Asking for a folder's path is what creates it; until then a fresh home has neither folder.
TEST_F(LocalCacheTest, FoldersAreMadeWhenFirstAskedFor) {
    EXPECT_FALSE(core::fileExists(home.documents() / "data"));
    EXPECT_EQ(cache->documentRoot(), home.documents() / "data");
    EXPECT_TRUE(core::isDirectory(home.documents() / "data"));
    EXPECT_EQ(cache->imageRoot(), home.documents() / "images");
    EXPECT_TRUE(core::isDirectory(home.documents() / "images"));
}

// --- Message history ------------------------------------------------------------

class MessageHistoryTest : public LocalCacheTest {
protected:
    // The signed-in user comes from shared hooks, not from the cache, and that id becomes part of
    // the keys under which histories are stored.
    void signIn(uint64_t userId) {
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = userId;
        OstraModelHooks::shared().setCurrentUserInfo(user);
    }
    // The ids run from 1 to count in list order, so a test can tell from an id which part of a
    // history it was given.
    static std::vector<std::shared_ptr<OstraMessage>> messages(int count) {
        std::vector<std::shared_ptr<OstraMessage>> list;
        for (int i = 1; i <= count; ++i) {
            auto m = std::make_shared<OstraMessage>();
            m->remoteId = static_cast<uint64_t>(i);
            m->content = "message " + std::to_string(i);
            list.push_back(m);
        }
        return list;
    }
};

TEST_F(MessageHistoryTest, KeepsEveryMessageAndReturnsTheLast25) {
    signIn(7);
    cache->setMessages(messages(40), 99);

    auto history = cache->messageHistoryWithUserId(99);
    ASSERT_TRUE(history.has_value());
    // Ids 16 to 40 are the last 25 of 40, with the oldest of them first.
    ASSERT_EQ(history->size(), 25u);
    EXPECT_EQ(history->front()->remoteId, 16u);
    EXPECT_EQ(history->back()->remoteId, 40u);
    EXPECT_EQ(history->back()->content, "message 40");

    // All 40 are stored under the signed-in user's key.
    auto data = core::UserDefaults::standardUserDefaults()->dataForKey("7-MH");
    ASSERT_TRUE(data.has_value());
    auto coder = core::KeyedUnarchiver::forReadingWithData(*data);
    ASSERT_TRUE(coder.ok());
    EXPECT_EQ((*coder)->decodeArrayOfClass<OstraMessage>("99").size(), 40u);
}

TEST_F(MessageHistoryTest, ConversationsAreKeptPerUserAndPerSignedInUser) {
    signIn(7);
    cache->setMessages(messages(3), 99);
    // Both conversations live in the same archive, so saving this one has to carry the messages of
    // user 99 over.
    cache->setMessages(messages(2), 100);
    cache->setMessages({}, 99);  // an empty array changes nothing

    EXPECT_EQ(cache->messageHistoryWithUserId(99)->size(), 3u);
    EXPECT_EQ(cache->messageHistoryWithUserId(100)->size(), 2u);
    EXPECT_FALSE(cache->messageHistoryWithUserId(101).has_value());

    // Another signed-in user has a key of their own and sees nothing of the first user's
    // conversations.
    signIn(8);
    EXPECT_FALSE(cache->messageHistoryWithUserId(99).has_value());
}

TEST_F(MessageHistoryTest, AHistoryThatCannotBeReadIsKeptAsideNotReplaced) {
    signIn(7);
    auto defaults = core::UserDefaults::standardUserDefaults();
    // Two ways for the stored value to be unusable: bytes that are no complete archive, and a
    // value that is not bytes at all.
    const std::vector<std::pair<std::string, Json>> cases = {
        {"damaged archive", core::UserDefaults::dataValue(core::Data{'{', '"', '$'})},
        {"not bytes", Json("histories")},
    };
    for (const auto& [what, stored] : cases) {
        SCOPED_TRACE(what);
        // Frees the key of the copy left by the case before, so that this case's value can only be
        // found there if it was moved in this round.
        defaults->removeObjectForKey("7-MH.broken-1");
        defaults->setObject(stored, "7-MH");
        EXPECT_FALSE(cache->messageHistoryWithUserId(99).has_value());
        cache->setMessages(messages(2), 99);
        // The old value is kept unchanged under the other key, and the new messages start a fresh
        // history under the usual one.
        EXPECT_EQ(defaults->objectForKey("7-MH.broken-1"), stored);
        EXPECT_EQ(cache->messageHistoryWithUserId(99)->size(), 2u);
    }
}

TEST_F(MessageHistoryTest, OldestMessageIdIsKeptPerConversation) {
    signIn(7);
    // Before an id is set the answer is a JSON null, not 0, so a caller can tell the two apart.
    EXPECT_TRUE(cache->oldestMessageIdWithUserId(99).is_null());
    cache->setOldestMessageId(12345, 99);
    EXPECT_EQ(cache->oldestMessageIdWithUserId(99), Json(12345));
    // The key holds the signed-in user first and the partner second, which keeps the ids of
    // different conversations apart.
    EXPECT_EQ(core::UserDefaults::standardUserDefaults()->objectForKey("7-99-FIRST_MID"), Json(12345));
    EXPECT_TRUE(cache->oldestMessageIdWithUserId(100).is_null());
}

TEST_F(LocalCacheTest, SucceededRequestRemovesTheWaypointsDefaultsEntry) {
    auto defaults = core::UserDefaults::standardUserDefaults();
    defaults->setObject("pending", "12-device-1");
    defaults->setObject("pending", "12-device-2");
    auto request = std::make_shared<OstraRequest>();
    // The request carries the point's local id in its user info, and that same text is the key of
    // the entry to be removed.
    request->userinfo = {{"waypoint", "12-device-1"}};

    cache->requestDidSucceed(request, nullptr);
    // Called after the success, so it also shows that a failure neither puts the entry back nor
    // removes that of another point.
    cache->requestDidFail(request, nullptr, nullptr);

    EXPECT_TRUE(defaults->objectForKey("12-device-1").is_null());
    EXPECT_EQ(defaults->objectForKey("12-device-2"), Json("pending"));
}

TEST_F(LocalCacheTest, MemoryWarningAfterTheStoreIsGoneReachesNothing) {
    // Posted once while the store is alive, so the notification is known to reach a living
    // observer without harm before the store is taken away.
    core::NotificationCenter::defaultCenter()->post(core::UIApplicationDidReceiveMemoryWarningNotification);
    ASSERT_GT(core::NotificationCenter::defaultCenter()->observerCount(), 0u);
    // Destroying the store has to end its subscription. An observer left behind would be called by
    // the post below with its store gone.
    cache.reset();
    EXPECT_EQ(core::NotificationCenter::defaultCenter()->observerCount(), 0u) << "the store was the only observer";
    core::NotificationCenter::defaultCenter()->post(core::UIApplicationDidReceiveMemoryWarningNotification);
}

}  // namespace
