// The current-trip store when the disk refuses a write or the app leaves
// before a save reached it.
#include <cerrno>
#include <string>
#include <vector>

#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "tests/app/model/LocalCacheTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopHelpers.h"

namespace {

using localcachetest::LocalCacheTest;

// Ends the full disk however the test ends.
struct FullDisk {
    // As a scoped object it also covers an ASSERT_ that returns from the test early, so the tests
    // that follow do not start with a full disk.
    FullDisk() { core::simulateFullDisk(true); }
    ~FullDisk() { core::simulateFullDisk(false); }
};

// Matches the whole localized message, so an alert that only contains the text is not counted.
size_t alertsSaying(const char* key) {
    size_t n = 0;
    for (const auto& alert : ui::AlertView::shownAlerts())
        if (alert->message == core::localized(key)) ++n;
    return n;
}

// Two saves fail on the full disk, one run directly and one queued, with a point added between
// them. The points live on in the trip, so the first save with room again has to write all three.
TEST_F(LocalCacheTest, AFullDiskLosesNothingAndIsToldOnce) {
    trip->points = {plainPoint(12, 1, 2, 1000), photoPoint(12, 2, 2000)};
    {
        rltest::LogCapture log;
        FullDisk full;
        cache->doSaveWork();
        auto error = cache->lastWriteError();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, ENOSPC) << error->description();
        EXPECT_TRUE(log.contains("trip 12 not saved", "OstraLocalCache")) << "a failed write is never silent";
        EXPECT_TRUE(cache->requireUpdateDisk());
        trip->points.push_back(plainPoint(12, 3, 3, 3000));
        // The second failure takes the background path, so the alert count below is taken over two
        // failed saves.
        cache->saveCurrentTripWaypoints();
        cache->waitForBackgroundSaves();
        // Gives work left for the run loop its turn while the disk is still full.
        rltest::drain();
        EXPECT_FALSE(core::fileExists(dataFile(12)));
        EXPECT_FALSE(core::fileExists(image("12-device-2", "original")));
    }
    EXPECT_EQ(alertsSaying("STORE_DISK_FULL"), 1u) << "told once, not at every save";

    // Room again: the next save writes everything kept in memory.
    cache->saveCurrentTripWaypoints();
    cache->waitForBackgroundSaves();
    // Points 1 and 2 come from the first failed save, and point 3 was added while the disk was
    // full.
    EXPECT_EQ(savedIds(12), (std::vector<std::string>{"12-device-1", "12-device-2", "12-device-3"}));
    for (const char* kind : {"original", "big", "small"}) EXPECT_TRUE(core::fileExists(image("12-device-2", kind)));
    EXPECT_FALSE(cache->lastWriteError());
    EXPECT_FALSE(cache->requireUpdateDisk());
    for (const auto& folder : {home.documents() / "data", home.documents() / "images"})
        for (const auto& name : core::listDirectory(folder))
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << "a failed write leaves nothing behind: " << name;
}

TEST_F(LocalCacheTest, APhotoWhosePictureIsNotOnTheDeviceIsNoFailedSave) {
    // A resumed photo still to download, or one whose picture is gone.
    auto waiting = photoPoint(12, 2, 2000);
    // Takes away the picture that photoPoint always sets, leaving a photo point with nothing to
    // write as image files.
    waiting->setImage(std::nullopt);
    trip->points = {plainPoint(12, 1, 2, 1000), waiting};
    {
        rltest::LogCapture log;
        cache->doSaveWork();
        EXPECT_FALSE(cache->lastWriteError());
        EXPECT_FALSE(cache->requireUpdateDisk());
        EXPECT_FALSE(log.contains("not saved", "OstraLocalCache"));
    }
    // The point itself is saved even though its picture is not.
    EXPECT_EQ(savedIds(12), (std::vector<std::string>{"12-device-1", "12-device-2"}));
    // Its picture arrives: the next save writes its files.
    waiting->setImage(gfx::Image::fromColor({0.1, 0.6, 0.3, 1}, 640, 480));
    // Nothing but the picture has changed since the last save, and that has to be enough for the
    // three image files to be written.
    cache->doSaveWork();
    for (const char* kind : {"original", "big", "small"}) EXPECT_TRUE(core::fileExists(image("12-device-2", kind)));
    EXPECT_FALSE(cache->lastWriteError());
}

TEST_F(LocalCacheTest, AFolderInTheWayOfThePointsFileIsKeptAside) {
    // Writing a file below the path of the points file makes a folder named "12" exactly where
    // that file belongs.
    ASSERT_TRUE(core::writeAtomically(dataFile(12) / "stray", std::string("kept")).ok());
    trip->points = {plainPoint(12, 1, 2, 1000)};
    cache->doSaveWork();
    EXPECT_FALSE(cache->lastWriteError());
    EXPECT_EQ(savedIds(12), std::vector<std::string>{"12-device-1"});
    // The folder is renamed with its content intact, from data/12 to data/12.broken-1.
    EXPECT_EQ(core::readText(home.documents() / "data" / "12.broken-1" / "stray"), "kept");

    trip->points.push_back(plainPoint(12, 2, 2, 2000));
    cache->doSaveWork();
    EXPECT_EQ(savedIds(12).size(), 2u) << "every later save reaches the file";
}

// For each notification one point is already on disk and a second is only asked for. Reading back
// two ids therefore shows that the notification wrote the waiting save.
TEST_F(LocalCacheTest, LeavingTheForegroundOrEndingWritesTheSavesStillWaiting) {
    for (const char* leaving :
         {core::UIApplicationWillTerminateNotification, core::UIApplicationDidEnterBackgroundNotification}) {
        SCOPED_TRACE(leaving);
        // Without this the second pass could find the two points written by the first and pass for
        // nothing.
        cache->clearAllForTrip(12);
        trip->points = {plainPoint(12, 1, 2, 1000)};
        cache->doSaveWork();
        // Asked, and waiting for the end of the turn the app never reaches.
        trip->points.push_back(plainPoint(12, 2, 2, 2000));
        // No drain may come between this request and the post, or the save would run by itself and
        // the notification would prove nothing.
        cache->saveCurrentTripWaypoints();
        core::NotificationCenter::defaultCenter()->post(leaving);
        core::waitGlobalIdle();
        EXPECT_EQ(savedIds(12).size(), 2u);
        // Lets the turn that the request was waiting for run now, so that it does not reach into
        // the next pass.
        rltest::drain();
    }
}

TEST_F(LocalCacheTest, AFailedSaveIsWrittenWhenTheAppLeavesEvenWithoutANewSave) {
    trip->points = {plainPoint(12, 1, 2, 1000)};
    {
        FullDisk full;
        cache->doSaveWork();
    }
    // If the first save had reached the disk, the check after the notification would hold without
    // any retry.
    ASSERT_FALSE(core::fileExists(dataFile(12)));
    core::NotificationCenter::defaultCenter()->post(core::UIApplicationWillTerminateNotification);
    EXPECT_EQ(savedIds(12), std::vector<std::string>{"12-device-1"});
    rltest::drain();
}

}  // namespace
