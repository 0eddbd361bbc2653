// Entry point of the shell benchmarks (the other shell_*.cpp files register theirs).
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
