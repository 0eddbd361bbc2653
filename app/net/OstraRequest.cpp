/*
 * Collects what a call will send, then passes its end to the delegate. The setters for fields and
 * pictures also switch the request to POST. Success and failure tell the delegate first and then
 * leave the owning accessor, while cancel() only sets its flag and tells the delegate. These paths
 * call shared_from_this(), so the request must be owned by a shared_ptr.
 */
#include "app/net/OstraRequest.h"

#include <cstdio>

#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraNetHooks.h"
#include "app/net/OstraResponse.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"

OstraRequest::OstraRequest() = default;

std::shared_ptr<OstraRequest> OstraRequest::requestWithURL(std::optional<core::Url> url) {
    auto request = std::make_shared<OstraRequest>();
    request->url = std::move(url);
    return request;
}

void OstraRequest::appendHeader(const std::string& name, const std::string& value) { headers[name] = value; }

void OstraRequest::setPostValue(const Json& value, const std::string& key) {
    // postDictionary is a public field, so it may hold something other than an object; it then
    // starts again as an empty one before the key is written.
    if (!postDictionary.is_object()) postDictionary = Json::object();
    postDictionary[key] = value;
    isPost = true;
}

void OstraRequest::setPostDictionary(const Json& dictionary) {
    if (!dictionary.is_object()) return;
    postDictionary = dictionary;
    if (!postDictionary.empty()) isPost = true;
}

void OstraRequest::attachImage(const gfx::Image& image, const std::string& key) {
    imageDictionary[key] = image;
    isPost = true;
}

void OstraRequest::attachJpeg(core::Data jpeg, const std::string& key) {
    jpegDictionary[key] = std::move(jpeg);
    isPost = true;
}

void OstraRequest::cancel() {
    if (canceled_) return;
    // Set before the delegate is told, so a cancel() made from within requestDidCancel() returns
    // at the first check.
    canceled_ = true;
    if (auto d = delegate.lock()) d->requestDidCancel(shared_from_this());
}

void OstraRequest::removeFromOwner() {
    if (auto o = owner.lock()) o->removeRequest(shared_from_this());
}

void OstraRequest::succeedWithStatusCode(int statusCode, std::optional<core::Data> data) {
    // Holds the request until the function ends, since the delegate or the accessor may drop the
    // last other reference.
    auto self = shared_from_this();
    if (auto d = delegate.lock()) d->requestDidSucceed(self, OstraResponse::responseWithStatusCode(statusCode, std::move(data)));
    removeFromOwner();
}

void OstraRequest::failWithStatusCode(int statusCode, std::optional<core::Data> data) {
    auto self = shared_from_this();
    auto d = delegate.lock();
    // The response is built only for a delegate that says it handles failures; the accessor is
    // told to forget the request either way.
    if (d && d->respondsToRequestDidFail())
        d->requestDidFail(self, nullptr, OstraResponse::responseWithStatusCode(statusCode, std::move(data)));
    removeFromOwner();
}

// A failure without a transport error, such as a plain bad status, is not a network problem.
bool OstraRequest::isNetworkProblem() const { return error && (error->code == 1 || error->code == 2); }

bool OstraRequest::showNetworkErrorIfNeeded() const {
    // False also covers a network problem whose message was set to nullopt, so it does not mean
    // that the connection worked.
    if (!isNetworkProblem() || !networkErrorMessage) return false;
    auto& hooks = OstraNetHooks::shared();
    if (hooks.showToast) hooks.showToast(core::localized(*networkErrorMessage), 2000);
    return true;
}

std::string OstraRequest::method() const {
    // For example, "PUT" wins even when setPostValue() has set isPost, while an empty string falls
    // back to POST or GET.
    if (httpMethod && !httpMethod->empty()) return *httpMethod;
    return isPost ? "POST" : "GET";
}

std::string OstraRequest::description() const {
    // Room to spare: a 64-bit address printed as "0x" and 16 digits takes 19 bytes with the
    // terminator.
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    std::string text = core::format("<%@ %@> method: %@ url: %@", className(), address, method(),
                                    url ? std::optional<std::string>(url->absoluteString()) : std::nullopt);
    // Only the form fields are printed; attached pictures are left out.
    if (isPost) text += core::format(" data: %@", core::toCompactJson(postDictionary));
    return text;
}
