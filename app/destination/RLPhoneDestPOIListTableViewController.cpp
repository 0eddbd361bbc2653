/*
 * Shows the entries of subItem in a table and keeps the table, the empty note and the paging
 * footer in step with that list. A load goes from loadModel through the location step to load,
 * then to the sub-list's own request, and ends in modelDidLoad or pageFailed. modelDidLoad redraws
 * from subItem alone, so a first page, a further page and a re-sort share one path. A request
 * reads filterBy and coord when load runs, so changing either one shows no effect until the next
 * load.
 */
#include "app/destination/RLPhoneDestPOIListTableViewController.h"

#include <algorithm>

#include "app/destination/DestinationFirstFix.h"
#include "app/destination/DestinationOpening.h"
#include "app/destination/DestinationScenes.h"
#include "app/model/OstraPlace.h"
#include "app/model/RLPlaceSubitem.h"
#include "app/widgets/OstraSwipeCell.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace {
constexpr const char* kPOIPageRow = "RLPOITabListViewCell";
}  // namespace

std::shared_ptr<RLPhoneDestPOIListTableViewController> RLPhoneDestPOIListTableViewController::create() {
    registerClass();
    return destination::makeScene<RLPhoneDestPOIListTableViewController>();
}

void RLPhoneDestPOIListTableViewController::registerClass() {
    destination::registerOwnScene<RLPhoneDestPOIListTableViewController>()
        .property("place", &RLPhoneDestPOIListTableViewController::place)
        .property("subItem", &RLPhoneDestPOIListTableViewController::subItem)
        .property("type", &RLPhoneDestPOIListTableViewController::type);
}

void RLPhoneDestPOIListTableViewController::loadView() {
    const auto size = ui::Screen::mainScreen().bounds().size;
    auto root = ui::View::create(ui::Rect(0, 0, size.width, size.height - 104));
    root->setBackgroundColor(gfx::RGB(251, 247, 237));
    note = destination::EmptyNote::make(root);
    tableView = ui::TableView::create(root->bounds());
    tableView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    tableView->setBackgroundColor(gfx::Color::clear());
    tableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    root->addSubview(tableView);
    // The paginator is not added to the root here. modelDidLoad makes it the table's footer only
    // while more pages remain. Since create may give nothing, the code that uses it tests the
    // pointer first.
    paginator = RLPaginator::create();
    if (paginator) {
        paginator->setFrame(ui::Rect(0, 0, size.width, RLPaginator::kHeight));
        paginator->tableView = tableView;
    }
    setView(root);
}

// A missing subItem counts as Unknown and gives 0, as does a kind without a case here. A Hotel
// list gives 10, for example.
int RLPhoneDestPOIListTableViewController::noteCategory() const {
    switch (subItem ? subItem->kind() : RLPlaceSubitemKind::Unknown) {
        case RLPlaceSubitemKind::Sights: return 11;
        case RLPlaceSubitemKind::Hotel: return 10;
        case RLPlaceSubitemKind::Restaurant: return 5;
        case RLPlaceSubitemKind::Mall: return 6;
        case RLPlaceSubitemKind::Experience: return 21;
        default: return 0;
    }
}

void RLPhoneDestPOIListTableViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    // Both request inputs are reset here, so a filterBy or coord set before the view loads does
    // not survive; set them afterwards.
    filterBy = "default";
    coord = geo::kCoordinateInvalid;
    note.setCategory(noteCategory());
    auto self = sharedAs<RLPhoneDestPOIListTableViewController>();
    tableView->setDataSource(self);
    tableView->setDelegate(self);
    if (paginator) paginator->delegate = std::static_pointer_cast<RLPaginatorDelegate>(self);
}

bool RLPhoneDestPOIListTableViewController::isModelLoaded() {
    // A page without a sub-list has nothing to ask for.
    return !subItem || subItem->loaded;
}

void RLPhoneDestPOIListTableViewController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    using Self = RLPhoneDestPOIListTableViewController;
    // The helper receives coord, firstFix_ and load as member pointers and works on this object's
    // own fields. waitingForLocation reads the same firstFix_, so it reports a wait for as long as
    // that pointer is set.
    destination::loadAtPosition(sharedAs<Self>(), &Self::coord, &Self::firstFix_, &Self::load);
}

void RLPhoneDestPOIListTableViewController::load() {
    // Without a sub-list the page still goes through modelDidLoad, so it ends up with the note
    // shown and no footer instead of staying in its loading state.
    if (!subItem) {
        modelDidLoad();
        return;
    }
    // The request can outlast the page. The weak pointer keeps the callbacks from holding the page
    // alive, and each one does nothing once the page is gone.
    std::weak_ptr<RLPhoneDestPOIListTableViewController> weak = sharedAs<RLPhoneDestPOIListTableViewController>();
    subItem->loadListWithCoord(
        coord, filterBy,
        [weak] {
            if (auto self = weak.lock()) self->modelDidLoad();
        },
        [weak] {
            if (auto self = weak.lock()) self->pageFailed();
        });
}

