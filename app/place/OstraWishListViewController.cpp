/*
 * Fills a table with one user's want-to-go places, fetched page by page. loadModel asks for the
 * page that starts at the number of places held, succeedCallback appends its entries and sets
 * `more`, and modelDidLoad redraws the table from both. The table methods read the same two
 * values: rows below placeCount() are places, and one further row is the shared moreCell, whose
 * delegate call comes back through loadMore. Success, failure and cancellation each stop
 * moreCell's loading state, so that another page can be asked for.
 */
#include "app/place/OstraWishListViewController.h"

#include <algorithm>

#include "app/category/UITableView+EmptyView.h"
#include "app/destination/DestinationOpening.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/people/PeopleListSupport.h"
#include "app/place/OstraWishCell.h"
#include "app/place/PlaceListSupport.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/NamedImages.h"

// registerClass comes first because it registers the nib that initWithNibName then asks for under
// the same name.
std::shared_ptr<OstraWishListViewController> OstraWishListViewController::initWithDefaultView() {
    registerClass();
    return initWithNibName<OstraWishListViewController>(kNibName);
}

void OstraWishListViewController::registerClass() {
    // The static's initialiser runs the lambda on the first call only, so later calls register
    // nothing twice.
    static const bool done = [] {
        PeopleList::registerTableNib(kNibName, [](const ui::Value& owner, const std::shared_ptr<ui::TableView>& t) {
            if (auto screen = nibOwner<OstraWishListViewController>(owner)) screen->table = t;
        });
        shell::registerOlderScreen<OstraWishListViewController>(kClassName)
            .property("user", &OstraWishListViewController::user)
            .receive<uint64_t>("userId", [](OstraWishListViewController& self, uint64_t id) {
                self.user = PeopleList::userWithId(id);
            });
        return true;
    }();
    (void)done;
}

void OstraWishListViewController::showWithUser(const std::shared_ptr<OstraUserInfo>& shown) {
    user = shown;
    showInNavigationStackAnimated(true);
}

// A key that is missing or does not parse as a place is skipped together with its separator: Lyon
// in France gives "Lyon·France", an entry without a city just "France".
std::string OstraWishListViewController::parentNames(const Json& entry) {
    std::vector<std::string> names;
    for (const char* key : {"city", "country"}) {
        const Json* value = core::field(entry, key);
        if (core::isMissing(value)) continue;
        if (auto parent = OstraPlace::placeFromDict(value)) names.push_back(parent->name);
    }
    return core::join(names, "·");
}

void OstraWishListViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    // Made before the table gets its data source, because cellForRowAtIndexPath hands out this one
    // object as the last row.
    moreCell = OstraMoreCell::create();
    moreCell->delegate = sharedAs<OstraWishListViewController>();
    setOstraTitle(core::localized("TOGO"));
    if (!table) return;
    auto self = sharedAs<OstraWishListViewController>();
    table->setDataSource(self);
    table->setDelegate(self);
}

// ---- Pages ----

void OstraWishListViewController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    // The first page asks for start=0; with 40 places held the next one asks for start=40. The
    // cast makes the id match %llu on platforms where uint64_t is a different type.
    const auto path = core::format("users/%llu/wish_to_go/?start=%zu",
                                   static_cast<unsigned long long>(user ? user->userId : 0), placeCount());
    startAsyncRequest(requestWithUrl(ostraAPIBase() + "/" + path));
}

void OstraWishListViewController::loadMore() {
    // Before the first page there is nothing to continue from, so the request is left to loadModel
    // itself.
    if (!places) return;
    loadModel();
}

void OstraWishListViewController::succeedCallback(std::shared_ptr<OstraRequest>,
                                                  std::shared_ptr<OstraResponse> response) {
    const Json& answer = PlaceLists::answerObject(response);
    // Done even when the page holds no items, so that isModelLoaded() turns true and an empty list
    // counts as loaded.
    if (!places) places.emplace();
    for (const auto& entry : core::arrayValue(answer, "items")) {
        auto place = OstraPlace::placeFromDict(entry);
        if (place) places->emplace_back(place, parentNames(entry));
    }
    more = core::boolValue(answer, "more");
    if (moreCell) moreCell->stopLoading();
}

void OstraWishListViewController::failCallback(std::shared_ptr<OstraRequest>, const core::Error*,
                                               std::shared_ptr<OstraResponse>) {
    if (moreCell) moreCell->stopLoading();
}

// `places` and `more` stay as they were, so the next try asks for the same start again.
void OstraWishListViewController::cancelCallback(std::shared_ptr<OstraRequest>) {
    if (moreCell) moreCell->stopLoading();
}

void OstraWishListViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    if (!table) return;
    auto insets = table->contentInset();
    // While there is more, the load-more row closes the list; without it 12.5 points stay free
    // below the last place. The other three insets are kept.
    insets.bottom = more ? 0 : 12.5;
    table->setContentInset(insets);
    // A null user counts as somebody else and gets the picture and text for other people's lists.
    const bool own = user && user->isSelf();
    EmptyView::reloadDataWithEmptyImg(table, ui::imageNamed(own ? "userinfo_notogos" : "userinfo_notogos_other"),
                                      core::localized(own ? "WISHED_PLACES_EMPTY_OWN" : "WISHED_PLACES_EMPTY"));
}

// ---- Table ----

int OstraWishListViewController::numberOfSectionsInTableView(ui::TableView&) { return places ? 1 : 0; }

// 20 places with `more` set make 21 rows. Without places there is no load-more row either,
// whatever `more` says, so the table has no rows under the empty view.
int OstraWishListViewController::numberOfRowsInSection(ui::TableView&, int) {
    if (placeCount() == 0) return 0;
    return static_cast<int>(placeCount()) + (more ? 1 : 0);
}

std::optional<double> OstraWishListViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                           const ui::IndexPath& indexPath) {
    // A negative row is raised to 0 before the cast, which would otherwise turn it into a huge
    // index and pick the load-more height.
    return static_cast<size_t>(std::max(indexPath.row, 0)) >= placeCount() ? OstraMoreCell::height()
                                                                           : kPlaceRowHeight;
}

std::shared_ptr<ui::TableViewCell> OstraWishListViewController::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const size_t row = static_cast<size_t>(std::max(indexPath.row, 0));
    if (row >= placeCount()) return moreCell;
    // The cast gives null both when no row can be reused and when the reused one has another
    // class; either way a new row is made.
    auto cell = std::dynamic_pointer_cast<OstraWishCell>(tableView.dequeueReusableCellWithIdentifier(kRowIdentifier));
    if (!cell) cell = OstraWishCell::create(kRowIdentifier);
    const auto& [place, parents] = (*places)[row];
    cell->setPlace(place, parents);
    return cell;
}

void OstraWishListViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    RL_ASSERT_MAIN_THREAD();
    const size_t row = static_cast<size_t>(std::max(indexPath.row, 0));
    if (row < placeCount()) {
        destination::showPlace((*places)[row].first, sharedAs<ui::ViewController>());
        return;
    }
    // The load-more row: its click asks for the next page once, through its delegate.
    if (moreCell && placeCount() > 0) moreCell->click();
}

void OstraWishListViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Scroll events reach the load-more row only while it is on screen, so dragging higher up in
    // the list cannot trigger it.
    if (table && moreCell && PeopleList::isVisibleCell(*table, moreCell)) moreCell->didScroll(scrollView);
}

void OstraWishListViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (table && moreCell && PeopleList::isVisibleCell(*table, moreCell)) moreCell->didEndDragging(scrollView);
}
