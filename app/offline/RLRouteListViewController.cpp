/*
 * Fills a table with one place's routes, a page at a time. The place comes in through setData or
 * setPlaceKey and has to be there before viewDidLoad, which hands it to the subitem that holds the
 * loaded list. loadModel serves the first page and, called back by the paginator, the following
 * ones; success and failure both end in modelDidLoad, which redraws the rows and decides whether
 * the footer stays. Scroll events are passed on to the paginator only while its footer is in the
 * table.
 */
#include "app/offline/RLRouteListViewController.h"

#include "app/model/OstraPlace.h"
#include "app/model/OstraPlaceRoute.h"
#include "app/model/RLPlaceSubitem.h"
#include "app/offline/RLOfflineRouteManager.h"
#include "app/offline/RLPlaceSubitem+Route.h"
#include "app/offline/RLRouteCell.h"
#include "app/offline/RLRouteSummaryViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Json.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Window.h"

namespace {

const auto kRouteListBackground = gfx::Color::fromBytes(251, 247, 237);

}  // namespace

std::shared_ptr<RLRouteListViewController> RLRouteListViewController::create() {
    auto screen = std::make_shared<RLRouteListViewController>();
    screen->prepareSetting();
    return screen;
}

// The type and the name arrive as separate values in either order, so each receiver passes on the
// other's pending value and setPlaceKey waits until it has both.
void RLRouteListViewController::registerClass() {
    ui::ClassRegistry::shared()
        .registerClass<RLRouteListViewController, OstraViewControllerBase>(kClassName, [] { return create(); })
        .receive<std::shared_ptr<OstraPlace>>(
            "data", [](RLRouteListViewController& screen, std::shared_ptr<OstraPlace> p) { screen.setData(p); })
        .property("place", &RLRouteListViewController::place)
        .receive<uint64_t>("placeType",
                           [](RLRouteListViewController& screen, uint64_t type) { screen.setPlaceKey(type, screen.pendingName_); })
        // A country's key is text ("CH"), any other place's a number.
        .anyValue("placeName", [](RLRouteListViewController& screen, const ui::Value& value) {
            if (auto text = value.get<std::string>()) screen.setPlaceKey(screen.pendingType_, *text);
            else if (auto number = value.get<uint64_t>()) screen.setPlaceKey(screen.pendingType_, std::to_string(*number));
        });
}

// Keeps the typed place and the generic data value in step. Once viewDidLoad has run, a new place
// no longer reaches the subitem, which got its place there.
void RLRouteListViewController::setData(const std::shared_ptr<OstraPlace>& p) {
    place = p;
    data = ui::Value(p);
}

// With type 1 arriving first the name is still empty, so the type is only remembered; when "CH"
// follows, the place is built with type 1 and "CH" as both id and name. A zero type or an empty
// name builds nothing and leaves the current place as it is.
void RLRouteListViewController::setPlaceKey(uint64_t type, const std::string& name) {
    pendingType_ = type;
    pendingName_ = name;
    if (type == 0 || name.empty()) return;
    setData(OstraPlace::placeFromDict(Json{{"type", type}, {"id", name}, {"name", name}}));
}

void RLRouteListViewController::loadView() {
    const auto screen = ui::Screen::mainScreen().bounds();
    auto root = ui::View::create({0, 0, screen.width(), screen.height() - 64});
    root->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    tableView = ui::TableView::create(root->bounds());
    tableView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    tableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    tableView->setBackgroundColor(kRouteListBackground);
    root->addSubview(tableView);
    setView(root);
}

void RLRouteListViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    auto self = sharedAs<RLRouteListViewController>();
    tableView->setDataSource(self);
    tableView->setDelegate(self);
    // Until this point there is no subitem, so isModelLoaded answers false and the table has no
    // rows.
    subitem = std::make_shared<RLPlaceSubitem>();
    subitem->setPlace(place);
    subitem->name = core::localized("DEST_ROUTE");
    setOstraTitle(core::localized("DEST_RECOMMENDED_TRIPS"));
    paginator = RLPaginator::create();
    // The paginator may be null; each use in this class checks for that, and the list then works
    // without a footer.
    if (paginator) {
        paginator->tableView = tableView;
        paginator->delegate = std::static_pointer_cast<RLPaginatorDelegate>(self);
    }
}

