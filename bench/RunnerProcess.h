// The app runner (tools/roamlight, RL_RUNNER_PATH) started as its own
// process by the benchmarks that time it from outside: its output read as it
// comes, each read handed on with the seconds since the spawn.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace rlbench {

enum class RunnerErrors { Dropped, Read };  // its error output: to /dev/null, or read with its output
enum class RunnerEnd { Exited, Failed };    // exited with 0 once read, or anything else

struct RunnerOptions {
    RunnerErrors errors = RunnerErrors::Dropped;
    std::string lang;  // the LANG it runs under (LANGUAGE dropped); ours when empty
    double limitSeconds = 600;  // killed after this
};

// Runs the runner with `arguments`; `seen(output so far, seconds since the
// spawn)` after every read answers true to read no further. The runner is
// waited for either way.
inline RunnerEnd runRunner(const std::vector<std::string>& arguments, const RunnerOptions& options,
                           const std::function<bool(const std::string& output, double seconds)>& seen) {
    std::vector<std::string> all = {RL_RUNNER_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (options.lang.empty() || (entry.rfind("LANG=", 0) != 0 && entry.rfind("LANGUAGE=", 0) != 0))
            environment.push_back(entry);
    }
    if (!options.lang.empty()) environment.push_back("LANG=" + options.lang);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) return RunnerEnd::Failed;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (options.errors == RunnerErrors::Read)
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    const auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return RunnerEnd::Failed;
    }
    std::string text;
    char buffer[4096];
    bool killed = false;
    for (;;) {
        const double left = options.limitSeconds - since();
        pollfd fd{out[0], POLLIN, 0};
        if (left <= 0 || poll(&fd, 1, static_cast<int>(left * 1000) + 1) == 0) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        if (seen(text, since())) break;
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return !killed && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? RunnerEnd::Exited : RunnerEnd::Failed;
}

}  // namespace rlbench
