// Picked photos posted one by one to a trip already on the server: the road
// of each photo (upload service with a token, else inside the post), the
// scaling, the form, the order of the calls, the overlay texts, and how a
// failed post ends the batch without losing what was accepted.
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/trip/OstraRemotePhotoBatch.h"
#include "platform/core/Files.h"
#include "platform/core/Queues.h"
#include "platform/core/Settings.h"
#include "platform/graphics/Exif.h"
#include "platform/graphics/Image.h"
#include "platform/http/Reachability.h"
#include "platform/media/Asset.h"
#include "platform/outside/PhotoUploader.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/ImageSamples.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using rltest::RecordedRequest;
using Reply = rltest::ApiFixture::Reply;

// The API base and the upload host are both set to the one fixture server, so an upload shows up
// as a POST to "/" beside the API's own routes.
constexpr const char* kTokenRoute = "/misc/qiniu_upload_token/";
constexpr const char* kUploadRoute = "/";
// 77 has to match the travelId the fixture gives its trip; with another id the posts would miss
// this handler.
constexpr const char* kAddRoute = "/trips/77/add_waypoint/";

// The editor's side: what the batch showed and asked for.
struct EditorRecorder : OstraRemotePhotoBatchDelegate {
    std::vector<std::string> overlay;  // texts shown, "hidden" when hidden
    int redraws = 0, scrolls = 0, finalized = 0;
    std::vector<int> skipped;                      // photosSkipped counts
    std::vector<std::pair<size_t, int>> notPosted;  // photosNotPosted (count, skipped)
    void showWVProgressHUDWithText(const std::string& text) override { overlay.push_back(text); }
    void photosSkipped(int count) override { skipped.push_back(count); }
    void photosNotPosted(size_t count, int skippedBefore) override { notPosted.emplace_back(count, skippedBefore); }
    void hideWVProgressHUD() override { overlay.push_back("hidden"); }
    void modelDidLoad() override { ++redraws; }
    void scrollDayListToEnd() override { ++scrolls; }
    void finalizeAddingPhotos() override { ++finalized; }
};

class RemotePhotoBatchTest : public ::testing::Test {
protected:
    RemotePhotoBatchTest() {
        core::setPreferredLanguages({"en"});
        // The hosts and the network status are shared settings, so they are in place before a test
        // starts a batch. The forced WiFi status keeps the result from depending on the machine's
        // own network.
        setOstraAPIBase(api.baseUrl());
        outside::PhotoUploader::setUploadHost(api.baseUrl());
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        trip->travelId = 77;
        trip->setIsCreatedInServer(true);
        // Every call is logged in the order the server saw it.
        api.on("GET", kTokenRoute, [this](const RecordedRequest&) {
            log("token");
            return Reply::json({{"token", "tk"}, {"enabled", true}});
        });
        // Echoes the key the upload asked for, so a test can match each stored photo with the post
        // that names it. A form without a key gets an empty one back, which the batch treats as no
        // stored photo.
        api.on("POST", kUploadRoute, [this](const RecordedRequest& r) {
            log("upload");
            return Reply::json({{"key", r.formValue("key").value_or("")}});
        });
        // log returns how many posts came before, so the ids count up from 9001 in the order the
        // posts arrive, whatever the dates of the photos.
        api.on("POST", kAddRoute, [this](const RecordedRequest&) {
            // A slow answer: a next photo started early would show in the log.
            return Reply::json({{"id", 9001 + log("post")}}).after(0.05);
        });
    }
    ~RemotePhotoBatchTest() override {
        // Stopped first, so the batch does not go on sending while the server it talks to is taken
        // down.
        if (batch) batch->stop();
        // The answers use this test's log: their server ends (and its
        // threads with it) before the log does.
        api.stop();
        core::waitGlobalIdle();
        rltest::drain();
        http::Reachability::setForcedStatus(std::nullopt);
    }

    // Logs a call; how many of its kind came before it.
    int log(const std::string& what) {
        // Handlers log from the server's threads while the test reads, so log and callLog both
        // take the mutex. The count is taken under the same lock, so two calls of a kind cannot
        // get the same number; the first one gets 0.
        std::lock_guard lock(mutex);
        calls.push_back(what);
        return static_cast<int>(std::count(calls.begin(), calls.end(), what)) - 1;
    }
    std::vector<std::string> callLog() {
        std::lock_guard lock(mutex);
        return calls;
    }

