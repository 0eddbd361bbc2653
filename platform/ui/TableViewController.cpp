/*
 * Makes the controller's view a table and wires the controller to it as data source and delegate.
 * loadView hands its table to setTableView, so a default table and one the app sets later get the
 * same wiring, which is in place before the view is set.
 */
#include "platform/ui/TableViewController.h"

#include "platform/ui/Window.h"

namespace ui {

std::shared_ptr<TableView> TableViewController::tableView() { return std::dynamic_pointer_cast<TableView>(view()); }

void TableViewController::setTableView(const std::shared_ptr<TableView>& table) {
    if (table) {
        table->setDataSource(sharedAs<TableViewController>());
        table->setDelegate(sharedAs<TableViewController>());
    }
    setView(table);
}

void TableViewController::loadView() {
    auto table = TableView::create(Screen::mainScreen().bounds(), style_);
    table->autoresizingMask = ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight;
    setTableView(table);
}

void TableViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    auto table = tableView();
    if (!table || !clearsSelectionOnViewWillAppear) return;
    // The loop runs over a returned list, so each deselection can shrink the table's own set.
    for (auto& ip : table->indexPathsForSelectedRows()) table->deselectRowAtIndexPath(ip, animated);
}

void TableViewController::setEditing(bool editing, bool animated) {
    editing_ = editing;
    if (auto table = tableView()) table->setEditing(editing, animated);
}

}  // namespace ui
