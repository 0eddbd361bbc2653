// Entry point of the web view benchmarks (web_*.cpp files register theirs).
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
