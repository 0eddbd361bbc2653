// Entry point of the feed benchmarks (the other feed_*.cpp files register theirs).
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
