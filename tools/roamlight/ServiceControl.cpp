/*
 * Sends a one-line request over a socket and turns the one-line answer, or the lack of one, into a
 * status. Nothing is kept between calls, and the descriptor stays open for the next one.
 */
#include "tools/roamlight/ServiceControl.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace runner {

namespace {

core::Error serviceError(const std::string& what) { return core::Error("runner.service", 1, what); }

}  // namespace

core::Status askService(int fd, const std::string& what, double timeoutSeconds) {
    if (fd < 0) return serviceError("service " + what + ": nothing to ask (the runner was started without --service-control)");
    const std::string request = what + "\n";
    size_t sent = 0;
    while (sent < request.size()) {
        // MSG_NOSIGNAL: a starter that went away is an error here, not the end of the runner.
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return serviceError("service " + what + ": the service control line is closed");
        sent += static_cast<size_t>(n);
    }
    // One deadline for the whole answer, however many pieces it comes in; it starts once the
    // request is sent.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    std::string answer;
    for (;;) {
        // An answer may arrive split: "o" has no newline yet, so the loop reads on until "k\n"
        // completes it. Text after the newline is dropped.
        const size_t end = answer.find('\n');
        if (end != std::string::npos) {
            answer.resize(end);
            if (answer == "ok") return {};
            // For a start request, "error: port in use" is reported as "service start: port in
            // use"; a line without the prefix is quoted as a wrong answer.
            const std::string prefix = "error: ";
            return serviceError("service " + what + ": " +
                                (answer.rfind(prefix, 0) == 0 ? answer.substr(prefix.size()) : "a wrong answer: " + answer));
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return serviceError("service " + what + ": no answer in time");
        pollfd wanted{fd, POLLIN, 0};
        const int ready = ::poll(&wanted, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return serviceError("service " + what + ": the service control line cannot be read");
        // Back to the deadline test above, which reports the silence.
        if (ready == 0) continue;
        char chunk[256];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return serviceError("service " + what + ": the service control line closed without an answer");
        answer.append(chunk, static_cast<size_t>(n));
    }
}

}  // namespace runner
