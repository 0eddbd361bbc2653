#pragma once
// The base of the profile-picture uploads (the avatar and the cover): one
// long-lived job with its own request executor, a status, and the request
// callbacks narrowed to three hooks for the subclass and three optional
// callbacks for a delegate. A subclass starts an upload by calling the
// base's doWork(), making its request with preparedRequestWithUrl() and
// handing it to startRequest(); while it works (isWorking) it refuses or
// keeps a second one as it sees fit.
//
// Every upload ends exactly once, through one of the hooks: succeeded,
// failed, or cancelled. cancelWork() also ends an upload whose request is
// still being prepared (the executor drops such a request without a word):
// the cancel hook runs then too, so a subclass can take down what it showed.
//
// Main loop only. Made with std::make_shared (it hands itself out as the
// requests' delegate); the executor goes with it.
#include <memory>
#include <optional>

#include "app/net/OstraRequestDelegate.h"
#include "platform/core/Url.h"

class OstraHTTPAccessor;
class OstraJsonRequest;
class OstraOperationBase;

// Optional receiver of an operation's outcome.
class OstraOperationProtocol {
public:
    virtual ~OstraOperationProtocol() = default;
    virtual void operationSucceed(OstraOperationBase& operation) { (void)operation; }
    virtual void operationFailed(OstraOperationBase& operation) { (void)operation; }
    virtual void operationCancelled(OstraOperationBase& operation) { (void)operation; }
};

// The values are those the app has always kept.
enum class OstraOperationStatus { Working = 0, Idle = 1, Succeeded = 2, Failed = 3, Cancelled = 4 };

class OstraOperationBase : public OstraRequestDelegate, public std::enable_shared_from_this<OstraOperationBase> {
public:
    OstraOperationBase();
    ~OstraOperationBase() override;
    OstraOperationBase(const OstraOperationBase&) = delete;
    OstraOperationBase& operator=(const OstraOperationBase&) = delete;

    OstraOperationStatus status() const { return status_; }
    std::weak_ptr<OstraOperationProtocol> delegate;

    // A JSON request for `url` with this operation as its delegate.
    std::shared_ptr<OstraJsonRequest> preparedRequestWithUrl(std::optional<core::Url> url);
    // Marks the operation working.
    virtual void doWork();
    bool isWorking() const { return status_ == OstraOperationStatus::Working; }
    // Cancelled at once; the running request is cancelled, and its end is
    // heard through the cancel hook even when it was still being prepared.
    virtual void cancelWork();

    void requestDidSucceed(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) final;
    void requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error* error,
                        std::shared_ptr<OstraResponse> response) final;
    bool respondsToRequestDidFail() const final { return true; }
    void requestDidCancel(std::shared_ptr<OstraRequest> request) final;

protected:
    // Starts `request` on the operation's executor as the running one.
    void startRequest(const std::shared_ptr<OstraJsonRequest>& request);
    // Hooks for subclasses, run after the status is set and before the delegate hears.
    virtual void succeedCallback(const std::shared_ptr<OstraRequest>& request,
                                 const std::shared_ptr<OstraResponse>& response) {
        (void)request, (void)response;
    }
    virtual void failCallback(const std::shared_ptr<OstraRequest>& request, const core::Error* error,
                              const std::shared_ptr<OstraResponse>& response) {
        (void)request, (void)error, (void)response;
    }
    virtual void cancelCallback(const std::shared_ptr<OstraRequest>& request) { (void)request; }

private:
    // Takes `request` as ended when it is the running one.
    bool endRunning(const std::shared_ptr<OstraRequest>& request);

    OstraOperationStatus status_ = OstraOperationStatus::Idle;
    std::shared_ptr<OstraHTTPAccessor> accessor_;
    std::shared_ptr<OstraRequest> running_;
};
