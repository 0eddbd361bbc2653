#pragma once
// Shared pieces of the older-stack tests: a delegate that records what it
// hears, the stack's hooks recorded, and a parse queue that a test can hold
// shut to look at the moment between an answer and its delivery.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraNetHooks.h"
#include "platform/core/RunLoop.h"

namespace nettest {

struct Event {
    std::string kind;  // "succeed", "fail", "cancel"
    std::shared_ptr<OstraRequest> request;
    std::shared_ptr<OstraResponse> response;
    bool onMainThread = false;
    bool errorSlotWasNull = true;
};

class RecordingDelegate : public OstraRequestDelegate {
public:
    std::vector<Event> events;
    bool implementsFail = true;
    bool throwOnSucceed = false;
    std::vector<std::string>* log = nullptr;  // shared order log, when set

    void requestDidSucceed(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override {
        events.push_back({"succeed", request, response, core::RunLoop::main().isMainThread(), true});
        if (log) log->push_back("delegate succeed");
        if (throwOnSucceed) throw std::runtime_error("delegate failed");
    }
    void requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error* error,
                        std::shared_ptr<OstraResponse> response) override {
        events.push_back({"fail", request, response, core::RunLoop::main().isMainThread(), error == nullptr});
        if (log) log->push_back("delegate fail");
    }
    bool respondsToRequestDidFail() const override { return implementsFail; }
    void requestDidCancel(std::shared_ptr<OstraRequest> request) override {
        events.push_back({"cancel", request, nullptr, core::RunLoop::main().isMainThread(), true});
    }

    size_t count(const std::string& kind, const std::shared_ptr<OstraRequest>& request = nullptr) const {
        size_t n = 0;
        for (const auto& e : events)
            if (e.kind == kind && (!request || e.request == request)) ++n;
        return n;
    }
    const Event* first(const std::string& kind) const {
        for (const auto& e : events)
            if (e.kind == kind) return &e;
        return nullptr;
    }
};

struct Toast {
    std::string text;
    int milliseconds;
};
struct Alert {
    std::string title, message, button;
};

// Installs recorders into the stack's hooks for the life of the object.
struct HookRecorder {
    std::vector<Toast> toasts;
    std::vector<Alert> alerts;
    int logouts = 0;
    std::vector<std::string>* log = nullptr;

    HookRecorder() {
        auto& hooks = OstraNetHooks::shared();
        hooks.showToast = [this](const std::string& text, int ms) {
            toasts.push_back({text, ms});
            if (log) log->push_back("toast " + text);
        };
        hooks.showAlert = [this](const std::string& t, const std::string& m, const std::string& b) {
            alerts.push_back({t, m, b});
            if (log) log->push_back("alert");
        };
        hooks.userDidLogout = [this] {
            ++logouts;
            if (log) log->push_back("logout");
        };
    }
    ~HookRecorder() { OstraNetHooks::shared() = OstraNetHooks::defaults(); }
};

// A parse queue whose worker can be held on a gate.
class GatedParseQueue {
public:
    GatedParseQueue() : queue_(std::make_shared<core::SerialQueue>(kOstraParseQueueName)) { setOstraParseQueue(queue_); }
    ~GatedParseQueue() {
        open();
        queue_->waitIdle();  // the gate task touches this object
    }
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        queue_->async([this] {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [this] { return !closed_; });
        });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            closed_ = false;
        }
        cv_.notify_all();
    }
    // Parse operations waiting behind the gate (the gate itself not counted).
    size_t waiting() const { return queue_->pending() > 0 ? queue_->pending() - 1 : 0; }

private:
    std::shared_ptr<core::SerialQueue> queue_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool closed_ = false;
};

inline core::Data bytes(const std::string& text) { return core::Data(text.begin(), text.end()); }

}  // namespace nettest
