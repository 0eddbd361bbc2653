// Entry point of the trip benchmarks (the other trip_*.cpp files register theirs).
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
