// Entry point of the photo benchmarks (the other photo_*.cpp files register theirs).
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
