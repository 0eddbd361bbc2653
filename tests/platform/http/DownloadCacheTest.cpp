/*
 * Drives requests through the HTTP stack against a scripted test server and checks what the
 * download cache stores, revalidates, serves and drops. Most tests fetch a path once to fill the
 * shared cache, then change the policy, the clock, the server or the file on disk and fetch again.
 * The response's fromCache flag and the server's request count show where an answer came from.
 * Files are written on a queue after the answer is delivered, so a test that looks at the disk
 * first calls waitForPendingWrites, while lookups through the cache also see answers whose write
 * is still waiting.
 */
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Digest.h"
#include "platform/core/Files.h"
#include "platform/core/Reset.h"
#include "platform/http/DownloadCache.h"
#include "tests/platform/http/HttpTestSupport.h"

namespace {

using namespace rltest;
using http::CachePolicy;
using http::CacheStoragePolicy;
using http::DownloadCache;
using http::Request;
using http::Response;
using Reply = ApiFixture::Reply;

// Fixture that attaches the shared cache to requests and works out where the file for a path
// should lie. The lookups use the fixture's own server address, so they do not fit answers fetched
// from another ApiFixture.
class DownloadCacheTest : public HttpTest {
protected:
    // What the older request stack asks for on a GET: revalidate a stale
    // copy (4) and use it when the load fails (64), stored permanently.
    static constexpr int kOlderStackPolicy = http::kRevalidateStaleCache | http::kFallBackToCacheOnFailure;

