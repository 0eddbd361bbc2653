// Entry point of the app-state benchmarks (the other appstate_*.cpp files register theirs).
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
