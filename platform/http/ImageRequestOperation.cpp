/*
 * Runs image requests through a queue with a bounded number of slots. startWaiting() takes
 * operations from the front and calls start(), the transport's completion leads to answered(), and
 * the body is decoded in the background before success or failure is called. Every ending passes
 * through end(), which runs the closure the queue supplied and so gives the slot back. That
 * happens before the caller's callback, so the callback already sees the queue without this
 * operation.
 */
#include "platform/http/ImageRequestOperation.h"

#include <algorithm>
#include <cassert>

#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageDecoding.h"
#include "platform/http/HttpError.h"
#include "platform/http/Transport.h"

namespace http {

ImageRequestOperation::ImageRequestOperation(Request request, Success success, Failure failure)
    : request_(std::move(request)), success_(std::move(success)), failure_(std::move(failure)) {
    if (!request_.urlCache) request_.urlCache = UrlCache::sharedURLCache();
}

void ImageRequestOperation::cancel() {
    assert(core::RunLoop::main().isMainThread());
    if (cancelled_ || finished_ || answered_) return;
    cancelled_ = true;
    // cancelled_ is already set here, so a completion that still arrives is dropped by answered().
    if (transfer_) transfer_->cancel();
    success_ = nullptr;
    failure_ = nullptr;
    // Frees the queue's slot. For an operation still waiting there is no closure yet and the call
    // does nothing; startWaiting() discards it later.
    end();
}

void ImageRequestOperation::start(std::function<void()> ended) {
    ended_ = std::move(ended);
    started_ = true;
    TransferCallbacks callbacks;
    std::weak_ptr<ImageRequestOperation> weak = weak_from_this();
    callbacks.completion = [weak](Response response) {
        if (auto self = weak.lock()) self->answered(std::move(response));
    };
    transfer_ = Transport::shared().start(request_, std::move(callbacks));
}

void ImageRequestOperation::answered(Response response) {
    if (cancelled_) return;
    answered_ = true;
    // Shared by the failures known before decoding. The callback is moved out first because end()
    // makes the queue drop its reference; the caller's own pointer keeps the operation alive until
    // the callback returns.
    auto fail = [this](const std::optional<Response>& r, const core::Error& e) {
        finished_ = true;
        auto failure = std::move(failure_);
        success_ = nullptr;
        end();
        if (failure) failure(request_, r, e);
    };
    if (response.failed()) return fail(response, *response.error);
    if (response.statusCode < 200 || response.statusCode >= 300)
        return fail(response, makeError(kUnacceptableStatus, "image answer with status " +
                                                                 std::to_string(response.statusCode)));
    // Decoded off the main loop; the operation lives until it reports.
    auto self = shared_from_this();
    // Held by the closure so that the same response, body included, is still there to hand to the
    // callback after decoding.
    auto answer = std::make_shared<Response>(std::move(response));
    gfx::decodeInBackground(answer->body, {}, [self, answer](core::Result<gfx::Image> image) {
        if (self->cancelled_) return;
        self->finished_ = true;
        auto success = std::move(self->success_);
        auto failure = std::move(self->failure_);
        self->end();
        if (!image) {
            if (failure) failure(self->request_, *answer, image.error());
            return;
        }
        if (success) success(self->request_, *answer, std::make_shared<const gfx::Image>(std::move(*image)));
    });
}

void ImageRequestOperation::end() {
    // A moved-from std::function has no specified content, so the member is also set to null. A
    // second end() then finds nothing to run.
    if (auto ended = std::move(ended_)) {
        ended_ = nullptr;
        ended();
    }
}

// A maximum of 0 is raised to 1; with 0 the loop in startWaiting() would never start anything.
ImageRequestQueue::ImageRequestQueue(size_t maxConcurrentOperationCount)
    : max_(std::max<size_t>(1, maxConcurrentOperationCount)) {}

void ImageRequestQueue::addOperation(const std::shared_ptr<ImageRequestOperation>& operation) {
    assert(core::RunLoop::main().isMainThread());
    if (!operation || operation->isCancelled() || operation->started_) return;
    waiting_.push_back(operation);
    startWaiting();
}

void ImageRequestQueue::cancelAllOperations() {
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (const auto& op : waiting) op->cancel();
    // Copied because each cancel() removes its operation from runningOps_ through end().
    // Operations whose answer has arrived ignore the cancel and stay listed until they report.
    auto running = runningOps_;
    for (const auto& op : running) op->cancel();
}

void ImageRequestQueue::startWaiting() {
    while (running_ < max_ && !waiting_.empty()) {
        auto op = waiting_.front();
        waiting_.pop_front();
        if (op->isCancelled()) continue;
        // Counted and listed before start(), so the closure finds an entry to undo whenever it
        // runs. With a maximum of 4 and six operations added, four start and two wait; one ending
        // brings the count to 3 and lets the fifth in.
        ++running_;
        runningOps_.push_back(op);
        std::weak_ptr<ImageRequestQueue> weakQueue = weak_from_this();
        // Used only to find the entry by address. A shared pointer in the closure, which the
        // operation itself stores, would make the operation own itself.
        ImageRequestOperation* raw = op.get();
        op->start([weakQueue, raw] {
            auto queue = weakQueue.lock();
            if (!queue) return;
            --queue->running_;
            auto& r = queue->runningOps_;
            auto it = std::find_if(r.begin(), r.end(), [raw](const auto& p) { return p.get() == raw; });
            std::shared_ptr<ImageRequestOperation> ending;  // released after the list is consistent
            if (it != r.end()) {
                ending = std::move(*it);
                r.erase(it);
            }
            // Later, not from inside the ending operation's own report.
            core::dispatchMain([weakQueue] {
                if (auto q = weakQueue.lock()) q->startWaiting();
            });
        });
    }
}

}  // namespace http
