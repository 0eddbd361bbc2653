// Entry point of the place benchmarks (the other place_*.cpp files register theirs).
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
