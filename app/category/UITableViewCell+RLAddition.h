#pragma once
// The table that holds a cell, found once by walking up the cell's
// superviews and then kept with the cell (weakly: the cell does not keep
// its table). A cell first asked while in no table keeps that answer.
// Main thread only.
#include <memory>

#include "platform/ui/TableView.h"

namespace RLAddition {

// The kept table, found on the first request; nullptr when none.
std::shared_ptr<ui::TableView> tableView(const std::shared_ptr<ui::TableViewCell>& cell);
// Keeps `table` (nullptr keeps "none") as the cell's answer.
void settableView(const std::shared_ptr<ui::TableViewCell>& cell, const std::shared_ptr<ui::TableView>& table);
// The nearest table among the cell's superviews, now.
std::shared_ptr<ui::TableView> get_tableView(const std::shared_ptr<ui::TableViewCell>& cell);

}  // namespace RLAddition
