#pragma once
// A newer screen with one table: the table's delegate and data source are
// the screen (set in viewDidLoad, cleared when the screen goes). Returning
// to the screen deselects the row that was tapped (animated); every
// appearance flashes the scroll indicators. Without overrides the table is
// empty (0 rows; a missing cell is the platform's plain cell).
//
// The table: a scene that builds its own view sets `tableView` in loadView;
// otherwise loadView gives the screen a plain table filling its view.
// Subclasses answer the data-source methods, dequeue their cells by the
// cell class's reuse identifier and call the base in the life-cycle steps.
//
// Main thread only.
#include <memory>

#include "app/shell/RLViewController.h"
#include "platform/ui/TableView.h"

class RLTableViewController : public RLViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "RLTableViewController";
    ~RLTableViewController() override;
    std::string className() const override { return kClassName; }

    // The screen's table (it belongs to the view tree).
    std::weak_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::TableView> table() const { return tableView.lock(); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
};