    // A library photo of w x h pixels taken `minute` minutes into the trip.
    std::shared_ptr<media::Asset> photo(int w, int h, int minute = 0) {
        const std::string name = "p" + std::to_string(assetCount++) + ".jpg";
        const auto file = home.root() / "Pictures" / name;
        const std::string jpeg = rltest::sampleJpeg(w, h);
        EXPECT_TRUE(core::writeAtomically(file, core::Data(jpeg.begin(), jpeg.end())).ok());
        // The time is written into the picture file, and the waypoint finds its place in the trip
        // by it: minute 5 becomes 10:05:00. Minutes have to stay below 60, as they go into the
        // text unconverted.
        gfx::Exif exif;
        exif.dateTimeOriginal = core::format("2014:05:01 10:%02d:00", minute);
        EXPECT_TRUE(exif.write(file).ok());
        return std::make_shared<media::Asset>(file, name);
    }

    std::shared_ptr<OstraRemotePhotoBatch> start(std::vector<std::shared_ptr<media::Asset>> assets,
                                                 bool sharing = false) {
        // Replaces the batch of an earlier call, so waitEnded and the destructor deal with the
        // newest one. Photos and share flag are set before addMultiplePhotosAdding, which begins
        // the sending.
        batch = OstraRemotePhotoBatch::create(trip, editor);
        batch->selectedAssets = std::move(assets);
        batch->sharingNow = sharing;
        batch->addMultiplePhotosAdding();
        return batch;
    }
    ::testing::AssertionResult waitEnded() {
        return rltest::runUntil([&] { return !batch->isRunning(); }, 20, "end of the batch");
    }

    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<OstraTrip> trip = std::make_shared<OstraTrip>();
    std::shared_ptr<EditorRecorder> editor = std::make_shared<EditorRecorder>();
    std::shared_ptr<OstraRemotePhotoBatch> batch;
    // The mutex and the log are declared after api, so they are destroyed before it. That is why
    // the destructor stops the server itself and does not leave it to the end of the member.
    std::mutex mutex;
    std::vector<std::string> calls;
    int assetCount = 0;
};

TEST(RemotePhotoBatchScale, OnlyPortraitPhotosWiderThan768AreFittedKeepingTheirShape) {
    struct Case {
        int w, h;
        int expectW, expectH;
    };
    // Each limit gives a factor and the smaller one is used. 900 x 1600 has 768 / 900 = 0.85 and
    // 1024 / 1600 = 0.64, so it becomes 576 x 1024; 800 x 1000 has 0.96 and 1.02, so it becomes
    // 768 x 960. The landscape photo stays as it is although it is wider than 768.
    const Case cases[] = {
        {1000, 800, 1000, 800},  // landscape: as it is
        {600, 1000, 600, 1000},  // narrow enough
        {768, 1024, 768, 1024},  // exactly the limit
        {900, 1600, 576, 1024},  // the height limits it: not stretched to 768 x 1024
        {800, 1000, 768, 960},  // the width limits it
        {1536, 2048, 768, 1024},
    };
    for (const auto& c : cases) {
        auto scaled = OstraRemotePhotoBatch::scaleImage(gfx::Image::fromColor({0.2, 0.4, 0.6, 1}, c.w, c.h));
        EXPECT_EQ(scaled.pixelWidth(), c.expectW) << c.w << "x" << c.h;
        EXPECT_EQ(scaled.pixelHeight(), c.expectH) << c.w << "x" << c.h;
    }
    EXPECT_TRUE(OstraRemotePhotoBatch::scaleImage(gfx::Image()).empty());
}

