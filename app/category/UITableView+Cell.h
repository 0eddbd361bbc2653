#pragma once
// The row a view inside a table belongs to (a button in a cell tells the
// screen which row was tapped).
#include <memory>
#include <optional>

#include "platform/ui/TableView.h"

namespace Cell {

// The index path of the row under the view's origin, converted into the
// table's coordinates (no view: the row at (0, 0)); nullopt when no row is there.
std::optional<ui::IndexPath> indexPathForView(const std::shared_ptr<ui::TableView>& table,
                                              const std::shared_ptr<ui::View>& view);
// The visible cell of that row, else nullptr.
std::shared_ptr<ui::TableViewCell> cellForView(const std::shared_ptr<ui::TableView>& table,
                                               const std::shared_ptr<ui::View>& view);

}  // namespace Cell
