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
// table, which keeps its header.
// RLLoadMoreCollectionViewController (RLLoadMoreCollectionViewController.h):
// the grid's own paginator, made in configUI.
//
// Subclasses that override the scroll callbacks call the base. Main thread only.
#include <memory>

#include "app/shell/RLRefreshTableViewController.h"
#include "app/shell/RLTableViewController.h"
#include "app/widgets/RLPaginator.h"

class RLLoadMoreTableViewController : public RLTableViewController, public RLPaginatorDelegate {
public:
    static constexpr const char* kClassName = "RLLoadMoreTableViewController";
    ~RLLoadMoreTableViewController() override;
    std::string className() const override { return kClassName; }

    std::shared_ptr<RLPaginator> paginator;

    void loadView() override;
    void viewDidLoad() override;
    virtual bool hasMoreData() { return false; }
    virtual void loadMoreData() { loadData(); }
    void updateUIPaginator();
    void updateUI() override;
    void updateUIWithError(const core::Error* error, const std::string& message) override;
    // The full-screen indicator only for a list without further pages.
    bool shouldShowLoadingIndicator() override { return !hasMoreData(); }
    void paginatorLoadData() { loadMoreData(); }
    void paginatorDidLoadData();
    void paginatorTriggeredLoadNext() override { paginatorLoadData(); }

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
};

class RLRefreshLoadMoreTableViewController : public RLRefreshTableViewController, public RLPaginatorDelegate {
public:
    static constexpr const char* kClassName = "RLRefreshLoadMoreTableViewController";
    ~RLRefreshLoadMoreTableViewController() override;
    std::string className() const override { return kClassName; }

    std::shared_ptr<RLPaginator> paginator;

    void loadView() override;
    void viewDidLoad() override;
    virtual bool hasMoreData() { return false; }
    virtual void loadMoreData() { loadData(); }
    void updateUIPaginator();
    void updateUI() override;
    void updateUIWithError(const core::Error* error, const std::string& message) override;
    // Neither while a pull reloads nor while further pages exist.
    bool shouldShowLoadingIndicator() override {
        return RLRefreshTableViewController::shouldShowLoadingIndicator() && !hasMoreData();
    }
    void paginatorLoadData() { loadMoreData(); }
    void paginatorDidLoadData();
    void paginatorTriggeredLoadNext() override { paginatorLoadData(); }

    // The header first, then the footer.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
};
