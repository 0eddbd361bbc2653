// Measuring many distinct mixed Chinese and English texts with the Pango
// measurer: cold (cache cleared first) and cached (all answers stored).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/graphics/TextMeasurer.h"

namespace {

// Builds a repeatable set of 10,000 texts and times how long the current measurer takes to size
// them all at one font and width. Both benchmarks go through texts(), which builds the set on
// first use and keeps it, and then measureAll. They differ only in the state of the measurer's
// cache, which is shared, so each one clears it itself and does not depend on which ran before.
std::vector<std::string> mixedTexts(size_t count) {
    const char* chinese[] = {"旅行", "日记", "京都", "秋天", "竹林", "寺庙", "咖啡", "海边", "山路", "照片", "朋友", "晚餐"};
    const char* english[] = {"trip", "journal", "autumn", "bamboo", "temple", "coffee", "beach", "mountain", "photo", "friends"};
    std::vector<std::string> out;
    out.reserve(count);
    uint32_t seed = 12345;
    // Returns bits 16 to 30, a value from 0 to 32767. The lowest bit of this generator simply
    // alternates, so using it directly would make the next() % 2 choice below a fixed pattern.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (size_t i = 0; i < count; ++i) {
        std::string s;
        int words = 3 + static_cast<int>(next() % 12);
        for (int w = 0; w < words; ++w) {
            // The 12 and 10 must match the lengths of the two arrays, or the index could run past
            // the end.
            s += (next() % 2) ? chinese[next() % 12] : english[next() % 10];
            // About a third of the words get no space after them, so scripts also meet without a
            // break.
            if (next() % 3) s += ' ';
        }
        s += std::to_string(i);  // every text distinct
        out.push_back(std::move(s));
    }
    return out;
}

const std::vector<std::string>& texts() {
    static const std::vector<std::string> t = mixedTexts(10000);
    return t;
}

void measureAll(gfx::TextMeasurer& m, const gfx::Font& font) {
    for (auto& t : texts()) benchmark::DoNotOptimize(m.sizeOfText(t, font, {200, 0}, gfx::LineBreakMode::WordWrap));
}

void BM_Measure10kMixedTextsCold(benchmark::State& state) {
    auto& m = gfx::TextMeasurer::current();
    auto font = gfx::Font::systemFontOfSize(15);
    for (auto _ : state) {
        // Clearing is kept off the clock, so only the measuring is counted.
        state.PauseTiming();
        m.clearCache();
        state.ResumeTiming();
        measureAll(m, *font);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(texts().size()));
}
BENCHMARK(BM_Measure10kMixedTextsCold)->Unit(benchmark::kMillisecond);

void BM_Measure10kMixedTextsCached(benchmark::State& state) {
    auto& m = gfx::TextMeasurer::current();
    auto font = gfx::Font::systemFontOfSize(15);
    m.clearCache();
    // An untimed pass fills the cache before the loop starts.
    measureAll(m, *font);
    for (auto _ : state) measureAll(m, *font);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(texts().size()));
}
BENCHMARK(BM_Measure10kMixedTextsCached)->Unit(benchmark::kMillisecond);

}  // namespace
