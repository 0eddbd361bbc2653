/*
 * Finds the table row or cell that contains a given view by converting the view's origin into a
 * point in the table.
 */
#include "app/category/UITableView+Cell.h"

namespace Cell {

std::optional<ui::IndexPath> indexPathForView(const std::shared_ptr<ui::TableView>& table,
                                              const std::shared_ptr<ui::View>& view) {
    if (!table) return std::nullopt;
    gfx::Point p = view ? view->convertPointToView({0, 0}, table) : gfx::Point{0, 0};
    return table->indexPathForRowAtPoint(p);
}

std::shared_ptr<ui::TableViewCell> cellForView(const std::shared_ptr<ui::TableView>& table,
                                               const std::shared_ptr<ui::View>& view) {
    auto indexPath = indexPathForView(table, view);
    // A null table already gave nullopt above, so it is not dereferenced here.
    return indexPath ? table->cellForRowAtIndexPath(*indexPath) : nullptr;
}

}  // namespace Cell
