// The shared disk and memory cache: folder format, read-only folders,
// lookups, the age and size passes, clears, sizes and system notifications.
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/photo/XJImageCache.h"
#include "platform/core/Date.h"
#include "platform/core/Digest.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "tests/app/photo/PhotoTestSupport.h"

namespace fs = std::filesystem;
using namespace phototest;
using CacheType = http::ImageCacheType;

namespace {

// Ages a file by hand so the age and size passes can be tested without waiting. Fractions finer
// than the system clock's tick are cut off by the duration cast.
void setModified(const fs::path& p, double secondsSince1970) {
    auto sys = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(secondsSince1970)));
    // File times use the file clock, whose epoch may differ from 1970, so the system time is
    // converted first. Passing the raw count over would give a wrong date.
    fs::last_write_time(p, std::chrono::file_clock::from_sys(sys));
}

// A file of `size` bytes that are not all zero (so it takes its whole size on disk).
void writeFile(const fs::path& p, size_t size) {
    std::string data(size, 'x');
    // Writes the block number at the start of each 4096-byte block. The char wraps after 256
    // blocks, which does no harm because the rest of every block stays 'x'. A size of 0 skips the
    // loop and makes an empty file.
    for (size_t i = 0; i < size; i += 4096) data[i] = char(i / 4096);
    // A failed ASSERT in a void helper returns from the helper only. The calling test goes on and
    // fails later on the missing file.
    ASSERT_TRUE(core::writeAtomically(p, data).ok());
}

// Each test works on the shared cache and drives two threads of control: the I/O queue, where
// stores and lookups touch the disk, and the main loop, where disk answers arrive. waitIO settles
// the first, runUntil and drain turn the second, and many checks depend on doing one without the
// other.
class XJImageCacheTest : public PhotoTest {
protected:
    std::shared_ptr<XJImageCache> cache = XJImageCache::sharedImageCache();
    // Only a path: the folder exists once a test writes into it, and the cache knows of it once a
    // test registers it.
    fs::path readOnly = home.root() / "Documents/Offline/Trips/7";
    const std::string key = "http://photos.example/a.jpg";

    // Blocks until the queued disk work is done but does not turn the main loop, so a lookup's
    // answer may still be pending afterwards. Without it a check after a store could read the
    // folder before the file is written.
    void waitIO() { cache->ioQueue->waitIdle(); }
    // What an asynchronous lookup answers (image and type), or nothing.
    struct Answer {
        // Tells no answer yet (0) from an answer without an image (1 with a null image), and would
        // show a callback that ran twice.
        int calls = 0;
        std::shared_ptr<const gfx::Image> image;
        CacheType type = CacheType::None;
    };
    // The callback holds the Answer by shared pointer, so an answer that comes after the test has
    // let go of it still writes to live memory. A memory hit has already been counted when this
    // returns.
    std::shared_ptr<Answer> lookUp(const std::string& k, std::shared_ptr<http::CancelFlag>* flag = nullptr) {
        auto answer = std::make_shared<Answer>();
        auto f = cache->queryDiskCacheForKey(k, [answer](std::shared_ptr<const gfx::Image> img, CacheType t) {
            ++answer->calls;
            answer->image = std::move(img);
            answer->type = t;
        });
        // Filled in after the query returns, so it can only stop lookups that answer later.
        if (flag) *flag = f;
        return answer;
    }
};

TEST_F(XJImageCacheTest, FolderAndFileNamesFollowTheSharedFormat) {
    EXPECT_EQ(cache->diskCachePath, (home.caches() / "com.roamlight.ImageCache.default").string());
    EXPECT_EQ(cache->memCache->name(), "com.roamlight.ImageCache.default");
    EXPECT_EQ(XJImageCache::cachedFileNameForKey(key), core::md5Hex(key));
    // The bytes FF and FE never occur in UTF-8. Keys of this kind all get the one name, so they
    // share a single file in a folder.
    EXPECT_EQ(XJImageCache::cachedFileNameForKey("http://h/\xff\xfe.jpg"), "d41d8cd98f00b204e9800998ecf8427e")
        << "a key that is not UTF-8 is hashed as the empty text";
    EXPECT_EQ(XJImageCache::cachePathForKey(key, "/x/y"), "/x/y/" + core::md5Hex(key));
    // Must come before any store in this test, since it checks that asking for paths and names
    // leaves the disk alone.
    EXPECT_FALSE(core::fileExists(cache->diskCachePath)) << "the folder is made by the first store or clear";
}

