// Entry point of the trip benchmarks (the other trip_*.cpp files register
// theirs). With --restore-trip-from=DIR it only restores the trip saved in
// DIR, with --start-only-in=DIR it does nothing, and either writes its peak
// memory to DIR/peak and exits (the peak-memory benchmark's fresh process).
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/TripBench.h"

int main(int argc, char** argv) {
    for (const bool restore : {true, false}) {
        const char* flag = restore ? "--restore-trip-from=" : "--start-only-in=";
        if (argc == 2 && std::strncmp(argv[1], flag, std::strlen(flag)) == 0)
            return rlbench::restoreTripChild(argv[1] + std::strlen(flag), restore);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
