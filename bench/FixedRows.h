// A bare table's data: `rows` rows of one height, plain cells, nothing
// else: the baseline of the benchmarks that lay out a screen's table.
#pragma once

#include <memory>
#include <optional>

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

}  // namespace rlbench
