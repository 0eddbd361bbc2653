/*
 * Runs an upload as one request on a private executor and turns its end into a status, a subclass
 * hook and a delegate call, in that order. running_ ties the steps together: startRequest() fills
 * it, and each request callback must first get past endRunning(), which empties it. A callback for
 * any other request, or a second one for the same request, therefore changes nothing.
 */
#include "app/net/OstraOperationBase.h"

#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "platform/core/ThreadCheck.h"

OstraOperationBase::OstraOperationBase() : accessor_(std::make_shared<OstraHTTPAccessor>()) {}

OstraOperationBase::~OstraOperationBase() {
    // Nobody is left to hear the requests.
    accessor_->clearAllRequests();
}

std::shared_ptr<OstraJsonRequest> OstraOperationBase::preparedRequestWithUrl(std::optional<core::Url> url) {
    auto request = OstraJsonRequest::requestWithURL(std::move(url));
    // The link is weak, so a request does not keep its operation alive. It is empty unless a
    // shared_ptr already owns the operation, so this must not be called from a subclass
    // constructor.
    request->delegate = weak_from_this();
    return request;
}

void OstraOperationBase::doWork() {
    RL_ASSERT_MAIN_THREAD();
    status_ = OstraOperationStatus::Working;
}

void OstraOperationBase::startRequest(const std::shared_ptr<OstraJsonRequest>& request) {
    RL_ASSERT_MAIN_THREAD();
    // Set before the start, so that an end reported from inside startAsyncRequest() would still be
    // recognised. Starting another request replaces this one, whose end is then ignored.
    running_ = request;
    accessor_->startAsyncRequest(request);
}

// If cancelAllRequests() has already brought requestDidCancel() back here, running_ is empty and
// the direct cancel is skipped. With nothing running the status still becomes Cancelled, but no
// hook or delegate call follows.
void OstraOperationBase::cancelWork() {
    RL_ASSERT_MAIN_THREAD();
    status_ = OstraOperationStatus::Cancelled;
    auto self = shared_from_this();  // a delegate may drop its last reference
    accessor_->cancelAllRequests();
    // The executor drops a request still being prepared without a word; its
    // upload must still end, or what it showed would stay.
    if (auto request = running_) request->cancel();
}

bool OstraOperationBase::endRunning(const std::shared_ptr<OstraRequest>& request) {
    // The null check matters because a null request would otherwise equal an empty running_ and
    // pass as the running one.
    if (!request || request != running_) return false;
    running_.reset();
    return true;
}

void OstraOperationBase::requestDidSucceed(std::shared_ptr<OstraRequest> request,
                                           std::shared_ptr<OstraResponse> response) {
    RL_ASSERT_MAIN_THREAD();
    if (!endRunning(request)) return;
    // Keeps the operation alive through the hook and the delegate call, either of which may
    // release its last owner.
    auto self = shared_from_this();
    status_ = OstraOperationStatus::Succeeded;
    succeedCallback(request, response);
    if (auto d = delegate.lock()) d->operationSucceed(*this);
}

void OstraOperationBase::requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error* error,
                                        std::shared_ptr<OstraResponse> response) {
    RL_ASSERT_MAIN_THREAD();
    if (!endRunning(request)) return;
    auto self = shared_from_this();
    status_ = OstraOperationStatus::Failed;
    failCallback(request, error, response);
    if (auto d = delegate.lock()) d->operationFailed(*this);
}

void OstraOperationBase::requestDidCancel(std::shared_ptr<OstraRequest> request) {
    RL_ASSERT_MAIN_THREAD();
    if (!endRunning(request)) return;
    auto self = shared_from_this();
    // Already set when cancelWork() led here, but needed when the request itself was cancelled.
    status_ = OstraOperationStatus::Cancelled;
    cancelCallback(request);
    if (auto d = delegate.lock()) d->operationCancelled(*this);
}
