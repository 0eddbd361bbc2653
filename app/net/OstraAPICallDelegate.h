#pragma once
// Receiver of a background command's outcome. Every callback runs on the
// main loop. A command tells its delegate exactly one outcome per call:
// succeed or failed; a cancelled command tells nothing. The command does not
// keep its delegate.
#include <memory>

class OstraAPICall;

class OstraAPICallDelegate {
public:
    virtual ~OstraAPICallDelegate() = default;

    // The command's request succeeded and the command has applied the answer.
    virtual void apiCallSucceed(std::shared_ptr<OstraAPICall> call) = 0;
    // The request failed. `errorCode` is the integer of the answer's
    // "error_code"; 0 when the answer has none (network failures included).
    virtual void apiCallFailed(std::shared_ptr<OstraAPICall> call, int errorCode) = 0;
    // Optional: upload progress 0.0 to 1.0, sent only by commands that upload
    // files. A delegate that overrides it answers true to
    // respondsToApiCallInProgress().
    virtual void apiCallInProgress(float progress) { (void)progress; }
    virtual bool respondsToApiCallInProgress() const { return false; }
};
