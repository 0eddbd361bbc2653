#pragma once
// A screen whose view is a table, with the controller as the table's data
// source and delegate. Subclasses override the data source and delegate
// methods they need (the defaults give an empty table). The table loads its
// data on first use; each appearance deselects the selected rows unless
// clearsSelectionOnViewWillAppear is off. Main thread only.
#include <memory>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace ui {

class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    explicit TableViewController(TableViewStyle style = TableViewStyle::Plain) : style_(style) {}
    static std::shared_ptr<TableViewController> create(TableViewStyle style = TableViewStyle::Plain) {
        return std::make_shared<TableViewController>(style);
    }
    std::string className() const override { return "TableViewController"; }

    // Loads the view when needed. nullptr when the view was replaced by a non-table.
    std::shared_ptr<TableView> tableView();
    // Replaces the view (and becomes the new table's data source and delegate).
    void setTableView(const std::shared_ptr<TableView>& table);
    TableViewStyle style() const { return style_; }
    bool clearsSelectionOnViewWillAppear = true;

    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);

    void loadView() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(TableView&, int) override { return 0; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) override { return nullptr; }

private:
    TableViewStyle style_;
    bool editing_ = false;
};

}  // namespace ui
