#pragma once
// The base of every feed screen: a one-section table of feed items drawn
// by the feed cells (RLFeedCell.h), a pull-to-refresh header above the
// first row and a load-more row (OstraMoreCell, 40 high) after the last
// item while the paging cursor is not 0. Pages load through the older
// screen base's request cycle.
//
// The base knows no endpoint and no answer: a subclass names the paths of
// the first and the next page (relative to the API base, no leading "/"),
// reads each answer into items and the cursor, and names the picture shown
// while the table has no row:
//   loadModelURL / loadModelMoreURL / emptyContentImageName
//   loadModelSucceed(response): set moreDataIndex, replace `feeds`, then
//                               call the base
//   loadMoreSucceed(response):  set moreDataIndex, append to `feeds`, then
//                               call the base
// Subclasses make the screen from the nib "RLFeedViewController" (a table
// filling the view): initWithNibName<MyFeed>(RLFeedViewController::kNibName).
//
// Every page that completes ends in modelDidLoad, success or failure: the
// header and the load-more row come to rest, the table reloads with the
// empty picture when it has no row (and cannot be dragged then), and the
// bottom inset is 3 with a further page, else 15. A failed page keeps the
// items and the cursor (the load-more row stays to try again); a failed
// first load leaves `feeds` none, so the next appearance tries again.
// loadMore cancels every request of the screen's accessor (a refresh in
// flight among them: it runs none of its blocks). The accessor carries only
// page requests: likes and follows of the rows go through their models.
//
// Heights are measured once per item and kept in it; every appearance
// measures the visible rows again (counts and comments changed elsewhere).
//
// Main loop only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/feed/RLFeedItem.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/RLTabBarController.h"
#include "app/widgets/OstraMoreCell.h"
#include "app/widgets/PULRefreshTableHeaderView.h"
#include "platform/ui/TableView.h"

class OstraJsonResponse;

class RLFeedViewController : public OstraViewControllerBase,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public PULRefreshTableHeaderDelegate,
                             public OstraMoreCellDelegate,
                             public RLTabBarStatusBarProtocol {
public:
    static constexpr const char* kNibName = "RLFeedViewController";
    static constexpr double kInsetWithMore = 3;
    static constexpr double kInsetAtEnd = 15;

    std::string className() const override { return "RLFeedViewController"; }
    // The nib every feed screen is made from (once per process).
    static void registerNib();

    // ---- State ----
    // None until a first page arrived; empty: loaded, nothing to show.
    std::optional<std::vector<std::shared_ptr<RLFeedItem>>> feeds;
    // The cursor of the next page; 0: no further page.
    uint64_t moreDataIndex = 0;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<PULRefreshTableHeaderView> refreshView;
    std::shared_ptr<OstraMoreCell> moreCell;
    bool isLoading = false;
    std::optional<core::Date> lastUpdateDate;

    // ---- Hooks ----
    virtual std::optional<std::string> loadModelURL() { return std::nullopt; }
    virtual std::optional<std::string> loadModelMoreURL() { return std::nullopt; }
    virtual std::optional<std::string> emptyContentImageName() { return std::nullopt; }
    // The base clears isLoading and stamps lastUpdateDate.
    virtual void loadModelSucceed(const std::shared_ptr<OstraJsonResponse>& response);
    virtual void loadMoreSucceed(const std::shared_ptr<OstraJsonResponse>& response);

    // ---- Operations ----
    bool isModelLoaded() override { return feeds.has_value(); }
    bool hasMoreData() const { return moreDataIndex != 0; }
    void loadModel() override;
    void loadMore();
    void modelDidLoad() override;
    virtual void loadFailed();
    // Measures and draws the visible rows again.
    void reloadTableForVisibleCells();
    // The table to offset zero, animated.
    void scrollViewSrollToTop() override;
    // The item of a row; nullptr for the load-more row and beyond.
    std::shared_ptr<RLFeedItem> itemAtRow(int row) const;

    // ---- Platform steps ----
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // ---- Table ----
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    // ---- Header and load-more row ----
    void pulRefreshTableHeaderDidTriggerRefresh(PULRefreshTableHeaderView& header) override;
    bool pulRefreshTableHeaderDataSourceIsLoading(PULRefreshTableHeaderView& header) override;
    bool respondsToLastUpdated() const override { return true; }
    std::optional<core::Date> pulRefreshTableHeaderDataSourceLastUpdated(PULRefreshTableHeaderView& header) override;
    void moreCellDidTriggerLoadMore() override;

private:
    // Builds and starts the request of one page.
    void requestPage(const std::optional<std::string>& path, bool more);
    bool moreCellIsVisible();
};
