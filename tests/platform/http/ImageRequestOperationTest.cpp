// Image requests of the newer client on their queue: images, errors,
// cancelling, the concurrency bound and the response cache.
#include "platform/graphics/Image.h"
#include "platform/http/ImageRequestOperation.h"
#include "tests/platform/http/HttpTestSupport.h"
#include "tests/support/ImageSamples.h"

namespace {

using namespace rltest;
using Reply = ApiFixture::Reply;

// What one operation reported. Success and failure write to the same fields, and the two counters
// tell which callback ran. A status of 0 after a failure means there was no response at all.
struct Report {
    int successes = 0, failures = 0;
    std::shared_ptr<const gfx::Image> image;
    std::optional<core::Error> error;
    int status = 0;
    bool onMain = false;
};

class ImageRequestOperationTest : public HttpTest {
protected:
    // Two at a time, so that a third operation has to wait.
    std::shared_ptr<http::ImageRequestQueue> queue = std::make_shared<http::ImageRequestQueue>(2);
    const std::string jpeg = sampleJpeg(64, 48);

    // Builds an operation without queueing it. Both callbacks write through a reference to r, so
    // the report has to outlive the operation, and its place in memory must not change in the
    // meantime.
    std::shared_ptr<http::ImageRequestOperation> make(http::Request request, Report& r) {
        return std::make_shared<http::ImageRequestOperation>(
            std::move(request),
            [&r](const http::Request&, const http::Response& response, std::shared_ptr<const gfx::Image> image) {
                ++r.successes;
                r.image = std::move(image);
                r.status = response.statusCode;
                r.onMain = core::RunLoop::main().isMainThread();
            },
            [&r](const http::Request&, const std::optional<http::Response>& response, const core::Error& error) {
                ++r.failures;
                r.error = error;
                r.status = response ? response->statusCode : 0;
                r.onMain = core::RunLoop::main().isMainThread();
            });
    }
    // Either callback ends the wait for a report. The drain afterwards lets a second callback run,
    // so that a sum above 1 would be seen by the tests.
    bool settle(const std::vector<Report*>& reports) {
        bool ok = runUntil([&] {
            for (auto* r : reports)
                if (r->successes + r->failures == 0) return false;
            return true;
        });
        drain();
        return ok;
    }
};

TEST_F(ImageRequestOperationTest, AnImageOrAnErrorOnTheMainLoop) {
    api.on("GET", "/i/ok.jpg", Reply::text(jpeg, "image/jpeg"));
    api.on("GET", "/i/missing.jpg", Reply::withStatus(404));
    api.on("GET", "/i/page.html", Reply::text("<html></html>", "text/html"));
    Report ok, missing, page;
    // Three operations on a queue of two: the last one completes only if a finished operation
    // hands its place on.
    queue->addOperation(make(get("/i/ok.jpg"), ok));
    queue->addOperation(make(get("/i/missing.jpg"), missing));
    queue->addOperation(make(get("/i/page.html"), page));
    ASSERT_TRUE(settle({&ok, &missing, &page}));
    ASSERT_TRUE(ok.image);
    EXPECT_EQ(ok.image->pixelWidth(), 64);
    EXPECT_EQ(ok.image->scale(), 1);
    EXPECT_TRUE(ok.onMain);
    EXPECT_EQ(missing.failures, 1);
    EXPECT_EQ(missing.status, 404);
    // A bad status is reported as such, before the body matters. The HTML page arrives with a good
    // status and fails later, when its body does not decode, hence the image domain further down.
    EXPECT_EQ(missing.error->code, http::kUnacceptableStatus);
    EXPECT_EQ(page.failures, 1);
    EXPECT_EQ(page.error->domain, gfx::kImageErrorDomain);
    for (auto* r : {&ok, &missing, &page}) EXPECT_EQ(r->successes + r->failures, 1);
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST_F(ImageRequestOperationTest, ACancelledOperationReportsNothing) {
    api.on("GET", "/i/slow.jpg", Reply::text(jpeg, "image/jpeg").after(0.3));
    api.on("GET", "/i/ok.jpg", Reply::text(jpeg, "image/jpeg"));
    Report running, waiting, marker;
    auto a = make(get("/i/slow.jpg"), running);
    // Shares one report with the first operation, since neither may write to it: a callback from
    // either one makes the sum differ from zero.
    auto b = make(get("/i/slow.jpg?2"), running);
    auto c = make(get("/i/slow.jpg?3"), waiting);
    queue->addOperation(a);
    queue->addOperation(b);
    queue->addOperation(c);
    EXPECT_FALSE(c->isExecuting()) << "two at most run at once";
    // This cancel may free a place while c is still in the queue. Whether c is still waiting or
    // has just been started when its own cancel comes, it must stay silent.
    a->cancel();
    c->cancel();
    b->cancel();
    EXPECT_TRUE(a->isCancelled());
    // The marker needs a free place in the queue, so its success shows that the cancelled
    // operations have given theirs back.
    queue->addOperation(make(get("/i/ok.jpg"), marker));
    ASSERT_TRUE(settle({&marker}));
    EXPECT_TRUE(runUntil([] { return http::Transport::shared().activeTransfers() == 0; }));
    // The transport may have gone idle only just now, so the loop is emptied once more before the
    // silent reports are read.
    drain();
    EXPECT_EQ(running.successes + running.failures, 0);
    EXPECT_EQ(waiting.successes + waiting.failures, 0);
    EXPECT_EQ(api.requestCount("/i/ok.jpg"), 1u);
}

TEST_F(ImageRequestOperationTest, AtMostTheBoundRunsAndTheRestStartInOrder) {
    api.on("GET", "/i/ok.jpg", Reply::text(jpeg, "image/jpeg").after(0.05));
    // Sized once and not grown afterwards: the callbacks hold references to the elements, and
    // growing the vector would move them.
    std::vector<Report> reports(5);
    std::vector<std::shared_ptr<http::ImageRequestOperation>> ops;
    for (size_t i = 0; i < reports.size(); ++i) {
        ops.push_back(make(get("/i/ok.jpg?n=" + std::to_string(i)), reports[i]));
        queue->addOperation(ops.back());
    }
    // Operations that wait are counted along with those that run.
    EXPECT_EQ(queue->operationCount(), 5u);
    size_t mostRunning = 0;
    bool startedInOrder = true;
    ASSERT_TRUE(runUntil([&] {
        size_t running = 0, done = 0;
        // The operations are visited in the order they were added. The first one not yet started
        // sets gap, and a started one found after it has overtaken it. For example finished,
        // running, waiting, running: the third sets gap and the fourth clears startedInOrder.
        bool gap = false;
        for (const auto& op : ops) {
            running += op->isExecuting();
            done += op->isFinished();
            bool started = op->isExecuting() || op->isFinished();
            if (started && gap) startedInOrder = false;
            if (!started) gap = true;
        }
        // Keeps the highest number of running operations that any poll has seen, as the last poll
        // alone would show none.
        mostRunning = std::max(mostRunning, running);
        return done == ops.size();
    }));
    EXPECT_LE(mostRunning, 2u);
    EXPECT_TRUE(startedInOrder) << "an operation started before one added earlier";
    for (const auto& r : reports) EXPECT_EQ(r.successes, 1);
    EXPECT_EQ(api.requestCount(), 5u);
}

TEST_F(ImageRequestOperationTest, TheResponseCacheServesByPolicy) {
    api.on("GET", "/i/ok.jpg", Reply::text(jpeg, "image/jpeg"));
    // The requests differ only in their policy, so a difference in what reaches the server comes
    // from the policy alone.
    auto request = [&](http::UrlCachePolicy policy) {
        auto r = get("/i/ok.jpg");
        r.urlCachePolicy = policy;
        return r;
    };
    Report first, cached, reloaded;
    // Nothing is stored for this URL yet, so the policy falls through to a load, and that answer
    // is what the next request is served from.
    queue->addOperation(make(request(http::UrlCachePolicy::ReturnCacheDataElseLoad), first));
    ASSERT_TRUE(settle({&first}));
    queue->addOperation(make(request(http::UrlCachePolicy::ReturnCacheDataElseLoad), cached));
    ASSERT_TRUE(settle({&cached}));
    EXPECT_EQ(api.requestCount(), 1u) << "the stored answer serves the second request";
    ASSERT_TRUE(cached.image);
    // A usable answer is stored, yet this policy has to pass it by, which takes the server's count
    // from 1 to 2.
    queue->addOperation(make(request(http::UrlCachePolicy::ReloadIgnoringLocalCacheData), reloaded));
    ASSERT_TRUE(settle({&reloaded}));
    EXPECT_EQ(api.requestCount(), 2u);
}

}  // namespace
