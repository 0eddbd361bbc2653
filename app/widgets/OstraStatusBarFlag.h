#pragma once
// The app delegate's "status bar needs hidden" flag: screens that cover the
// whole screen (the zoom viewer, the photo browser) set it while the status
// bar must stay hidden, and the phone trip editor reads it. The app
// delegate lives in the shell, above every screen, so screens reach the
// flag here: when the application's delegate implements
// OstraStatusBarFlagHolder the flag is its own, otherwise a process-wide
// value stands in (reset between tests).
//
// Main loop only.

class OstraStatusBarFlagHolder {
public:
    virtual ~OstraStatusBarFlagHolder() = default;
    virtual bool statusBarNeedsHidden() const = 0;
    virtual void setStatusBarNeedsHidden(bool hidden) = 0;
};

namespace OstraStatusBarFlag {

bool statusBarNeedsHidden();
void setStatusBarNeedsHidden(bool hidden);

}  // namespace OstraStatusBarFlag
