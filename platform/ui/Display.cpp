#include "platform/ui/Display.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ui {

namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The Xvfb binary from the PATH, resolved before forking (the child may only
// make async-signal-safe calls).
std::string findServer() {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        if (dir.empty()) continue;
        std::string candidate = dir + "/Xvfb";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

core::Error displayError(int code, std::string message) {
    return core::Error(kDisplayErrorDomain, code, std::move(message));
}

void reap(pid_t pid, int signal) {
    if (kill(pid, signal) != 0) return;
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

core::Result<std::unique_ptr<VirtualDisplay>> VirtualDisplay::start(double timeoutSeconds) {
    std::string server = findServer();
    if (server.empty()) return displayError(kDisplayServerMissing, "no display is set and Xvfb is not installed");

    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return displayError(kDisplayStartFailed, "cannot make a pipe for Xvfb");
    // In the server the pipe is descriptor 3 and nothing else of ours stays
    // open (a listening socket it kept would never answer).
    const char* argv[] = {server.c_str(), "-displayfd", "3", "-nolisten", "tcp", "-noreset",
                          "-screen", "0", "1280x1024x24", nullptr};
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        close(ready[0]);
        close(ready[1]);
        return displayError(kDisplayStartFailed, "cannot start Xvfb");
    }
    if (pid == 0) {
        // The server goes when we go, however we end.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        if (ready[1] == 3) fcntl(3, F_SETFD, 0);
        else if (dup2(ready[1], 3) < 0) _exit(1);
        int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        close_range(4, ~0U, 0);
        execv(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    close(ready[1]);

    // Xvfb writes "N\n" once it accepts clients.
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    bool done = false;
    while (!done) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{ready[0], POLLIN, 0};
        int n = poll(&p, 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        char buffer[32];
        ssize_t got = read(ready[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // the server ended before it was ready
        for (ssize_t i = 0; i < got && !done; ++i) {
            if (buffer[i] == '\n') done = true;
            else number.push_back(buffer[i]);
        }
    }
    close(ready[0]);
    bool digits = !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
    if (!done || !digits) {
        reap(pid, SIGKILL);
        return displayError(kDisplayStartFailed, "Xvfb did not become ready");
    }
    return std::unique_ptr<VirtualDisplay>(new VirtualDisplay(pid, ":" + number));
}

VirtualDisplay::~VirtualDisplay() { stop(); }

void VirtualDisplay::stop() {
    if (pid_ <= 0) return;
    reap(pid_, SIGTERM);
    pid_ = -1;
}

core::Result<DisplayKind> ensureDisplay() {
    // Never stopped: the toolkit may still talk to it from its own exit
    // handlers, so it ends with the process instead.
    static VirtualDisplay* owned = nullptr;
    if (owned) return DisplayKind::Virtual;
    if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY")) return DisplayKind::Session;
    auto started = VirtualDisplay::start();
    if (!started) return started.error();
    owned = started.value().release();
    setenv("DISPLAY", owned->name().c_str(), 1);
    setenv("GDK_BACKEND", "x11", 0);
    return DisplayKind::Virtual;
}

}  // namespace ui
