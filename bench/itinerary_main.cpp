// Entry point of the itinerary benchmarks (the other itinerary_*.cpp files register theirs).
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