    // Takes policy and storage separately because they are independent: the first decides when a
    // copy is read or written, the second which folder it goes to. A test that passes only a
    // policy still stores permanently.
    Request cached(std::string_view path, int policy = kOlderStackPolicy,
                   CacheStoragePolicy storage = CacheStoragePolicy::kCachePermanently) {
        Request r = get(path);
        r.downloadCache = DownloadCache::sharedCache();
        r.cachePolicy = policy;
        r.cacheStoragePolicy = storage;
        return r;
    }
    // The name is the MD5 in hex of the full URL, not of the path, plus ".cache". Both folders use
    // the same naming, so a test can look for one answer in either place.
    std::filesystem::path fileOf(const std::filesystem::path& folder, std::string_view path) {
        return folder / (core::md5Hex(api.url(path)) + ".cache");
    }
    std::filesystem::path permanent(std::string_view path) { return fileOf(DownloadCache::sharedCache()->permanentFolder(), path); }
    std::filesystem::path session(std::string_view path) { return fileOf(DownloadCache::sharedCache()->sessionFolder(), path); }
};

TEST_F(DownloadCacheTest, OlderStackPolicyStoresAndRevalidatesTheStoredCopy) {
    EXPECT_EQ(kOlderStackPolicy, 68);
    // The handler gives 304 only when the request carries the stored ETag, so the second fetch can
    // end with a usable body only if the cache sent the validator and kept the first body.
    api.on("GET", "/trips/7/", [](const RecordedRequest& r) {
        if (r.header("If-None-Match") == "\"v1\"") return Reply::withStatus(304).header("ETag", "\"v1\"");
        return Reply::json({{"name", "Tahoe"}}).header("ETag", "\"v1\"");
    });
    Response first = fetch(cached("/trips/7/"));
    ASSERT_FALSE(first.failed());
    EXPECT_FALSE(first.fromCache);
    // The answer is handed on before its file exists; without this wait the check for the
    // permanent file would race with the writer.
    DownloadCache::sharedCache()->waitForPendingWrites();
    EXPECT_TRUE(core::fileExists(permanent("/trips/7/"))) << "storage policy 1 keeps it permanently";
    EXPECT_FALSE(core::fileExists(session("/trips/7/")));

    Response second = fetch(cached("/trips/7/"));
    ASSERT_FALSE(second.failed());
    EXPECT_EQ(api.lastRequest().header("If-None-Match"), "\"v1\"") << "a stale copy is checked with the server";
    EXPECT_TRUE(second.fromCache);
    // The server said 304, but the caller sees the stored answer's 200 and body, so calling code
    // needs no special case for a revalidated copy.
    EXPECT_EQ(second.statusCode, 200);
    EXPECT_EQ(second.bodyText(), R"({"name":"Tahoe"})");

    // From here the server ignores If-None-Match and sends a full answer. The stale copy is
    // checked again, the 200 wins over it, and the new body must also replace the old one in the
    // cache.
    api.on("GET", "/trips/7/", Reply::json({{"name", "Tahoe 2"}}).header("ETag", "\"v2\""));
    Response third = fetch(cached("/trips/7/"));
    EXPECT_FALSE(third.fromCache);
    EXPECT_EQ(third.bodyText(), R"({"name":"Tahoe 2"})");
    EXPECT_EQ(text(DownloadCache::sharedCache()->cachedAnswerForURL(api.url("/trips/7/"))->body), R"({"name":"Tahoe 2"})");
}

TEST_F(DownloadCacheTest, StoredCopyAnswersWhenTheLoadFails) {
    struct Case {
        const char* what;
        std::function<void(ApiFixture&)> breakServer;
        double timeoutSeconds = 0;  // the default unless short, for a server that never answers
    };
    // Each entry breaks the server in another way after one good answer was stored. In the third,
    // a body of over 500 bytes stops after 10, so the status and headers look fine and only the
    // missing bytes make the load fail.
    const std::vector<Case> cases = {
        {"time-out (after its retry)", [](ApiFixture& a) { a.on("GET", "/feed/", Reply::neverAnswers()); }, 0.3},
        {"connection dropped", [](ApiFixture& a) { a.on("GET", "/feed/", Reply::dropped()); }},
        {"body cut short", [](ApiFixture& a) { a.on("GET", "/feed/", Reply::json({{"x", std::string(500, 'x')}}).truncatedAfter(10)); }},
        {"server gone", [](ApiFixture& a) { a.stop(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each case, since the last one stops it and the others replace its
        // reply. The fixture's own server stays untouched.
        ApiFixture server;
        Request r = cached("/feed/");
        // The helper fills in the address of the fixture's server, so the URL is pointed at this
        // case's server before the first fetch.
        r.url = server.url("/feed/");
        server.on("GET", "/feed/", Reply::json({{"items", {1, 2}}}));
        ASSERT_FALSE(fetch(r).failed());
        c.breakServer(server);
        // Shortened only after the cache is filled, so the good first load runs with the default
        // limit and just the broken one has to wait 0.3 seconds per try.
        r.timeoutSeconds = c.timeoutSeconds;
        Response answer = fetch(r);
        ASSERT_FALSE(answer.failed()) << answer.error->message;
        EXPECT_TRUE(answer.fromCache);
        EXPECT_EQ(answer.bodyText(), R"({"items":[1,2]})");
    }
}

TEST_F(DownloadCacheTest, PolicyThreeNeitherReadsNorWrites) {
    constexpr int kBypass = http::kDontReadFromCache | http::kDontWriteToCache;
    EXPECT_EQ(kBypass, 3);
    // The replies differ so that the body tells which request produced it: v 1 goes to the caching
    // fetch, v 2 to the bypassing one.
    api.onSequence("GET", "/me/", {Reply::json({{"v", 1}}), Reply::json({{"v", 2}})});
    ASSERT_FALSE(fetch(cached("/me/")).failed());

    Response fresh = fetch(cached("/me/", kBypass));
    EXPECT_FALSE(fresh.fromCache);
    EXPECT_EQ(fresh.bodyText(), R"({"v":2})");
    // Reads the cache directly instead of fetching, because another fetch could revalidate and
    // change what is stored.
    EXPECT_EQ(text(DownloadCache::sharedCache()->cachedAnswerForURL(api.url("/me/"))->body), R"({"v":1})")
        << "the bypassing answer was not stored";

    api.on("GET", "/never-stored/", Reply::json({}));
    fetch(cached("/never-stored/", kBypass));
    EXPECT_FALSE(core::fileExists(permanent("/never-stored/")));
    EXPECT_FALSE(core::fileExists(session("/never-stored/")));

    // The v 1 copy is still in the cache here, so the failure below comes from the policy and not
    // from having nothing to fall back on.
    api.stop();
    Response failed = fetch(cached("/me/", kBypass));
    ASSERT_TRUE(failed.failed()) << "no fall-back to the stored copy";
    EXPECT_EQ(failed.error->code, http::kConnectionFailure);
}

TEST_F(DownloadCacheTest, FreshCopyIsUsedWithoutTheNetworkUntilItGoesStale) {
    api.on("GET", "/config/", Reply::json({{"v", 1}}).header("Cache-Control", "max-age=60"));
    fetch(cached("/config/"));
    Response again = fetch(cached("/config/"));
    EXPECT_TRUE(again.fromCache);
    // Two fetches but one request: within max-age the stored copy is used without even a 304 round
    // trip.
    EXPECT_EQ(api.requestCount("/config/"), 1u);

    // One second past max-age=60, so the copy has just gone stale.
    advance(61);
    Response stale = fetch(cached("/config/"));
    EXPECT_FALSE(stale.fromCache);
    EXPECT_EQ(api.requestCount("/config/"), 2u);

    // The previous fetch stored a new copy at the advanced time, so this one is fresh again.
    // Without that, the third request could be put down to staleness instead of the policy.
    Response always = fetch(cached("/config/", http::kAlwaysRevalidateCache));
    EXPECT_FALSE(always.fromCache);
    EXPECT_EQ(api.requestCount("/config/"), 3u) << "policy 8 asks the server even for a fresh copy";
}

TEST_F(DownloadCacheTest, CacheOnlyAndUseIfPresent) {
    api.on("GET", "/page/", Reply::json({{"v", 1}}));
    // Nothing is stored yet, so a cache-only request has to fail with its own error code and must
    // not reach the server.
    Response miss = fetch(cached("/page/", http::kCacheOnly));
    ASSERT_TRUE(miss.failed());
    EXPECT_EQ(miss.error->code, http::kNotCached);
    EXPECT_EQ(api.requestCount(), 0u);

    fetch(cached("/page/"));
    // The answer carries no max-age, so the default policy would revalidate it. Both of these
    // policies take it as it is, which is why the request count stays at 1 after the loop.
    for (int policy : {int(http::kCacheOnly), int(http::kUseCacheIfPresent)}) {
        SCOPED_TRACE(policy);
        Response hit = fetch(cached("/page/", policy));
        EXPECT_TRUE(hit.fromCache);
        EXPECT_EQ(hit.bodyText(), R"({"v":1})");
    }
    EXPECT_EQ(api.requestCount(), 1u);
}

TEST_F(DownloadCacheTest, OnlyGoodGetAnswersAreStored) {
    // One reason against storing per path: a method other than GET, an error status, and a
    // Cache-Control header that forbids it. All three requests use the permanent storage policy,
    // so the refusal has to come from the answer or the method.
    api.on("POST", "/p/", Reply::json({}));
    api.on("GET", "/error/", Reply::json({}, 500));
    api.on("GET", "/private/", Reply::json({}).header("Cache-Control", "no-store"));
    Request post = cached("/p/");
    post.method = "POST";
    fetch(post);
    fetch(cached("/error/"));
    fetch(cached("/private/"));
    for (const char* path : {"/p/", "/error/", "/private/"}) {
        SCOPED_TRACE(path);
        // Asks the cache instead of looking for a file, so an answer held in memory for a waiting
        // write would be noticed too.
        EXPECT_FALSE(DownloadCache::sharedCache()->cachedAnswerForURL(api.url(path)));
    }
}

TEST_F(DownloadCacheTest, SessionCopiesAreDroppedAtTheNextLaunch) {
    api.on("GET", "/a/", Reply::json({{"a", 1}}));
    api.on("GET", "/b/", Reply::json({{"b", 1}}));
    fetch(cached("/a/", kOlderStackPolicy, CacheStoragePolicy::kCacheForSessionDuration));
    fetch(cached("/b/"));
    DownloadCache::sharedCache()->waitForPendingWrites();
    // Both paths are worked out before the reset because the helpers ask the current shared cache
    // for its folders.
    auto sessionFile = session("/a/");
    auto permanentFile = permanent("/b/");
    EXPECT_TRUE(core::fileExists(sessionFile));

    core::resetProcessState();  // the next launch
    // Called only to open the shared cache again after the reset; the result is not needed. By the
    // time it returns, the session file must be gone and the permanent one still there.
    DownloadCache::sharedCache();
    EXPECT_FALSE(core::fileExists(sessionFile));
    EXPECT_TRUE(core::fileExists(permanentFile));
}

TEST_F(DownloadCacheTest, BrokenCacheFileIsDroppedNotUsed) {
    api.on("GET", "/x/", Reply::json({{"x", std::string(200, 'x')}}));
    fetch(cached("/x/"));
    // While a write waits, the cache answers from memory. The file has to be finished before it
    // can be read here and before spoiled versions of it can matter.
    DownloadCache::sharedCache()->waitForPendingWrites();
    auto file = permanent("/x/");
    auto whole = core::readData(file).value();
    std::vector<std::pair<const char*, core::Data>> spoiled = {
        {"cut short", core::Data(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2))},
        {"not a cache file", bytes("garbage")},
        {"empty", {}},
        {"altered body", [&] {
             auto d = whole;
             // Flips the lowest bit of the last byte. The length stays the same, so a size check
             // alone would accept the file; only a check of the content can reject it.
             d.back() ^= 1;
             return d;
         }()},
    };
    // The lookup is what removes a bad file, so it comes before the check that the file is gone,
    // and each round writes its own spoiled version anew.
    for (const auto& [what, content] : spoiled) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(core::writeAtomically(file, content).ok());
        EXPECT_FALSE(DownloadCache::sharedCache()->cachedAnswerForURL(api.url("/x/")));
        EXPECT_FALSE(core::fileExists(file)) << "dropped";
        EXPECT_TRUE(DownloadCache::sharedCache()->lastDroppedFileError());
    }
    // With the file broken and the network down, the failure is reported, not a bad copy.
    ASSERT_TRUE(core::writeAtomically(fileOf(DownloadCache::sharedCache()->permanentFolder(), "/x/"), bytes("junk")).ok());
    // The default policy would fall back to a stored copy when the connection fails. Since the
    // only copy is junk, the caller gets the connection error itself.
    api.stop();
    Response answer = fetch(cached("/x/"));
    ASSERT_TRUE(answer.failed());
    EXPECT_EQ(answer.error->code, http::kConnectionFailure);
}

// A big answer's file is written on the cache's own queue after the answer
// is handed on: the answer and the transfers after it do not wait for the
// disk, and the cache serves the answer from memory until its file is there.
TEST_F(DownloadCacheTest, AnswersGoOnBeforeTheirFilesAreWritten) {
    auto cache = DownloadCache::sharedCache();
    std::string track(6 << 20, 0);
    // The product is reduced before 'a' is added, so every byte is a lower-case letter. 7919 % 26
    // is 15, which gives a, p, e, t and so on, passing through all 26 letters before repeating.
    for (size_t i = 0; i < track.size(); ++i) track[i] = static_cast<char>('a' + i * 7919 % 26);
    api.on("GET", "/track/", Reply::text(track, "application/json").header("ETag", "\"t1\""));
    api.on("GET", "/trip/", Reply::json({{"name", "Kyoto"}}));
    // Holding the writer makes the waiting state certain; otherwise a quick disk could empty the
    // queue before the checks on pendingWrites.
    cache->holdWritesForTesting(true);

    Response big = fetch(cached("/track/"));
    ASSERT_FALSE(big.failed());
    EXPECT_EQ(big.bodyText(), track);
    EXPECT_EQ(cache->pendingWrites(), 1u) << "handed on while its file waits";
    EXPECT_FALSE(core::fileExists(permanent("/track/")));

    // Another transfer through the same cache reads it and stores its own
    // answer while the big file is still being written.
    Response other = fetch(cached("/trip/"));
    ASSERT_FALSE(other.failed());
    EXPECT_EQ(other.bodyText(), R"({"name":"Kyoto"})");
    EXPECT_EQ(cache->pendingWrites(), 2u);

    // Meanwhile the cache answers with what came, without the network.
    Response again = fetch(cached("/track/", http::kCacheOnly));
    ASSERT_FALSE(again.failed());
    EXPECT_TRUE(again.fromCache);
    EXPECT_EQ(again.bodyText(), track);
    EXPECT_EQ(api.requestCount("/track/"), 1u);

    // The hold is lifted before waiting, as the queued writes cannot finish under it.
    cache->holdWritesForTesting(false);
    cache->waitForPendingWrites();
    EXPECT_EQ(cache->pendingWrites(), 0u);
    // A cache opened afresh on the folder (the next launch) reads the same answers from the files.
    DownloadCache relaunched(cache->storagePath());
    auto stored = relaunched.cachedAnswerForURL(api.url("/track/"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(text(stored->body), track);
    // The ETag has to survive in the file along with the body, or a stale copy could not be
    // revalidated after a relaunch.
    EXPECT_EQ(stored->etag(), "\"t1\"");
    ASSERT_TRUE(relaunched.cachedAnswerForURL(api.url("/trip/")));
    EXPECT_EQ(text(relaunched.cachedAnswerForURL(api.url("/trip/"))->body), R"({"name":"Kyoto"})");
}

// A removal or a newer answer asked for while a write waits wins: the file
// written later never brings the old answer back.
TEST_F(DownloadCacheTest, RemovalAndNewerStoreWinOverAWaitingWrite) {
    auto cache = DownloadCache::sharedCache();
    api.on("GET", "/gone/", Reply::json({{"v", 1}}));
    api.on("GET", "/newer/", Reply::json({{"v", 1}}));
    // Both v 1 answers stay queued, so the removal and the newer store below really meet writes
    // that have not finished.
    cache->holdWritesForTesting(true);
    ASSERT_FALSE(fetch(cached("/gone/")).failed());
    ASSERT_FALSE(fetch(cached("/newer/")).failed());
    ASSERT_EQ(cache->pendingWrites(), 2u);

    // The writer may already hold its lock: the removal then waits for it.
    std::thread remover([&] {
        cache->removeCachedDataForURL(api.url("/gone/"));
        // Stored directly instead of fetched, because the server would still answer v 1.
        EXPECT_TRUE(cache->storeAnswer(http::CachedAnswer::fromAnswer(api.url("/newer/"), 200, {}, bytes(R"({"v":2})"), 0),
                                       CacheStoragePolicy::kCachePermanently)
                        .ok());
    });
    // Released while the other thread runs, so the old writes may go before, between or after its
    // two calls. The checks below must hold for each of these orders.
    cache->holdWritesForTesting(false);
    // Joined before waiting for the writes, so that the v 2 write is already queued and is covered
    // by the wait.
    remover.join();
    cache->waitForPendingWrites();

    EXPECT_FALSE(cache->cachedAnswerForURL(api.url("/gone/")));
    EXPECT_FALSE(core::fileExists(permanent("/gone/")));
    ASSERT_TRUE(cache->cachedAnswerForURL(api.url("/newer/")));
    EXPECT_EQ(text(cache->cachedAnswerForURL(api.url("/newer/"))->body), R"({"v":2})");
    // The shared cache could answer from what it holds; a second cache opened on the same folder
    // shows that the file has v 2 as well.
    EXPECT_EQ(text(DownloadCache(cache->storagePath()).cachedAnswerForURL(api.url("/newer/"))->body), R"({"v":2})");
}

TEST_F(DownloadCacheTest, SizesOfTheStoredAnswers) {
    auto cache = DownloadCache::sharedCache();
    // A missing folder counts as an empty cache with size 0, not as an error. The case at the end,
    // where the path exists but is no folder, differs.
    EXPECT_EQ(cache->getSize().value(), 0u) << "no folder yet";
    int runs = 0;
    EXPECT_TRUE(cache->calculateSize(CacheStoragePolicy::kCachePermanently, [&](unsigned, uint64_t) { ++runs; }).ok());
    // Lets queued main-loop work run first, so a block that was wrongly queued would be counted
    // before the check.
    drain();
    EXPECT_EQ(runs, 0) << "without a folder the block never runs";

    api.on("GET", "/a/", Reply::json({{"a", std::string(1000, 'a')}}));
    api.on("GET", "/b/", Reply::json({{"b", 1}}));
    ASSERT_FALSE(fetch(cached("/a/")).failed());
    ASSERT_FALSE(fetch(cached("/b/")).failed());
    cache->waitForPendingWrites();
    auto folder = cache->permanentFolder();
    // Adds 999 bytes that must not be counted. The next line adds 10 bytes in a sub-folder that
    // must be, which shows that the walk goes into folders.
    ASSERT_TRUE(core::writeAtomically(folder / ".hidden", std::string(999, 'h')).ok());
    ASSERT_TRUE(core::writeAtomically(folder / "sub/extra", std::string(10, 'e')).ok());
    // File sizes are read back from disk, since a cache file holds more than the body. The
    // sub-folder itself adds nothing to the total, though it does add one to the count.
    uint64_t expected = core::readData(permanent("/a/"))->size() + core::readData(permanent("/b/"))->size() + 10;
    EXPECT_EQ(cache->getSize().value(), expected);

    unsigned count = 0;
    uint64_t total = 0;
    ASSERT_TRUE(cache
                    ->calculateSize(CacheStoragePolicy::kCachePermanently,
                                    [&](unsigned c, uint64_t b) {
                                        EXPECT_TRUE(core::RunLoop::main().isMainThread());
                                        count = c;
                                        total = b;
                                        ++runs;
                                    })
                    .ok());
    EXPECT_EQ(runs, 0) << "the block runs on the main queue, not inside the call";
    // The block only runs once the main loop turns, so the captured count and total are not valid
    // before this wait.
    ASSERT_TRUE(runUntil([&] { return runs == 1; }));
    EXPECT_EQ(count, 4u) << "two answers, the sub-folder and its file; the hidden file skipped";
    EXPECT_EQ(total, expected);

    // A folder that cannot be listed is an error value, and the block does not run.
    ASSERT_TRUE(core::removeItem(folder).ok());
    ASSERT_TRUE(core::writeAtomically(folder, std::string("a file where the folder should be")).ok());
    auto size = cache->getSize();
    ASSERT_FALSE(size.ok());
    EXPECT_EQ(size.error().domain, "FailedToTraverseCacheDirectory");
    EXPECT_EQ(size.error().message, "Listing cache directory failed at path '" + folder.string() + "'");
    EXPECT_FALSE(cache->calculateSize(CacheStoragePolicy::kCachePermanently, [&](unsigned, uint64_t) { ++runs; }).ok());
    drain();
    // Still 1 from the successful call: the failed one reports through its return value only.
    EXPECT_EQ(runs, 1);
}

}  // namespace
