/*
 * Checks an HTTP response cache from two sides: through requests sent to a scripted API server,
 * and directly on small cache objects. The request tests share one process-wide cache, so what one
 * fetch stores decides what the next cache-only fetch answers, and the order of the fetches is
 * part of each test. Request counts on the server tell an answer from the cache apart from one
 * that went over the network. The direct tests build their own caches in a temporary home and
 * check the size limits, reopening from disk and the handling of damaged files.
 */
#include <string>

#include "platform/core/Digest.h"
#include "platform/core/Files.h"
#include "platform/http/UrlCache.h"
#include "tests/platform/http/HttpTestSupport.h"

namespace {

using namespace rltest;
using http::Request;
using http::Response;
using http::UrlCache;
using http::UrlCachePolicy;
using Reply = ApiFixture::Reply;

class UrlCacheTest : public HttpTest {
protected:
    Request step(UrlCachePolicy policy, std::string_view path = "/trips/hot/") {
        Request r = get(path);
        // The same shared object the tests later query with cachedResponseForRequest, so a fetch
        // and a direct lookup see one store.
        r.urlCache = UrlCache::sharedURLCache();
        r.urlCachePolicy = policy;
        return r;
    }
    // The newer client's GET: the cached page first (cache only), then the
    // page from the network.
    Request stepOne() { return step(UrlCachePolicy::ReturnCacheDataDontLoad); }
    // This policy skips the stored copy when reading, yet the answer is still stored; that is what
    // lets a later stepOne find it.
    Request stepTwo() { return step(UrlCachePolicy::ReloadIgnoringLocalCacheData); }
};

TEST_F(UrlCacheTest, TwoStepGetAnswersCachedThenFresh) {
    // Replies are handed out in order, so the page number in a body shows which network request
    // produced it.
    api.onSequence("GET", "/trips/hot/", {Reply::json({{"page", 1}}), Reply::json({{"page", 2}})});

    Response miss = fetch(stepOne());
    // A fatal check, because the next line dereferences error, which is only set on a failure. It
    // also needs the shared cache to hold nothing for this path when the test starts.
    ASSERT_TRUE(miss.failed());
    EXPECT_EQ(miss.error->code, http::kNotCached);
    EXPECT_EQ(api.requestCount(), 0u) << "a cache-only step never reaches the network";
    Response fresh = fetch(stepTwo());
    EXPECT_FALSE(fresh.fromCache);
    EXPECT_EQ(fresh.bodyText(), R"({"page":1})");

    Response cached = fetch(stepOne());
    ASSERT_FALSE(cached.failed());
    EXPECT_TRUE(cached.fromCache);
    EXPECT_EQ(cached.bodyText(), R"({"page":1})");
    // Still one: of the three fetches so far, only the first stepTwo went to the server.
    EXPECT_EQ(api.requestCount(), 1u);
    Response refreshed = fetch(stepTwo());
    EXPECT_EQ(refreshed.bodyText(), R"({"page":2})");
    EXPECT_EQ(fetch(stepOne()).bodyText(), R"({"page":2})") << "the fresh page replaced the cached one";
}

TEST_F(UrlCacheTest, TwoStepGetAnswersCachedThenFailure) {
    api.on("GET", "/trips/hot/", Reply::json({{"page", 1}}));
    // Fills the cache while the server is still up; after the stop, only the stored copy can
    // answer.
    fetch(stepTwo());
    api.stop();
    Response cached = fetch(stepOne());
    EXPECT_EQ(cached.bodyText(), R"({"page":1})");
    // The stored page is still there, but this policy reports the connection failure instead of
    // falling back to it.
    Response failed = fetch(stepTwo());
    ASSERT_TRUE(failed.failed());
    EXPECT_EQ(failed.error->code, http::kConnectionFailure);
}

TEST_F(UrlCacheTest, OtherPoliciesAndWhatIsNotStored) {
    api.on("GET", "/a/", Reply::json({{"v", 1}}));
    api.on("GET", "/fresh/", Reply::json({{"v", 1}}).header("Cache-Control", "max-age=600"));
    api.on("GET", "/error/", Reply::json({}, 500));
    api.on("POST", "/a/", Reply::json({}));

    fetch(step(UrlCachePolicy::UseProtocolCachePolicy, "/a/"));
    // A stored copy is enough for this policy, even one without a lifetime, which the protocol
    // policy below refuses to use.
    Response elseLoad = fetch(step(UrlCachePolicy::ReturnCacheDataElseLoad, "/a/"));
    EXPECT_TRUE(elseLoad.fromCache);
    Response protocol = fetch(step(UrlCachePolicy::UseProtocolCachePolicy, "/a/"));
    EXPECT_FALSE(protocol.fromCache) << "no lifetime given: the copy is stale";
    // The first and third fetches reached the server; the second was answered from the cache.
    EXPECT_EQ(api.requestCount("/a/"), 2u);

    fetch(step(UrlCachePolicy::UseProtocolCachePolicy, "/fresh/"));
    EXPECT_TRUE(fetch(step(UrlCachePolicy::UseProtocolCachePolicy, "/fresh/")).fromCache);

    fetch(step(UrlCachePolicy::ReloadIgnoringLocalCacheData, "/error/"));
    EXPECT_FALSE(UrlCache::sharedURLCache()->cachedResponseForRequest(api.url("/error/")));
    Request post = step(UrlCachePolicy::ReloadIgnoringLocalCacheData, "/a/");
    post.method = "POST";
    // The query gives the POST its own cache key. A GET answer for /a/ is already stored, so a
    // lookup of the plain URL would succeed whatever the POST did.
    post.url = api.url("/a/?via=post");
    fetch(post);
    EXPECT_FALSE(UrlCache::sharedURLCache()->cachedResponseForRequest(post.url));
}

http::CachedAnswer answer(const std::string& url, size_t size) {
    return http::CachedAnswer::fromAnswer(url, 200, {{"Content-Type", "application/json"}}, core::Data(size, 'a'), 0);
}

TEST(UrlCacheBounds, MemoryAndDiskStayWithinTheirCapacities) {
    TempHome home;
    auto folder = home.caches() / "bounded";
    UrlCache cache(2000, 3000, folder);
    // Counting bodies alone, memory has room for two entries (1400 of 2000) and disk for four
    // (2800 of 3000). Six entries therefore push the first one out of both.
    for (int i = 0; i < 6; ++i) cache.storeCachedResponse(answer("http://h/" + std::to_string(i), 700));
    EXPECT_LE(cache.currentMemoryUsage(), 2000u);
    EXPECT_LE(cache.currentDiskUsage(), 3000u);
    EXPECT_FALSE(cache.cachedResponseForRequest("http://h/0")) << "the oldest went first";
    EXPECT_TRUE(cache.cachedResponseForRequest("http://h/5"));
    EXPECT_EQ(cache.cachedResponseForRequest("http://h/5")->body.size(), 700u);

    // Too big for memory, still kept on disk.
    cache.storeCachedResponse(answer("http://h/big", 2500));
    EXPECT_TRUE(cache.cachedResponseForRequest("http://h/big"));
    EXPECT_LE(cache.currentMemoryUsage(), 2000u);

    // Lowering a capacity trims what is already held at once, without waiting for the next store.
    cache.setMemoryCapacity(100);
    EXPECT_LE(cache.currentMemoryUsage(), 100u);
    cache.setDiskCapacity(0);
    EXPECT_EQ(cache.currentDiskUsage(), 0u);
    EXPECT_TRUE(core::listDirectory(folder).empty());
}

TEST(UrlCacheBounds, DiskPartSurvivesARelaunchAndDropsBrokenFiles) {
    TempHome home;
    auto folder = home.caches() / "urls";
    {
        // The inner scope destroys this cache before its folder is changed and opened again, as a
        // relaunch would.
        UrlCache cache(1 << 20, 1 << 20, folder);
        cache.storeCachedResponse(answer("http://h/keep", 10));
        cache.storeCachedResponse(answer("http://h/spoil", 10));
    }
    // Overwrites the stored entry by rebuilding its file name, the MD5 of the URL plus .cache. If
    // the cache named its files differently, the junk would land beside the entry and the lookup
    // below would still succeed.
    ASSERT_TRUE(core::writeAtomically(folder / (core::md5Hex("http://h/spoil") + ".cache"), std::string("junk")).ok());
    UrlCache relaunched(1 << 20, 1 << 20, folder);
    EXPECT_GT(relaunched.currentDiskUsage(), 0u);
    auto kept = relaunched.cachedResponseForRequest("http://h/keep");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->body.size(), 10u);
    EXPECT_FALSE(relaunched.cachedResponseForRequest("http://h/spoil"));
    EXPECT_FALSE(core::fileExists(folder / (core::md5Hex("http://h/spoil") + ".cache")));
    relaunched.removeAllCachedResponses();
    EXPECT_FALSE(relaunched.cachedResponseForRequest("http://h/keep"));
}

}  // namespace