TEST_F(XJImageCacheTest, StoresWriteTheGivenBytesOrAJpeg) {
    const std::string jpeg = rltest::sampleJpeg(40, 30);
    cache->storeImage(image(40, 30), bytes(jpeg), key, true);
    // Without bytes the cache has to encode the image itself. The result is a JPEG even though the
    // key ends in .png, so the key's extension does not choose the format.
    cache->storeImage(image(20, 10), "http://h/nobytes.png");
    cache->storeImage(image(20, 10), std::nullopt, "http://h/memory-only", false);
    const std::string folder = (home.root() / "Documents/Offline/Routes/9").string();
    cache->storeImage(image(8, 8), std::nullopt, "http://h/offline.jpg", true, folder);
    // A null image and an empty key must both be ignored without a crash. The file count further
    // down shows that neither left a file in the default folder.
    cache->storeImage(nullptr, key + "x");
    cache->storeImage(image(8, 8), "");
    waitIO();
    EXPECT_EQ(core::readData(cache->defaultCachePathForKey(key)), bytes(jpeg)) << "the bytes exactly as given";
    auto encoded = core::readData(cache->defaultCachePathForKey("http://h/nobytes.png"));
    ASSERT_TRUE(encoded);
    EXPECT_EQ(gfx::Image::sniff(encoded->data(), encoded->size()), gfx::ImageFormat::Jpeg);
    EXPECT_FALSE(core::fileExists(cache->defaultCachePathForKey("http://h/memory-only")));
    EXPECT_TRUE(cache->imageFromMemoryCacheForKey("http://h/memory-only"));
    EXPECT_TRUE(core::fileExists(XJImageCache::cachePathForKey("http://h/offline.jpg", folder)))
        << "a store into a missing folder makes it";
    // Two files: the one with given bytes and the encoded one. The memory-only image has no file,
    // the offline one went to its own folder, and the null image and empty key wrote nothing.
    EXPECT_EQ(core::listDirectory(cache->diskCachePath).size(), 2u);

    // Storing again rewrites the file and renews its date.
    setModified(cache->defaultCachePathForKey(key), 1000);
    cache->storeImage(image(40, 30), bytes("again"), key, true);
    waitIO();
    EXPECT_EQ(core::readData(cache->defaultCachePathForKey(key)), bytes("again"));
    // The date was set to 1000 seconds after 1970, so anything above 1e9 (the year 2001) can only
    // come from the second write.
    EXPECT_GT(*core::modificationDate(cache->defaultCachePathForKey(key)), 1e9);
}

TEST_F(XJImageCacheTest, TheDefaultFolderBeatsReadOnlyOnesAndEarlierBeatsLater) {
    fs::path second = home.root() / "Documents/Offline/Trips/8";
    // Every copy of the picture has its own width (30, 50 and later 70), so the width read back
    // tells which folder answered.
    ASSERT_TRUE(core::writeAtomically(XJImageCache::cachePathForKey(key, readOnly.string()), rltest::sampleJpeg(30, 20)));
    ASSERT_TRUE(core::writeAtomically(XJImageCache::cachePathForKey(key, second.string()), rltest::sampleJpeg(50, 20)));
    cache->addReadOnlyCachePath(readOnly.string());
    cache->addReadOnlyCachePath(second.string());
    // Registering a folder again neither adds a second entry nor moves it to the end: the list
    // stays 7, 8.
    cache->addReadOnlyCachePath(readOnly.string());
    EXPECT_EQ(cache->customPaths(), (std::vector<std::string>{readOnly.string(), second.string()}));
    EXPECT_EQ(cache->diskImageForKey(key)->pixelWidth(), 30) << "the earlier registered folder wins";

    // The image kept in memory is 10 wide and the bytes on disk are 70 wide, so a result of 70
    // proves that the file was read.
    cache->storeImage(image(10, 10), bytes(rltest::sampleJpeg(70, 20)), key, true);
    waitIO();
    cache->clearMemory();
    EXPECT_EQ(cache->diskImageForKey(key)->pixelWidth(), 70) << "the default folder wins over read-only ones";

    cache->removeReadOnlyCachePath(readOnly.string());
    EXPECT_EQ(cache->customPaths(), (std::vector<std::string>{second.string()}));
}