bool RLRouteListViewController::isModelLoaded() { return subitem && subitem->loaded; }

// Without a place there is nothing to ask for, so loading ends at once with an empty table.
void RLRouteListViewController::loadModel() {
    if (!subitem || !place) {
        modelDidLoad();
        return;
    }
    // The callbacks hold the page weakly, so an answer that comes after the page is gone is
    // dropped.
    std::weak_ptr<RLRouteListViewController> weak = sharedAs<RLRouteListViewController>();
    auto done = [weak] {
        if (auto self = weak.lock()) self->modelDidLoad();
    };
    // A failed page shows what is loaded; the footer stays for another try.
    routes::loadRouteListOnSucceed(*subitem, done, done);
}

// Runs after a loaded page, a failed one and a missing place alike, so endLoading is reached in
// each case and the paginator is released for the next try.
void RLRouteListViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    tableView->reloadData();
    const bool more = subitem && subitem->hasMore();
    if (paginator) {
        paginator->setHasMorePage(more);
        // Taking the footer off also stops paging, because the scroll methods check its superview.
        tableView->setTableFooterView(more ? std::static_pointer_cast<ui::View>(paginator) : nullptr);
        paginator->endLoading();
    }
}

// Takes the rows on screen off the store's progress receivers for their routes; cells that are not
// visible are not touched here.
void RLRouteListViewController::viewWillDisappear(bool animated) {
    OstraViewControllerBase::viewWillDisappear(animated);
    auto store = RLOfflineRouteManager::sharedOfflineRouteManager();
    for (const auto& cell : tableView->visibleCells())
        if (auto row = std::dynamic_pointer_cast<RLRouteCell>(cell); row && row->route())
            store->removeProgressView(row, row->route());
}

int RLRouteListViewController::numberOfRowsInSection(ui::TableView&, int) {
    return subitem ? static_cast<int>(subitem->list.size()) : 0;
}

// A reused cell still carries its last row's state, so each setting is made again on every call,
// and the route is set after the modes. An entry that is no route gives the cell a null route.
std::shared_ptr<ui::TableViewCell> RLRouteListViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<RLRouteCell>(table.dequeueReusableCellWithIdentifier(RLRouteCell::kReuseIdentifier));
    if (!cell) cell = RLRouteCell::create();
    cell->setOfflineMode(false);
    cell->setShowDownloadCount(true);
    cell->setEditable(false);
    cell->setViewController(sharedAs<ui::ViewController>());
    cell->setRoute(std::dynamic_pointer_cast<OstraPlaceRoute>(subitem->list.at(static_cast<size_t>(indexPath.row))));
    return cell;
}

void RLRouteListViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    showRouteSummaryViewForIndexPath(indexPath);
}

void RLRouteListViewController::showRouteSummaryViewForIndexPath(const ui::IndexPath& indexPath) {
    // The method is public, so the row is checked here: with ten routes loaded, rows 0 to 9 pass
    // and row 10 does nothing.
    if (!subitem || indexPath.row < 0 || indexPath.row >= static_cast<int>(subitem->list.size())) return;
    auto route = std::dynamic_pointer_cast<OstraPlaceRoute>(subitem->list[static_cast<size_t>(indexPath.row)]);
    if (!route) return;
    auto page = RLRouteSummaryViewController::init();
    page->route = route;
    page->offlineMode = false;
    page->showInNavigationStackAnimated(true);
    outside::Analytics::event("POI列表点击", subitem->name);
}

void RLRouteListViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (paginator && paginator->superview()) paginator->didScroll(scrollView);
}

void RLRouteListViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (paginator && paginator->superview()) paginator->didEndDragging(scrollView);
}