TEST_F(RemotePhotoBatchTest, PhotosGoOneAfterTheOtherThroughTheUploadServiceAndJoinTheTrip) {
    // The minutes 30, 10, 20 are out of order: sending follows the selection and the trip follows
    // the dates, so the checks below can tell the two orders apart. The shapes are a landscape, a
    // wide portrait and a narrow portrait.
    start({photo(1000, 800, 30), photo(900, 1600, 10), photo(600, 1000, 20)});
    ASSERT_TRUE(waitEnded());

    // Strictly in sequence: the next photo's token only after the previous post was answered.
    const std::vector<std::string> expected{"token", "upload", "post",   "token", "upload",
                                            "post",  "token",  "upload", "post"};
    EXPECT_EQ(callLog(), expected);
    // The first number counts the photos already accepted, so the last text is 2/3 and the end
    // shows as hiding, not as 3/3.
    EXPECT_EQ(editor->overlay, (std::vector<std::string>{"0/3", "1/3", "2/3", "hidden"}));
    EXPECT_EQ(editor->finalized, 1);
    EXPECT_EQ(editor->redraws, 3);
    EXPECT_EQ(editor->scrolls, 3);
    EXPECT_EQ(batch->uploadedImagesCount(), 3);
    EXPECT_TRUE(trip->changedInServer);

    // The uploaded photos: each at its size unless a wide portrait (fitted, shape kept).
    auto uploads = api.requestsTo(kUploadRoute);
    ASSERT_EQ(uploads.size(), 3u);
    const std::pair<int, int> sizes[] = {{1000, 800}, {576, 1024}, {600, 1000}};
    for (size_t i = 0; i < 3; ++i) {
        const auto* file = uploads[i].part("file");
        ASSERT_TRUE(file);
        auto image = gfx::Image::decode(core::Data(file->bytes.begin(), file->bytes.end()));
        ASSERT_TRUE(image.ok());
        EXPECT_EQ(image->pixelWidth(), sizes[i].first) << i;
        EXPECT_EQ(image->pixelHeight(), sizes[i].second) << i;
        EXPECT_EQ(uploads[i].formValue("token"), "tk");
    }
    // Each post names its stored photo and carries no photo itself.
    auto posts = api.requestsTo(kAddRoute);
    ASSERT_EQ(posts.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // The server echoed the upload's key, so equal values at the same index show that no post
        // took the key of a neighbouring photo.
        EXPECT_EQ(posts[i].formValue("photo_qn_key"), uploads[i].formValue("key")) << i;
        EXPECT_EQ(posts[i].part("photo"), nullptr) << i;
        // Compared with an empty text, not with a missing field: sync is sent even when nothing is
        // shared.
        EXPECT_EQ(posts[i].formValue("sync"), "") << i;
    }
    // The accepted waypoints, by date, with their ids and display images only.
    ASSERT_EQ(trip->points.size(), 3u);
    // The first post, answered with 9001, was the photo of minute 30 and so stands last; 9002
    // belongs to minute 10 and 9003 to minute 20.
    const uint64_t idsByDate[] = {9002, 9003, 9001};
    for (size_t i = 0; i < 3; ++i) {
        const auto& w = trip->points[i];
        EXPECT_EQ(w->remoteId, idsByDate[i]) << i;
        EXPECT_EQ(w->travelId, 77u);
        EXPECT_TRUE(w->syncDate.has_value());
        EXPECT_TRUE(w->smallImage()) << i;
    }
    // Only the batch's last photo (taken at minute 20) animates in.
    EXPECT_FALSE(trip->points[0]->needAnimation);
    EXPECT_TRUE(trip->points[1]->needAnimation);
    EXPECT_FALSE(trip->points[2]->needAnimation);
}

TEST_F(RemotePhotoBatchTest, ABatchOfOneFinishesWithoutShowingOneOfOne) {
    start({photo(640, 480)});
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(editor->overlay, (std::vector<std::string>{"0/1", "hidden"}));
    EXPECT_EQ(editor->finalized, 1);
    ASSERT_EQ(trip->points.size(), 1u);
    EXPECT_TRUE(trip->points[0]->needAnimation);
}

