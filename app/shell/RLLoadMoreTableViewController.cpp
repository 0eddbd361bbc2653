#include "app/shell/RLLoadMoreTableViewController.h"

#include "platform/core/ThreadCheck.h"

namespace {

// The footer a scene would hold, for a screen whose scene gives none.
std::shared_ptr<RLPaginator> footerFor(const std::shared_ptr<ui::TableView>& table,
                                       const std::shared_ptr<RLPaginatorDelegate>& delegate) {
    auto paginator = RLPaginator::create();
    if (!paginator) return nullptr;
    if (table) paginator->setFrame({0, 0, table->frame().width(), paginator->frame().height()});
    paginator->tableView = table;
    paginator->delegate = delegate;
    return paginator;
}

void showFooter(RLPaginator* paginator, bool hasMore) {
    if (!paginator) return;
    paginator->endLoading();
    paginator->setHasMorePage(hasMore);
}

}  // namespace

// ---- Table ----

RLLoadMoreTableViewController::~RLLoadMoreTableViewController() {
    if (paginator) paginator->delegate.reset();
}

void RLLoadMoreTableViewController::loadView() {
    RLTableViewController::loadView();
    if (!paginator)
        paginator = footerFor(table(),
                              std::static_pointer_cast<RLPaginatorDelegate>(sharedAs<RLLoadMoreTableViewController>()));
}

void RLLoadMoreTableViewController::viewDidLoad() {
    RLTableViewController::viewDidLoad();
    updateUIPaginator();
}

void RLLoadMoreTableViewController::updateUIPaginator() {
    RL_ASSERT_MAIN_THREAD();
    showFooter(paginator.get(), hasMoreData());
}

void RLLoadMoreTableViewController::updateUI() {
    RLTableViewController::updateUI();
    updateUIPaginator();
}

void RLLoadMoreTableViewController::updateUIWithError(const core::Error* error, const std::string& message) {
    RLTableViewController::updateUIWithError(error, message);
    updateUIPaginator();
}

void RLLoadMoreTableViewController::paginatorDidLoadData() {
    if (paginator) paginator->endLoading();
}

void RLLoadMoreTableViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (paginator) paginator->didScroll(scrollView);
}

void RLLoadMoreTableViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) {
    (void)willDecelerate;
    if (paginator) paginator->didEndDragging(scrollView);
}

// ---- Table with pull to refresh ----

RLRefreshLoadMoreTableViewController::~RLRefreshLoadMoreTableViewController() {
    if (paginator) paginator->delegate.reset();
}

void RLRefreshLoadMoreTableViewController::loadView() {
    RLRefreshTableViewController::loadView();
    if (!paginator)
        paginator = footerFor(
            table(), std::static_pointer_cast<RLPaginatorDelegate>(sharedAs<RLRefreshLoadMoreTableViewController>()));
}

void RLRefreshLoadMoreTableViewController::viewDidLoad() {
    RLRefreshTableViewController::viewDidLoad();
    updateUIPaginator();
}

void RLRefreshLoadMoreTableViewController::updateUIPaginator() {
    RL_ASSERT_MAIN_THREAD();
    showFooter(paginator.get(), hasMoreData());
}

void RLRefreshLoadMoreTableViewController::updateUI() {
    RLRefreshTableViewController::updateUI();
    updateUIPaginator();
}

void RLRefreshLoadMoreTableViewController::updateUIWithError(const core::Error* error, const std::string& message) {
    RLRefreshTableViewController::updateUIWithError(error, message);
    updateUIPaginator();
}

void RLRefreshLoadMoreTableViewController::paginatorDidLoadData() {
    if (paginator) paginator->endLoading();
}

void RLRefreshLoadMoreTableViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    RLRefreshTableViewController::scrollViewDidScroll(scrollView);
    if (paginator) paginator->didScroll(scrollView);
}

void RLRefreshLoadMoreTableViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) {
    RLRefreshTableViewController::scrollViewDidEndDragging(scrollView, willDecelerate);
    if (paginator) paginator->didEndDragging(scrollView);
}
