/*
 * Gives a table its pull header and keeps the date of the last refresh. A pull reaches
 * refreshHeaderLoadData through the header's delegate call, and both outcomes of the load meet in
 * refreshHeaderDidLoadData. The date lives in two places, reloadedDate_ in the object and the user
 * defaults under the class name; the object's copy is filled on first use and wins from then on.
 */
#include "app/shell/RLRefreshTableViewController.h"

#include "app/shell/ShellSupport.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/UserDefaults.h"

RLRefreshTableViewController::~RLRefreshTableViewController() {
    // Cuts the header's way back to this screen in case the header is held elsewhere for longer.
    if (refreshView) refreshView->delegate.reset();
}

void RLRefreshTableViewController::viewDidLoad() {
    RLTableViewController::viewDidLoad();
    auto t = table();
    // Without a table refreshView stays null, which is why its later uses test it first.
    if (!t) return;
    // Just above the content: as high as the table, ending at y 0.
    auto header =
        PULRefreshTableHeaderView::create(ui::Rect(0, -t->bounds().height(), t->frame().width(), t->bounds().height()));
    header->delegate =
        std::static_pointer_cast<PULRefreshTableHeaderDelegate>(sharedAs<RLRefreshTableViewController>());
    header->refreshLastUpdatedDate();
    t->addSubview(header);
    refreshView = header;
}

void RLRefreshTableViewController::viewDidLayoutSubviews() {
    RLTableViewController::viewDidLayoutSubviews();
    if (refreshView) refreshView->layoutUI();
}

void RLRefreshTableViewController::loadData() {
    // Marks the load as asked for before it starts; updateUI reads the mark to tell new data from
    // a plain redraw.
    loadPending_ = true;
    RLTableViewController::loadData();
}

void RLRefreshTableViewController::updateUI() {
    RLTableViewController::updateUI();
    bool loaded = loadPending_;
    // Cleared here so that the next updateUI, if no load precedes it, does not move the refresh
    // date.
    loadPending_ = false;
    refreshHeaderDidLoadData(loaded ? RLRefreshResult::Loaded : RLRefreshResult::NoData);
}

void RLRefreshTableViewController::updateUIWithError(const core::Error* error, const std::string& message) {
    RLTableViewController::updateUIWithError(error, message);
    // A failed load uses up its mark as well, or the next plain updateUI would store a date for
    // it.
    loadPending_ = false;
    refreshHeaderDidLoadData(RLRefreshResult::NoData);
}

void RLRefreshTableViewController::refreshHeaderLoadData() {
    RL_ASSERT_MAIN_THREAD();
    // Must precede loadData, so that the mark is already up when the load decides about its
    // loading indicator.
    isReloading = true;
    loadData();
}

void RLRefreshTableViewController::refreshHeaderDidLoadData(RLRefreshResult result) {
    RL_ASSERT_MAIN_THREAD();
    isReloading = false;
    // Independent of the header: the date is stored even when refreshView is null.
    if (result == RLRefreshResult::Loaded) setReloadedDate(core::Date::now());
    if (refreshView) {
        if (auto t = table()) refreshView->pulRefreshScrollViewDataSourceDidFinishedLoading(*t);
    }
}

std::string RLRefreshTableViewController::refreshHeaderLastUpdatedKey() const { return shell::classNameOf(*this); }

core::Date RLRefreshTableViewController::reloadedDate() {
    if (!reloadedDate_) {
        // Read only while the object holds no date, so a date stored later by another instance of
        // the class is not seen here.
        reloadedDate_ = core::UserDefaults::standardUserDefaults()->dateForKey(refreshHeaderLastUpdatedKey());
        // Holding the current time makes repeated calls agree: a first call at 10:00 with nothing
        // stored still gives 10:00 at 10:05.
        if (!reloadedDate_) reloadedDate_ = core::Date::now();
    }
    return *reloadedDate_;
}

void RLRefreshTableViewController::setReloadedDate(core::Date date) {
    // The held copy changes along with the stored one, because reloadedDate would otherwise go on
    // returning the old date.
    reloadedDate_ = date;
    core::UserDefaults::standardUserDefaults()->setDate(date, refreshHeaderLastUpdatedKey());
}

void RLRefreshTableViewController::pulRefreshTableHeaderDidTriggerRefresh(PULRefreshTableHeaderView& header) {
    (void)header;
    refreshHeaderLoadData();
}

bool RLRefreshTableViewController::pulRefreshTableHeaderDataSourceIsLoading(PULRefreshTableHeaderView& header) {
    (void)header;
    return isReloading;
}

std::optional<core::Date> RLRefreshTableViewController::pulRefreshTableHeaderDataSourceLastUpdated(
    PULRefreshTableHeaderView& header) {
    (void)header;
    return reloadedDate();
}

void RLRefreshTableViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (refreshView) refreshView->pulRefreshScrollViewDidScroll(scrollView);
}

void RLRefreshTableViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) {
    (void)willDecelerate;
    // The header hears of the release whether or not the table goes on decelerating.
    if (refreshView) refreshView->pulRefreshScrollViewDidEndDragging(scrollView);
}