TEST_F(XJImageCacheTest, AReadOnlyHitIsADiskHitThenInMemoryButNotInTheDefaultFolder) {
    ASSERT_TRUE(core::writeAtomically(XJImageCache::cachePathForKey(key, readOnly.string()), rltest::sampleJpeg(30, 20)));
    cache->addReadOnlyCachePath(readOnly.string());
    auto answer = lookUp(key);
    // Holds however fast the I/O queue is, because the main loop has not been turned since the
    // lookup was made.
    EXPECT_EQ(answer->calls, 0) << "a disk lookup answers later, on the main loop";
    ASSERT_TRUE(rltest::runUntil([&] { return answer->calls == 1; }));
    ASSERT_TRUE(answer->image);
    EXPECT_EQ(answer->type, CacheType::Disk);
    // Compares pointers: the very image that was answered is in memory, not a second decoding of
    // the file.
    EXPECT_EQ(cache->imageFromMemoryCacheForKey(key), answer->image);
    // This question looks at the default folder only, so it stays false although the lookup has
    // just found the picture. It also shows that a read-only hit is not copied over.
    EXPECT_FALSE(cache->diskImageExistsWithKey(key));

    auto memory = lookUp(key);
    EXPECT_EQ(memory->calls, 1) << "a memory hit answers at once";
    EXPECT_EQ(memory->type, CacheType::Memory);
    // An empty key never reaches the disk: it answers inside the call, with no image and type
    // None.
    auto none = lookUp("");
    EXPECT_EQ(none->calls, 1);
    EXPECT_EQ(none->type, CacheType::None);
    auto missing = lookUp("http://h/missing.jpg");
    ASSERT_TRUE(rltest::runUntil([&] { return missing->calls == 1; }));
    EXPECT_FALSE(missing->image);
    // The type alone does not tell a hit from a miss, so callers have to look at the image.
    EXPECT_EQ(missing->type, CacheType::Disk) << "a miss on disk is reported as a disk lookup";

    // Memory must be empty here, or the next lookup could be served from it and prove nothing
    // about the disk. That lookup then puts the image back, as the last check shows.
    cache->clearMemory();
    EXPECT_TRUE(cache->imageFromDiskCacheForKey(key)) << "the synchronous lookup finds read-only files too";
    EXPECT_TRUE(cache->imageFromMemoryCacheForKey(key));
}

TEST_F(XJImageCacheTest, ACancelledLookupNeverAnswers) {
    cache->storeImage(image(10, 10), bytes(rltest::sampleJpeg(10, 10)), key, true);
    // With the image still in memory the lookup would answer inside the call, before there was a
    // flag to cancel.
    cache->clearMemory();
    // Hold the I/O queue so the lookup is surely cancelled before it runs.
    std::mutex gate;
    gate.lock();
    // The queue runs one task at a time, so this task, stuck on the locked gate, holds back
    // everything queued after it. The gate is a local captured by reference, so the queue must be
    // idle before the test ends.
    cache->ioQueue->async([&gate] { std::lock_guard wait(gate); });
    std::shared_ptr<http::CancelFlag> flag;
    auto answer = lookUp(key, &flag);
    ASSERT_TRUE(flag);
    flag->cancel();
    gate.unlock();
    waitIO();
    // Gives a wrongly queued answer its chance to run. Without turning the main loop the count
    // would be 0 whether or not the cancel worked.
    rltest::drain();
    EXPECT_EQ(answer->calls, 0);
    // Cancelled after the disk read but before the main loop ran the answer: still nothing.
    auto late = lookUp("http://h/other");
    std::shared_ptr<http::CancelFlag> lateFlag;
    // The picture must still be absent from memory here, or this lookup would answer at once. The
    // cancelled lookup before it therefore may not have loaded it either.
    late = lookUp(key, &lateFlag);
    // Lets the disk read finish while the answer is still waiting for the main loop. The flag thus
    // has to be checked again there, not only on the I/O queue.
    waitIO();
    lateFlag->cancel();
    rltest::drain();
    EXPECT_EQ(late->calls, 0);
}

