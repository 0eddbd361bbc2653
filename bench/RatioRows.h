// Benchmark rows that time their work and its baseline in the same
// iterations and report `ratio` = work / baseline.
#pragma once

#include <chrono>
#include <cstdlib>

#include <benchmark/benchmark.h>

namespace rlbench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Medians of 5 repetitions; one iteration of one when RL_BENCH_PROFILE is
// set (to run under a profiler).
inline void ratioRow(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseManualTime();
    if (std::getenv("RL_BENCH_PROFILE"))
        b->Iterations(1)->Repetitions(1);
    else
        b->Repetitions(5)->DisplayAggregatesOnly();
}

// Sums of the work's and the baseline's times over the iterations.
struct Sides {
    double work = 0, baseline = 0;
    void report(benchmark::State& state) const {
        state.counters["ratio"] = baseline > 0 ? work / baseline : 0;
        state.counters["baseline_ms"] = state.iterations() ? baseline * 1000 / double(state.iterations()) : 0;
    }
};

}  // namespace rlbench
