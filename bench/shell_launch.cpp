// From process start to the phone root screen on view: the runner started
// headless over a home that has seen a launch before (the usual launch),
// until it says the root screen appeared; beside the same program
// launching an empty application. Wall time of each run from the spawn to
// its line; the median of 20 runs is what counts.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

extern char** environ;

namespace {

// Seconds from the spawn until the runner printed "launched"; a negative
// value when it failed.
double timedRun(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {RL_RUNNER_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return -1;
    }
    std::string text;
    char buffer[256];
    double seconds = -1;
    for (;;) {
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        if (text.find("launched") != std::string::npos) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return seconds;
}

std::filesystem::path freshHome(const char* name) {
    auto home = std::filesystem::temp_directory_path() / (std::string("roamlight-bench-") + name + "-" +
                                                          std::to_string(getpid()));
    std::error_code error;
    std::filesystem::remove_all(home, error);
    return home;
}

void runLaunches(benchmark::State& state, const std::vector<std::string>& arguments) {
    for (auto _ : state) {
        double seconds = timedRun(arguments);
        if (seconds < 0) {
            state.SkipWithError("the runner did not launch");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_LaunchToRootScreen(benchmark::State& state) {
    auto home = freshHome("launch");
    // Nothing at launch waits for the network: an address where nobody answers.
    std::vector<std::string> arguments = {"--time-launch", "--headless", "--home", home.string(), "--api",
                                          "http://127.0.0.1:9"};
    // The first run installs; the runs measured are ordinary launches.
    if (timedRun(arguments) < 0) state.SkipWithError("the runner did not launch");
    runLaunches(state, arguments);
    std::error_code error;
    std::filesystem::remove_all(home, error);
}
BENCHMARK(BM_LaunchToRootScreen)->Iterations(1)->Repetitions(20)->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LaunchToRootScreen_Baseline_EmptyApplication(benchmark::State& state) {
    auto home = freshHome("bare");
    runLaunches(state, {"--time-launch", "--bare", "--headless", "--home", home.string()});
}
BENCHMARK(BM_LaunchToRootScreen_Baseline_EmptyApplication)
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
