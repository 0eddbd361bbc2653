// Entry point of the notification benchmarks (the other notification_*.cpp files register theirs).
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