TEST_F(XJImageCacheTest, BlockingCallsDoNotWaitOnAnAnswerWaitingForTheMainLoop) {
    // A lookup's answer is on its way while the main loop blocks on the I/O
    // queue: answers go to the main loop without waiting, so this returns.
    cache->storeImage(image(10, 10), bytes(rltest::sampleJpeg(10, 10)), key, true);
    cache->clearMemory();
    auto answer = lookUp(key);
    // This and the two calls after it wait for the I/O queue from the main thread. If the queue in
    // turn waited for the main thread to take the answer, neither could go on and the test would
    // hang.
    EXPECT_TRUE(cache->diskImageExistsWithKey(key));
    cache->cleanDisk();
    EXPECT_TRUE(cache->syncClearDisk());
    ASSERT_TRUE(rltest::runUntil([&] { return answer->calls == 1; }));
}

TEST_F(XJImageCacheTest, BrokenAndUnreadableFilesCountAsMissing) {
    // The default folder's "file" is a folder: unreadable, the search goes on.
    ASSERT_TRUE(core::createDirectories(cache->defaultCachePathForKey(key)));
    ASSERT_TRUE(core::writeAtomically(XJImageCache::cachePathForKey(key, readOnly.string()), rltest::sampleJpeg(30, 20)));
    cache->addReadOnlyCachePath(readOnly.string());
    EXPECT_EQ(cache->diskImageForKey(key)->pixelWidth(), 30);
    const std::string jpeg = rltest::sampleJpeg(60, 40);
    const struct {
        const char* name;
        std::string bytes;
    } broken[] = {{"truncated", jpeg.substr(0, jpeg.size() / 3)}, {"empty", ""}, {"text", "not an image"}};
    // Each broken file goes through all three ways of reading: the plain disk read, the
    // synchronous lookup and the asynchronous one. The last must still answer, with no image, so
    // that its caller is not left waiting.
    for (const auto& b : broken) {
        std::string k = std::string("http://h/") + b.name;
        ASSERT_TRUE(core::writeAtomically(cache->defaultCachePathForKey(k), b.bytes));
        EXPECT_FALSE(cache->diskImageForKey(k)) << b.name;
        EXPECT_FALSE(cache->imageFromDiskCacheForKey(k)) << b.name;
        auto answer = lookUp(k);
        ASSERT_TRUE(rltest::runUntil([&] { return answer->calls == 1; })) << b.name;
        EXPECT_FALSE(answer->image) << b.name;
    }
}

TEST_F(XJImageCacheTest, TheKeysScaleAndGifFrames) {
    // The stored image is 10 by 10 while the bytes hold 64 by 32, so the sizes below can only come
    // from the file.
    cache->storeImage(image(10, 10), bytes(rltest::sampleJpeg(64, 32)), "http://h/pic@2x.jpg", true);
    cache->storeImage(image(10, 10), bytes(rltest::twoFrameGif()), "http://h/anim.gif", true);
    waitIO();
    auto two = cache->diskImageForKey("http://h/pic@2x.jpg");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->scale(), 2);
    // The @2x in the key gives scale 2, so 64 by 32 pixels become 32 by 16 points. The cost below
    // is then 32 x 16 x 2 = 1024.
    EXPECT_DOUBLE_EQ(two->width(), 32);
    auto gif = cache->diskImageForKey("http://h/anim.gif");
    ASSERT_TRUE(gif);
    EXPECT_TRUE(gif->isAnimated());
    EXPECT_EQ(XJImageCache::costForImage(*two), 32u * 16u * 2u) << "points x points x scale";
}

