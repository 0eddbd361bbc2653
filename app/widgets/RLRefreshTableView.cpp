/*
 * Links a table to its pull-to-refresh header and load-more row by acting as the delegate of both
 * and passing their triggers on to refreshTableViewDelegate. Scroll events go the other way, from
 * the owner through the table to the header and, while it is on screen, the row. The loading flag
 * spans a refresh from its trigger to refreshFinish; loading more does not touch it.
 */
#include "app/widgets/RLRefreshTableView.h"

#include "platform/core/ThreadCheck.h"

RLRefreshTableView::RLRefreshTableView(const ui::Rect& frame) : ui::TableView(frame) { setup(); }

void RLRefreshTableView::setup() { expireDate.reset(); }

void RLRefreshTableView::setupUIWithRefreshHeader(bool refreshHeader, bool loadMoreCell) {
    RL_ASSERT_MAIN_THREAD();
    if (!refreshHeader_ && refreshHeader) {
        const double b = bounds().height();
        // As tall as the table and placed just above its content: in a table 480 high it starts at
        // y = -480 and ends at 0.
        refreshHeader_ = PULRefreshTableHeaderView::create({0, -b, frame().width(), b});
        // Needs the shared pointer to the table itself, so this cannot be done from the
        // constructor.
        refreshHeader_->delegate =
            std::static_pointer_cast<PULRefreshTableHeaderDelegate>(sharedAs<RLRefreshTableView>());
        addSubview(refreshHeader_);
        refreshHeader_->refreshLastUpdatedDate();
    } else if (refreshHeader_ && !refreshHeader) {
        // Kept, and shown again by the next YES.
        refreshHeader_->removeFromSuperview();
    }
    // Brings back a header removed earlier; one made just above already has a superview.
    if (refreshHeader_ && refreshHeader && !refreshHeader_->superview()) addSubview(refreshHeader_);

    if (!moreCell_ && loadMoreCell) {
        moreCell_ = OstraMoreCell::create();
        moreCell_->delegate = std::static_pointer_cast<OstraMoreCellDelegate>(sharedAs<RLRefreshTableView>());
    } else if (moreCell_ && !loadMoreCell) {
        // Unlike the header, the row is dropped, and the next request makes a new one.
        moreCell_.reset();
    }
}

void RLRefreshTableView::refresh() {
    RL_ASSERT_MAIN_THREAD();
    if (!refreshHeader_) return;
    loading = true;
    setContentOffset({0, kManualRefreshOffset}, false);
    refreshHeader_->manualTrigger();
}

void RLRefreshTableView::refresh(bool force) {
    if (loading) return;
    // With no expiry date set, an unforced call does nothing; a date equal to now counts as
    // passed.
    if (!force && !(expireDate && *expireDate <= core::Date::now())) return;
    refresh();
}

void RLRefreshTableView::refreshFinish(RLRefreshResult result) {
    RL_ASSERT_MAIN_THREAD();
    if (!refreshHeader_) return;
    // Set before the header is told, so a date it asks for during that call is the new one. Other
    // results keep the old date.
    if (result == RLRefreshResult::Loaded) lastUpdateDate = core::Date::now();
    refreshHeader_->pulRefreshScrollViewDataSourceDidFinishedLoading(*this, result);
    // Cleared last, so the header still gets true if it asks during the call above.
    loading = false;
}

void RLRefreshTableView::loadMoreFinish() {
    if (moreCell_) moreCell_->stopLoading();
}

void RLRefreshTableView::pulRefreshTableHeaderDidTriggerRefresh(PULRefreshTableHeaderView&) {
    loading = true;
    if (auto d = refreshTableViewDelegate.lock()) d->refreshTable(*this);
}

bool RLRefreshTableView::pulRefreshTableHeaderDataSourceIsLoading(PULRefreshTableHeaderView&) { return loading; }

std::optional<core::Date> RLRefreshTableView::pulRefreshTableHeaderDataSourceLastUpdated(PULRefreshTableHeaderView&) {
    return lastUpdateDate;
}

void RLRefreshTableView::moreCellDidTriggerLoadMore() {
    if (auto d = refreshTableViewDelegate.lock()) d->loadMoreDataTable(*this);
}

// Compares pointers with the cells on screen, so a row that exists but is scrolled away gets no
// scroll events.
bool RLRefreshTableView::moreCellIsVisible() {
    if (!moreCell_) return false;
    for (const auto& cell : visibleCells())
        if (cell == moreCell_) return true;
    return false;
}

void RLRefreshTableView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (refreshHeader_) refreshHeader_->pulRefreshScrollViewDidScroll(scrollView);
    if (moreCellIsVisible()) moreCell_->didScroll(scrollView);
}

void RLRefreshTableView::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) {
    (void)willDecelerate;
    if (refreshHeader_) refreshHeader_->pulRefreshScrollViewDidEndDragging(scrollView);
    if (moreCellIsVisible()) moreCell_->didEndDragging(scrollView);
}
