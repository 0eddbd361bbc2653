#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModelHooks.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraRequest.h"
#include "app/notification/OstraMessage.h"
#include "platform/core/Files.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queues.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace fs = std::filesystem;

namespace {

class LocalCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        trip = makeTrip(12);
        cache->currentTripSource = [this] { return trip; };
    }
    void TearDown() override { core::waitGlobalIdle(); }

    static std::shared_ptr<OstraTrip> makeTrip(uint64_t localId) {
        auto t = std::make_shared<OstraTrip>();
        t->localId = localId;
        return t;
    }
    static std::shared_ptr<OstraWaypoint> photoPoint(uint64_t trip, int n, double date) {
        auto w = std::make_shared<OstraWaypoint>();
        w->localId = std::to_string(trip) + "-device-" + std::to_string(n);
        w->setType(1);
        w->date = core::Date(date);
        w->setImage(gfx::Image::fromColor({0.8, 0.2, 0.2, 1}, 640, 480));
        return w;
    }
    static std::shared_ptr<OstraWaypoint> plainPoint(uint64_t trip, int n, int type, double date) {
        auto w = std::make_shared<OstraWaypoint>();
        w->localId = std::to_string(trip) + "-device-" + std::to_string(n);
        w->setType(type);
        w->date = core::Date(date);
        if (type == 2) w->note = "note " + std::to_string(n);
        return w;
    }
    fs::path dataFile(uint64_t trip) const { return home.documents() / "data" / std::to_string(trip); }
    fs::path image(const std::string& localId, const char* kind) const {
        return home.documents() / "images" / (localId + "_" + kind + "Img.jpeg");
    }
    std::vector<std::string> savedIds(uint64_t tripId) {
        std::vector<std::string> ids;
        if (auto points = cache->pointsForTrip(tripId))
            for (const auto& p : *points) ids.push_back(p->localId);
        return ids;
    }
    static void touch(const fs::path& path, const std::string& content = "x") {
        ASSERT_TRUE(core::writeAtomically(path, content).ok());
    }

    rltest::TempHome home;
    std::shared_ptr<OstraLocalCache> cache = std::make_shared<OstraLocalCache>();
    std::shared_ptr<OstraTrip> trip;
};

TEST_F(LocalCacheTest, NoCurrentTripOrNoFileReadsAsNoPoints) {
    EXPECT_FALSE(cache->trackpoints().has_value());  // the trip has no file yet

    trip = nullptr;
    EXPECT_FALSE(cache->trackpoints().has_value());
    cache->doSaveWork();
    cache->saveCurrentTripWaypoints();
    cache->waitForBackgroundSaves();
    EXPECT_TRUE(core::listDirectory(home.documents() / "data").empty());
}

TEST_F(LocalCacheTest, SavesEveryKindOfPointAndTheThreePhotoFiles) {
    auto photo = photoPoint(12, 1, 1000);
    trip->points = {photo, plainPoint(12, 2, 2, 2000), plainPoint(12, 3, 3, 3000)};
    cache->setRequireUpdateDisk(true);

    cache->doSaveWork();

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

    trip->points.push_back(plainPoint(12, 2, 2, 2000));
    cache->doSaveWork();

    EXPECT_EQ(savedIds(12).size(), 2u);  // the points file was written again
    for (const char* kind : {"original", "big", "small"})
        EXPECT_EQ(core::readText(image("12-device-1", kind)), std::optional<std::string>("mark")) << kind;
}

TEST_F(LocalCacheTest, MissingThumbnailRewritesBothThumbnailsButNotTheOriginal) {
    auto photo = photoPoint(12, 1, 1000);
    trip->points = {photo};
    cache->doSaveWork();
    touch(image("12-device-1", "original"), "mark");
    touch(image("12-device-1", "big"), "mark");
    ASSERT_TRUE(core::removeItem(image("12-device-1", "small")).ok());
    photo->setImage(gfx::Image::fromColor({0, 0, 0.8, 1}, 640, 480));  // the waypoint slices from memory

    cache->saveCurrentTripWaypointImage(photo);

    EXPECT_EQ(core::readText(image("12-device-1", "original")), std::optional<std::string>("mark"));
    EXPECT_NE(core::readText(image("12-device-1", "big")), std::optional<std::string>("mark"));
    EXPECT_TRUE(cache->smallPhotoForWaypointWithId(std::string("12-device-1")).has_value());
}

