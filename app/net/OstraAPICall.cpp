/*
 * Drives a background command from call() to finish(). A subclass makes its requests here and
 * starts them on the accessor; outstanding_ records them from their creation until their callback.
 * A callback takes its request out, runs the subclass hook, tells the delegate where the outcome
 * calls for it, and finishes the command once outstanding_ is empty. finish() then gives up the
 * center's reference and the background task.
 */
#include "app/net/OstraAPICall.h"

#include "app/net/OstraAPIBase.h"
#include "app/net/OstraAPICallCenter.h"
#include "platform/core/ThreadCheck.h"

OstraAPICall::OstraAPICall() : accessor(std::make_shared<OstraHTTPAccessor>()) {}

// finish() cannot be used here, because shared_from_this throws once the last owner is gone; only
// the steps that need no owner are repeated.
OstraAPICall::~OstraAPICall() {
    if (accessor) accessor->clearAllRequests();
    endBackgroundTask();
}

// Needs a shared_ptr owner, so a constructor cannot call it. held_ stays true after finish(), so a
// finished command is not registered a second time.
void OstraAPICall::init() {
    if (held_) return;
    held_ = true;
    OstraAPICallCenter::center()->hold(shared_from_this());
}

void OstraAPICall::call() {
    RL_ASSERT_MAIN_THREAD();
    isWorking = true;
    rejectedCode_.reset();
    if (bgTask != ui::BackgroundTaskInvalid) return;  // a second call keeps the open task
    // Captured weakly so that the expiry handler does not itself keep the command alive.
    std::weak_ptr<OstraAPICall> weak = weak_from_this();
    auto app = ui::Application::sharedApplication();
    bgTask = app->beginBackgroundTaskWithExpirationHandler([weak] {
        // Expiry ends only the task; the command goes on.
        if (auto self = weak.lock()) self->endBackgroundTask();
    });
}

void OstraAPICall::cancel() {
    RL_ASSERT_MAIN_THREAD();
    isWorking = false;
    // Keeps the command alive to the end of this method, since the cancel callbacks can make the
    // center let go of it.
    auto self = shared_from_this();
    accessor->cancelAllRequests();
    // Requests still being prepared were dropped without a word: end them
    // here, so a cancelled command never lingers in the center.
    auto pending = outstanding_;
    // Walks the copy because requestDidCancel erases from outstanding_ through forget, which would
    // invalidate a loop over the member itself.
    for (const auto& request : pending)
        if (!request->canceled()) request->cancel();
    // Each cancel above has finished the command; one that never sent
    // anything ends here (finishing twice changes nothing).
    finish();
}

void OstraAPICall::forget(const std::shared_ptr<OstraRequest>& request) {
    std::erase_if(outstanding_, [&](const std::shared_ptr<OstraJsonRequest>& r) { return r == request; });
}

// Can run twice: release ignores a command it no longer lists, and endBackgroundTask returns when
// bgTask is already invalid.
void OstraAPICall::finish() {
    isWorking = false;
    auto self = shared_from_this();
    OstraAPICallCenter::center()->release(self);
    endBackgroundTask();
}

void OstraAPICall::endBackgroundTask() {
    if (bgTask == ui::BackgroundTaskInvalid) return;
    auto task = bgTask;
    // Cleared before the application is told, so that a nested call finds nothing left to end and
    // the task is ended once.
    bgTask = ui::BackgroundTaskInvalid;
    ui::Application::sharedApplication()->endBackgroundTask(task);
}

// The request counts as outstanding from here, not from its start: one that is made but neither
// started nor cancelled keeps the command from finishing.
std::shared_ptr<OstraJsonRequest> OstraAPICall::requestWithUrl(std::optional<core::Url> url) {
    auto request = OstraJsonRequest::requestWithURL(std::move(url));
    request->delegate = std::static_pointer_cast<OstraRequestDelegate>(shared_from_this());
    outstanding_.push_back(request);
    return request;
}

std::shared_ptr<OstraJsonRequest> OstraAPICall::requestWithPath(std::string_view path) {
    return requestWithUrl(ostraAPIURL(path));
}

int OstraAPICall::errorCodeOf(const std::shared_ptr<OstraResponse>& response) {
    if (!response) return 0;
    const Json* dict = response->responseDictionary();
    if (!dict || !dict->is_object()) return 0;
    return static_cast<int>(core::intValue(*dict, "error_code"));
}

// The request is forgotten before the hook runs, so what finishUnlessBusy finds afterwards is
// other work, including a request the hook has just made.
void OstraAPICall::requestDidSucceed(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) {
    RL_ASSERT_MAIN_THREAD();
    auto self = shared_from_this();  // the hooks may drop the last other owner
    forget(request);
    isWorking = false;
    // Drops a rejection left by an earlier answer; only a rejectAnswer call made inside the hook
    // below may turn this success into a failure.
    rejectedCode_.reset();
    succeedWithRequest(std::dynamic_pointer_cast<OstraJsonRequest>(request),
                       std::dynamic_pointer_cast<OstraJsonResponse>(response));
    // With a 200 answer and rejectAnswer(5), failedStatusCode becomes 200 and the delegate hears
    // apiCallFailed with 5. A plain rejectAnswer() also counts as a failure, with code 0, because
    // the test is whether a code is set, not its value.
    if (rejectedCode_) failedStatusCode = response ? response->statusCode : 0;
    if (auto d = currentDelegate()) {
        if (rejectedCode_)
            d->apiCallFailed(self, *rejectedCode_);
        else
            d->apiCallSucceed(self);
    }
    finishUnlessBusy();
}

void OstraAPICall::requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error* error,
                                  std::shared_ptr<OstraResponse> response) {
    RL_ASSERT_MAIN_THREAD();
    auto self = shared_from_this();
    forget(request);
    isWorking = false;
    // Status and prompt are stored before the hook and the delegate run, so both can read them.
    failedStatusCode = response ? response->statusCode : 0;
    const Json* answer = response ? response->responseDictionary() : nullptr;
    failedPrompt = answer && answer->is_object() ? core::stringValue(*answer, "prompt") : std::string();
    failedRequest(std::dynamic_pointer_cast<OstraJsonRequest>(request), error,
                  std::dynamic_pointer_cast<OstraJsonResponse>(response));
    if (!reportsFailureItself())
        if (auto d = currentDelegate()) d->apiCallFailed(self, errorCodeOf(response));
    finishUnlessBusy();
}

void OstraAPICall::requestDidCancel(std::shared_ptr<OstraRequest> request) {
    RL_ASSERT_MAIN_THREAD();
    auto self = shared_from_this();
    forget(request);
    isWorking = false;
    canceledRequest(std::dynamic_pointer_cast<OstraJsonRequest>(request));
    finishUnlessBusy();
}

// With requests A and B under way, the callback for A leaves B listed and the command goes on; the
// callback for B empties the list and finishes it.
void OstraAPICall::finishUnlessBusy() {
    // Another request of this command (a second call, or one its hook
    // started) is still on its way: the command ends with the last one.
    if (!outstanding_.empty()) {
        // Restores the flag that the callback cleared before its hook.
        isWorking = true;
        return;
    }
    finish();
}

void OstraAPICall::succeedWithRequest(std::shared_ptr<OstraJsonRequest>, std::shared_ptr<OstraJsonResponse>) {}
void OstraAPICall::failedRequest(std::shared_ptr<OstraJsonRequest>, const core::Error*,
                                 std::shared_ptr<OstraJsonResponse>) {}
void OstraAPICall::canceledRequest(std::shared_ptr<OstraJsonRequest>) {}
