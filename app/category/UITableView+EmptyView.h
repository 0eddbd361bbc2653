#pragma once
// An empty-list picture for tables: after a reload, a table whose data
// source has one section without rows (or no sections) shows the picture
// and cannot be dragged; otherwise the picture goes and dragging comes back.
// Main thread only.
#include <memory>

#include "platform/ui/TableView.h"

namespace EmptyView {

// Reloads, then decides: more than one section, or rows in the last
// section, is not empty. Empty: a new background view with the picture at
// ((320 - width) / 2, 100) and dragging off. Not empty: no background
// view, dragging on. Answers whether the table counted as empty.
bool reloadDataWithEmptyImg(const std::shared_ptr<ui::TableView>& table, const ui::ImagePtr& image);

}  // namespace EmptyView
