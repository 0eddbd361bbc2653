#pragma once
// The executor of the older request stack. Each owner (an older screen, the
// app state, a background command, ...) keeps one. The accessor prepares a
// request on its own serial queue "OstraHTTPAccessorQueue" (form or
// multipart body, images as JPEG, headers, cache policy), starts it on the
// main loop through the HTTP transport, keeps it listed while it is in
// flight, and hands the answer back to the request on the main loop. It
// cancels by request, by tag or all at once, and signs the user out when
// the API host answers 401 (another host's 401 is only a failure). The
// sign-in token ("Authorization") is sent to the API host only.
//
// Threads: every public method is for the main loop, except agentInfo().
// Lifetime: made with std::make_shared. Destroying it clears every request
// (no delegate hears of it) and drops queued preparations; an owner may just
// release it when it goes away.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/net/OstraRequest.h"
#include "platform/core/Queues.h"
#include "platform/http/Request.h"

namespace http {
class Transfer;
struct Response;
}  // namespace http

class OstraHTTPAccessor : public std::enable_shared_from_this<OstraHTTPAccessor> {
public:
    OstraHTTPAccessor();
    ~OstraHTTPAccessor();
    OstraHTTPAccessor(const OstraHTTPAccessor&) = delete;
    OstraHTTPAccessor& operator=(const OstraHTTPAccessor&) = delete;

    // Hands `request` over and returns at once. A request with a tag other
    // than -1 first cancels the listed requests with that tag (a request with
    // the same tag still waiting for preparation is not reached). Sets the
    // request's owner, then prepares it on the queue. A request cancelled
    // before its preparation ends is never sent.
    void startAsyncRequest(std::shared_ptr<OstraRequest> request);

    // Cancels the listed transfers of `request`: the request is marked
    // cancelled (its delegate hears requestDidCancel), the transfer stops and
    // delivers nothing, and it leaves the list.
    void cancelRequest(const std::shared_ptr<OstraRequest>& request);
    // The same for every listed request with this tag.
    void cancelRequestByTag(int tag);
    // Forgets `request` without cancelling it (the request calls this once
    // it has delivered its result).
    void removeRequest(const std::shared_ptr<OstraRequest>& request);
    // Drops every queued preparation (those requests hear nothing), then
    // cancels every listed request as cancelRequest does.
    void cancelAllRequests();
    // Detaches every listed request from its owner, delegate and progress
    // receivers, then cancelAllRequests: nobody hears of anything.
    void clearAllRequests();

    // "Roamlight/<version>/<zh|en> (<machine>; <system name><system version>)",
    // built on first use and kept for the process. Any thread.
    static std::string agentInfo();

    // The transport request as it is (or was) sent; for the listed requests.
    struct TransportRequest {
        std::shared_ptr<OstraRequest> request;  // the user info: keeps the request alive
        http::Request transportRequest;
        std::shared_ptr<http::Transfer> transfer;  // null until started on the main loop
        bool finished = false;
        uint64_t generation = 0;
        std::optional<core::Error> preparationError;  // e.g. an image that could not be encoded
    };
    // The prepared requests not yet removed, oldest first.
    std::vector<std::shared_ptr<TransportRequest>> transportRequests() const;
    const core::SerialQueue& queue() const { return queue_; }

    inline static constexpr const char* kQueueName = "OstraHTTPAccessorQueue";
    inline static constexpr const char* kUserInfoKey = "OstraHTTPAccessor";

private:
    struct List;
    static void prepareRequestWith(const std::shared_ptr<List>& list, std::weak_ptr<OstraHTTPAccessor> accessor,
                                   std::shared_ptr<OstraRequest> request, uint64_t generation);
    void transportRequestPrepared(const std::shared_ptr<TransportRequest>& entry);
    void requestFinished(const std::shared_ptr<TransportRequest>& entry, http::Response& response);
    void requestFailed(const std::shared_ptr<TransportRequest>& entry, http::Response& response);
    void handOver(const std::shared_ptr<TransportRequest>& entry, http::Response& response,
                  OstraRequestOutcome transport);
    // Takes the listed entries that match out of the list.
    template <typename Pred>
    std::vector<std::shared_ptr<TransportRequest>> takeEntries(Pred pred);

    std::shared_ptr<List> list_;
    core::SerialQueue queue_{kQueueName};
};
