// A feed of 1,000 waypoints nearby (the feed rows of type 4), each row
// beside its baseline from the same iterations (`ratio` = work / baseline):
//   parsing: the answer's text into feed items (JSON, waypoints, their
//     users and latest comments) against parsing the same text as JSON alone;
//   measuring and laying out: every row measured afresh by the feed cells
//     (a reload of the list asks every height) and the list scrolled end to
//     end in 400-point strokes, against a bare table of fixed-height rows
//     reloaded and scrolled the same way.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/feed/FeedClasses.h"
#include "app/feed/RLFeedViewController.h"
#include "app/shell/RLNavigationController.h"
#include "bench/RatioRows.h"
#include "platform/core/Json.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/app/feed/SampleFeed.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

constexpr int kItems = 1000;

// A feed page as a place's feed answers: photos of several heights, notes of
// a line or two, counts, and two latest comments on every third.
std::string feedText() {
    std::vector<feedtest::Point> points;
    for (int i = 0; i < kItems; ++i)
        points.push_back({static_cast<uint64_t>(i + 1),
                          i % 2 ? "Morning by the river, then tea in the old garden." : "Rain.",
                          190 + (i % 5) * 20, i % 3 ? 0 : 7, i % 3 ? 0 : 2, i % 11, static_cast<uint64_t>(100 + i % 40)});
    return core::toCompactJson(feedtest::feedPage(points, 0));
}

std::vector<std::shared_ptr<RLFeedItem>> itemsOf(const Json& answer) {
    auto page = feedtest::SampleFeed::read(&answer);
    return page ? std::move(page->items) : std::vector<std::shared_ptr<RLFeedItem>>{};
}

void BM_FeedParse1000Items(benchmark::State& state) {
    rltest::TempHome home;
    const std::string text = feedText();
    rlbench::Sides sides;
    size_t made = 0;
    for (auto _ : state) {
        auto start = rlbench::Clock::now();
        auto parsed = core::parseJson(text);
        auto items = itemsOf(parsed.ok() ? *parsed : Json());
        const double work = rlbench::secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
        made = items.size();
        start = rlbench::Clock::now();
        auto bare = core::parseJson(text);
        benchmark::DoNotOptimize(bare);
        sides.baseline += rlbench::secondsSince(start);
    }
    sides.report(state);
    state.counters["items"] = double(made);
}
BENCHMARK(BM_FeedParse1000Items)->Apply(rlbench::ratioRow);

// Fixed rows for the baseline.
class FixedRows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    int numberOfRowsInSection(ui::TableView&, int) override { return kItems; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& p) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row", p);
        cell->textLabel()->setText("Waypoint " + std::to_string(p.row + 1));
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 320; }
};

void scrollThrough(ui::TableView& table) {
    table.setContentOffset({0, 0});
    while (table.contentOffset().y < table.maximumContentOffset().y) {
        table.drag({0, -400});
        table.finishDecelerating();
    }
    table.setContentOffset({0, 0});
}

void BM_FeedMeasureAndLayout1000Rows(benchmark::State& state) {
    rltest::TempHome home;
    ui::Screen::mainScreen().usePhone();
    ui::Application::sharedApplication()->launch();
    auto window = ui::Window::create();
    window->makeKeyAndVisible();
    registerFeedClasses();
    auto parsed = core::parseJson(feedText());
    // Items given: the list is loaded and asks for nothing.
    auto feed = feedtest::SampleFeed::create();
    feed->feeds = itemsOf(*parsed);
    auto nav = RLNavigationController::create(feed);
    window->setRootViewController(nav);
    rltest::drain();
    window->layoutIfNeeded();

    auto rows = std::make_shared<FixedRows>();
    auto bare = ui::TableView::create(feed->table->frame());
    bare->registerClass<ui::TableViewCell>("row");
    bare->setDataSource(rows);
    bare->setDelegate(rows);
    auto stage = ui::Window::create();
    stage->addSubview(bare);
    stage->layoutIfNeeded();

    rlbench::Sides sides;
    for (auto _ : state) {
        auto start = rlbench::Clock::now();
        for (auto& item : *feed->feeds) item->cachedRowHeight = 0;
        feed->table->reloadData();
        feed->table->layoutIfNeeded();
        scrollThrough(*feed->table);
        const double work = rlbench::secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
        start = rlbench::Clock::now();
        bare->reloadData();
        bare->layoutIfNeeded();
        scrollThrough(*bare);
        sides.baseline += rlbench::secondsSince(start);
    }
    sides.report(state);
    state.counters["content_height"] = feed->table->contentSize().height;
}
BENCHMARK(BM_FeedMeasureAndLayout1000Rows)->Apply(rlbench::ratioRow);

}  // namespace