TEST_F(LocalCacheTest, BackgroundSaveRunsInsideABackgroundTask) {
    auto app = ui::Application::sharedApplication();
    const size_t before = app->openBackgroundTasks();
    trip->points = {photoPoint(12, 1, 1000)};

    cache->saveCurrentTripWaypoints();
    EXPECT_EQ(app->openBackgroundTasks(), before + 1);

    EXPECT_TRUE(rltest::runUntil([&] { return app->openBackgroundTasks() == before; }));
    EXPECT_EQ(savedIds(12), std::vector<std::string>{"12-device-1"});
    EXPECT_TRUE(core::fileExists(image("12-device-1", "small")));
}

TEST_F(LocalCacheTest, BackgroundSaveWritesThePointsAsTheyWereWhenItWasAsked) {
    auto text = plainPoint(12, 1, 2, 1000);
    trip->points = {text};

    cache->saveCurrentTripWaypoints();
    // The main loop goes on changing the trip while the save runs.
    text->note = "changed";
    trip->points.push_back(plainPoint(12, 2, 2, 2000));
    cache->waitForBackgroundSaves();

    auto saved = cache->trackpoints();
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->size(), 1u);
    EXPECT_EQ((*saved)[0]->note, std::optional<std::string>("note 1"));
}

TEST_F(LocalCacheTest, AnOlderSnapshotNeverOverwritesANewerSave) {
    // Background saves and direct saves from the main loop, interleaved: the
    // file always ends with the last state asked for, and stays readable.
    for (int round = 0; round < 20; ++round) {
        trip->points.push_back(plainPoint(12, 2 * round, 3, 1000 + 2 * round));
        cache->saveCurrentTripWaypoints();
        trip->points.push_back(plainPoint(12, 2 * round + 1, 3, 1001 + 2 * round));
        cache->doSaveWork();
    }
    cache->waitForBackgroundSaves();
    EXPECT_EQ(savedIds(12).size(), 40u);
}

TEST_F(LocalCacheTest, ClearingATripRemovesOnlyItsFilesAndDropsItsPendingSaves) {
    trip->points = {photoPoint(12, 1, 1000)};
    cache->doSaveWork();
    auto other = makeTrip(123);
    other->points = {photoPoint(123, 1, 1000)};
    trip.swap(other);
    cache->doSaveWork();
    trip.swap(other);

    trip->points.push_back(plainPoint(12, 2, 2, 2000));
    cache->saveCurrentTripWaypoints();  // queued before the clear
    cache->clearAllForTrip(12);
    cache->waitForBackgroundSaves();

    EXPECT_FALSE(core::fileExists(dataFile(12)));
    EXPECT_TRUE(core::listDirectory(home.documents() / "images").size() == 3u);
    for (const char* kind : {"original", "big", "small"}) {
        EXPECT_FALSE(core::fileExists(image("12-device-1", kind))) << kind;
        EXPECT_TRUE(core::fileExists(image("123-device-1", kind))) << kind;
    }
    EXPECT_EQ(savedIds(123), std::vector<std::string>{"123-device-1"});

    // A save asked after the clear writes again.
    cache->doSaveWork();
    EXPECT_EQ(savedIds(12).size(), 2u);
}

class ClearNonCurrentTest : public LocalCacheTest {
protected:
    void SetUp() override {
        LocalCacheTest::SetUp();
        for (uint64_t id : {5, 7, 12, 99, 123, 1234}) {
            touch(dataFile(id));
            touch(image(std::to_string(id) + "-device-1", "small"));
        }
        touch(home.documents() / "images" / "stray.jpeg");
        cache->dumpTripsInfoToDisk = [this] { ++dumps; };
    }
    std::map<uint64_t, std::shared_ptr<OstraTrip>> stored{{1, makeTrip(5)}, {2, makeTrip(7)}, {3, nullptr}};
    int dumps = 0;
};

TEST_F(ClearNonCurrentTest, KeepsTheFilesOfStoredTripsAndOfTheCurrentTrip) {
    cache->storedTrips = [this] { return core::Result<std::map<uint64_t, std::shared_ptr<OstraTrip>>>(stored); };

    ASSERT_TRUE(cache->clearUsersNonCurrentTrips().ok());

    EXPECT_EQ(core::listDirectory(home.documents() / "data"), (std::vector<std::string>{"12", "5", "7"}));
    EXPECT_EQ(core::listDirectory(home.documents() / "images"),
              (std::vector<std::string>{"12-device-1_smallImg.jpeg", "5-device-1_smallImg.jpeg",
                                        "7-device-1_smallImg.jpeg"}));
    EXPECT_EQ(dumps, 1);
}

