#pragma once
// An empty-list picture for tables: after a reload, a table whose data
// source has one section without rows (or no sections) shows the picture
// and cannot be dragged; otherwise the picture goes and dragging comes back.
// A picture alone says nothing to a reader, so a list can give a line of
// text that says what it lacks; it shows under the picture.
// Main thread only.
#include <memory>
#include <string>

#include "platform/ui/TableView.h"

namespace EmptyView {

// Reloads, then decides: more than one section, or rows in the last
// section, is not empty. Empty: a new background view with the picture at
// ((320 - width) / 2, 100) and, when `text` is not empty, the text centred
// in grey on as many lines as it needs, 12 pt under the picture (at 100
// without one), dragging off. Not empty: no background view, dragging on.
// Answers whether the table counted as empty.
bool reloadDataWithEmptyImg(const std::shared_ptr<ui::TableView>& table, const ui::ImagePtr& image,
                            const std::string& text = {});

// The background view an empty list shows, as above, for lists that decide
// themselves when they are empty.
std::shared_ptr<ui::View> emptyBackground(const ui::Rect& bounds, const ui::ImagePtr& image, const std::string& text);

}  // namespace EmptyView
