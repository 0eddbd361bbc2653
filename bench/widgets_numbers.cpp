// Short counts: one call of the shared RLNumberFormatter (table chosen by
// locale, settings rewritten, one formatting) against its baseline from the
// same run, the plain decimal core::NumberFormatter writing the same values.
#include <benchmark/benchmark.h>

#include <array>

#include "app/widgets/RLNumberFormatter.h"
#include "platform/core/Locale.h"
#include "platform/core/NumberFormatter.h"
#include "platform/core/Settings.h"
#include "tests/support/TempHome.h"

namespace {

constexpr std::array<double, 8> kCounts = {7, 999, 1234, 12345, 123456, 999999, 1234567, 2.5e9};

void BM_RLNumberFormatterAbbreviation(benchmark::State& state) {
    rltest::TempHome home;
    core::setPreferredLanguages({"en"});
    const core::Locale english("en_US");
    size_t i = 0;
    for (auto _ : state) {
        auto text = RLNumberFormatter::abbreviationStringWithNumber(kCounts[i++ % kCounts.size()], english);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_RLNumberFormatterAbbreviation)->Unit(benchmark::kMicrosecond);

void BM_RLNumberFormatterAbbreviation_Baseline_CoreNumberFormatter(benchmark::State& state) {
    rltest::TempHome home;
    core::setPreferredLanguages({"en"});
    core::NumberFormatter formatter;
    formatter.setNumberStyle(core::NumberFormatter::Style::Decimal);
    size_t i = 0;
    for (auto _ : state) {
        auto text = formatter.stringFromNumber(kCounts[i++ % kCounts.size()]);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_RLNumberFormatterAbbreviation_Baseline_CoreNumberFormatter)->Unit(benchmark::kMicrosecond);

}  // namespace