TEST_F(ClearNonCurrentTest, DeletesNothingWhenTheStoredTripsCannotBeRead) {
    const auto dataBefore = core::listDirectory(home.documents() / "data");
    const auto imagesBefore = core::listDirectory(home.documents() / "images");

    cache->storedTrips = [] {
        return core::Result<std::map<uint64_t, std::shared_ptr<OstraTrip>>>(
            core::Error("core.archive", 4, "app.data is broken"));
    };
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
    touch(dataFile(12), "{\"$archiver\": \"RLKeyedArch");
    EXPECT_FALSE(cache->trackpoints().has_value());
    EXPECT_FALSE(core::fileExists(dataFile(12)));
    EXPECT_EQ(core::listDirectory(home.documents() / "data").size(), 1u);  // the kept copy

    trip->points = {plainPoint(12, 1, 2, 1000)};
    cache->doSaveWork();
    EXPECT_EQ(savedIds(12).size(), 1u);
    EXPECT_EQ(core::listDirectory(home.documents() / "data").size(), 2u);
}

TEST_F(LocalCacheTest, PhotoLookupsAnswerNothingForBadIdsOrFiles) {
    EXPECT_FALSE(cache->smallPhotoForWaypointWithId(std::string()).has_value());
    EXPECT_FALSE(cache->bigPhotoForWaypointWithId(std::nullopt).has_value());
    EXPECT_FALSE(core::fileExists(home.documents() / "images"));  // an empty id never touches the disk

    EXPECT_FALSE(cache->originalPhotoForWaypointWithId(std::string("12-none")).has_value());
    touch(image("12-garbage", "small"), "not a jpeg");
    EXPECT_FALSE(cache->smallPhotoForWaypointWithId(std::string("12-garbage")).has_value());
}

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
    void signIn(uint64_t userId) {
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = userId;
        OstraModelHooks::shared().setCurrentUserInfo(user);
    }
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
    cache->setMessages(messages(2), 100);
    cache->setMessages({}, 99);  // an empty array changes nothing

    EXPECT_EQ(cache->messageHistoryWithUserId(99)->size(), 3u);
    EXPECT_EQ(cache->messageHistoryWithUserId(100)->size(), 2u);
    EXPECT_FALSE(cache->messageHistoryWithUserId(101).has_value());

    signIn(8);
    EXPECT_FALSE(cache->messageHistoryWithUserId(99).has_value());
}

TEST_F(MessageHistoryTest, OldestMessageIdIsKeptPerConversation) {
    signIn(7);
    EXPECT_TRUE(cache->oldestMessageIdWithUserId(99).is_null());
    cache->setOldestMessageId(12345, 99);
    EXPECT_EQ(cache->oldestMessageIdWithUserId(99), Json(12345));
    EXPECT_EQ(core::UserDefaults::standardUserDefaults()->objectForKey("7-99-FIRST_MID"), Json(12345));
    EXPECT_TRUE(cache->oldestMessageIdWithUserId(100).is_null());
}

TEST_F(LocalCacheTest, SucceededRequestRemovesTheWaypointsDefaultsEntry) {
    auto defaults = core::UserDefaults::standardUserDefaults();
    defaults->setObject("pending", "12-device-1");
    defaults->setObject("pending", "12-device-2");
    auto request = std::make_shared<OstraRequest>();
    request->userinfo = {{"waypoint", "12-device-1"}};

    cache->requestDidSucceed(request, nullptr);
    cache->requestDidFail(request, nullptr, nullptr);

    EXPECT_TRUE(defaults->objectForKey("12-device-1").is_null());
    EXPECT_EQ(defaults->objectForKey("12-device-2"), Json("pending"));
}

TEST_F(LocalCacheTest, MemoryWarningAfterTheStoreIsGoneReachesNothing) {
    core::NotificationCenter::defaultCenter()->post(core::UIApplicationDidReceiveMemoryWarningNotification);
    const size_t observers = core::NotificationCenter::defaultCenter()->observerCount();
    cache.reset();
    EXPECT_EQ(core::NotificationCenter::defaultCenter()->observerCount(), observers - 1);
    core::NotificationCenter::defaultCenter()->post(core::UIApplicationDidReceiveMemoryWarningNotification);
}

}  // namespace
