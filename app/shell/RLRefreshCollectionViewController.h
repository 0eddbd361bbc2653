#pragma once
// A grid screen with the pull-to-refresh header above its first item: the
// twin of RLRefreshTableViewController (see there). Pulling marks the
// screen reloading and calls loadData (which then shows no loading
// indicator); the subclass's request ends in updateUI or updateUIWithError,
// both of which let the header spring back. The last refresh date is kept
// per screen class, only when a load brought data.
//
// Subclasses that override the scroll callbacks call the base. Main thread only.
#include <memory>
#include <optional>

#include "app/shell/RLCollectionViewController.h"
#include "app/shell/RLReloadDate.h"
#include "app/widgets/PULRefreshTableHeaderView.h"

class RLRefreshCollectionViewController : public RLCollectionViewController, public PULRefreshTableHeaderDelegate {
public:
    static constexpr const char* kClassName = "RLRefreshCollectionViewController";
    ~RLRefreshCollectionViewController() override;
    std::string className() const override { return kClassName; }

    std::shared_ptr<PULRefreshTableHeaderView> refreshView;
    bool isReloading = false;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void updateUI() override;
    void updateUIWithError(const core::Error* error, const std::string& message) override;
    void loadData() override;
    // No full-screen indicator while a pull reloads.
    bool shouldShowLoadingIndicator() override { return !isReloading; }

    void refreshHeaderLoadData();
    void refreshHeaderDidLoadData(RLRefreshResult result = RLRefreshResult::NoData);
    // The class name of the screen.
    std::string refreshHeaderLastUpdatedKey() const;
    core::Date reloadedDate() { return reloadedDate_.get(refreshHeaderLastUpdatedKey()); }
    void setReloadedDate(core::Date date) { reloadedDate_.set(refreshHeaderLastUpdatedKey(), date); }

    // PULRefreshTableHeaderDelegate
    void pulRefreshTableHeaderDidTriggerRefresh(PULRefreshTableHeaderView& header) override;
    bool pulRefreshTableHeaderDataSourceIsLoading(PULRefreshTableHeaderView& header) override;
    bool respondsToLastUpdated() const override { return true; }
    std::optional<core::Date> pulRefreshTableHeaderDataSourceLastUpdated(PULRefreshTableHeaderView& header) override;

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

private:
    RLReloadDate reloadedDate_;
    bool loadPending_ = false;
};
