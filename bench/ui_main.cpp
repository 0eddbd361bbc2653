// Entry point of the UI toolkit benchmarks (the other ui_*.cpp files register theirs).
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
