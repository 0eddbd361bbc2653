/*
 * Shows the stored trips and routes in one table, loaded page by page, and lets the user open or
 * delete them. A refresh drops the rows and counts anew; loading then takes a snapshot on the main
 * queue, builds the page on a background queue and appends it back on the main queue. A generation
 * number ties each page to the refresh it belongs to. The loaded rows and the total count must
 * change together, because the table's row count, the "more" row and the empty picture are worked
 * out from them. Editing is either batch mode for the whole list or single mode for one swiped
 * row.
 */
#include "app/offline/RLOfflineContentViewController.h"

#include <algorithm>

#include "app/feed/OstraUserInfoTravelCell.h"
#include "app/model/OstraPlaceRoute.h"
#include "app/model/OstraTrip.h"
#include "app/offline/OstraOfflineTripViewController.h"
#include "app/offline/RLDownloadAggregator.h"
#include "app/offline/RLOfflineRouteManager.h"
#include "app/offline/RLOfflineTripManager.h"
#include "app/offline/RLRouteCell.h"
#include "app/offline/RLRouteSummaryViewController.h"
#include "app/widgets/OstraViewFactory.h"
#include "app/widgets/RLAlertView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

namespace {

// The two row kinds have separate reuse ids, so a dequeued cell can be cast to the class its row
// needs.
constexpr const char* kOfflineTripCellId = "OfflineTripCell";
constexpr const char* kOfflineRouteCellId = "OfflineRouteCell";
const auto kOfflineListBackground = gfx::Color::fromBytes(251, 247, 237);

}  // namespace

std::shared_ptr<RLOfflineContentViewController> RLOfflineContentViewController::initWithDefaultView() {
    auto screen = std::make_shared<RLOfflineContentViewController>();
    screen->prepareSetting();
    return screen;
}

void RLOfflineContentViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<RLOfflineContentViewController, OstraViewControllerBase>(
        kClassName, [] { return initWithDefaultView(); });
}

// With 45 stored and 20 loaded there is more; with 45 loaded there is not. Before the first page
// arrives the loaded count is taken as 0.
bool RLOfflineContentViewController::hasMoreData() const {
    size_t loaded = loadedContents_ ? loadedContents_->size() : 0;
    return totalCount_ > 0 && totalCount_ > loaded;
}

// ---- Views -------------------------------------------------------------------------

void RLOfflineContentViewController::loadView() {
    const auto screen = ui::Screen::mainScreen().bounds();
    auto root = ui::View::create({0, 0, screen.width(), screen.height() - 64});
    root->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    root->setBackgroundColor(kOfflineListBackground);
    tableView = ui::TableView::create(root->bounds());
    tableView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    tableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    tableView->setBackgroundColor(kOfflineListBackground);
    root->addSubview(tableView);
    auto empty = ui::imageNamed("offline_empty");
    // Without the picture a 160 by 160 frame is used. On a root 320 wide its left edge is (320 -
    // 160) / 2 = 80, and the two flexible margins keep it centred when the width changes.
    const double ew = empty ? empty->width() : 160;
    const double eh = empty ? empty->height() : 160;
    emptyContentImageView = ui::ImageView::create({(root->bounds().width() - ew) / 2, 90, ew, eh});
    emptyContentImageView->setImage(empty);
    emptyContentImageView->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin;
    // Stays hidden until a load has finished, so the empty picture does not flash up while the
    // first page is on its way.
    emptyContentImageView->setHidden(true);
    root->addSubview(emptyContentImageView);
    deleteTutorialImageView = ui::ImageView::create(root->bounds());
    deleteTutorialImageView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    deleteTutorialImageView->setContentMode(ui::ContentMode::Top);
    // The veil over the whole list; the picture draws the hint on it.
    deleteTutorialImageView->setBackgroundColor(gfx::Color::colorWithWhite(0, 0.55));
    deleteTutorialImageView->setImage(ui::imageNamed("offline_delete_prompt"));
    // A tap anywhere on it closes it.
    deleteTutorialImageView->userInteractionEnabled = true;
    deleteTutorialImageView->accessibilityLabel = "hint";
    deleteTutorialImageView->setHidden(true);
    // Added last so that it lies above both the table and the empty picture.
    root->addSubview(deleteTutorialImageView);
    setView(root);
}

void RLOfflineContentViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    auto self = sharedAs<RLOfflineContentViewController>();
    tableView->setDataSource(self);
    tableView->setDelegate(self);
    setOstraTitle(core::localized("OFFLINE_CONTENT"));
    // Back on the left, nothing on the right until something is listed.
    navigationItem()->setRightBarButtonItem(nullptr);
    // The recognizer hangs on a view this screen owns, so a strong capture would keep the screen
    // alive through its own view.
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak = std::weak_ptr(self)](ui::GestureRecognizer&) {
        if (auto screen = weak.lock()) screen->onDeleteTutorialPrompt();
    });
    deleteTutorialImageView->addGestureRecognizer(tap);
}

// One cell is made on first use and kept, so its loading state survives table reloads. The scroll
// handlers and modelDidLoad test the field directly and so never create it.
std::shared_ptr<OstraMoreCell> RLOfflineContentViewController::moreCell() {
    if (!moreCell_) {
        moreCell_ = OstraMoreCell::create("MoreCell");
        moreCell_->delegate = sharedAs<RLOfflineContentViewController>();
    }
    return moreCell_;
}

// Built once and reused, as is its counterpart for leaving edit mode; setEditItems only swaps the
// two.
std::shared_ptr<ui::BarButtonItem> RLOfflineContentViewController::enterEditItem() {
    if (!enterEditItem_) {
        auto button = OstraViewFactory::trashButton();
        button->addTarget(sharedAs<RLOfflineContentViewController>(), &RLOfflineContentViewController::onEnterEdit,
                          ui::ControlEventTouchUpInside);
        enterEditItem_ = ui::BarButtonItem::withCustomView(button);
    }
    return enterEditItem_;
}

std::shared_ptr<ui::BarButtonItem> RLOfflineContentViewController::exitEditItem() {
    if (!exitEditItem_) {
        auto button = OstraViewFactory::okButton();
        button->addTarget(sharedAs<RLOfflineContentViewController>(), &RLOfflineContentViewController::onExitEdit,
                          ui::ControlEventTouchUpInside);
        exitEditItem_ = ui::BarButtonItem::withCustomView(button);
    }
    return exitEditItem_;
}

// ---- Appearing and loading -------------------------------------------------------------

void RLOfflineContentViewController::viewWillAppear(bool animated) {
    // The flag is raised again right away, so a false value skips the refresh for one appearance
    // only.
    if (refreshNeeded_) refresh();
    refreshNeeded_ = true;
    // The base's cycle then loads the first page (isModelLoaded is false).
    OstraViewControllerBase::viewWillAppear(animated);
}

void RLOfflineContentViewController::viewWillDisappear(bool animated) {
    OstraViewControllerBase::viewWillDisappear(animated);
    // Set when the screen is left, not when it is shown. Loads before that first departure show
    // the progress display, later ones run without it.
    appeared_ = true;
    // Both modes end here, so the screen does not come back with rows still open.
    if (batchEditingMode_ || singleEditingMode_) onExitEdit();
}

void RLOfflineContentViewController::refresh() {
    // A page still being built for the old list now carries an outdated number and is dropped when
    // it arrives.
    ++generation_;
    // Must be cleared here: the dropped page returns before modelDidLoad, so nothing else would
    // clear the flag and later loads would be refused.
    modelLoading_ = false;
    loadedContents_.reset();
    // Taken before any page is loaded, since the row count and the empty picture depend on it.
    totalCount_ = RLOfflineContentManager::totalContentCount(RLOfflineContentManager::snapshot());
}

void RLOfflineContentViewController::loadModel() {
    // A second call during a load would start from the same offset and append the same rows twice.
    if (modelLoading_) return;
    modelLoading_ = true;
    if (!appeared_) showWVProgressHUD();
    // Copies of the indexes, taken here where the stores change them.
    auto snapshot = RLOfflineContentManager::snapshot();
    // The next page starts where the loaded rows end. With 45 stored items the offsets are 0, 20
    // and 40, and the pages hold 20, 20 and 5 rows.
    size_t from = loadedContents_ ? loadedContents_->size() : 0;
    std::weak_ptr<RLOfflineContentViewController> weak = sharedAs<RLOfflineContentViewController>();
    uint64_t generation = generation_;
    // Sorting and building model objects is done away from the main queue. The block works only on
    // values it captured and does not touch the screen's fields.
    core::dispatchGlobal([weak, snapshot, from, generation] {
        auto page = RLOfflineContentManager::offlineContentWithRange(snapshot, from, RLOfflineContentManager::kPageSize);
        core::dispatchMain([weak, page = std::move(page), generation]() mutable {
            auto self = weak.lock();
            // The screen may be gone, or a refresh may have started a new list; in both cases the
            // page is thrown away.
            if (!self || self->generation_ != generation) return;
            // Creates the list even for an empty page, so "loaded but empty" differs from "not
            // loaded yet".
            if (!self->loadedContents_) self->loadedContents_.emplace();
            for (auto& item : page) self->loadedContents_->push_back(std::move(item));
            self->modelDidLoad();
        });
    });
}

