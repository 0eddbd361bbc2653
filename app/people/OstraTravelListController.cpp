/*
 * Shows a list of trips that grows page by page as the user reaches its end. loadModel asks for
 * the trips after those held, and refresh asks again for the range held; the request's tag tells
 * succeedCallback whether to append or replace, and modelDidLoad redraws the table. A travelList
 * without a value means no answer has come yet, which is not the same as an empty list. The row
 * after the last trip is the one shared moreCell, whose loading state holds back a second page
 * request.
 */
#include "app/people/OstraTravelListController.h"

#include <algorithm>

#include "app/category/UITableView+EmptyView.h"
#include "app/feed/OstraUserInfoTravelCell.h"
#include "app/model/OstraTrip.h"
#include "app/model/RLModelValues.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/people/PeopleListSupport.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/NamedImages.h"

namespace {
constexpr const char* kTravelListRowIdentifier = "tafdasf";
constexpr const char* kTravelListMoreIdentifier = "saf";
}  // namespace

std::shared_ptr<OstraTravelListController> OstraTravelListController::initWithDefaultView() {
    // Must come before initWithNibName: the nib of this name is registered in code, by
    // registerClass.
    registerClass();
    return initWithNibName<OstraTravelListController>(kNibName);
}

void OstraTravelListController::registerClass() {
    static const bool done = [] {
        PeopleList::registerTableNib(kNibName, [](const ui::Value& owner, const std::shared_ptr<ui::TableView>& t) {
            if (auto screen = nibOwner<OstraTravelListController>(owner)) screen->table = t;
        });
        shell::registerOlderScreen<OstraTravelListController>(kClassName)
            .property("url", &OstraTravelListController::url)
            .property("noTripImageName", &OstraTravelListController::noTripImageName)
            .property("emptyNote", &OstraTravelListController::emptyNote);
        return true;
    }();
    (void)done;
}

void OstraTravelListController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    // Made before the table gets its data source, because cellForRowAtIndexPath hands out this one
    // cell and does not create it.
    moreCell = OstraMoreCell::create(kTravelListMoreIdentifier);
    if (!table) {
        // A subclass made without the nib gets a table filling its view.
        table = ui::TableView::create(view()->bounds());
        table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        table->setBackgroundColor(gfx::Color::clear());
        table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
        view()->addSubview(table);
    }
    auto self = sharedAs<OstraTravelListController>();
    table->setDataSource(self);
    table->setDelegate(self);
}

void OstraTravelListController::viewWillAppear(bool animated) {
    // The base loads the first page on the first appearance; every later
    // one brings the trips held up to date.
    const bool held = travelList.has_value();
    // held was read before this call, so a first load started here is not followed at once by a
    // refresh.
    OstraViewControllerBase::viewWillAppear(animated);
    if (held) refresh();
}

// ---- Requests ----

void OstraTravelListController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    const int held = travelCount();
    // The trips held serve as the offset: before any answer the plain url is asked for, with 20
    // held "?start=20", and after an empty answer "?start=0". Since the query is appended here,
    // url must not carry one of its own.
    const std::string path = held == 0 && !travelList ? url : core::format("%s?start=%d", url.c_str(), held);
    auto request = requestWithUrl(ostraAPIBase() + "/" + path);
    request->tag = kPageTag;
    request->titleForErrorMsg = core::localized("ALERT_DEFAULT_TITLE");
    startAsyncRequest(request);
}

void OstraTravelListController::refresh() {
    RL_ASSERT_MAIN_THREAD();
    if (table) EmptyView::reloadDataWithEmptyImg(table, ui::imageNamed(noTripImageName), emptyNote);
    const int held = travelCount();
    // One request covers all the pages held, so a list grown to 40 trips is asked for with
    // "start=0&count=40" and does not shrink to its first page.
    const int wanted = held > 0 ? held : kRefreshCountWhenEmpty;
    auto request = requestWithUrl(ostraAPIBase() + "/" + core::format("%s?start=0&count=%d", url.c_str(), wanted));
    request->tag = kRefreshTag;
    startAsyncRequest(request);
}

void OstraTravelListController::loadNextPage() {
    // While a page is on its way another request would carry the same start, and its trips would
    // be appended twice. Both callbacks call stopLoading, which ends the wait.
    if (!travelList || !moreCell || moreCell->isLoading()) return;
    moreCell->click();
    loadModel();
}

