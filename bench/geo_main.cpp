// Entry point of the coordinate and time-zone benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
