// Entry point of the people benchmarks (the other people_*.cpp files register theirs).
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
