#pragma once
// What the people lists share: the nib of a screen that is one table filling
// its view, the measure the older lists page on, and the user a list made
// by name is handed by id. Main loop only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ClassRegistry.h"

namespace ui {
class ScrollView;
class TableView;
class TableViewCell;
}  // namespace ui
class OstraUserInfo;

namespace PeopleList {

// Registers the nib `name` once: a view of the screen's size below the bars
// and a clear, separator-less table filling it; `assign` hands the table to
// the nib's owner.
void registerTableNib(const std::string& name,
                      std::function<void(const ui::Value& owner, const std::shared_ptr<ui::TableView>& table)> assign);

// How far the content's end lies below the bottom of the frame: negative
// once the list is dragged past its end (contentSize.height - offset.y -
// frame.height; the insets are not counted).
double spaceBelowEnd(const ui::ScrollView& list);

// Whether `cell` is one of the table's visible cells.
bool isVisibleCell(ui::TableView& table, const std::shared_ptr<ui::TableViewCell>& cell);

// A user with only this id, for screens opened by name with "userId".
std::shared_ptr<OstraUserInfo> userWithId(uint64_t userId);

}  // namespace PeopleList
