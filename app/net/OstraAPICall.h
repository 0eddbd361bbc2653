#pragma once
// A background API command: one server write that finishes even when the
// screen that caused it goes away or the app leaves the foreground. The
// shared OstraAPICallCenter keeps a command alive from its creation until it
// ends, it owns its own request executor, holds a background task of the
// application while it works, and reports its outcome to one delegate.
//
// Make commands with OstraAPICall::create<T>(...): it builds the command and
// registers it with the center (the documented `init`). The creator may keep
// its own reference or drop it at once.
//
// Subclasses override call() (call the base first, then build and start
// their request with requestWithUrl and accessor) and the three hooks.
// Outcome order for every request callback: isWorking becomes false, the
// subclass hook, the delegate (succeed or failed; nothing on cancel), finish.
// A command with another request still on its way (a second call, or a
// request its hook started) stays working and ends with its last request.
//
// Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/net/OstraAPICallDelegate.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/net/OstraRequestDelegate.h"
#include "platform/core/Url.h"
#include "platform/ui/Application.h"

class OstraAPICall : public OstraRequestDelegate, public std::enable_shared_from_this<OstraAPICall> {
public:
    OstraAPICall();
    // Clears every request of the accessor: nobody hears of them.
    ~OstraAPICall() override;
    OstraAPICall(const OstraAPICall&) = delete;
    OstraAPICall& operator=(const OstraAPICall&) = delete;

    // Builds a command of class T and registers it with the center.
    template <typename T, typename... Args>
    static std::shared_ptr<T> create(Args&&... args) {
        auto command = std::make_shared<T>(std::forward<Args>(args)...);
        command->init();
        return command;
    }
    // Registers the command with the center (once); create() calls it.
    void init();

    // Base: marks the command working and opens a background task whose
    // expiry only ends that task (the command goes on).
    virtual void call();
    // Marks the command not working and cancels every request of its
    // accessor; each request of the command that has not ended yet ends
    // through requestDidCancel (and so finish), also one still waiting for
    // preparation. A command cancelled before it sent anything just ends.
    // The delegate hears nothing.
    virtual void cancel();
    // Ends the command: not working, the center lets go (after this turn of
    // the loop, so the caller may still use it), the background task ends.
    void finish();

    // A JSON request for `url` with this command as its delegate.
    std::shared_ptr<OstraJsonRequest> requestWithUrl(std::optional<core::Url> url);
    // The same for "<API base>/<path>".
    std::shared_ptr<OstraJsonRequest> requestWithPath(std::string_view path);

    bool isWorking = false;
    std::weak_ptr<OstraAPICallDelegate> delegate;
    std::shared_ptr<OstraHTTPAccessor> accessor;
    ui::BackgroundTaskIdentifier bgTask = ui::BackgroundTaskInvalid;
    // The HTTP status of the answer behind the last failure, set before the
    // delegate hears apiCallFailed: 0 when no answer came (network failure),
    // 200 when the command rejected a successful answer it cannot use.
    int failedStatusCode = 0;
    // The answer's "prompt" behind the last failure (the server's own words
    // on why), empty without one.
    std::string failedPrompt;

    // OstraRequestDelegate
    void requestDidSucceed(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error* error,
                        std::shared_ptr<OstraResponse> response) override;
    bool respondsToRequestDidFail() const override { return true; }
    void requestDidCancel(std::shared_ptr<OstraRequest> request) override;

    // The integer of "error_code" of an answer; 0 without one.
    static int errorCodeOf(const std::shared_ptr<OstraResponse>& response);

protected:
    // Hooks for subclasses; empty in the base. `response` may be nullptr
    // (or hold no JSON) on failure.
    virtual void succeedWithRequest(std::shared_ptr<OstraJsonRequest> request,
                                    std::shared_ptr<OstraJsonResponse> response);
    virtual void failedRequest(std::shared_ptr<OstraJsonRequest> request, const core::Error* error,
                               std::shared_ptr<OstraJsonResponse> response);
    virtual void canceledRequest(std::shared_ptr<OstraJsonRequest> request);

    // A subclass whose failedRequest reports to the delegate itself answers
    // true, so the delegate hears exactly one outcome.
    virtual bool reportsFailureItself() const { return false; }
    // Called from succeedWithRequest when the 200 answer cannot be used:
    // the delegate then hears apiCallFailed with `errorCode` instead of
    // apiCallSucceed.
    void rejectAnswer(int errorCode = 0) { rejectedCode_ = errorCode; }

    std::shared_ptr<OstraAPICallDelegate> currentDelegate() const { return delegate.lock(); }

private:
    void endBackgroundTask();
    void forget(const std::shared_ptr<OstraRequest>& request);
    void finishUnlessBusy();
    bool held_ = false;
    // Requests made by requestWithUrl that have not ended yet.
    std::vector<std::shared_ptr<OstraJsonRequest>> outstanding_;
    std::optional<int> rejectedCode_;
};
