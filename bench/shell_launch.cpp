// From process start to the phone root screen on view: the runner started
// headless over a home that has seen a launch before (the usual launch),
// until it says the root screen appeared; beside the same program
// launching an empty application. Wall time of each run from the spawn to
// its line; the median of 20 runs is what counts.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/RunnerProcess.h"

namespace {

// Seconds from the spawn until the runner printed "launched"; a negative
// value when it failed.
double timedRun(const std::vector<std::string>& arguments) {
    double seconds = -1;
    (void)rlbench::runRunner(arguments, {}, [&](const std::string& output, double since) {
        if (output.find("launched") == std::string::npos) return false;
        seconds = since;
        return true;
    });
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
