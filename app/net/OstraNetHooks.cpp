/*
 * Holds two process-wide slots, the hooks and the parse queue, each created on first use. Every
 * accessor first registers a reset hook, which restores the default hooks and drops the queue. The
 * mutex guards the queue pointer alone, not the hooks.
 */
#include "app/net/OstraNetHooks.h"

#include <mutex>

#include "platform/core/Reset.h"
#include "platform/core/Settings.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Toast.h"

namespace {

std::mutex& queueMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<core::SerialQueue>& queueSlot() {
    static std::shared_ptr<core::SerialQueue> q;
    return q;
}

OstraNetHooks& hooksSlot() {
    static OstraNetHooks hooks = OstraNetHooks::defaults();
    return hooks;
}

void registerReset() {
    static std::once_flag once;
    std::call_once(once, [] {
        core::registerResetHook([] {
            // Assigns into the same object, so references from shared() stay valid while wired
            // slots are replaced.
            hooksSlot() = OstraNetHooks::defaults();
            std::shared_ptr<core::SerialQueue> old;
            {
                std::lock_guard lock(queueMutex());
                old = std::move(queueSlot());
            }
            // Destroyed outside the lock: it waits for a running parse.
        });
    });
}

}  // namespace

OstraNetHooks OstraNetHooks::defaults() {
    OstraNetHooks hooks;
    hooks.userDidLogout = [] {};
    hooks.userDidLogin = [] {};
    hooks.chinese = [] { return core::prefersChinese(); };
    hooks.showToast = [](const std::string& text, int milliseconds) {
        ui::Toast::show(text, ui::ToastPosition::Center, milliseconds);
    };
    hooks.showAlert = [](const std::string& title, const std::string& message, const std::string& button) {
        ui::AlertView::create(title, message, {}, button)->show();
    };
    return hooks;
}

OstraNetHooks& OstraNetHooks::shared() {
    registerReset();
    return hooksSlot();
}

std::shared_ptr<core::SerialQueue> ostraParseQueue() {
    registerReset();
    std::lock_guard lock(queueMutex());
    // An empty slot, at first use, after a reset or after nullptr was set, gets a new queue here.
    // Callers share ownership, so a queue they hold survives its replacement.
    if (!queueSlot()) queueSlot() = std::make_shared<core::SerialQueue>(kOstraParseQueueName);
    return queueSlot();
}

void setOstraParseQueue(std::shared_ptr<core::SerialQueue> queue) {
    registerReset();
    // Declared before the lock, so it is destroyed after the mutex is released; otherwise other
    // threads could block on the mutex while the old queue finishes a parse.
    std::shared_ptr<core::SerialQueue> old;
    std::lock_guard lock(queueMutex());
    old = std::move(queueSlot());
    queueSlot() = std::move(queue);
}
