// Entry point of the offline benchmarks (the other offline_*.cpp files register theirs).
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
