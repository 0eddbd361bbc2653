#pragma once
// What the pull-to-refresh list and grid share (RLRefreshTableViewController.h
// tells how it behaves): the header above the first row, the reloading mark,
// the last refresh date per screen class, and the scroll callbacks that drive
// the header. `Base` is RLTableViewController or RLCollectionViewController.
//
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "app/shell/RLCollectionViewController.h"
#include "app/shell/RLReloadDate.h"
#include "app/shell/RLTableViewController.h"
#include "app/shell/ShellSupport.h"
#include "app/widgets/PULRefreshTableHeaderView.h"
#include "platform/core/ThreadCheck.h"

// The list a screen base shows.
inline std::shared_ptr<ui::ScrollView> listOf(const RLTableViewController& screen) { return screen.table(); }
inline std::shared_ptr<ui::ScrollView> listOf(const RLCollectionViewController& screen) { return screen.collection(); }

template <class Base>
class RLPullToRefresh : public Base, public PULRefreshTableHeaderDelegate {
public:
    ~RLPullToRefresh() override {
        if (refreshView) refreshView->delegate.reset();
    }

    std::shared_ptr<PULRefreshTableHeaderView> refreshView;
    bool isReloading = false;

    void viewDidLoad() override {
        Base::viewDidLoad();
        auto list = listOf(*this);
        if (!list) return;
        // Just above the content: as high as the list, ending at y 0.
        const double b = list->bounds().height();
        auto header = PULRefreshTableHeaderView::create({0, -b, list->frame().width(), b});
        header->delegate =
            std::static_pointer_cast<PULRefreshTableHeaderDelegate>(this->template sharedAs<RLPullToRefresh>());
        header->refreshLastUpdatedDate();
        list->addSubview(header);
        refreshView = header;
    }
    void viewDidLayoutSubviews() override {
        Base::viewDidLayoutSubviews();
        if (refreshView) refreshView->layoutUI();
    }
    void loadData() override {
        noteLoadStarted();
        Base::loadData();
    }
    // A request whose success (the next updateUI) counts as a refresh:
    // loadData marks its own; a next page of a paged list marks it too.
    void noteLoadStarted() { loadPending_ = true; }
    // A load that was asked for and ends here brought data.
    void updateUI() override {
        Base::updateUI();
        const bool loaded = loadPending_;
        loadPending_ = false;
        refreshHeaderDidLoadData(loaded ? RLRefreshResult::Loaded : RLRefreshResult::NoData);
    }
    void updateUIWithError(const core::Error* error, const std::string& message) override {
        Base::updateUIWithError(error, message);
        loadPending_ = false;
        refreshHeaderDidLoadData(RLRefreshResult::NoData);
    }
    // No full-screen indicator while a pull reloads.
    bool shouldShowLoadingIndicator() override { return !isReloading; }

    void refreshHeaderLoadData() {
        RL_ASSERT_MAIN_THREAD();
        isReloading = true;
        this->loadData();
    }
    // Clears the reloading mark, stores now as the last refresh when the
    // load brought data, and lets the header spring back.
    void refreshHeaderDidLoadData(RLRefreshResult result = RLRefreshResult::NoData) {
        RL_ASSERT_MAIN_THREAD();
        isReloading = false;
        if (result == RLRefreshResult::Loaded) setReloadedDate(core::Date::now());
        if (!refreshView) return;
        if (auto list = listOf(*this)) refreshView->pulRefreshScrollViewDataSourceDidFinishedLoading(*list, result);
    }
    // The class name of the screen.
    std::string refreshHeaderLastUpdatedKey() const { return shell::classNameOf(*this); }
    // The date kept in the object, else the stored one, else now (kept in
    // the object, not stored).
    core::Date reloadedDate() { return reloadedDate_.get(refreshHeaderLastUpdatedKey()); }
    // Keeps the date in the object and stores it under the key.
    void setReloadedDate(core::Date date) { reloadedDate_.set(refreshHeaderLastUpdatedKey(), date); }

    // PULRefreshTableHeaderDelegate
    void pulRefreshTableHeaderDidTriggerRefresh(PULRefreshTableHeaderView&) override { refreshHeaderLoadData(); }
    bool pulRefreshTableHeaderDataSourceIsLoading(PULRefreshTableHeaderView&) override { return isReloading; }
    bool respondsToLastUpdated() const override { return true; }
    std::optional<core::Date> pulRefreshTableHeaderDataSourceLastUpdated(PULRefreshTableHeaderView&) override {
        return reloadedDate();
    }

    void scrollViewDidScroll(ui::ScrollView& scrollView) override {
        if (refreshView) refreshView->pulRefreshScrollViewDidScroll(scrollView);
    }
    // The deceleration flag is not passed on.
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override {
        (void)willDecelerate;
        if (refreshView) refreshView->pulRefreshScrollViewDidEndDragging(scrollView);
    }

private:
    RLReloadDate reloadedDate_;
    bool loadPending_ = false;
};