TEST_F(RemotePhotoBatchTest, WithoutAUsableTokenOrStoredKeyThePhotoTravelsInThePost) {
    struct Case {
        const char* name;
        Reply token;
        Reply upload;
        // Whether an upload is expected at all: a failed or unusable token must lead straight to
        // the post, while a good token leads to one upload that then fails or names no key.
        bool uploads;
    };
    const Reply enabled = Reply::json({{"token", "tk"}, {"enabled", true}});
    const Case cases[] = {
        {"token request fails", Reply::withStatus(500), Reply::json({{"key", "k"}}), false},
        {"token disabled", Reply::json({{"token", "tk"}, {"enabled", false}}), Reply::json({{"key", "k"}}), false},
        {"token empty", Reply::json({{"token", ""}, {"enabled", true}}), Reply::json({{"key", "k"}}), false},
        {"token missing", Reply::json({{"enabled", true}}), Reply::json({{"key", "k"}}), false},
        {"token not JSON", Reply::text("{not json"), Reply::json({{"key", "k"}}), false},
        {"token connection dropped", Reply::dropped(), Reply::json({{"key", "k"}}), false},
        {"upload fails", enabled, Reply::withStatus(500), true},
        {"upload answers an empty key", enabled, Reply::json({{"key", ""}}), true},
        {"upload answers no key", enabled, Reply::json({{"hash", "h"}}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api.clearRequests();
        api.on("GET", kTokenRoute, c.token);
        api.on("POST", kUploadRoute, c.upload);
        trip->points.clear();
        start({photo(800, 600)});
        ASSERT_TRUE(waitEnded());
        EXPECT_EQ(api.requestCount(kUploadRoute), c.uploads ? 1u : 0u);
        auto posts = api.requestsTo(kAddRoute);
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_FALSE(posts[0].formValue("photo_qn_key"));
        const auto* part = posts[0].part("photo");
        ASSERT_TRUE(part);
        EXPECT_TRUE(gfx::Image::decode(core::Data(part->bytes.begin(), part->bytes.end())).ok());
        EXPECT_EQ(trip->points.size(), 1u);
    }
}

TEST_F(RemotePhotoBatchTest, AFailedPostEndsTheBatchAndKeepsWhatWasAccepted) {
    struct Case {
        const char* name;
        int failingPost;  // 0-based
        Reply reply;
    };
    // An answer without an error status still counts as failed when no id can be read from it, as
    // the waypoint's remoteId comes from there.
    const Case cases[] = {
        {"first post refused", 0, Reply::withStatus(500, R"({"prompt":"no"})")},
        {"second post refused", 1, Reply::withStatus(500, R"({"prompt":"no"})")},
        {"second post answers without id", 1, Reply::json({{"ok", true}})},
        {"second post answers not JSON", 1, Reply::text("<html>")},
        {"third post refused", 2, Reply::withStatus(403)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api.clearRequests();
        trip->points.clear();
        editor->overlay.clear();
        editor->finalized = 0;
        editor->notPosted.clear();
        // The handler stays registered after this round of the loop and runs on a server thread,
        // so it shares ownership of the counter instead of holding a reference to a local.
        auto seen = std::make_shared<int>(0);
        api.on("POST", kAddRoute, [seen, c](const RecordedRequest&) {
            // The counter is compared before it goes up and used for the id after: the first post
            // compares 0 and, if accepted, gets 5001.
            if ((*seen)++ == c.failingPost) return c.reply;
            return Reply::json({{"id", 5000 + *seen}});
        });
        auto assets = std::vector{photo(640, 480, 1), photo(640, 480, 2), photo(640, 480, 3)};
        start(assets);
        ASSERT_TRUE(waitEnded());
        // Extra time after the end, so that a stray request for the next photo would still be
        // counted below.
        rltest::advance(1);
        rltest::drain();
        // Nothing waits and nothing more is sent.
        EXPECT_FALSE(batch->isRunning());
        // The accepted posts plus the failing one: with failingPost 1 that is 2 posts and 2 token
        // requests, 1 waypoint in the trip and 2 photos left.
        EXPECT_EQ(api.requestCount(kAddRoute), static_cast<size_t>(c.failingPost + 1));
        EXPECT_EQ(api.requestCount(kTokenRoute), static_cast<size_t>(c.failingPost + 1));
        ASSERT_FALSE(editor->overlay.empty());
        EXPECT_EQ(editor->overlay.back(), "hidden");
        // finalizeAddingPhotos belongs to a batch that got through all its photos, so it must not
        // come after a failed post; photosNotPosted comes instead.
        EXPECT_EQ(editor->finalized, 0);
        EXPECT_EQ(trip->points.size(), static_cast<size_t>(c.failingPost));
        EXPECT_EQ(batch->uploadedImagesCount(), c.failingPost);
        // The photos not accepted are still there for another try.
        auto remaining = batch->remainingAssets();
        ASSERT_EQ(remaining.size(), static_cast<size_t>(3 - c.failingPost));
        // The refused photo itself is the first of the rest, so another try begins with it.
        EXPECT_EQ(remaining.front(), assets[static_cast<size_t>(c.failingPost)]);
        EXPECT_EQ(batch->selectedAssets.size(), 3u);
        // The editor hears how many to offer again.
        EXPECT_EQ(editor->notPosted, (std::vector<std::pair<size_t, int>>{{remaining.size(), 0}}));
    }
}

TEST_F(RemotePhotoBatchTest, AnUnreadablePhotoIsLeftOutAndTheRestArePosted) {
    struct Case {
        const char* name;
        std::vector<bool> readable;
    };
    const Case cases[] = {
        {"first", {false, true, true}},
        {"middle", {true, false, true}},
        {"last", {true, true, false}},
        {"all", {false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api.clearRequests();
        trip->points.clear();
        *editor = EditorRecorder();
        std::vector<std::shared_ptr<media::Asset>> assets;
        size_t good = 0;
        for (size_t i = 0; i < c.readable.size(); ++i) {
            if (c.readable[i]) {
                assets.push_back(photo(640, 480, static_cast<int>(i)));
                ++good;
                continue;
            }
            const auto file = home.root() / "Pictures" / ("broken" + std::to_string(i) + ".jpg");
            // The file exists and has a .jpg name, but these four bytes hold no picture, so the
            // photo fails on reading, not on finding.
            EXPECT_TRUE(core::writeAtomically(file, core::Data{0xff, 0xd8, 0x00, 0x01}).ok());
            assets.push_back(std::make_shared<media::Asset>(file, file.filename().string()));
        }
        start(assets);
        ASSERT_TRUE(waitEnded());
        rltest::drain();
        auto posts = api.requestsTo(kAddRoute);
        ASSERT_EQ(posts.size(), good) << "a photo that cannot be read is never posted";
        for (const auto& post : posts) EXPECT_TRUE(post.formValue("photo_qn_key")) << "each with its photo";
        EXPECT_EQ(trip->points.size(), good);
        for (const auto& w : trip->points) EXPECT_EQ(w->type(), OstraWaypointType::Photo);
        EXPECT_EQ(editor->finalized, 1) << "the batch ends once every photo was posted or left out";
        EXPECT_EQ(editor->overlay.back(), "hidden");
        // Reported once with the total, not photo by photo: 1 for the first three rows, 2 for the
        // last. In that last row nothing is posted, yet the batch still finalizes.
        EXPECT_EQ(editor->skipped, std::vector<int>{static_cast<int>(c.readable.size() - good)});
        EXPECT_TRUE(editor->notPosted.empty());
        EXPECT_EQ(batch->skippedCount(), static_cast<int>(c.readable.size() - good));
    }
}

TEST_F(RemotePhotoBatchTest, TheRemainingPhotosCanBeSentAgainAfterAFailure) {
    auto seen = std::make_shared<int>(0);
    api.on("POST", kAddRoute, [seen](const RecordedRequest&) {
        // Only the first post since the counter was last 0 is refused, so a batch stops at its
        // first photo and the run after it goes through. Setting the counter back lets the second
        // batch fail the same way.
        if ((*seen)++ == 0) return Reply::withStatus(502);
        return Reply::json({{"id", 700 + *seen}});
    });
    auto first = start({photo(640, 480, 1), photo(640, 480, 2)});
    ASSERT_TRUE(waitEnded());
    EXPECT_TRUE(trip->points.empty());
    // Assigned back because selectedAssets still holds the whole selection after a failure. Here
    // the rest is both photos, as neither was accepted.
    first->selectedAssets = first->remainingAssets();
    first->addMultiplePhotosAdding();
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(trip->points.size(), 2u);
    EXPECT_EQ(editor->finalized, 1);

    // retryRemaining does the same in one step, and only after a failure.
    trip->points.clear();
    *seen = 0;
    auto second = start({photo(640, 480, 3), photo(640, 480, 4), photo(640, 480, 5)});
    ASSERT_TRUE(waitEnded());
    second->retryRemaining();
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(trip->points.size(), 3u);
    // The total is already 7 here: 1 refused and 2 accepted posts of the first batch, 1 and 3 of
    // the second. Only an unchanged total shows that the last retry sent nothing.
    const size_t posts = api.requestCount(kAddRoute);
    second->retryRemaining();
    EXPECT_FALSE(second->isRunning()) << "nothing left to send";
    EXPECT_EQ(api.requestCount(kAddRoute), posts);
}

TEST_F(RemotePhotoBatchTest, NothingStartsWithoutPhotosOrAServerTrip) {
    start({});
    // Read at once, without waiting: the batch must refuse to start, not start and then end.
    EXPECT_FALSE(batch->isRunning());
    trip->travelId = 0;
    start({photo(640, 480)});
    EXPECT_FALSE(batch->isRunning());
    rltest::drain();
    EXPECT_EQ(api.requestCount(), 0u);
    EXPECT_TRUE(editor->overlay.empty());
}

TEST_F(RemotePhotoBatchTest, ShareFlagsStayOnlyWhileSharing) {
    // Both connections stay set on the trip through both rounds, so the difference in the sync
    // field can come only from the batch's sharingNow.
    trip->setConnectToSina(true);
    trip->setConnectToTencent(true);
    for (bool sharing : {false, true}) {
        SCOPED_TRACE(sharing);
        api.clearRequests();
        start({photo(640, 480)}, sharing);
        ASSERT_TRUE(waitEnded());
        auto posts = api.requestsTo(kAddRoute);
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].formValue("sync"), sharing ? "sina,tencent" : "");
    }
}

// ---- The form ----

class RemotePhotoBatchForm : public ::testing::Test {
protected:
    rltest::TempHome home;
    static std::shared_ptr<OstraWaypoint> waypoint() {
        auto w = std::make_shared<OstraWaypoint>();
        w->setType(OstraWaypointType::Photo);
        // A quarter of a second is exact in a double, so the check of the time field also shows
        // that the fraction is not cut off.
        w->date = core::Date(1400000000.25);
        return w;
    }
};

TEST_F(RemotePhotoBatchForm, PositionComesFromTheWaypointElseItsPlaceElseIsLeftOut) {
    struct Case {
        const char* name;
        bool waypointLocated, poiLocated;
        std::optional<std::string> lat;
    };
    const Case cases[] = {
        {"waypoint located", true, true, "30.5"},
        {"only the place located", false, true, "31.25"},
        {"neither", false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = waypoint();
        // In the first row both have a position and the waypoint's 30.5 wins over the place's
        // 31.25; the values differ, so the text in the form tells where it came from.
        w->setCoordinate(c.waypointLocated ? geo::Coordinate{30.5, 110.5} : kOstraInvalidCoordinate);
        auto poi = OstraPOI::poiFromDict({{"id", 88}, {"name", "Gate"}, {"verified", true}});
        poi->coord = c.poiLocated ? geo::Coordinate{31.25, 121.5} : kOstraInvalidCoordinate;
        w->setPoi(poi);
        Json form = OstraRemotePhotoBatch::formFields(*w, std::nullopt);
        if (c.lat) {
            EXPECT_EQ(form.value("lat", ""), *c.lat);
            EXPECT_TRUE(form.contains("lon"));
        } else {
            EXPECT_FALSE(form.contains("lat"));
            EXPECT_FALSE(form.contains("lon"));
        }
        // The place goes into the form in all three rows, even when it has no position itself.
        EXPECT_EQ(form["poi_id"], 88);
        EXPECT_EQ(form["poi_verified"], 1);
    }
}

TEST_F(RemotePhotoBatchForm, FieldsAreSentOnlyWhenTheWaypointHasThem) {
    auto bare = waypoint();
    bare->note = "";
    bare->countryCode = "";
    bare->city = std::nullopt;
    bare->timezone.reset();
    bare->lastModified = core::Date(1400000050);
    Json form = OstraRemotePhotoBatch::formFields(*bare, std::string());
    for (const char* absent : {"text", "timezone", "country", "province", "city", "photo_qn_key", "poi_id", "lat"})
        EXPECT_FALSE(form.contains(absent)) << absent;
    // sync, time, last_modified and privacy are in the form even for this bare waypoint, while the
    // optional fields listed above are left out.
    EXPECT_EQ(form["sync"], "");
    EXPECT_DOUBLE_EQ(form["time"].get<double>(), 1400000000.25);
    // last_modified is a value of its own, about 50 seconds after the waypoint's date, so mixing
    // up the two would show.
    EXPECT_DOUBLE_EQ(form["last_modified"].get<double>(), 1400000050);
    EXPECT_EQ(form["privacy"], 0u);

    auto full = waypoint();
    full->note = "harbour";
    full->countryCode = "CN";
    full->province = "Zhejiang";
    full->city = "Ningbo";
    full->timezone = core::TimeZone::timeZoneWithName("Asia/Shanghai");
    full->syncSina = full->syncTencent = true;
    full->privacy = 2;
    full->lastModified = core::Date(1400000100);
    form = OstraRemotePhotoBatch::formFields(*full, std::string("photo_d_x.jpg"));
    EXPECT_EQ(form["text"], "harbour");
    EXPECT_EQ(form["country"], "CN");
    EXPECT_EQ(form["province"], "Zhejiang");
    EXPECT_EQ(form["city"], "Ningbo");
    EXPECT_EQ(form["timezone"], "Asia/Shanghai");
    EXPECT_EQ(form["sync"], "sina,tencent");
    EXPECT_EQ(form["privacy"], 2u);
    EXPECT_EQ(form["photo_qn_key"], "photo_d_x.jpg");
    EXPECT_DOUBLE_EQ(form["last_modified"].get<double>(), 1400000100);
}

}  // namespace
