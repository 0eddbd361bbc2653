// Entry point of the shared widgets' benchmarks (the other widgets_*.cpp files register theirs).
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