// Brings the views in line with the loaded rows. It runs after each page, and also after a
// deletion that leaves nothing stored.
void RLOfflineContentViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    modelLoading_ = false;
    if (moreCell_) moreCell_->stopLoading();
    tableView->reloadData();
    // Goes by the stored total, not by the loaded rows, so the picture appears only when nothing
    // is stored.
    emptyContentImageView->setHidden(totalCount_ != 0);
    const bool any = loadedContents_ && !loadedContents_->empty();
    if (any) {
        setEditItems();
        auto defaults = core::UserDefaults::standardUserDefaults();
        if (!defaults->boolForKey(kDeleteHintKey)) {
            // Recorded before the hint is shown, so it comes up only once, even if the user leaves
            // without closing it.
            defaults->setBool(true, kDeleteHintKey);
            defaults->synchronizeOrLog();
            // The first row decides the picture; the one set in loadView stays when that row is a
            // trip.
            if (loadedContents_->front().route)
                deleteTutorialImageView->setImage(ui::imageNamed("route_offline_delete_prompt"));
            deleteTutorialImageView->setHidden(false);
        }
    } else {
        // With no rows there is nothing to edit, so the hint, both edit modes and the right button
        // all go.
        deleteTutorialImageView->setHidden(true);
        batchEditingMode_ = false;
        singleEditingMode_ = false;
        navigationItem()->setRightBarButtonItem(nullptr);
    }
}

void RLOfflineContentViewController::setEditItems() {
    navigationItem()->setRightBarButtonItem(batchEditingMode_ ? exitEditItem() : enterEditItem());
}

// ---- Table --------------------------------------------------------------------------------

int RLOfflineContentViewController::numberOfRowsInSection(ui::TableView&, int) {
    size_t rows = loadedContents_ ? loadedContents_->size() : 0;
    // One extra row at the end is the "more" cell: 20 loaded of 45 gives 21 rows, and 45 of 45
    // gives 45.
    return int(rows + (hasMoreData() ? 1 : 0));
}

std::optional<double> RLOfflineContentViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                              const ui::IndexPath& indexPath) {
    if (!loadedContents_ || indexPath.row >= int(loadedContents_->size())) return OstraMoreCell::height();
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> RLOfflineContentViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    // A row past the loaded ones is the "more" row. This test has to come before the list is
    // indexed, here and in the height and selection methods.
    if (!loadedContents_ || indexPath.row >= int(loadedContents_->size())) return moreCell();
    const auto& item = (*loadedContents_)[size_t(indexPath.row)];
    auto self = sharedAs<RLOfflineContentViewController>();
    std::shared_ptr<OstraSwipeCell> row;
    if (item.route) {
        auto cell = std::dynamic_pointer_cast<RLRouteCell>(table.dequeueReusableCellWithIdentifier(kOfflineRouteCellId));
        if (!cell) cell = RLRouteCell::create(kOfflineRouteCellId);
        cell->delegate = std::static_pointer_cast<OstraSwipeCellDelegate>(self);
        cell->setOfflineMode(true);
        cell->setShowDownloadCount(false);
        cell->setEditable(true);
        cell->setViewController(sharedAs<ui::ViewController>());
        cell->setRoute(item.route);
        row = cell;
    } else {
        auto cell = std::dynamic_pointer_cast<OstraUserInfoTravelCell>(
            table.dequeueReusableCellWithIdentifier(kOfflineTripCellId));
        if (!cell) cell = OstraUserInfoTravelCell::create(kOfflineTripCellId);
        cell->delegate = std::static_pointer_cast<OstraSwipeCellDelegate>(self);
        cell->offlineMode = true;
        cell->needsDisplayOfflineMark = true;
        cell->setEditable(true);
        cell->setViewController(sharedAs<ui::ViewController>());
        cell->setTrip(item.trip);
        row = cell;
    }
    // A reused cell may still be open or closed from its earlier row, so its state is set each
    // time. It also brings rows that scroll in during batch mode into that mode.
    row->edit(batchEditingMode_);
    return row;
}

void RLOfflineContentViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (!loadedContents_ || indexPath.row >= int(loadedContents_->size())) {
        // A tap on the "more" row is passed on to the cell, as there is no stored item behind it.
        moreCell()->click();
        return;
    }
    // While anything is being edited, a tap on a row only ends the editing; a second tap opens the
    // item.
    if (batchEditingMode_ || singleEditingMode_) {
        onExitEdit();
        return;
    }
    if ((*loadedContents_)[size_t(indexPath.row)].route) {
        showOfflineRouteAtIndexPath(indexPath);
    } else {
        showOfflineTripAtIndexPath(indexPath);
    }
}

void RLOfflineContentViewController::showOfflineTripAtIndexPath(const ui::IndexPath& indexPath) {
    if (!loadedContents_ || indexPath.row < 0 || indexPath.row >= int(loadedContents_->size())) return;
    auto trip = (*loadedContents_)[size_t(indexPath.row)].trip;
    if (!trip) return;
    auto page = OstraOfflineTripViewController::initWithDefaultView();
    page->setTrip(trip);
    page->setTrackpointsLoaded(true);
    page->setTripId(trip->travelId);
    // Makes the list reload when the user comes back, so changes made on the opened page show up.
    refreshNeeded_ = true;
    switchToController(page, true);
}

void RLOfflineContentViewController::showOfflineRouteAtIndexPath(const ui::IndexPath& indexPath) {
    if (!loadedContents_ || indexPath.row < 0 || indexPath.row >= int(loadedContents_->size())) return;
    auto route = (*loadedContents_)[size_t(indexPath.row)].route;
    if (!route) return;
    auto page = RLRouteSummaryViewController::init();
    page->route = route;
    page->offlineMode = true;
    refreshNeeded_ = true;
    switchToController(page, true);
}

void RLOfflineContentViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Having a superview means the cell has been placed in the table; without one, scrolling is of
    // no concern to it.
    if (moreCell_ && moreCell_->superview()) moreCell_->didScroll(scrollView);
}

void RLOfflineContentViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (moreCell_ && moreCell_->superview()) moreCell_->didEndDragging(scrollView);
}

// ---- Edit modes ------------------------------------------------------------------------------

void RLOfflineContentViewController::eachVisibleSwipeRow(bool editing) {
    // Reaches only the rows on screen. The others get their state in cellForRowAtIndexPath when
    // they scroll in.
    for (const auto& cell : tableView->visibleCells())
        if (auto row = std::dynamic_pointer_cast<OstraSwipeCell>(cell)) row->edit(editing);
}

void RLOfflineContentViewController::onEnterEdit() {
    // The flags change first because setEditItems chooses its button from batchEditingMode_.
    batchEditingMode_ = true;
    singleEditingMode_ = false;
    setEditItems();
    eachVisibleSwipeRow(true);
}

void RLOfflineContentViewController::onExitEdit() {
    batchEditingMode_ = false;
    singleEditingMode_ = false;
    // An empty or unloaded list must not get the trash button back.
    if (loadedContents_ && !loadedContents_->empty()) setEditItems();
    eachVisibleSwipeRow(false);
}

void RLOfflineContentViewController::onDeleteTutorialPrompt() { deleteTutorialImageView->setHidden(true); }

// Answers whether a row may open for editing, and closes whatever else is open on the way.
std::optional<bool> RLOfflineContentViewController::tableViewCellShouldEdit(OstraSwipeCell& cell) {
    // In batch mode the attempt ends that mode for the whole list and the row itself is refused.
    if (batchEditingMode_) {
        onExitEdit();
        return false;
    }
    // Another row is open. Closing it clears singleEditingMode_, which tableViewCellEnterEdit sets
    // again once the new row opens.
    if (singleEditingMode_ && !cell.inEditing()) {
        onExitEdit();  // closes the row that is open
        return true;
    }
    return true;
}

void RLOfflineContentViewController::tableViewCellEnterEdit(OstraSwipeCell&) { singleEditingMode_ = true; }
void RLOfflineContentViewController::tableViewCellExitEdit(OstraSwipeCell&) { singleEditingMode_ = false; }

// ---- Deleting -------------------------------------------------------------------------------

