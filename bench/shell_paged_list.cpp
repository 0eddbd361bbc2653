// Simulated drags over a 1,000-row paged list with the pull-to-refresh
// header (RLRefreshLoadMoreTableViewController: header, footer and their
// scroll callbacks on every step), against its baseline from the same run:
// the same drags over a bare table of the same rows. Each iteration drags
// down the list in 400-point strokes, once past its end (the paged list asks
// for its next page, which arrives at once), and back to the top.
#include <benchmark/benchmark.h>

#include "app/shell/RLLoadMoreTableViewController.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

constexpr int kRows = 1000;

// The rows' texts, for both lists.
class ThousandRows : public ui::TableViewDataSource {
public:
    int numberOfRowsInSection(ui::TableView&, int) override { return kRows; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& p) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row", p);
        cell->textLabel()->setText("Trip " + std::to_string(p.row + 1));
        return cell;
    }
};

class PagedThousand : public RLRefreshLoadMoreTableViewController {
public:
    static constexpr const char* kClassName = "PagedThousand";
    std::string className() const override { return kClassName; }
    ThousandRows rows;
    int pages = 0;
    void viewDidLoad() override {
        RLRefreshLoadMoreTableViewController::viewDidLoad();
        table()->registerClass<ui::TableViewCell>("row");
    }
    bool hasMoreData() override { return true; }
    void loadData() override {
        RLRefreshLoadMoreTableViewController::loadData();
        updateUI();
    }
    void loadMoreData() override {
        ++pages;
        updateUI();
    }
    int numberOfRowsInSection(ui::TableView& t, int s) override { return rows.numberOfRowsInSection(t, s); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& p) override {
        return rows.cellForRowAtIndexPath(t, p);
    }
};

void dragThrough(ui::TableView& table) {
    table.setContentOffset({0, 0});
    for (int stroke = 0; stroke < 20; ++stroke) {
        table.drag({0, -400});
        table.finishDecelerating();
    }
    table.setContentOffset(table.maximumContentOffset());
    table.drag({0, -40});  // past the end
    table.finishDecelerating();
    table.setContentOffset({0, 0});
}

struct Stage {
    rltest::TempHome home;
    std::shared_ptr<ui::Window> window = ui::Window::create();
    Stage() {
        ui::Screen::mainScreen().usePhone();
        ui::Application::sharedApplication()->launch();
        window->makeKeyAndVisible();
    }
};

void BM_PagedListDrags1000Rows(benchmark::State& state) {
    static const bool registered = [] {
        shell::registerShellClasses();
        shell::registerNewerScreen<PagedThousand>(PagedThousand::kClassName);
        return true;
    }();
    (void)registered;
    Stage stage;
    auto list = RLViewController::create<PagedThousand>();
    auto nav = RLNavigationController::create(list);
    stage.window->setRootViewController(nav);
    rltest::drain();
    stage.window->layoutIfNeeded();
    auto table = list->table();
    for (auto _ : state) dragThrough(*table);
    state.counters["pages"] = double(list->pages) / double(state.iterations());
}
BENCHMARK(BM_PagedListDrags1000Rows)->Unit(benchmark::kMicrosecond);

void BM_PagedListDrags1000Rows_Baseline_BareTable(benchmark::State& state) {
    Stage stage;
    auto rows = std::make_shared<ThousandRows>();
    auto screen = ui::ViewController::create();
    auto nav = ui::NavigationController::create(screen);
    stage.window->setRootViewController(nav);
    rltest::drain();
    auto table = ui::TableView::create(screen->view()->bounds());
    table->registerClass<ui::TableViewCell>("row");
    table->setDataSource(rows);
    screen->view()->addSubview(table);
    stage.window->layoutIfNeeded();
    for (auto _ : state) dragThrough(*table);
}
BENCHMARK(BM_PagedListDrags1000Rows_Baseline_BareTable)->Unit(benchmark::kMicrosecond);

}  // namespace
