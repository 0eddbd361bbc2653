// Entry point of the app runner's benchmarks (the other runner_*.cpp files register theirs).
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
