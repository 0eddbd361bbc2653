/*
 * Shows paged answers as a table. requestPage sends a request, passes the outcome to a success or
 * failure hook and then calls modelDidLoad, which redraws the table from `feeds`, so a hook must
 * have updated `feeds` and the cursor by the time it returns. The table callbacks find their item
 * through itemAtRow, where no item stands for the load-more row; row count, height, cell and tap
 * must keep agreeing on that. isLoading is what the pull header is told when it asks whether a
 * refresh runs.
 */
#include "app/feed/RLFeedViewController.h"

#include "app/category/UITableView+EmptyView.h"
#include "app/feed/RLFeedCell.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {
constexpr const char* kLogArea = "RLFeedViewController";
}

void RLFeedViewController::registerNib() {
    static const bool done = [] {
        ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
            const auto size = ui::Screen::mainScreen().bounds().size;
            auto view = ui::View::create(ui::Rect(0, 0, size.width, size.height - 64));
            auto table = ui::TableView::create(view->bounds());
            table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
            table->setBackgroundColor(gfx::RGB(238, 236, 230));
            table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
            view->addSubview(table);
            if (auto screen = nibOwner<RLFeedViewController>(owner)) screen->table = table;
            return {ui::Value(view)};
        });
        return true;
    }();
    (void)done;
}

std::shared_ptr<RLFeedItem> RLFeedViewController::itemAtRow(int row) const {
    // With 5 items, rows 0 to 4 give an item, while 5 (the load-more row) and -1 give nullptr.
    if (!feeds || row < 0 || static_cast<size_t>(row) >= feeds->size()) return nullptr;
    return (*feeds)[static_cast<size_t>(row)];
}

// ---- Set-up and appearance ----

void RLFeedViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    if (!table) {
        core::logWarning(kLogArea, "the nib gave no table");
        // Leaving here means refreshView and moreCell are never made, which is why later methods
        // test them and the table for null.
        return;
    }
    auto self = sharedAs<RLFeedViewController>();
    table->setDataSource(self);
    table->setDelegate(self);
    // The cell classes must be known to the table before cellForRowAtIndexPath dequeues by
    // identifier.
    RLFeedCell::registerTableView(table);
    const double height = table->bounds().height();
    // Placed wholly above the content: for a table 500 high it spans -500 to 0, so it comes into
    // view only when the table is pulled past its top.
    refreshView = PULRefreshTableHeaderView::create(ui::Rect(0, -height, table->frame().width(), height));
    refreshView->delegate = self;
    table->addSubview(refreshView);
    // Follows the delegate assignment, since the date comes from this screen through the delegate.
    refreshView->refreshLastUpdatedDate();
    moreCell = OstraMoreCell::create();
    moreCell->delegate = self;
}

void RLFeedViewController::viewDidAppear(bool animated) {
    OstraViewControllerBase::viewDidAppear(animated);
    reloadTableForVisibleCells();
}

void RLFeedViewController::viewDidDisappear(bool animated) {
    OstraViewControllerBase::viewDidDisappear(animated);
    // Leaving the screen ends the refresh as far as the header is concerned: it closes, and
    // isLoading no longer reports a load when the user returns.
    if (refreshView && table) refreshView->pulRefreshScrollViewDataSourceDidFinishedLoading(*table);
    isLoading = false;
}

// ---- Pages ----

void RLFeedViewController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    requestPage(loadModelURL(), false);
}

void RLFeedViewController::loadMore() {
    RL_ASSERT_MAIN_THREAD();
    requestPage(loadModelMoreURL(), true);
}

void RLFeedViewController::requestPage(const std::optional<std::string>& path, bool more) {
    if (more) {
        // Cancelled first: the cancellation hides the loading indicator,
        // which is then shown for this page.
        if (accessor()) accessor()->cancelAllRequests();
        showWVProgressHUD();
    }
    // A subclass without a path takes the same two steps as a failed request, but at once, before
    // this method returns; the header and load-more row therefore still come to rest.
    if (!path) {
        core::logWarning(kLogArea, std::string(className()) + " names no page to load");
        loadFailed();
        modelDidLoad();
        return;
    }
    auto request = requestWithUrl(ostraAPIBase() + "/" + *path);
    request->titleForErrorMsg = core::localized("ALERT_DEFAULT_TITLE");
    // The blocks may run after the screen is gone. A weak reference keeps the request from holding
    // the screen alive, and a failed lock drops the answer.
    std::weak_ptr<RLFeedViewController> weak = sharedAs<RLFeedViewController>();
    request->setSucceedBlock([weak, more](std::shared_ptr<OstraJsonResponse> response) {
        auto self = weak.lock();
        if (!self) return;
        if (more)
            self->loadMoreSucceed(response);
        else
            self->loadModelSucceed(response);
        // Comes after the hook because it reads the `feeds` and moreDataIndex that the hook has
        // just set.
        self->modelDidLoad();
    });
    request->setFailedBlock([weak](const core::Error*, std::shared_ptr<OstraJsonResponse>) {
        auto self = weak.lock();
        if (!self) return;
        self->loadFailed();
        self->modelDidLoad();
    });
    startAsyncRequest(request);
}

void RLFeedViewController::loadModelSucceed(const std::shared_ptr<OstraJsonResponse>&) {
    isLoading = false;
    // Only the success hooks stamp the date, so after a failure the header still shows the time of
    // the last page that arrived.
    lastUpdateDate = core::Date::now();
}

