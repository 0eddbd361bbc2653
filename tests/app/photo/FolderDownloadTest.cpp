// Downloading one image into a folder of the shared cache: what lands in the
// folder, which block runs, and that the background task always ends.
#include <filesystem>

#include "app/photo/RLImageDownloader.h"
#include "platform/http/ImageDownloader.h"
#include "platform/ui/Application.h"
#include "tests/app/photo/PhotoTestSupport.h"

namespace fs = std::filesystem;
using namespace phototest;

namespace {

// Each test starts a download through download() and pumps the run loop until the returned Outcome
// has ended. It then checks three things that must agree: which block ran, what lies in the
// folder, and how many background tasks are still open.
class FolderDownload : public PhotoTest {
protected:
    // The blocks are counted, not flagged, so a block that runs twice, or both blocks running,
    // shows up in the numbers.
    struct Outcome {
        int successes = 0;
        int failures = 0;
        std::shared_ptr<const gfx::Image> image;
        std::optional<core::Error> error;
        bool ended() const { return successes + failures > 0; }
    };
    // Both blocks share ownership of the outcome, so one that runs late still has somewhere to
    // write. The returned outcome is normally still empty: wait for ended() before reading it.
    // Each call replaces `operation`, so a test that wants to cancel must do so before it starts
    // the next download.
    std::shared_ptr<Outcome> download(const std::optional<core::Url>& url, const fs::path& folder) {
        auto outcome = std::make_shared<Outcome>();
        operation = RLImageDownloader::downloadWithURL(
            url, folder.string(),
            [outcome](std::shared_ptr<const gfx::Image> image) {
                ++outcome->successes;
                outcome->image = std::move(image);
            },
            [outcome](const core::Error& error) {
                ++outcome->failures;
                outcome->error = error;
            });
        return outcome;
    }
    // The expected name is derived from the URL's cache key, so a file stored in the folder under
    // any other name counts as missing.
    static fs::path fileFor(const std::string& url, const fs::path& folder) {
        return XJImageCache::cachePathForKey(http::ImageDownloader::cacheKeyForURL(url), folder.string());
    }
    // A folder that was never created counts as empty; iterating over it would throw. Only direct
    // entries are counted, not those in subfolders.
    static size_t filesIn(const fs::path& folder) {
        if (!fs::exists(folder)) return 0;
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
    // The number covers the whole application, so a task left open by an earlier download in the
    // same test is seen too.
    size_t openTasks() const { return ui::Application::sharedApplication()->openBackgroundTasks(); }

    fs::path tripFolder = home.root() / "Documents/Offline/Trips/12";
    std::shared_ptr<http::ImageDownloadOperation> operation;
};

TEST_F(FolderDownload, AnImageIsStoredInTheFolderUnderTheCacheNameAndHandedOver) {
    // The delay holds the answer back, so the open task can be seen before the download ends.
    const std::string url = serveJpeg("/photos/p1.jpg", 120, 80, 0.2);
    auto outcome = download(core::Url::fromString(url), tripFolder);
    ASSERT_TRUE(operation);
    EXPECT_EQ(openTasks(), 1u) << "the download runs inside a background task";
    ASSERT_TRUE(rltest::runUntil([&] { return outcome->ended(); }));
    // The file is there when the success block runs, not only later.
    const fs::path file = fileFor(url, tripFolder);
    ASSERT_TRUE(fs::exists(file)) << file;
    // Settling before the counts are read gives a second, unwanted call the chance to arrive.
    settle();
    EXPECT_EQ(outcome->successes, 1);
    EXPECT_EQ(outcome->failures, 0);
    ASSERT_TRUE(outcome->image);
    EXPECT_EQ(outcome->image->pixelWidth(), 120);
    EXPECT_EQ(openTasks(), 0u);
    // Reading the file back and decoding it shows that a complete image was stored, not just a
    // file of the right name.
    auto bytes = core::readData(file);
    ASSERT_TRUE(bytes);
    auto stored = gfx::Image::decode(*bytes);
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->pixelWidth(), 120);
    EXPECT_EQ(stored->pixelHeight(), 80);
}

TEST_F(FolderDownload, ACachedImageIsStoredInAnotherFolderWithoutAskingTheServerAgain) {
    const std::string url = serveJpeg("/photos/p2.jpg", 60, 40);
    auto first = download(core::Url::fromString(url), tripFolder);
    ASSERT_TRUE(rltest::runUntil([&] { return first->ended(); }));
    // The URL stays the same and only the folder changes, so the second download can be served
    // from the cache but must still write a file of its own.
    const fs::path routeFolder = home.root() / "Documents/Offline/Routes/3";
    auto second = download(core::Url::fromString(url), routeFolder);
    ASSERT_TRUE(rltest::runUntil([&] { return second->ended(); }));
    settle();
    EXPECT_EQ(second->successes, 1);
    EXPECT_EQ(api.requestCount("/photos/p2.jpg"), 1u);
    EXPECT_TRUE(fs::exists(fileFor(url, routeFolder)));
    EXPECT_EQ(openTasks(), 0u);
}

TEST_F(FolderDownload, WhatCannotBeLoadedRunsOnlyTheFailureBlockAndWritesNothing) {
    api.on("GET", "/photos/missing.jpg", Reply::withStatus(404, "no"));
    api.on("GET", "/photos/broken.jpg", Reply::text("not a picture", "image/jpeg"));
    api.on("GET", "/photos/dropped.jpg", Reply::dropped());
    // The first three cases fail after the fixture is asked: by status, by content and by
    // connection. The last two have no http address to fetch from, yet must report through the
    // same failure block.
    struct Case {
        const char* what;
        std::optional<core::Url> url;
    };
    const std::vector<Case> cases = {
        {"answered 404", core::Url::fromString(api.url("/photos/missing.jpg"))},
        {"not an image", core::Url::fromString(api.url("/photos/broken.jpg"))},
        {"connection dropped", core::Url::fromString(api.url("/photos/dropped.jpg"))},
        {"no URL", std::nullopt},
        {"not http", core::Url::fromString("ftp://127.0.0.1/a.jpg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto outcome = download(c.url, tripFolder);
        ASSERT_TRUE(rltest::runUntil([&] { return outcome->ended(); }));
        // Waiting on after the first block has run would reveal a second block or a late write in
        // the checks below.
        settle();
        EXPECT_EQ(outcome->successes, 0);
        EXPECT_EQ(outcome->failures, 1);
        ASSERT_TRUE(outcome->error);
        EXPECT_FALSE(outcome->error->message.empty());
        // All cases share one folder, so a file left by one case would also fail those after it;
        // the first trace reported names the culprit.
        EXPECT_EQ(filesIn(tripFolder), 0u);
        EXPECT_EQ(openTasks(), 0u);
    }
}

TEST_F(FolderDownload, AnImageThatCannotBeWrittenRunsOnlyTheFailureBlock) {
    // A file where the folder should be: the image arrives but cannot be kept.
    ASSERT_TRUE(core::createDirectories(tripFolder.parent_path()));
    // A plain file of one byte takes the folder's path, so no folder can be made there and nothing
    // can be written below it. Its parent has to exist first.
    ASSERT_TRUE(core::writeAtomically(tripFolder, core::Data{'x'}));
    const std::string url = serveJpeg("/photos/unkept.jpg", 60, 40);
    auto outcome = download(core::Url::fromString(url), tripFolder);
    ASSERT_TRUE(rltest::runUntil([&] { return outcome->ended(); }));
    settle();
    EXPECT_EQ(outcome->successes, 0);
    EXPECT_EQ(outcome->failures, 1);
    ASSERT_TRUE(outcome->error);
    // The text tells a failed store from a failed download, which would run the same block.
    EXPECT_NE(outcome->error->message.find("could not be stored"), std::string::npos) << outcome->error->message;
    EXPECT_EQ(openTasks(), 0u);
}

TEST_F(FolderDownload, ACancelledDownloadCallsNeitherBlockAndEndsItsTaskAtOnce) {
    const std::string url = serveJpeg("/photos/slow.jpg", 60, 40, 0.5);
    auto outcome = download(core::Url::fromString(url), tripFolder);
    // Cancelling only after the server has seen the request makes sure that a running download is
    // stopped, not one that has yet to start.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/photos/slow.jpg") == 1; }));
    ASSERT_EQ(openTasks(), 1u);
    operation->cancel();
    EXPECT_EQ(openTasks(), 0u) << "not left to background time";
    // A repeated cancel is allowed and must not end the task a second time; the count is checked
    // again at the end.
    operation->cancel();
    // A later download that is answered after the cancelled one would have been.
    const std::string later = serveJpeg("/photos/later.jpg", 60, 40, 0.7);
    // This answer is held back 0.7 against 0.5 for the cancelled one, so once it is in, the other
    // would have arrived too. It goes to folder 13, which leaves folder 12 to show only what the
    // cancelled download wrote.
    auto after = download(core::Url::fromString(later), home.root() / "Documents/Offline/Trips/13");
    ASSERT_TRUE(rltest::runUntil([&] { return after->ended(); }));
    settle();
    EXPECT_EQ(after->successes, 1);
    EXPECT_FALSE(outcome->ended());
    EXPECT_EQ(filesIn(tripFolder), 0u);
    EXPECT_EQ(openTasks(), 0u);
}

TEST_F(FolderDownload, RunningOutOfBackgroundTimeEndsTheTaskButNotTheDownload) {
    const std::string url = serveJpeg("/photos/long.jpg", 60, 40, 0.5);
    auto outcome = download(core::Url::fromString(url), tripFolder);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/photos/long.jpg") == 1; }));
    // Expiry closes the task while the answer is still pending. The download carries on, and its
    // own end must then cope with a task that is already closed.
    ui::Application::sharedApplication()->expireBackgroundTasks();
    EXPECT_EQ(openTasks(), 0u);
    ASSERT_TRUE(rltest::runUntil([&] { return outcome->ended(); }));
    settle();
    EXPECT_EQ(outcome->successes, 1);
    EXPECT_TRUE(fs::exists(fileFor(url, tripFolder)));
    // A cancel after the end changes nothing.
    operation->cancel();
    EXPECT_EQ(openTasks(), 0u);
    EXPECT_EQ(outcome->failures, 0);
}

}  // namespace
