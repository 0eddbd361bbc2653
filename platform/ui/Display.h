#pragma once
// A display for the web engine. Pages are drawn offscreen, but the engine's
// toolkit still needs a display server: the real one when the session has
// one, else a virtual X server that this process starts and owns.
//
// A virtual server is started with "Xvfb" from the PATH and dies with the
// process that started it (also when that process crashes), so none is
// left behind. Main thread only.
#include <memory>
#include <string>
#include <sys/types.h>

#include "platform/core/Error.h"

namespace ui {

inline constexpr const char* kDisplayErrorDomain = "ui.Display";
enum DisplayErrorCode : int {
    kDisplayServerMissing = 1,  // no display and no Xvfb to start
    kDisplayStartFailed = 2,    // Xvfb could not be started or never became ready
};

enum class DisplayKind {
    Session,  // DISPLAY or WAYLAND_DISPLAY was set
    Virtual,  // a virtual X server started by this process
};

// One virtual X server, stopped when this object goes.
class VirtualDisplay {
public:
    // Starts Xvfb on a free display number and waits until it accepts
    // clients (at most `timeoutSeconds`).
    static core::Result<std::unique_ptr<VirtualDisplay>> start(double timeoutSeconds = 10);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", what DISPLAY should say.
    const std::string& name() const { return name_; }
    pid_t pid() const { return pid_; }
    // Ends the server and waits for it; later calls do nothing.
    void stop();

private:
    VirtualDisplay(pid_t pid, std::string name) : pid_(pid), name_(std::move(name)) {}
    pid_t pid_;
    std::string name_;
};

// Makes sure DISPLAY (or WAYLAND_DISPLAY) names a display: the session's when
// set, else a virtual server started on the first call and kept for the
// life of the process (DISPLAY then names it). Later calls answer the same.
core::Result<DisplayKind> ensureDisplay();

}  // namespace ui