void RLFeedViewController::loadMoreSucceed(const std::shared_ptr<OstraJsonResponse>&) {
    // Needed here too: loadMore may have cancelled a running refresh, whose own blocks then never
    // clear the flag.
    isLoading = false;
    lastUpdateDate = core::Date::now();
}

void RLFeedViewController::loadFailed() { isLoading = false; }

void RLFeedViewController::modelDidLoad() {
    RL_ASSERT_MAIN_THREAD();
    OstraViewControllerBase::modelDidLoad();
    if (!table) return;
    // Judged by the items held now, not by this page's outcome: 10 items kept through a failed
    // refresh still give Loaded, while none or an empty list gives NoData.
    const bool brought = feeds && !feeds->empty();
    if (refreshView)
        refreshView->pulRefreshScrollViewDataSourceDidFinishedLoading(
            *table, brought ? RLRefreshResult::Loaded : RLRefreshResult::NoData);
    if (moreCell) moreCell->stopLoading();
    auto imageName = emptyContentImageName();
    EmptyView::reloadDataWithEmptyImg(table, imageName ? ui::imageNamed(*imageName) : nullptr);
    // The current inset is read first and only its bottom changed, so the other three sides keep
    // their values.
    auto inset = table->contentInset();
    inset.bottom = hasMoreData() ? kInsetWithMore : kInsetAtEnd;
    table->setContentInset(inset);
}

void RLFeedViewController::reloadTableForVisibleCells() {
    if (!table) return;
    std::vector<ui::IndexPath> rows;
    for (const auto& path : table->indexPathsForVisibleRows()) {
        auto item = itemAtRow(path.row);
        // The load-more row has no item and no measured height to drop, so it is left out.
        if (!item) continue;
        // Zero marks the height as not measured; it must be reset before the reload below, which
        // asks for heights again.
        item->cachedRowHeight = 0;
        rows.push_back(path);
    }
    if (!rows.empty()) table->reloadRowsAtIndexPaths(rows, ui::TableViewRowAnimation::None);
}

void RLFeedViewController::scrollViewSrollToTop() {
    if (table) table->setContentOffset(ui::Point(0, 0), true);
}

// ---- Table ----

int RLFeedViewController::numberOfRowsInSection(ui::TableView&, int) {
    // An empty list gives no rows even when the cursor is not 0, so the empty picture can show.
    // Otherwise 5 items with a further page make 6 rows.
    if (!feeds || feeds->empty()) return 0;
    return static_cast<int>(feeds->size()) + (hasMoreData() ? 1 : 0);
}

std::optional<double> RLFeedViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto item = itemAtRow(indexPath.row);
    // Must match the row count above: the one row without an item is the load-more row, which has
    // a fixed height.
    if (!item) return OstraMoreCell::height();
    return RLFeedCell::heightWithData(item, table);
}

std::shared_ptr<ui::TableViewCell> RLFeedViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                               const ui::IndexPath& indexPath) {
    auto item = itemAtRow(indexPath.row);
    if (!item) {
        moreCell->contentView()->setBackgroundColor(gfx::Color::clear());
        return moreCell;
    }
    // The item picks the identifier, so a reused cell is already of the class that draws this kind
    // of row.
    auto cell = std::dynamic_pointer_cast<RLFeedCell>(
        tableView.dequeueReusableCellWithIdentifier(RLFeedCell::cellClassWithData(*item), indexPath));
    if (!cell) return nullptr;
    // The item and the controller go in before updateUI, because a reused cell still holds those
    // of its former row.
    cell->setData(item);
    cell->setViewController(weakAs<ui::ViewController>());
    cell->updateUI();
    return cell;
}

void RLFeedViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (!itemAtRow(indexPath.row)) {
        // A tap on the load-more row is handed to its cell, which reports back through
        // moreCellDidTriggerLoadMore.
        if (moreCell) moreCell->click();
        return;
    }
    if (auto cell = std::dynamic_pointer_cast<RLFeedCell>(tableView.cellForRowAtIndexPath(indexPath))) cell->didSelect();
}

bool RLFeedViewController::moreCellIsVisible() {
    if (!table || !moreCell) return false;
    for (const auto& cell : table->visibleCells())
        if (cell == moreCell) return true;
    return false;
}

void RLFeedViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (refreshView) refreshView->pulRefreshScrollViewDidScroll(scrollView);
    // Scroll events reach the load-more cell only while it is on screen, so dragging further up
    // the list cannot set it off.
    if (moreCellIsVisible()) moreCell->didScroll(scrollView);
}

void RLFeedViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (refreshView) refreshView->pulRefreshScrollViewDidEndDragging(scrollView);
    if (moreCellIsVisible()) moreCell->didEndDragging(scrollView);
}

// ---- Header and load-more row ----

void RLFeedViewController::pulRefreshTableHeaderDidTriggerRefresh(PULRefreshTableHeaderView&) {
    // Set before loadModel, not after: without a path loadModel fails at once and clears the flag,
    // and setting it later would leave it stuck at true.
    isLoading = true;
    loadModel();
}

bool RLFeedViewController::pulRefreshTableHeaderDataSourceIsLoading(PULRefreshTableHeaderView&) { return isLoading; }

std::optional<core::Date> RLFeedViewController::pulRefreshTableHeaderDataSourceLastUpdated(PULRefreshTableHeaderView&) {
    return lastUpdateDate;
}

// isLoading is not set for a further page, so the pull header does not take it for a refresh.
void RLFeedViewController::moreCellDidTriggerLoadMore() { loadMore(); }
