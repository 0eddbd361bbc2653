#pragma once
// Receiver of an older-stack request's result. Every callback runs on the
// main loop. The request does not keep its delegate: a delegate that goes
// away simply hears nothing more, but should cancel or clear its requests.
#include <memory>

#include "platform/core/Error.h"

class OstraRequest;
class OstraResponse;

class OstraRequestDelegate {
public:
    virtual ~OstraRequestDelegate() = default;

    // The answer was 200 and, for JSON requests, parsed; `response` is an
    // OstraJsonResponse for those.
    virtual void requestDidSucceed(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) = 0;

    // Optional. `error` is always nullptr: the transport's error is the
    // request's `error`. Whether it is implemented changes what the request
    // does (a failure nobody hears is not even parsed, and shows no alert), so
    // a delegate that overrides it must also answer true to
    // respondsToRequestDidFail().
    virtual void requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error* error,
                                std::shared_ptr<OstraResponse> response) {
        (void)request, (void)error, (void)response;
    }
    virtual bool respondsToRequestDidFail() const { return false; }

    // Optional: the request was cancelled (once per request).
    virtual void requestDidCancel(std::shared_ptr<OstraRequest> request) { (void)request; }
};
