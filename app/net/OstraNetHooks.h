#pragma once
// What the older request stack needs from the app state and the screen, as
// slots that the app state wires at start: the sign-out step, the language
// flag, the shared parse queue, and the toast and alert the stack shows.
// Every slot has a working default, so the stack runs before anyone wires
// it; tests replace slots to watch them. The slots are called on the main
// loop, except `chinese`, which the accessor's queue may call (when it builds
// the User-Agent); ostraParseQueue() may be called from any thread.
// The newer stack (RLInterfaceManager, RLAuthService) uses the same sign-in
// and sign-out slots.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Queues.h"

struct OstraNetHooks {
    // The app state's userDidLogout (HTTP 401). Default: nothing.
    std::function<void()> userDidLogout;
    // Whether someone is signed in, so a 401 signs out and says so once.
    // Unset (the default): every 401 signs out.
    std::function<bool()> signedIn;
    // The app state's userDidLogin, run by the newer stack's sign-in step
    // once the user is stored. Default: nothing.
    std::function<void()> userDidLogin;
    // The app state's `chinese` flag, read once when the User-Agent is built.
    // Default: the first preferred language is a Chinese one.
    std::function<bool()> chinese;
    // A toast centred on the screen for `milliseconds`. Default: ui::Toast.
    std::function<void(const std::string& text, int milliseconds)> showToast;
    // An alert with one (cancel) button and no delegate. Default: ui::AlertView.
    std::function<void(const std::string& title, const std::string& message, const std::string& button)> showAlert;

    // The slots in use (process-wide; reset between tests).
    static OstraNetHooks& shared();
    // The default slots.
    static OstraNetHooks defaults();
};

// The app's one parse queue "VMODEL.operationQueue": JSON answers are parsed
// on it one at a time, in the order they arrived (a short answer that would
// wait behind nothing there is parsed on the main loop instead, still
// delivered on a later turn). The app state owns it; until
// it hands its own over with setOstraParseQueue, a process-wide queue of that
// name is used.
std::shared_ptr<core::SerialQueue> ostraParseQueue();
void setOstraParseQueue(std::shared_ptr<core::SerialQueue> queue);

inline constexpr const char* kOstraParseQueueName = "VMODEL.operationQueue";
