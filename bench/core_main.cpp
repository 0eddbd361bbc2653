// Entry point of the core benchmarks (the other core_*.cpp files register theirs).
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
