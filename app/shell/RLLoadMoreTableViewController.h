#pragma once
// Paged lists: the paging footer (RLPaginator) wired to the screen's cycle.
// A concrete list answers three questions and reloads its rows in updateUI:
//   hasMoreData    is there another page (the footer shows while it is);
//   loadMoreData   request the next page (the base calls loadData);
//   loadData       request the first page (call the base first: it shows
//                  the full-screen indicator while hasMoreData is false).
// After a page it calls updateUI, after a failure updateUIWithError; both
// end the footer's loading and decide again whether it shows.
//
// RLLoadMoreTableViewController: the footer is the table's footer view. The
// scene gives it (`paginator`, set in loadView with its tableView and
// delegate); without one the base makes it for its table. Its visibility is
// decided in viewDidLoad, before configUI.
// RLRefreshLoadMoreTableViewController: the same on the pull-to-refresh
// table, which keeps its header (and shows no full-screen indicator while a
// pull reloads).
// RLLoadMoreCollectionViewController (RLLoadMoreCollectionViewController.h):
// the grid's own paginator, made in configUI.
//
// Subclasses that override the scroll callbacks call the base. Main thread only.
#include "app/shell/RLPagedList.h"
#include "app/shell/RLRefreshTableViewController.h"
#include "app/shell/RLTableViewController.h"

class RLLoadMoreTableViewController : public RLPagedList<RLTableViewController> {
public:
    static constexpr const char* kClassName = "RLLoadMoreTableViewController";
    std::string className() const override { return kClassName; }
    void loadView() override;
    void viewDidLoad() override;
};

class RLRefreshLoadMoreTableViewController : public RLPagedList<RLRefreshTableViewController> {
public:
    static constexpr const char* kClassName = "RLRefreshLoadMoreTableViewController";
    std::string className() const override { return kClassName; }
    void loadView() override;
    void viewDidLoad() override;
};
