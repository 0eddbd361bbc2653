/*
 * Ties a grid to its pull header. The scroll callbacks feed the header, which reports a pull
 * through its delegate; that marks the screen reloading and starts loadData, and updateUI or
 * updateUIWithError closes the cycle in refreshHeaderDidLoadData. Two flags travel with it:
 * isReloading is what the header is told about a running pull, while loadPending_ decides whether
 * the end of a load counts as a refresh.
 */
#include "app/shell/RLRefreshCollectionViewController.h"

#include "app/shell/ShellSupport.h"
#include "platform/core/ThreadCheck.h"

RLRefreshCollectionViewController::~RLRefreshCollectionViewController() {
    // The header may outlive this screen if something else still holds it; without a delegate it
    // has no one to call back.
    if (refreshView) refreshView->delegate.reset();
}

void RLRefreshCollectionViewController::viewDidLoad() {
    RLCollectionViewController::viewDidLoad();
    auto grid = collection();
    if (!grid) return;
    // For a grid 600 high the header starts at y -600 and is 600 high, so its lower edge meets the
    // first item at y 0.
    const double b = grid->bounds().height();
    auto header = PULRefreshTableHeaderView::create({0, -b, grid->frame().width(), b});
    header->delegate =
        std::static_pointer_cast<PULRefreshTableHeaderDelegate>(sharedAs<RLRefreshCollectionViewController>());
    // Needs the delegate set above, which is the header's source for the date.
    header->refreshLastUpdatedDate();
    grid->addSubview(header);
    refreshView = header;
}

void RLRefreshCollectionViewController::viewDidLayoutSubviews() {
    RLCollectionViewController::viewDidLayoutSubviews();
    if (refreshView) refreshView->layoutUI();
}

void RLRefreshCollectionViewController::loadData() {
    // Set before the base call, so a load that ends inside that call already counts as asked for.
    loadPending_ = true;
    RLCollectionViewController::loadData();
}

void RLRefreshCollectionViewController::updateUI() {
    RLCollectionViewController::updateUI();
    // Taken and cleared in one go, so one load counts once: an updateUI with no load before it
    // gives NoData.
    const bool loaded = loadPending_;
    loadPending_ = false;
    refreshHeaderDidLoadData(loaded ? RLRefreshResult::Loaded : RLRefreshResult::NoData);
}

void RLRefreshCollectionViewController::updateUIWithError(const core::Error* error, const std::string& message) {
    RLCollectionViewController::updateUIWithError(error, message);
    // Left set, it would make a later updateUI pass for the success of this failed load.
    loadPending_ = false;
    refreshHeaderDidLoadData(RLRefreshResult::NoData);
}

void RLRefreshCollectionViewController::refreshHeaderLoadData() {
    RL_ASSERT_MAIN_THREAD();
    isReloading = true;
    loadData();
}

void RLRefreshCollectionViewController::refreshHeaderDidLoadData(RLRefreshResult result) {
    RL_ASSERT_MAIN_THREAD();
    isReloading = false;
    // Stored before the header is told that loading ended, so a header that asks for the date then
    // gets the new one.
    if (result == RLRefreshResult::Loaded) setReloadedDate(core::Date::now());
    if (!refreshView) return;
    if (auto grid = collection()) refreshView->pulRefreshScrollViewDataSourceDidFinishedLoading(*grid, result);
}

std::string RLRefreshCollectionViewController::refreshHeaderLastUpdatedKey() const { return shell::classNameOf(*this); }

void RLRefreshCollectionViewController::pulRefreshTableHeaderDidTriggerRefresh(PULRefreshTableHeaderView&) {
    refreshHeaderLoadData();
}

bool RLRefreshCollectionViewController::pulRefreshTableHeaderDataSourceIsLoading(PULRefreshTableHeaderView&) {
    return isReloading;
}

std::optional<core::Date> RLRefreshCollectionViewController::pulRefreshTableHeaderDataSourceLastUpdated(
    PULRefreshTableHeaderView&) {
    return reloadedDate();
}

void RLRefreshCollectionViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (refreshView) refreshView->pulRefreshScrollViewDidScroll(scrollView);
}

void RLRefreshCollectionViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) {
    (void)willDecelerate;
    if (refreshView) refreshView->pulRefreshScrollViewDidEndDragging(scrollView);
}
