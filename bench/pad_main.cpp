// Entry point of the tablet benchmarks (the other pad_*.cpp files register theirs).
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
