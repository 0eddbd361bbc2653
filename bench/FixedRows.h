// The baseline of the benchmarks that lay out a screen's table: a bare table
// of as many rows of one height, plain cells, nothing else.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <benchmark/benchmark.h>

#include "bench/RatioRows.h"
#include "platform/ui/TableView.h"

namespace rlbench {

class FixedRows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    FixedRows(int rows, double height) : rows(rows), height(height) {}
    int rows = 0;
    double height = 44;
    int numberOfRowsInSection(ui::TableView&, int) override { return rows; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath&) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        return cell ? cell : std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
    }
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return height; }
};

// Times reloading and laying out every row of `table` against a bare table
// of its frame and row count (rows `height` high) added to `host`;
// `beforeRound` runs untimed before each of `table`'s rounds, `timedPrepare`
// timed with it (the work that makes the table's data). Reports the ratio
// and the row count.
inline void layOutAgainstFixedRows(benchmark::State& state, ui::TableView& table, ui::View& host, double height,
                                   const std::function<void()>& beforeRound = {},
                                   const std::function<void()>& timedPrepare = {}) {
    int rows = 0;
    for (int s = 0; s < table.numberOfSections(); ++s) rows += table.numberOfRowsInSection(s);
    // A table that has not taken its data yet would time nothing.
    if (rows == 0) {
        state.SkipWithError("the table shows no rows: nothing would be laid out");
        return;
    }
    auto fixed = std::make_shared<FixedRows>(rows, height);
    auto bare = ui::TableView::create(table.frame());
    bare->setDataSource(fixed);
    bare->setDelegate(fixed);
    host.addSubview(bare);
    Sides sides;
    for (auto _ : state) {
        auto start = Clock::now();
        bare->reloadData();
        bare->layoutIfNeeded();
        benchmark::DoNotOptimize(bare->contentSize().height);
        sides.baseline += secondsSince(start);

        if (beforeRound) beforeRound();
        start = Clock::now();
        if (timedPrepare) timedPrepare();
        table.reloadData();
        table.layoutIfNeeded();
        benchmark::DoNotOptimize(table.contentSize().height);
        const double work = secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
    }
    sides.report(state);
    state.counters["rows"] = rows;
    bare->removeFromSuperview();
}

}  // namespace rlbench
