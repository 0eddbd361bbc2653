// A point's review list of 1,000 reviews (50 pages of 20), each row beside
// its baseline from the same iterations (`ratio` = work / baseline):
//   reading: the 50 answers read into RLReviews as the list reads its pages
//     (RLDestinationList's page reader), against parsing the same texts as
//     JSON alone;
//   laying out: the list's whole table (1,000 review rows of their own
//     heights) reloaded and laid out, against a bare table of as many rows of
//     one height.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/destination/RLDestinationList.h"
#include "app/model/RLReview.h"
#include "app/place/PlaceClasses.h"
#include "app/place/RLDestinationReviewListViewController.h"
#include "app/shell/RLNavigationController.h"
#include "bench/FixedRows.h"
#include "bench/RatioRows.h"
#include "platform/core/Json.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using rlbench::Clock;
using rlbench::ratioRow;
using rlbench::secondsSince;
using rlbench::Sides;

// Pages times rows gives the 1,000 reviews of both benchmarks. The two constants also set the
// paging offsets, so changing either changes the ids and every next_start.
constexpr int kPOIReviewPages = 50;
constexpr int kPOIReviewsPerPage = 20;

// Builds the answers as texts, so that parsing them is part of what gets timed. Each page names
// the offset of the next, 20 after the first page and 980 after the 49th; the 50th carries null
// instead.
std::vector<std::string> poiReviewPages() {
    std::vector<std::string> pages;
    for (int p = 0; p < kPOIReviewPages; ++p) {
        Json tips = Json::array();
        for (int i = 0; i < kPOIReviewsPerPage; ++i) {
            // Numbers the reviews across pages, and every varying field derives from it. Page 2,
            // row 5 gives n = 45: id 46, rating 3.0, no filler since 45 % 9 is 0, and a null
            // trip_id since 45 divides by 3.
            const int n = p * kPOIReviewsPerPage + i;
            tips.push_back({{"id", n + 1},
                            {"rating", 0.5 * (1 + n % 10)},
                            {"content", "Review " + std::to_string(n) + ": the cellar is worth the stairs" +
                                            std::string(static_cast<size_t>(n % 9) * 11, 'x') + "."},
                            {"liked", n % 4 == 0},
                            {"liked_count", n % 50},
                            {"trip_id", n % 3 ? Json(1000 + n) : Json(nullptr)},
                            {"user", {{"id", 3 + n % 20}, {"name", "traveller" + std::to_string(n % 20)}}},
                            {"datetime", "2026-06-01 12:30:00"}});
        }
        pages.push_back(core::toCompactJson(
            Json{{"tips", tips}, {"next_start", p + 1 < kPOIReviewPages ? Json((p + 1) * kPOIReviewsPerPage) : Json(nullptr)}}));
    }
    return pages;
}

void BM_POIReviewsRead50Pages(benchmark::State& state) {
    rltest::TempHome home;
    const auto pages = poiReviewPages();
    Sides sides;
    size_t made = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        std::vector<std::shared_ptr<RLReview>> reviews;
        for (const auto& text : pages) {
            auto parsed = core::parseJson(text);
            // The list gathered so far is moved in and comes back as page.items, so the pointers
            // of earlier pages need not be copied again for each page. A text that fails to parse
            // is read as a null Json.
            auto page = RLDestinationList::readReviewPage(parsed.ok() ? *parsed : Json(), std::move(reviews));
            reviews = std::move(page.items);
        }
        // Taken before the baseline starts, so only the reading counts as the iteration's time.
        // The reviews themselves are freed at the end of the loop body, outside both measured
        // spans.
        const double work = secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
        made = reviews.size();
        start = Clock::now();
        for (const auto& text : pages) {
            auto bare = core::parseJson(text);
            // Keeps the compiler from dropping a parse whose result is otherwise unused, which
            // would make the baseline too cheap.
            benchmark::DoNotOptimize(bare);
        }
        sides.baseline += secondsSince(start);
    }
    sides.report(state);
    state.counters["reviews"] = double(made);
}
BENCHMARK(BM_POIReviewsRead50Pages)->Apply(ratioRow);

void BM_POIReviewsLayOutAllRows(benchmark::State& state) {
    rltest::TempHome home;
    ui::Application::sharedApplication()->launch();
    registerPlaceClasses();
    auto window = ui::Window::create();
    auto nav = RLNavigationController::create(ui::ViewController::create());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto list = RLDestinationReviewListViewController::create();
    (void)list->view();
    // The list's view goes straight onto the window, over the navigation controller's, instead of
    // being pushed.
    window->addSubview(list->view());
    std::vector<std::shared_ptr<RLReview>> reviews;
    for (const auto& text : poiReviewPages()) {
        auto parsed = core::parseJson(text);
        reviews = RLDestinationList::readReviewPage(parsed.ok() ? *parsed : Json(), std::move(reviews)).items;
    }
    // The reviews are set directly on the controller, then shown, laid out and drained, so the
    // table is already filled before measuring begins.
    list->reviews = std::move(reviews);
    list->updateUI();
    window->layoutIfNeeded();
    rltest::drain();
    rlbench::layOutAgainstFixedRows(state, *list->table(), *window, 110);
}
BENCHMARK(BM_POIReviewsLayOutAllRows)->Apply(ratioRow);

}  // namespace
