#pragma once
// Image requests of the newer client: a request in, a decoded image or an
// error out, run by an ImageRequestQueue that keeps a bounded number of them
// on the network at once. GETs read and fill the response cache by the
// request's UrlCachePolicy (the shared cache when the request names none).
//
// An answer outside 2xx fails with kUnacceptableStatus; a body that is not
// a whole image fails with the graphics layer's error. Bodies are decoded
// off the main loop at scale 1.
//
// Cancelling stops a request while it waits or is on the network; it then
// reports nothing. Once its answer has arrived (it is being decoded, or its
// report is on its way) a cancel changes nothing and the report comes, as
// with the platform's operations: callers check whether they still want it.
//
// Threads: make, add, cancel on the main loop; success and failure run
// there, exactly once per operation that was not cancelled.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Error.h"
#include "platform/http/Request.h"
#include "platform/http/Response.h"

namespace gfx {
class Image;
}

namespace http {

class Transfer;
class ImageRequestQueue;

class ImageRequestOperation : public std::enable_shared_from_this<ImageRequestOperation> {
public:
    using Success = std::function<void(const Request& request, const Response& response,
                                       std::shared_ptr<const gfx::Image> image)>;
    // The response is absent when none arrived.
    using Failure = std::function<void(const Request& request, const std::optional<Response>& response,
                                       const core::Error& error)>;

    ImageRequestOperation(Request request, Success success, Failure failure);

    const Request& request() const { return request_; }
    void cancel();
    bool isCancelled() const { return cancelled_; }
    bool isExecuting() const { return started_ && !finished_ && !cancelled_; }
    // The answer is in; the report follows.
    bool hasResponse() const { return answered_; }
    bool isFinished() const { return finished_; }

private:
    friend class ImageRequestQueue;
    // Starts the request; `ended` runs once when it has reported or been cancelled.
    void start(std::function<void()> ended);
    void answered(Response response);
    void end();

    Request request_;
    Success success_;
    Failure failure_;
    std::shared_ptr<Transfer> transfer_;
    std::function<void()> ended_;
    bool started_ = false;
    bool answered_ = false;
    bool cancelled_ = false;
    bool finished_ = false;
};

class ImageRequestQueue : public std::enable_shared_from_this<ImageRequestQueue> {
public:
    explicit ImageRequestQueue(size_t maxConcurrentOperationCount = 4);
    ImageRequestQueue(const ImageRequestQueue&) = delete;
    ImageRequestQueue& operator=(const ImageRequestQueue&) = delete;

    // Runs the operation when fewer than the maximum are running, else when
    // one ends, in the order added. A cancelled operation leaves its place.
    void addOperation(const std::shared_ptr<ImageRequestOperation>& operation);
    void cancelAllOperations();
    // Waiting and running operations.
    size_t operationCount() const { return waiting_.size() + running_; }
    size_t maxConcurrentOperationCount() const { return max_; }

private:
    void startWaiting();
    size_t max_;
    size_t running_ = 0;
    std::deque<std::shared_ptr<ImageRequestOperation>> waiting_;
    std::vector<std::shared_ptr<ImageRequestOperation>> runningOps_;  // kept until they end
};

}  // namespace http
