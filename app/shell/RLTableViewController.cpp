/*
 * Keeps a screen and its table tied together through the life cycle. loadView supplies the table,
 * viewDidLoad then wires the screen to it, and the destructor unwires it in case the table
 * outlives the screen. The table is held weakly, so the steps that use it lock it first and skip
 * their work when it has gone.
 */
#include "app/shell/RLTableViewController.h"

RLTableViewController::~RLTableViewController() {
    if (auto t = table()) {
        t->setDataSource(nullptr);
        t->setDelegate(nullptr);
    }
}

void RLTableViewController::loadView() {
    RLViewController::loadView();
    if (table()) return;
    auto root = view();
    auto t = ui::TableView::create(root->bounds());
    t->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    root->addSubview(t);
    // root owns the table as its subview; this weak reference alone would not keep it alive past
    // the end of the method.
    tableView = t;
}

void RLTableViewController::viewDidLoad() {
    RLViewController::viewDidLoad();
    if (auto t = table()) {
        t->setDelegate(sharedAs<RLTableViewController>());
        t->setDataSource(sharedAs<RLTableViewController>());
    }
}

void RLTableViewController::viewWillAppear(bool animated) {
    RLViewController::viewWillAppear(animated);
    if (auto t = table()) {
        if (auto selected = t->indexPathForSelectedRow()) t->deselectRowAtIndexPath(*selected, true);
    }
}

void RLTableViewController::viewDidAppear(bool animated) {
    RLViewController::viewDidAppear(animated);
    if (auto t = table()) t->flashScrollIndicators();
}

int RLTableViewController::numberOfRowsInSection(ui::TableView& table, int section) {
    (void)table, (void)section;
    return 0;
}

std::shared_ptr<ui::TableViewCell> RLTableViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                const ui::IndexPath& indexPath) {
    (void)table, (void)indexPath;
    return nullptr;
}
