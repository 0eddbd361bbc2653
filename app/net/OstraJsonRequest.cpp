#include "app/net/OstraJsonRequest.h"

#include "app/net/OstraAPIBase.h"
#include "app/net/OstraNetHooks.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/http/DownloadCache.h"

namespace {

constexpr int kToastMilliseconds = 2000;
// An answer this short parses in microseconds, less than handing it to the
// parse queue's thread and back costs.
constexpr size_t kParseHereUpTo = 16 * 1024;

// Parses `response` here, on the main loop, when it is short and the parse
// queue holds nothing an earlier answer would wait behind (answers keep their order).
bool parsesHere(const OstraJsonResponse& response, core::SerialQueue& queue) {
    const size_t size = response.responseData ? response.responseData->size() : 0;
    return size <= kParseHereUpTo && queue.pending() == 0;
}

void showNetworkFailToast() {
    auto& hooks = OstraNetHooks::shared();
    if (hooks.showToast) hooks.showToast(core::localized("ERROR_NETWORK_FAIL"), kToastMilliseconds);
}

}  // namespace

std::shared_ptr<OstraJsonRequest> OstraJsonRequest::requestWithURL(std::optional<core::Url> url) {
    auto request = std::make_shared<OstraJsonRequest>();
    request->url = std::move(url);
    request->fillAuthorization();
    return request;
}

void OstraJsonRequest::fillAuthorization() {
    // The token is the API's: another host (the geocoder) never sees it.
    if (!url || !isOstraAPIURL(url->absoluteString())) return;
    auto stored = core::UserDefaults::standardUserDefaults()->stringForKey(kAuthorizationKey);
    if (stored) headers["Authorization"] = *stored;
}

std::shared_ptr<OstraJsonResponse> OstraJsonRequest::makeResponse(int statusCode,
                                                                  std::optional<core::Data> data) const {
    auto response = OstraJsonResponse::responseWithStatusCode(statusCode, std::move(data));
    response->fromAPIHost = answeredByAPIHost;
    if (url) response->answerKind = ostraAnswerKindForURL(url->absoluteString());
    return response;
}

void OstraJsonRequest::setAuthorization(const Json* accessToken) {
    if (accessToken == nullptr) return;
    // Both parts or nothing: a half token would send "(null)" to the server.
    auto type = core::optionalString(*accessToken, "token_type");
    auto token = core::optionalString(*accessToken, "access_token");
    if (!type || !token) return;
    auto defaults = core::UserDefaults::standardUserDefaults();
    defaults->setObject(core::format("%@ %@", *type, *token), kAuthorizationKey);
    defaults->synchronizeOrLog();
}

void OstraJsonRequest::cleanAuthorization() {
    auto defaults = core::UserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(kAuthorizationKey);
    defaults->synchronizeOrLog();
}

void OstraJsonRequest::succeedWithStatusCode(int statusCode, std::optional<core::Data> data) {
    if (statusCode != 200) {
        failWithStatusCode(statusCode, std::move(data));
        return;
    }
    if (delegate.expired() && !succeedBlock_) return;  // nobody listens: not even parsed
    auto response = makeResponse(200, std::move(data));
    deliveryPending_ = true;
    auto self = std::static_pointer_cast<OstraJsonRequest>(shared_from_this());
    auto queue = ostraParseQueue();
    if (parsesHere(*response, *queue))
        callSucceedInThread(std::move(self), std::move(response));
    else
        queue->async([self, response]() mutable { callSucceedInThread(std::move(self), std::move(response)); });
}

void OstraJsonRequest::failWithStatusCode(int statusCode, std::optional<core::Data> data) {
    auto d = delegate.lock();
    if (!(d && d->respondsToRequestDidFail()) && !failedBlock_) return;
    auto response = makeResponse(statusCode, std::move(data));
    deliveryPending_ = true;
    auto self = std::static_pointer_cast<OstraJsonRequest>(shared_from_this());
    auto queue = ostraParseQueue();
    if (parsesHere(*response, *queue))
        callFailedInThread(std::move(self), std::move(response));
    else
        queue->async([self, response]() mutable { callFailedInThread(std::move(self), std::move(response)); });
}

// The parse step hands its references over to the main loop, so the request
// (and whatever its blocks hold) is released there, never on the parse queue.
// Parsed on the main loop, the result still arrives on a later turn, as from the queue.
void OstraJsonRequest::callSucceedInThread(std::shared_ptr<OstraJsonRequest> self, std::shared_ptr<OstraJsonResponse> response) {
    response->loadJSON();
    // A 200 that is not usable JSON is a failure for the caller, and is not
    // kept in the download cache for the next request.
    if (response->responseJSON()) {
        core::dispatchMain([self = std::move(self), response = std::move(response)] { self->callSucceedInMainThread(response); });
        return;
    }
    if (!self->disableCache && self->method() == "GET" && self->url)
        http::DownloadCache::sharedCache()->removeCachedDataForURL(self->url->absoluteString());
    core::dispatchMain([self = std::move(self), response = std::move(response)] { self->callFailedInMainThread(response); });
}

void OstraJsonRequest::callFailedInThread(std::shared_ptr<OstraJsonRequest> self, std::shared_ptr<OstraJsonResponse> response) {
    response->loadJSON();
    core::dispatchMain([self = std::move(self), response = std::move(response)] { self->callFailedInMainThread(response); });
}

void OstraJsonRequest::callSucceedInMainThread(std::shared_ptr<OstraJsonResponse> response) {
    deliveryPending_ = false;
    if (canceled_) return;
    auto self = shared_from_this();
    try {
        if (auto d = delegate.lock()) d->requestDidSucceed(self, response);
        if (succeedBlock_) succeedBlock_(response);
    } catch (...) {
        // Nothing may escape into the main loop.
        showNetworkFailToast();
    }
    removeFromOwner();
}

void OstraJsonRequest::callFailedInMainThread(std::shared_ptr<OstraJsonResponse> response) {
    deliveryPending_ = false;
    if (canceled_) return;
    auto self = shared_from_this();
    try {
        auto d = delegate.lock();
        if (d && d->respondsToRequestDidFail()) d->requestDidFail(self, nullptr, response);
        removeFromOwner();
        if (failedBlock_) failedBlock_(nullptr, response);

        const Json* json = response->responseDictionary();
        std::optional<std::string> prompt = json ? core::optionalString(*json, "prompt") : std::nullopt;
        int64_t code = json ? core::intValue(*json, "error_code") : 0;
        if (code == 40011) return;
        if (titleForErrorMsg && prompt) {
            auto& hooks = OstraNetHooks::shared();
            if (hooks.showAlert) hooks.showAlert(*titleForErrorMsg, *prompt, core::localized("GOT_IT"));
        }
    } catch (...) {
        showNetworkFailToast();
    }
}
