// Entry point of the map drawing benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
