/*
 * Spawns the running executable again with a filter for one test and reads its stdout through a
 * pipe. The constructor leaves the pid and the pipe's read end; next() draws on readLine(), which
 * keeps unfinished text in buffer_ between calls. wait() reaps the child and clears pid_, after
 * which kill() and wait() have nothing to act on.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <gtest/gtest.h>

extern char** environ;

namespace rltest {

ChildProcess::ChildProcess(std::string entry, std::string prefix,
                           const std::vector<std::pair<std::string, std::string>>& environment)
    : prefix_(std::move(prefix)) {
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 copy on its stdout lacks the flag
    // and survives the exec. On failure pid_ and out_ stay -1, so started() is false.
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<std::string> args = {"/proc/self/exe", "--gtest_also_run_disabled_tests", "--gtest_filter=" + entry};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const auto& [name, value] : environment) env.push_back(name + "=" + value);
    // Pointers are taken only once args and env are complete: a growing vector moves its strings
    // and would leave them dangling.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // With the parent's write end closed, reading reaches end of file once no process holds the
    // child's stdout.
    out_ = fds[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        kill();
        wait();
    }
    if (out_ >= 0) ::close(out_);
}

std::optional<std::string> ChildProcess::next(double seconds) {
    for (;;) {
        auto line = readLine(seconds);
        if (!line) return std::nullopt;
        if (line->rfind(prefix_, 0) == 0) return line->substr(prefix_.size());
    }
}

void ChildProcess::kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
}

int ChildProcess::wait(double seconds) {
    if (pid_ <= 0) return -1;
    // The child's end is waited for on its process descriptor, never longer than asked.
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (ended >= 0) {
        pollfd p{ended, POLLIN, 0};
        int ready;
        while ((ready = ::poll(&p, 1, static_cast<int>(seconds * 1000))) < 0 && errno == EINTR) {
        }
        if (ready <= 0) {
            ADD_FAILURE() << "the child " << pid_ << " was still running " << seconds << " s later: a hang; killed";
            ::kill(pid_, SIGKILL);
        }
        ::close(ended);
    }
    int status = 0;
    const pid_t reaped = ::waitpid(pid_, &status, 0);
    // A reaped pid may be given to another process, so it must not be signalled again.
    pid_ = -1;
    if (reaped < 0) return -1;
    // A child that calls exit(3) gives 3; one ended by SIGKILL gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<std::string> ChildProcess::readLine(double seconds) {
    for (;;) {
        // One read may bring several lines or part of one: "a\nb" returns "a" and keeps "b" for
        // the next call.
        if (auto end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) return std::nullopt;
        char chunk[4096];
        ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

void childSay(std::string_view prefix, std::string_view line) {
    std::printf("%.*s%.*s\n", static_cast<int>(prefix.size()), prefix.data(), static_cast<int>(line.size()),
                line.data());
    // Stdout on a pipe is block-buffered, so an unflushed line would be lost when the child is
    // killed.
    std::fflush(stdout);
}

}  // namespace rltest
