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
#include "app/model/OstraWaypoint.h"
#include "app/shell/RLNavigationController.h"
#include "bench/RatioRows.h"
#include "platform/core/Json.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

constexpr int kItems = 1000;

// A feed page as a place's feed answers: photos, notes of a line or two,
// counts and two latest comments on every third.
std::string feedText() {
    Json feeds = Json::array();
    for (int i = 0; i < kItems; ++i) {
        Json user = {{"id", 100 + i % 40}, {"name", "Traveller " + std::to_string(i % 40)},
                     {"avatar_m", "http://127.0.0.1:1/a.png"}, {"relationship", 1}};
        Json w = {{"id", i + 1},
                  {"trip_id", 5000 + i / 10},
                  {"text", i % 2 ? "Morning by the river, then tea in the old garden." : "Rain."},
                  {"date_added", 1401696000 + i * 600},
                  {"timezone", "Asia/Tokyo"},
                  {"comments", i % 3 ? 0 : 7},
                  {"recommendations", i % 11},
                  {"user", user},
                  {"city", "Kyoto"},
                  {"country", "JP"},
                  {"photo", "http://127.0.0.1:1/p.jpg"},
                  {"photo_info", {{"w", 580}, {"h", 380 + (i % 5) * 40}}}};
        if (i % 3 == 0)
            w["comments_content"] = {{{"id", 1}, {"comment", "Lovely light."}, {"user", user}},
                                     {{"id", 2}, {"comment", "Where is this?"}, {"user", user}}};
        feeds.push_back({{"type", 4}, {"waypoint", w}});
    }
    return core::toCompactJson({{"feeds", feeds}, {"next_start", 0}});
}

std::vector<std::shared_ptr<RLFeedItem>> itemsOf(const Json& answer) {
    std::vector<std::shared_ptr<RLFeedItem>> items;
    for (const Json& entry : core::arrayValue(answer, "feeds")) {
        const Json* waypoint = entry.is_object() ? core::field(entry, "waypoint") : nullptr;
        if (!waypoint || !waypoint->is_object()) continue;
        auto item = std::make_shared<RLFeedItem>();
        item->type = static_cast<RLFeedItemType>(core::intValue(entry, "type", 4));
        item->waypoint = OstraWaypoint::waypointFromDict(*waypoint);
        item->user = item->waypoint->userInfo;
        items.push_back(std::move(item));
    }
    return items;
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

// The feed list base showing given items (no network).
class HostFeed : public RLFeedViewController {
public:
    std::string className() const override { return "HostFeed"; }
};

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
    auto feed = HostFeed::initWithNibName<HostFeed>(RLFeedViewController::kNibName);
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
