/*
 * Carries one JSON request from creation to a single outcome. init registers the object,
 * requestWithUrl or requestWithPath makes the request, and startRequest hands it to the registry's
 * executor. Success, failure and cancel each run their hook and then leave the registry, whose
 * reference had kept the object alive until then. stop takes the cancel path early.
 */
#include "app/net/OstraBusinessRequest.h"

#include "app/net/OstraAPIBase.h"
#include "app/net/OstraBusinessAccessor.h"
#include "app/net/OstraHTTPAccessor.h"
#include "platform/core/ThreadCheck.h"

OstraBusinessRequest::~OstraBusinessRequest() {
    // The request's delegate link to this object is already dead, so the
    // cancel tells nobody.
    if (ostraRequest) {
        if (auto accessor = httpAccessor()) accessor->cancelRequest(ostraRequest);
        ostraRequest->cancel();
    }
}

void OstraBusinessRequest::init() {
    // The weak link doubles as the mark of being registered, so a second init adds nothing while
    // the registry lives. As shared_from_this is used below, the object must already be owned by a
    // shared_ptr.
    if (!holder.expired()) return;
    auto registry = OstraBusinessAccessor::sharedInstance();
    holder = registry;
    registry->businessRequestCreated(shared_from_this());
}

// Gives nullptr before init and after the registry is gone; callers must check.
std::shared_ptr<OstraHTTPAccessor> OstraBusinessRequest::httpAccessor() const {
    auto registry = holder.lock();
    return registry ? registry->httpAccessor() : nullptr;
}

// Replaces the previous ostraRequest, and startRequest and stop act on the latest one alone. Make
// one request per object.
std::shared_ptr<OstraJsonRequest> OstraBusinessRequest::requestWithUrl(std::optional<core::Url> url) {
    ostraRequest = OstraJsonRequest::requestWithURL(std::move(url));
    ostraRequest->delegate = std::static_pointer_cast<OstraRequestDelegate>(shared_from_this());
    return ostraRequest;
}

std::shared_ptr<OstraJsonRequest> OstraBusinessRequest::requestWithPath(std::string_view path) {
    return requestWithUrl(ostraAPIURL(path));
}

void OstraBusinessRequest::startRequest() {
    RL_ASSERT_MAIN_THREAD();
    auto accessor = httpAccessor();
    if (!ostraRequest) return;
    if (!accessor) {
        // Without the registry nothing can run it: end as cancelled.
        ostraRequest->cancel();
        return;
    }
    accessor->startAsyncRequest(ostraRequest);
}

void OstraBusinessRequest::stop() {
    RL_ASSERT_MAIN_THREAD();
    if (!ostraRequest) return;
    // A local reference keeps the request valid through the calls below, even if a cancel hook
    // replaces ostraRequest.
    auto request = ostraRequest;
    if (auto accessor = httpAccessor()) accessor->cancelRequest(request);
    // A request still being prepared is not listed yet: cancel it directly so
    // the cancel path runs now all the same. Without a delegate its late
    // answer is then dropped unread and leaves the shared executor's list.
    request->cancel();
    // Must come after the cancel, which needs the delegate to deliver requestDidCancel; cleared
    // earlier, the hook would not run and the object would stay in the registry.
    request->delegate.reset();
}

void OstraBusinessRequest::requestDidSucceed(std::shared_ptr<OstraRequest> request,
                                             std::shared_ptr<OstraResponse> response) {
    RL_ASSERT_MAIN_THREAD();
    // Holds the object through the hook, which may drop the last other owner; leaveHolder still
    // needs it afterwards.
    auto self = shared_from_this();
    succeedWithRequest(std::dynamic_pointer_cast<OstraJsonRequest>(request),
                       std::dynamic_pointer_cast<OstraJsonResponse>(response));
    leaveHolder();
}

// The error and the answer are not passed on: failWithRequest receives the request alone.
void OstraBusinessRequest::requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error*,
                                          std::shared_ptr<OstraResponse>) {
    RL_ASSERT_MAIN_THREAD();
    auto self = shared_from_this();
    failWithRequest(std::dynamic_pointer_cast<OstraJsonRequest>(request));
    leaveHolder();
}

void OstraBusinessRequest::requestDidCancel(std::shared_ptr<OstraRequest> request) {
    RL_ASSERT_MAIN_THREAD();
    auto self = shared_from_this();
    cancelWithRequest(std::dynamic_pointer_cast<OstraJsonRequest>(request));
    leaveHolder();
}

// Runs after the hook, so the object is still registered while the hook works. Without a registry
// there is nothing to leave.
void OstraBusinessRequest::leaveHolder() {
    if (auto registry = holder.lock()) registry->businessRequestComplete(shared_from_this());
}

void OstraBusinessRequest::succeedWithRequest(std::shared_ptr<OstraJsonRequest>, std::shared_ptr<OstraJsonResponse>) {}
void OstraBusinessRequest::failWithRequest(std::shared_ptr<OstraJsonRequest>) {}
void OstraBusinessRequest::cancelWithRequest(std::shared_ptr<OstraJsonRequest>) {}