void RLPhoneDestPOIListTableViewController::pageFailed() {
    destination::showPageFailure(*this, paginator.get());
}

void RLPhoneDestPOIListTableViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    // Empty and more are worked out separately from the sub-list. With 20 entries and hasMore
    // true, the table shows with the paginator as its footer; with no entries, the table is hidden
    // and the note appears.
    const bool empty = !subItem || subItem->list.empty();
    tableView->setHidden(empty);
    note.viewNote->setHidden(!empty);
    tableView->reloadData();
    const bool more = subItem && subItem->hasMore();
    if (paginator) {
        paginator->setHidden(!more);
        paginator->setHasMorePage(more);
    }
    tableView->setTableFooterView(more ? std::static_pointer_cast<ui::View>(paginator) : nullptr);
    // Loading ends even when the footer has just been taken off, so the paginator is not still
    // marked as loading when a later sort brings it back.
    if (paginator) paginator->endLoading();
}

void RLPhoneDestPOIListTableViewController::sortByDistance() {
    filterBy = "distance";
    sort();
}

void RLPhoneDestPOIListTableViewController::sortByPopular() {
    filterBy = "default";
    sort();
}

void RLPhoneDestPOIListTableViewController::sort() {
    RL_ASSERT_MAIN_THREAD();
    showWVProgressHUD();
    // The list is emptied and the table reloaded before the new request, so rows in the old order
    // are not left on screen and the table's row count matches the emptied list. The isViewLoaded
    // test is needed because loadView creates tableView.
    if (subItem) subItem->clearList();
    if (isViewLoaded()) tableView->reloadData();
    loadModel();
}

void RLPhoneDestPOIListTableViewController::scrollViewSrollToTop() {
    if (tableView) tableView->setContentOffset(ui::Point(0, 0), true);
}

int RLPhoneDestPOIListTableViewController::numberOfRowsInSection(ui::TableView&, int) {
    return subItem ? static_cast<int>(subItem->list.size()) : 0;
}

std::optional<double> RLPhoneDestPOIListTableViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                     const ui::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> RLPhoneDestPOIListTableViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    // A negative row is raised to 0 before the cast, since size_t would turn -1 into a huge index.
    // A row past the end gives a null entry, which the code below accepts.
    const auto row = static_cast<size_t>(std::max(indexPath.row, 0));
    auto entry = subItem && row < subItem->list.size() ? subItem->list[row] : nullptr;
    // One string serves as reuse identifier and class name. When the queue has no cell, a
    // registered class is made by that name; otherwise the plain cell is created further down.
    auto cell = table.dequeueReusableCellWithIdentifier(kPOIPageRow);
    auto& registry = ui::ClassRegistry::shared();
    if (!cell && registry.isRegistered(kPOIPageRow)) cell = registry.make<ui::TableViewCell>(kPOIPageRow);
    if (cell && registry.isRegistered(kPOIPageRow)) {
        // The row asks its list for the sort key and the sign-in: it knows the list before its place.
        auto self = sharedAs<ui::ViewController>();
        if (auto row = std::dynamic_pointer_cast<OstraSwipeCell>(cell)) row->setViewController(self);
        core::logIfFailed(registry.setValueForKey(cell, "controller", ui::Value(self)), kClassName,
                          "handing over the list");
        core::logIfFailed(registry.setValueForKey(cell, "place", ui::Value(entry)), kClassName, "handing over place");
    } else {
        // The plain name row standing in.
        if (!cell) cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, kPOIPageRow);
        // The text is set for a null entry too, so a reused cell does not keep the name of its
        // previous row.
        if (cell->textLabel()) cell->textLabel()->setText(entry ? entry->name : std::string());
    }
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    return cell;
}

void RLPhoneDestPOIListTableViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto row = static_cast<size_t>(std::max(indexPath.row, 0));
    if (!subItem || row >= subItem->list.size()) return;
    auto entry = subItem->list[row];
    destination::showPlace(entry, sharedAs<ui::ViewController>());
    trackEvent("POI列表点击", entry ? entry->name : std::string(), Json());
}

void RLPhoneDestPOIListTableViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Scroll events are passed on only while the paginator sits in a view, so it cannot ask for
    // another page after modelDidLoad has taken it off as footer.
    if (paginator && paginator->superview()) paginator->didScroll(scrollView);
}

void RLPhoneDestPOIListTableViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (paginator && paginator->superview()) paginator->didEndDragging(scrollView);
}
