#pragma once
// A table screen with the pull-to-refresh header above its first row.
// Pulling runs the ordinary cycle: refreshHeaderLoadData marks the screen
// reloading and calls loadData (which then shows no loading indicator);
// the subclass's request ends in updateUI or updateUIWithError, and both
// end in refreshHeaderDidLoadData, which clears the reloading mark and lets
// the header spring back.
//
// The last refresh date is kept per screen class: in the user defaults
// under refreshHeaderLastUpdatedKey (the class name), shared by every
// instance of the class. It is stored only when a load succeeded (updateUI
// after loadData); the start-up updateUI, before any data, and a failed
// load leave the stored date alone. With nothing stored the header shows
// the current time (not written).
//
// Subclasses that override scrollViewDidScroll or scrollViewDidEndDragging
// call the base, or pulling stops working.
//
// Main thread only.
#include <memory>
#include <optional>

#include "app/shell/RLTableViewController.h"
#include "app/widgets/PULRefreshTableHeaderView.h"

// Whether the load that ended brought data (only then is its time kept).
enum class RLRefreshResult { NoData, Loaded };

class RLRefreshTableViewController : public RLTableViewController, public PULRefreshTableHeaderDelegate {
public:
    static constexpr const char* kClassName = "RLRefreshTableViewController";
    ~RLRefreshTableViewController() override;
    std::string className() const override { return kClassName; }

    std::shared_ptr<PULRefreshTableHeaderView> refreshView;
    bool isReloading = false;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void updateUI() override;
    void updateUIWithError(const core::Error* error, const std::string& message) override;
    void loadData() override;
    // True unless reloading.
    bool shouldShowLoadingIndicator() override { return !isReloading; }

    void refreshHeaderLoadData();
    // Clears the reloading mark, stores now as the last refresh when the
    // load brought data, and lets the header spring back.
    void refreshHeaderDidLoadData(RLRefreshResult result = RLRefreshResult::NoData);
    // The class name of the screen.
    std::string refreshHeaderLastUpdatedKey() const;
    // The date kept in the object, else the stored one, else now (kept in
    // the object, not stored).
    core::Date reloadedDate();
    // Keeps the date in the object and stores it under the key.
    void setReloadedDate(core::Date date);

    // PULRefreshTableHeaderDelegate
    void pulRefreshTableHeaderDidTriggerRefresh(PULRefreshTableHeaderView& header) override;
    bool pulRefreshTableHeaderDataSourceIsLoading(PULRefreshTableHeaderView& header) override;
    bool respondsToLastUpdated() const override { return true; }
    std::optional<core::Date> pulRefreshTableHeaderDataSourceLastUpdated(PULRefreshTableHeaderView& header) override;

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    // The deceleration flag is not passed on.
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

private:
    std::optional<core::Date> reloadedDate_;
    bool loadPending_ = false;
};