TEST_F(XJImageCacheTest, TheAgePassDeletesFromSevenDaysOn) {
    // Pins the clock that the age pass reads. With a running clock the cases one second apart
    // could not be told from each other.
    core::RunLoop::main().setNow(1700000000);
    const double now = 1700000000;
    const struct {
        const char* name;
        double age;
        bool kept;
    } files[] = {{"new", 10, true}, {"younger-by-a-second", 604799, true}, {"exactly", 604800, false}, {"older", 900000, false}};
    ASSERT_TRUE(core::createDirectories(cache->diskCachePath));
    for (const auto& f : files) {
        fs::path p = fs::path(cache->diskCachePath) / f.name;
        writeFile(p, 100);
        setModified(p, now - f.age);
    }
    fs::path ro = readOnly / "old";
    writeFile(ro, 100);
    // About 23 days old, far past the limit, so only its folder can save it.
    setModified(ro, now - 2000000);
    cache->addReadOnlyCachePath(readOnly.string());
    cache->cleanDisk();
    for (const auto& f : files) EXPECT_EQ(core::fileExists(fs::path(cache->diskCachePath) / f.name), f.kept) << f.name;
    EXPECT_TRUE(core::fileExists(ro)) << "read-only folders are never aged";
}

TEST_F(XJImageCacheTest, TheSizePassTrimsOldestFirstToBelowHalfTheLimit) {
    core::RunLoop::main().setNow(1700000000);
    constexpr size_t kFile = 5u << 20;
    ASSERT_TRUE(core::createDirectories(cache->diskCachePath));
    for (int i = 0; i < 24; ++i) {  // 120 MiB, file i written i minutes after the first
        // Starting at 100 keeps three digits in every name, so name order is also age order: f100
        // is the oldest and f123 the newest. The checks on the first and last entry of the listing
        // need this.
        fs::path p = fs::path(cache->diskCachePath) / ("f" + std::to_string(100 + i));
        writeFile(p, kFile);
        // All dates lie within the last day, so the age pass deletes none of these files and only
        // the size pass is measured.
        setModified(p, 1700000000 - 86400 + 60.0 * i);
    }
    writeFile(readOnly / "big", kFile);
    cache->addReadOnlyCachePath(readOnly.string());

    cache->setMaxCacheSize(0);
    cache->cleanDisk();
    EXPECT_EQ(core::listDirectory(cache->diskCachePath).size(), 24u) << "no limit, no size pass";

    cache->setMaxCacheSize(100u << 20);
    bool done = false;
    // The completion writes to a local by reference, so the test has to wait for it before it
    // returns.
    cache->asyncCleanDiskWithCompletion([&] { done = true; });
    ASSERT_TRUE(rltest::runUntil([&] { return done; }));
    auto left = core::listDirectory(cache->diskCachePath);
    // From 120 MiB, deleting 14 files leaves exactly 50 MiB, which is not yet below half the
    // limit. The 15th brings it to 45 MiB in 9 files, f115 to f123.
    EXPECT_LT(cache->getSize(), 50u << 20);
    EXPECT_GE(cache->getSize(), (50u << 20) - kFile) << "the pass stops as soon as it is below";
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.back(), "f123") << "the newest stays";
    EXPECT_EQ(left.front(), "f" + std::to_string(124 - left.size())) << "the oldest went first";
    EXPECT_TRUE(core::fileExists(readOnly / "big"));
}

TEST_F(XJImageCacheTest, ClearsAndSizesConcernTheDefaultFolderOnly) {
    writeFile(readOnly / "ro", 1000);
    cache->addReadOnlyCachePath(readOnly.string());
    // False because the folder does not exist yet, but the call still makes it, as the next check
    // shows.
    EXPECT_FALSE(cache->syncClearDisk()) << "nothing to delete yet";
    EXPECT_TRUE(core::isDirectory(cache->diskCachePath));
    cache->storeImage(image(4, 4), bytes("12345"), key, true);
    cache->storeImage(image(4, 4), bytes("123"), "http://h/b", true);
    waitIO();
    writeFile(fs::path(cache->diskCachePath) / ".hidden", 7);
    // 5 + 3 + 7 bytes: this size and the count below include the hidden file, while the
    // asynchronous measure further down gives 2 files and 8 bytes.
    EXPECT_EQ(cache->getSize(), 15u);
    EXPECT_EQ(cache->getDiskCount(), 3);
    uint64_t files = 0, total = 0;
    cache->calculateSizeWithCompletionBlock([&](uint64_t c, uint64_t t) { files = c, total = t; });
    ASSERT_TRUE(rltest::runUntil([&] { return files > 0; }));
    EXPECT_EQ(files, 2u) << "the asynchronous measure skips hidden files";
    EXPECT_EQ(total, 8u);

    cache->removeImageForKey("http://h/b");
    waitIO();
    EXPECT_FALSE(core::fileExists(cache->defaultCachePathForKey("http://h/b")));
    EXPECT_FALSE(cache->imageFromMemoryCacheForKey("http://h/b"));
    cache->clearDisk();
    waitIO();
    EXPECT_TRUE(core::listDirectory(cache->diskCachePath).empty());
    EXPECT_TRUE(cache->imageFromMemoryCacheForKey(key)) << "clearing the disk leaves memory";
    // True although the folder is already empty. The result tells that there was a folder to
    // delete, not that it held files.
    EXPECT_TRUE(cache->syncClearDisk());
    EXPECT_TRUE(core::fileExists(readOnly / "ro"));
    EXPECT_EQ(cache->customPaths().size(), 1u);
}

