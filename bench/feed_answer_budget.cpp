// Answers parsed under the budget of their kind (ostraParseAnswer, what both
// request stacks do for every answer) against the plain parse of the same
// text, each row beside its baseline from the same iterations
// (`ratio` = budgeted / plain):
//   a feed page: 1,000 rows of a user, a photo and two comments;
//   a track: 50,000 rows of nine numbers and texts;
//   hostile: 300,000 empty objects, which the budget of a page refuses
//     after 200,000 values (the plain parse takes them all).
#include <string>

#include <benchmark/benchmark.h>

#include "app/net/OstraAnswerKind.h"
#include "bench/RatioRows.h"

namespace {

using rlbench::Clock;
using rlbench::secondsSince;

std::string budgetFeedText() {
    Json items = Json::array();
    for (int i = 0; i < 1000; ++i) {
        Json comments = Json::array();
        for (int c = 0; c < 2; ++c)
            comments.push_back({{"id", i * 10 + c}, {"text", "Lovely light on the water this morning."},
                                {"user", {{"id", 7 + c}, {"name", "Lin"}, {"avatar", "http://a.example.com/7.jpg"}}}});
        items.push_back({{"type", 4},
                         {"id", i},
                         {"text", "Morning by the river, then tea in the old garden."},
                         {"photo", "http://photos.example.com/p/" + std::to_string(i) + ".jpg"},
                         {"location", {{"lat", 29.6 + i * 1e-4}, {"lng", 91.1}}},
                         {"likes_count", i % 11},
                         {"user", {{"id", 100 + i % 40}, {"name", "Traveller"}}},
                         {"comments", comments}});
    }
    return Json{{"items", items}}.dump();
}

std::string budgetTrackText() {
    Json rows = Json::array();
    for (int i = 0; i < 50000; ++i)
        rows.push_back({100000 + i, 91.1 + i * 1e-5, 29.6 + i * 1e-5, 91.09 + i * 1e-5, 29.59 + i * 1e-5, "", "",
                        1400000000 + i * 10, 0});
    return Json{{"trackpoints", rows}}.dump();
}

std::string budgetHostileText() {
    std::string text = "[";
    for (int i = 0; i < 300000; ++i) text += i ? ",{}" : "{}";
    return text + "]";
}

void parseAnswerBothWays(benchmark::State& state, const std::string& text, OstraAnswerKind kind) {
    rlbench::Sides sides;
    bool refused = false;
    for (auto _ : state) {
        auto start = Clock::now();
        auto budgeted = ostraParseAnswer(text, kind);
        refused = !budgeted.ok();
        budgeted = Json();
        const double work = secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);

        start = Clock::now();
        auto plain = core::parseJson(text);
        benchmark::DoNotOptimize(plain->size());
        plain = Json();
        sides.baseline += secondsSince(start);
    }
    sides.report(state);
    state.counters["refused"] = refused ? 1 : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_AnswerBudgetFeedPage(benchmark::State& state) {
    static const std::string text = budgetFeedText();
    parseAnswerBothWays(state, text, OstraAnswerKind::Page);
}
BENCHMARK(BM_AnswerBudgetFeedPage)->Apply(rlbench::ratioRow);

void BM_AnswerBudgetTrack(benchmark::State& state) {
    static const std::string text = budgetTrackText();
    parseAnswerBothWays(state, text, OstraAnswerKind::Track);
}
BENCHMARK(BM_AnswerBudgetTrack)->Apply(rlbench::ratioRow);

void BM_AnswerBudgetHostilePage(benchmark::State& state) {
    static const std::string text = budgetHostileText();
    parseAnswerBothWays(state, text, OstraAnswerKind::Page);
}
BENCHMARK(BM_AnswerBudgetHostilePage)->Apply(rlbench::ratioRow);

}  // namespace