void RLOfflineContentViewController::tableViewCellAction(OstraSwipeCell& cell) {
    auto path = tableView->indexPathForCell(std::static_pointer_cast<ui::TableViewCell>(cell.shared_from_this()));
    if (!path || !loadedContents_ || path->row >= int(loadedContents_->size())) return;
    // Used only to choose the question's text. The deletion looks the item up again by its
    // position at that time.
    bool route = bool((*loadedContents_)[size_t(path->row)].route);
    std::weak_ptr<RLOfflineContentViewController> weak = sharedAs<RLOfflineContentViewController>();
    // The alert can outlast both the cell and the screen, so its handlers hold them weakly and do
    // nothing once either is gone.
    std::weak_ptr<ui::TableViewCell> weakCell = std::static_pointer_cast<ui::TableViewCell>(cell.shared_from_this());
    // Reads batch mode when it runs, not when the alert opened, so the row matches the rest of the
    // list at that moment.
    auto restore = [weak, weakCell] {
        auto self = weak.lock();
        auto row = std::dynamic_pointer_cast<OstraSwipeCell>(weakCell.lock());
        if (self && row) row->edit(self->batchEditingMode_);
    };
    RLAlertView::showWithTitle(
        std::nullopt, core::localized(route ? "DELETE_ROUTE_OFFLINE_MESSAGE" : "DELETE_TRIP_OFFLINE_MESSAGE"),
        [weak, weakCell, restore](int index, int firstOther) {
            auto self = weak.lock();
            auto row = std::dynamic_pointer_cast<ui::TableViewCell>(weakCell.lock());
            if (!self || !row) return;
            if (index != firstOther) return restore();
            // The row's position now: another deletion may have moved it.
            if (auto now = self->tableView->indexPathForCell(row)) self->deleteRowAtIndexPath(*now);
        },
        restore);
}

// Removes the item from its store and from the loaded rows, then removes the table row. It assumes
// the user has already agreed.
void RLOfflineContentViewController::deleteRowAtIndexPath(const ui::IndexPath& indexPath) {
    if (!loadedContents_ || indexPath.row < 0 || indexPath.row >= int(loadedContents_->size())) return;
    size_t index = size_t(indexPath.row);
    if ((*loadedContents_)[index].route) {
        deleteRouteAtIndex(index);
    } else {
        deleteTripAtIndex(index);
    }
    // Has to follow the change to the list, because the table's row count must already be one
    // lower. With 20 loaded of 45 it goes from 21 rows to 20: 19 items and the "more" row.
    tableView->deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Fade);
    // Nothing is stored any more, so no load is needed; modelDidLoad shows the empty picture and
    // takes the edit button away.
    if (totalCount_ == 0) {
        modelDidLoad();
    } else if (loadedContents_->empty()) {
        loadModel();
    }
}

void RLOfflineContentViewController::deleteTripAtIndex(size_t index) {
    auto trip = (*loadedContents_)[index].trip;
    auto store = RLOfflineTripManager::sharedOfflineTripManager();
    // Only a trip with status 1 touches the running total. The status is read before the download
    // is stopped below.
    if (store->downloadStatusOfTrip(*trip) == 1) {
        auto total = RLDownloadAggregator::sharedDownloadAggregator();
        // The preferred kind and the removal must both be in place before the refresh, which reads
        // them to choose the line. If other trips are still downloading, their sum is shown next.
        total->setLastOfflineDownloadEntity(true);
        total->removeProgressAndTotalCountOfTrip(*trip);
        total->updateAcculativeProgressOnStatusBar();
    }
    // Stopped before its files are deleted, so the download is told to end before its data goes.
    store->stopDownloadTrip(trip);
    store->deleteTripFromDisk(trip);
    // Rows and total shrink together, for example from 20 of 45 to 19 of 44, so hasMoreData keeps
    // giving the right answer and the next page's offset moves back by one.
    loadedContents_->erase(loadedContents_->begin() + std::ptrdiff_t(index));
    if (totalCount_ > 0) --totalCount_;
    outside::Analytics::event("删除离线旅程");
}

void RLOfflineContentViewController::deleteRouteAtIndex(size_t index) {
    auto route = (*loadedContents_)[index].route;
    auto store = RLOfflineRouteManager::sharedOfflineRouteManager();
    // Read before stopDownloadRoute, while it still tells whether this route was being fetched.
    auto status = store->downloadStatusOfRoute(*route);
    // An update running (5) is a download too.
    if (status == RLRouteStatus::Downloading || status == RLRouteStatus::Updating) {
        auto total = RLDownloadAggregator::sharedDownloadAggregator();
        // False puts routes first, so the refresh shows the bytes of the remaining routes if there
        // are any, and otherwise falls back to the trips.
        total->setLastOfflineDownloadEntity(false);
        total->removeProgressAndTotalCountOfRoute(*route);
        total->updateAcculativeProgressOnStatusBar();
    }
    store->stopDownloadRoute(route);
    store->deleteRouteFromDisk(*route);
    loadedContents_->erase(loadedContents_->begin() + std::ptrdiff_t(index));
    // The check keeps the total from dropping below zero.
    if (totalCount_ > 0) --totalCount_;
    outside::Analytics::event("删除离线地图");
}