TEST_F(XJImageCacheTest, SystemNotificationsEmptyMemoryAndCleanUp) {
    cache->setMemCacheCountLimit(2);
    // Stored in memory only, so the third image pushes out the first and no disk work mixes into
    // the test.
    for (int i = 0; i < 3; ++i) cache->storeImage(image(4, 4), "http://h/" + std::to_string(i), false);
    EXPECT_FALSE(cache->imageFromMemoryCacheForKey("http://h/0")) << "the count limit keeps the 2 most recent";
    EXPECT_TRUE(cache->imageFromMemoryCacheForKey("http://h/2"));
    core::NotificationCenter::defaultCenter()->post(core::UIApplicationDidReceiveMemoryWarningNotification);
    EXPECT_EQ(cache->memCache->count(), 0u);

    core::RunLoop::main().setNow(1700000000);
    ASSERT_TRUE(core::createDirectories(cache->diskCachePath));
    fs::path old = fs::path(cache->diskCachePath) / "old";
    writeFile(old, 10);
    // Ten million seconds, about 115 days, before the pinned time, so the age pass is sure to
    // delete it.
    setModified(old, 1690000000);
    auto app = ui::Application::sharedApplication();
    core::NotificationCenter::defaultCenter()->post(core::UIApplicationDidEnterBackgroundNotification);
    // Read before the main loop turns, while the task is still open. It must end once the clean-up
    // is done, which the wait below checks.
    EXPECT_EQ(app->openBackgroundTasks(), 1u) << "the clean-up runs inside a background task";
    ASSERT_TRUE(rltest::runUntil([&] { return app->openBackgroundTasks() == 0; }));
    EXPECT_FALSE(core::fileExists(old));

    // The background clean-up deleted the file, so it is written and aged again for the
    // termination case.
    writeFile(old, 10);
    setModified(old, 1690000000);
    core::NotificationCenter::defaultCenter()->post(core::UIApplicationWillTerminateNotification);
    EXPECT_FALSE(core::fileExists(old)) << "termination cleans up before the post returns";
}

}  // namespace

namespace {

TEST_F(XJImageCacheTest, ACacheEndingOnItsOwnQueueLeavesTheQueueToTheMainLoop) {
    auto other = XJImageCache::create("other");
    std::weak_ptr<XJImageCache> weakCache = other;
    std::weak_ptr<core::SerialQueue> weakQueue = other->ioQueue;
    std::mutex gate;
    gate.lock();
    // Holds the queue so that the clean-up task cannot finish, and free the cache, before the
    // check that the cache is still alive.
    other->ioQueue->async([&gate] { std::lock_guard wait(gate); });
    other->asyncCleanDiskWithCompletion(nullptr);  // its task keeps the cache
    // Drops the test's only reference. From here the queued task is the last owner, so the cache
    // is destroyed on the queue's thread when that task goes.
    other.reset();
    EXPECT_FALSE(weakCache.expired());
    gate.unlock();
    // Without turning the main loop: the cache ends on its queue's thread.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!weakCache.expired() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    ASSERT_TRUE(weakCache.expired());
    // Its queue is not ended from its own thread (a thread cannot join
    // itself); it waits for the main loop, however long that takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(weakQueue.expired());
    // Turning the main loop lets go of the last reference to the queue, on a thread that can join
    // the queue's own.
    rltest::drain();
    EXPECT_TRUE(weakQueue.expired());
}

}  // namespace
