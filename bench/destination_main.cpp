// Entry point of the destination benchmarks (the other destination_*.cpp files register theirs).
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