OstraTravelListController::TripsAnswer OstraTravelListController::readTrips(const Json* answer) {
    TripsAnswer read;
    if (!answer || !answer->is_object()) return read;
    const Json* list = nullptr;
    // When both keys are present "recommendations" wins. With neither, total stays unset and
    // succeedCallback keeps the count it had.
    if (answer->contains("recommendations")) {
        list = &core::arrayValue(*answer, "recommendations");
        read.total = RLModelValues::countOrZero(*answer, "recommendation_count");
    } else if (answer->contains("trips")) {
        list = &core::arrayValue(*answer, "trips");
        read.total = RLModelValues::countOrZero(*answer, "trip_count");
    }
    if (!list) return read;
    for (const auto& entry : *list)
        if (entry.is_object())
            if (auto trip = OstraTrip::travelInfoFromDict(entry)) read.trips.push_back(std::move(trip));
    return read;
}

void OstraTravelListController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                std::shared_ptr<OstraResponse> response) {
    if (request->tag != kPageTag && request->tag != kRefreshTag) return;
    auto json = std::dynamic_pointer_cast<OstraJsonResponse>(response);
    auto read = readTrips(json ? json->responseJSON() : nullptr);
    if (read.total) count = *read.total;
    if (request->tag == kPageTag) {
        // The first page gives travelList its value even when it holds no trips; from then on
        // viewWillAppear refreshes and loadNextPage may run.
        if (travelList)
            travelList->insert(travelList->end(), read.trips.begin(), read.trips.end());
        else
            travelList = std::move(read.trips);
        if (moreCell) moreCell->stopLoading();
    } else {
        // The answer starts at 0 again, so it replaces the list; appending it would show the held
        // trips twice.
        travelList = std::move(read.trips);
    }
}

void OstraTravelListController::failCallback(std::shared_ptr<OstraRequest>, const core::Error*,
                                             std::shared_ptr<OstraResponse>) {
    // Frees the row for another try; travelList is untouched, so that try asks for the same start.
    if (moreCell) moreCell->stopLoading();
}

void OstraTravelListController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    if (!table) return;
    EmptyView::reloadDataWithEmptyImg(table, ui::imageNamed(noTripImageName), emptyNote);
    auto inset = table->contentInset();
    inset.bottom = hasMoreData() ? kInsetWithMore : kInsetAtEnd;
    table->setContentInset(inset);
}

// ---- Table ----

int OstraTravelListController::numberOfRowsInSection(ui::TableView&, int) {
    // An empty list has no rows, not even the more row. With 20 trips and more to come there are
    // 21 rows: 0 to 19 are trips and row 20 is the more row.
    if (travelCount() == 0) return 0;
    return travelCount() + (hasMoreData() ? 1 : 0);
}

std::optional<double> OstraTravelListController::heightForRowAtIndexPath(ui::TableView&,
                                                                         const ui::IndexPath& indexPath) {
    return indexPath.row == travelCount() ? kMoreRowHeight : kTripRowHeight;
}

std::shared_ptr<ui::TableViewCell> OstraTravelListController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                    const ui::IndexPath& indexPath) {
    const int row = indexPath.row;
    if (row >= travelCount() || !travelList) return moreCell;
    auto cell = std::dynamic_pointer_cast<OstraUserInfoTravelCell>(
        tableView.dequeueReusableCellWithIdentifier(kTravelListRowIdentifier));
    if (!cell) cell = OstraUserInfoTravelCell::create(kTravelListRowIdentifier);
    cell->setTrip((*travelList)[static_cast<size_t>(row)]);
    return cell;
}

void OstraTravelListController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    RL_ASSERT_MAIN_THREAD();
    if (travelCount() == 0) return;
    const int row = indexPath.row;
    if (row >= travelCount()) {
        // The more row was touched, which loads the next page just as pulling past the end does.
        if (hasMoreData()) loadNextPage();
        return;
    }
    const auto& trip = (*travelList)[static_cast<size_t>(row)];
    if (!trip) return;
    auto page = RLPlaceholderViewController::screenOrPlaceholder(
        "OstraTripViewController", {{"tripId", ui::Value(trip->travelId)}}, trip->name().value_or(""), kClassName);
    if (page) switchToController(page, true);
}

bool OstraTravelListController::moreCellIsVisible() { return table && PeopleList::isVisibleCell(*table, moreCell); }

void OstraTravelListController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (PeopleList::spaceBelowEnd(scrollView) <= 0 && moreCellIsVisible()) moreCell->didScroll(scrollView);
}

void OstraTravelListController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    // Letting go exactly at the end (0) loads nothing; the list must be pulled at least 1 past it
    // (-1 or less). Repeated pulls during a load are dropped by loadNextPage.
    if (PeopleList::spaceBelowEnd(scrollView) <= -1 && moreCellIsVisible()) loadNextPage();
}
