// A place's tips list with 1,000 tips, each row beside its baseline from the
// same iterations (`ratio` = work / baseline):
//   heights: heightWithTip of every tip (its text measured and its tags
//     sized), against measuring the bare texts at the same width and font;
//   laying out: the list's whole table (1,000 tip rows of their own heights)
//     reloaded and laid out, against a bare table of as many rows of one
//     height.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/model/RLReview.h"
#include "app/model/RLTipTag.h"
#include "app/place/PlaceClasses.h"
#include "app/place/RLDestinationPlaceTipsViewController.h"
#include "app/place/RLTipCell.h"
#include "app/shell/RLNavigationController.h"
#include "bench/FixedRows.h"
#include "bench/RatioRows.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using rlbench::Clock;
using rlbench::ratioRow;
using rlbench::secondsSince;
using rlbench::Sides;

constexpr int kBenchTips = 1000;

std::vector<std::shared_ptr<RLReview>> benchTips() {
    std::vector<std::shared_ptr<RLReview>> tips;
    for (int i = 0; i < kBenchTips; ++i) {
        Json json = {{"id", i + 1},
                     {"content", "Tip " + std::to_string(i) + ": book a table downstairs" +
                                     std::string(static_cast<size_t>(i % 7) * 12, 'x') + " on weekends."},
                     {"liked_count", i % 40},
                     {"datetime", "2026-06-01 12:30:00"},
                     {"user", {{"id", 3 + i % 20}, {"name", "traveller" + std::to_string(i % 20)}}}};
        auto tip = RLReview::createWithData(json);
        if (i % 3 == 0) tip->tags = {RLTipTag::tipTagWithType(4 + i % 8, std::nullopt)};
        if (i % 5 == 0) tip->othertags = {RLTipTag::tipTagWithType(-1, "own tag " + std::to_string(i % 9))};
        tips.push_back(tip);
    }
    return tips;
}

void BM_TipHeightsOfEveryRow(benchmark::State& state) {
    rltest::TempHome home;
    const auto tips = benchTips();
    const auto font = gfx::Font::systemFontOfSize(RLTipCell::kTextFontSize);
    Sides sides;
    double total = 0;
    for (auto _ : state) {
        gfx::TextMeasurer::current().clearCache();
        auto start = Clock::now();
        for (const auto& tip : tips)
            total += gfx::TextMeasurer::current()
                         .sizeOfText(*tip->text, *font, {RLTipCell::kTextWidth, 0}, gfx::LineBreakMode::WordWrap)
                         .height;
        sides.baseline += secondsSince(start);

        gfx::TextMeasurer::current().clearCache();
        start = Clock::now();
        for (const auto& tip : tips) total += RLTipCell::heightWithTip(tip);
        const double work = secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
    }
    benchmark::DoNotOptimize(total);
    sides.report(state);
    state.counters["tips"] = double(tips.size());
}
BENCHMARK(BM_TipHeightsOfEveryRow)->Apply(ratioRow);

void BM_TipsLayOutAllRows(benchmark::State& state) {
    rltest::TempHome home;
    ui::Application::sharedApplication()->launch();
    registerPlaceClasses();
    auto window = ui::Window::create();
    auto nav = RLNavigationController::create(ui::ViewController::create());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto list = RLDestinationPlaceTipsViewController::create();
    (void)list->view();
    window->addSubview(list->view());
    list->tips = benchTips();
    list->updateUI();
    window->layoutIfNeeded();
    rltest::drain();
    rlbench::layOutAgainstFixedRows(state, *list->tableView, *window, 140);
}
BENCHMARK(BM_TipsLayOutAllRows)->Apply(ratioRow);

}  // namespace
