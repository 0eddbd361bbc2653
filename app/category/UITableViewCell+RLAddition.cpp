/*
 * Remembers for each cell which table holds it, so that the walk up the superviews is done once
 * and later requests read the side table.
 */
#include "app/category/UITableViewCell+RLAddition.h"

#include "app/category/AttachedValues.h"
#include "app/category/UIView+Hierarchy.h"

namespace RLAddition {

namespace {

// "key_tableView": the table kept for each cell that was asked.
AttachedValues<std::weak_ptr<ui::TableView>>& keptTables() {
    static AttachedValues<std::weak_ptr<ui::TableView>> table;
    return table;
}

}  // namespace

std::shared_ptr<ui::TableView> tableView(const std::shared_ptr<ui::TableViewCell>& cell) {
    if (!cell) return nullptr;
    // The entry's presence decides, not its content: a kept "none" or a table since destroyed
    // answers nullptr without a new search. Call settableView to change the answer.
    if (auto* kept = keptTables().get(cell.get())) return kept->lock();
    auto found = get_tableView(cell);
    settableView(cell, found);
    return found;
}

void settableView(const std::shared_ptr<ui::TableViewCell>& cell, const std::shared_ptr<ui::TableView>& table) {
    if (cell) keptTables().set(cell, table);
}

std::shared_ptr<ui::TableView> get_tableView(const std::shared_ptr<ui::TableViewCell>& cell) {
    if (!cell) return nullptr;
    return Hierarchy::ancestorView<ui::TableView>(cell->superview());
}

}  // namespace RLAddition
