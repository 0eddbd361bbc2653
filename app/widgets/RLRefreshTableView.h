#pragma once
// A table that carries its own pull-to-refresh header and load-more row
// and reports both to a delegate. The owner shows moreCell() as the last
// row while more data exists and forwards the two scroll callbacks
// (scrollViewDidScroll, scrollViewDidEndDragging) to the table. refresh(force)
// refreshes on demand, or when the expiry date has passed.
//
// Make it with create(): the table is its own header's and row's delegate.
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "app/widgets/OstraMoreCell.h"
#include "app/widgets/PULRefreshTableHeaderView.h"
#include "platform/core/Date.h"
#include "platform/ui/TableView.h"

class RLRefreshTableView;

class RLRefreshTableViewDelegate {
public:
    virtual ~RLRefreshTableViewDelegate() = default;
    virtual void refreshTable(RLRefreshTableView& table) = 0;
    virtual void loadMoreDataTable(RLRefreshTableView& table) = 0;
};

class RLRefreshTableView : public ui::TableView, public PULRefreshTableHeaderDelegate, public OstraMoreCellDelegate {
public:
    // The header pulls the list this far down when a refresh is asked for.
    static constexpr double kManualRefreshOffset = -60;

    explicit RLRefreshTableView(const ui::Rect& frame = {});
    static std::shared_ptr<RLRefreshTableView> create(const ui::Rect& frame = {}) {
        return std::make_shared<RLRefreshTableView>(frame);
    }
    std::string className() const override { return "RLRefreshTableView"; }

    std::weak_ptr<RLRefreshTableViewDelegate> refreshTableViewDelegate;
    std::optional<core::Date> lastUpdateDate;
    bool loading = false;
    std::optional<core::Date> expireDate;
    const std::shared_ptr<OstraMoreCell>& moreCell() const { return moreCell_; }
    const std::shared_ptr<PULRefreshTableHeaderView>& refreshHeader() const { return refreshHeader_; }

    void setup();
    // Adds or takes away the header and the load-more row.
    void setupUIWithRefreshHeader(bool refreshHeader, bool loadMoreCell);
    // Pulls the list down and loads (with a header only).
    void refresh();
    // Nothing while loading; without `force` only once the expiry date has passed.
    void refresh(bool force);
    // The header springs back; after a load that brought data the last
    // update becomes now.
    void refreshFinish(RLRefreshResult result = RLRefreshResult::Loaded);
    void loadMoreFinish();

    // PULRefreshTableHeaderDelegate
    void pulRefreshTableHeaderDidTriggerRefresh(PULRefreshTableHeaderView& header) override;
    bool pulRefreshTableHeaderDataSourceIsLoading(PULRefreshTableHeaderView& header) override;
    bool respondsToLastUpdated() const override { return true; }
    std::optional<core::Date> pulRefreshTableHeaderDataSourceLastUpdated(PULRefreshTableHeaderView& header) override;
    // OstraMoreCellDelegate
    void moreCellDidTriggerLoadMore() override;

    // What the owner forwards.
    void scrollViewDidScroll(ui::ScrollView& scrollView);
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate);

private:
    bool moreCellIsVisible();
    std::shared_ptr<OstraMoreCell> moreCell_;
    std::shared_ptr<PULRefreshTableHeaderView> refreshHeader_;
};
