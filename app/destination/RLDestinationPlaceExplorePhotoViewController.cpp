/*
 * Shows a place's photos as a table wall, three to a row, and feeds the same list to a full-screen
 * browser. `waypoints` is the master list: handleResponse appends each page to it, the rows are
 * cut from it, and `photos` is rebuilt from it for the browser, so a position in one need not be
 * the index in the other. `moreDataIndex` is the cursor of the next page, and 0 means there is
 * none; footer, browser and loadModelMore all go by it. Taps on photos arrive as notifications,
 * not as row selections. The wiring done in viewDidLoad is undone in unload_and_dealoc.
 */
#include "app/destination/RLDestinationPlaceExplorePhotoViewController.h"

#include <algorithm>

#include "app/category/UITableView+EmptyView.h"
#include "app/destination/DestinationScenes.h"
#include "app/destination/RLDestinationList.h"
#include "app/feed/OstraPhotoWallCell.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/photo/GVCaptionViews.h"
#include "app/photo/GVPhoto.h"
#include "app/photo/GVTitleView.h"
#include "app/photo/GVTripPhotoBrowserSource.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {
constexpr const char* kPhotoWallRow = "cell";

// A cursor or time value; null, "<null>" or no number give 0.
uint64_t photoWallCursor(const Json& answer, const char* key) {
    // 0 doubles as "no next page" for hasMoreData, so every unusable value must end up there. A
    // "next_start" of 36 gives 36; a missing one or the text "<null>" gives 0 and paging stops.
    const Json* value = core::field(answer, key);
    if (!value || value->is_null()) return 0;
    if (value->is_string() && value->get<std::string>() == "<null>") return 0;
    return core::toId(value, 0);
}
}  // namespace

std::shared_ptr<RLDestinationPlaceExplorePhotoViewController> RLDestinationPlaceExplorePhotoViewController::create() {
    registerClass();
    return destination::makeScene<RLDestinationPlaceExplorePhotoViewController>();
}

// Both keys end in `place`. It has to arrive before viewDidLoad, which reads it once for the
// title.
void RLDestinationPlaceExplorePhotoViewController::registerClass() {
    using Self = RLDestinationPlaceExplorePhotoViewController;
    destination::registerOwnScene<Self>()
        .property("place", &Self::place)
        .receive<std::shared_ptr<OstraPlace>>("data", [](Self& self, std::shared_ptr<OstraPlace> p) { self.setData(p); });
}

RLDestinationPlaceExplorePhotoViewController::~RLDestinationPlaceExplorePhotoViewController() {
    // The navigation controller showing the browser holds it too, so it can outlive this screen;
    // without this it could be left with a delegate that is gone.
    if (browser) browser->setDelegate(nullptr);
}

void RLDestinationPlaceExplorePhotoViewController::loadView() {
    const auto size = ui::Screen::mainScreen().bounds().size;
    auto root = ui::View::create(ui::Rect(0, 0, size.width, size.height - 64));
    root->setBackgroundColor(gfx::RGB(251, 247, 237));
    tableview = ui::TableView::create(root->bounds());
    tableview->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    tableview->setBackgroundColor(gfx::Color::clear());
    tableview->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    root->addSubview(tableview);
    // The paginator is not added to the root: updateUI makes it the table's footer once a next
    // page is known. create() is allowed to give null, hence the checks wherever it is used.
    paginator = RLPaginator::create();
    if (paginator) {
        paginator->setFrame(ui::Rect(0, 0, size.width, RLPaginator::kHeight));
        paginator->tableView = tableview;
    }
    setView(root);
}

void RLDestinationPlaceExplorePhotoViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    auto self = sharedAs<RLDestinationPlaceExplorePhotoViewController>();
    tableview->setDataSource(self);
    tableview->setDelegate(self);
    if (paginator) paginator->delegate = std::static_pointer_cast<RLPaginatorDelegate>(self);
    listen();
    setOstraTitle(core::format(core::localized("DESTINATION_POI_PHOTOS_TITLE"), place ? place->name : std::string()));
    auto back = OstraViewFactory::backButton();
    back->addTarget(self, &RLDestinationPlaceExplorePhotoViewController::onBack, ui::ControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(back));
    navigationItem()->setRightBarButtonItem(nullptr);
}

void RLDestinationPlaceExplorePhotoViewController::viewDidAppear(bool animated) {
    OstraViewControllerBase::viewDidAppear(animated);
    // The base drops every registration when the screen goes.
    listen();
}

// The filter key is this screen, the same object cellForRowAtIndexPath hands to each row. That
// pairing limits the notification to taps on this wall.
void RLDestinationPlaceExplorePhotoViewController::listen() {
    auto self = sharedAs<RLDestinationPlaceExplorePhotoViewController>();
    OstraNotificationCenter::sharedInstance()->addListener(self, VNOTIFICATION_USER_LIKE_PHOTO_GALLERY_START,
                                                           &RLDestinationPlaceExplorePhotoViewController::userLikePhotoGalleryStart,
                                                           OstraFilterKey(self));
}

// Cuts the table, the paginator and the notification centre off from this screen before the base
// tears it down. The checks cover a screen whose view was never loaded.
void RLDestinationPlaceExplorePhotoViewController::unload_and_dealoc() {
    if (tableview) {
        tableview->setDataSource(nullptr);
        tableview->setDelegate(nullptr);
    }
    if (paginator) paginator->delegate.reset();
    OstraNotificationCenter::sharedInstance()->removeListener(this);
    OstraViewControllerBase::unload_and_dealoc();
}

void RLDestinationPlaceExplorePhotoViewController::scrollViewSrollToTop() {
    if (tableview) tableview->setContentOffset(ui::Point(0, 0), true);
}

// True when this screen itself was presented, or when its navigation controller was. Comparing the
// presenter's presented screen with exactly that object rules out a presenter that is showing
// something else. A screen pushed further down a presented stack counts as modal too, so onBack
// then dismisses instead of popping.
bool RLDestinationPlaceExplorePhotoViewController::isModal() const {
    if (auto presenter = presentingViewController(); presenter && presenter->presentedViewController().get() == this)
        return true;
    if (auto nav = navigationController())
        if (auto presenter = nav->presentingViewController();
            presenter && presenter->presentedViewController().get() == nav.get())
            return true;
    return false;
}

void RLDestinationPlaceExplorePhotoViewController::onBack() {
    if (isModal()) {
        // When only the navigation controller was presented, this screen may have no presenter to
        // report; the dismissal is then sent to its parent.
        auto presenter = presentingViewController();
        if (!presenter) presenter = parentViewController();
        if (presenter) (void)presenter->dismissViewControllerAnimated(true);
        return;
    }
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Pages ----

std::optional<std::string> RLDestinationPlaceExplorePhotoViewController::loadModelURL() const {
    // No place, or a place without a path, gives nullopt, which loadModel turns into an empty
    // wall. Otherwise a base of "destination/place/1/2/" becomes
    // "destination/place/1/2/photos/?gallery_mode=1&count=18". A page of 18 fills six whole rows.
    if (!place) return std::nullopt;
    auto base = RLDestinationList::placePath(*place);
    if (!base) return std::nullopt;
    return core::format("%@photos/?gallery_mode=1&count=%d", *base, kPageCount);
}

std::optional<std::string> RLDestinationPlaceExplorePhotoViewController::loadModelMoreURL() const {
    auto first = loadModelURL();
    if (!first) return std::nullopt;
    // The first page's path already has a query, so the cursor is added with "&": a cursor of 36
    // appends "&start=36". The cast matches %llu on platforms where uint64_t is another type. A
    // cursor of 0 is not refused here; loadModelMore does that.
    return *first + core::format("&start=%llu", static_cast<unsigned long long>(moreDataIndex));
}

void RLDestinationPlaceExplorePhotoViewController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    // Without a path the steps of an answer are run by hand with null. `waypoints` then becomes an
    // empty list, so isModelLoaded turns true, the cursor is 0 and the table is reloaded with its
    // empty picture.
    if (auto path = loadModelURL()) {
        requestPage(*path, Page::First);
    } else {
        // Nothing to ask for: an empty wall.
        handleResponse(nullptr);
        updateUI();
        hideWVProgressHUD();
    }
}

void RLDestinationPlaceExplorePhotoViewController::loadModelMore() {
    RL_ASSERT_MAIN_THREAD();
    // Both the footer and the open browser come through here, so this one test of the cursor keeps
    // either from asking for a page after the last.
    if (auto path = loadModelMoreURL(); path && hasMoreData()) requestPage(*path, Page::Next);
}

// First and next pages share this path. They differ only in that a next page also reports its
// outcome to an open browser. The closures hold the screen weakly, so an answer that arrives after
// it is gone does nothing.
void RLDestinationPlaceExplorePhotoViewController::requestPage(const std::string& path, Page page) {
    const bool next = page == Page::Next;
    auto request = requestWithUrl(ostraAPIBase() + "/" + path);
    std::weak_ptr<RLDestinationPlaceExplorePhotoViewController> weak =
        sharedAs<RLDestinationPlaceExplorePhotoViewController>();
    request->setSucceedBlock([weak, next](std::shared_ptr<OstraJsonResponse> response) {
        auto self = weak.lock();
        if (!self) return;
        // The order matters: updateUI reads the list and cursor that handleResponse has just set.
        self->handleResponse(response ? response->responseJSON() : nullptr);
        self->updateUI();
        self->hideWVProgressHUD();
        if (!next) return;
        // The photos are rebuilt before the browser is told, because it gets its count and photos
        // from `photos` through the delegate methods. The other way round it would see the old
        // count.
        self->prepareDataForPhotoGallery();
        if (self->browser) self->browser->morePhotosLoadFinishedWithSuccess(true);
    });
    // Neither list nor cursor is touched, so the same page can be asked for again. updateUI does
    // not run here, so the paginator's loading state has to be ended directly.
    request->setFailedBlock([weak, next](const core::Error*, std::shared_ptr<OstraJsonResponse>) {
        auto self = weak.lock();
        if (!self) return;
        self->hideWVProgressHUD();
        if (self->paginator) self->paginator->endLoading();
        if (next && self->browser) self->browser->morePhotosLoadFinishedWithSuccess(false);
    });
    startAsyncRequest(request);
}

void RLDestinationPlaceExplorePhotoViewController::handleResponse(const Json* answer) {
    // Having a list at all is what isModelLoaded tests, so even an unusable answer creates one.
    if (!waypoints) waypoints.emplace();
    // Every photo held stays: the next page follows all of them.
    if (!answer || !answer->is_object()) {
        // Dropping the cursor ends paging after an unusable answer; otherwise the old cursor would
        // ask for the same page again.
        moreDataIndex = 0;
        return;
    }
    // A missing "items", or one that is no array, adds nothing, yet the cursor below is still
    // taken, so paging can go on past such a page.
    if (const Json* items = core::field(*answer, "items"); items && items->is_array())
        for (const auto& entry : *items)
            if (entry.is_object())
                if (auto waypoint = OstraWaypoint::waypointFromDict(entry)) waypoints->push_back(std::move(waypoint));
    lastmodified = core::doubleValue(*answer, "last_modified");
    moreDataIndex = photoWallCursor(*answer, "next_start");
}

void RLDestinationPlaceExplorePhotoViewController::updateUI() {
    RL_ASSERT_MAIN_THREAD();
    if (!tableview) return;
    if (paginator) paginator->setHasMorePage(hasMoreData());
    // Taking the footer away also leaves the paginator without a superview, which is what the
    // scroll methods test before passing anything on.
    tableview->setTableFooterView(hasMoreData() ? std::static_pointer_cast<ui::View>(paginator) : nullptr);
    EmptyView::reloadDataWithEmptyImg(tableview, ui::imageNamed(emptyContentImageName()));
    if (paginator) paginator->endLoading();
}

// ---- The wall ----

int RLDestinationPlaceExplorePhotoViewController::numberOfRowsInSection(ui::TableView&, int) {
    // Rounds up so that a part-filled row counts: 7 photos give (7 + 2) / 3 = 3 rows, the last
    // with one photo. No photos give 2 / 3 = 0 rows.
    return static_cast<int>((waypointCount() + kPhotosPerRow - 1) / kPhotosPerRow);
}

std::optional<double> RLDestinationPlaceExplorePhotoViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                            const ui::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> RLDestinationPlaceExplorePhotoViewController::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<OstraPhotoWallCell2>(tableView.dequeueReusableCellWithIdentifier(kPhotoWallRow));
    if (!cell) cell = OstraPhotoWallCell2::create(kPhotoWallRow);
    std::vector<std::shared_ptr<OstraWaypoint>> slice;
    // Row 2 starts at 6 and takes 6, 7 and 8; with 8 photos held it stops after 7. A negative row
    // is raised to 0 before the cast, which would otherwise turn it into a huge index.
    const size_t from = static_cast<size_t>(std::max(indexPath.row, 0)) * kPhotosPerRow;
    for (size_t i = from; i < waypointCount() && i < from + kPhotosPerRow; ++i) slice.push_back((*waypoints)[i]);
    cell->setWaypoints(std::move(slice));
    cell->setUserLikeViewController(sharedAs<RLDestinationPlaceExplorePhotoViewController>());
    return cell;
}

void RLDestinationPlaceExplorePhotoViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // The paginator has a superview only while it is in the table as footer, so scrolling after
    // the last page cannot trigger a load.
    if (paginator && paginator->superview()) paginator->didScroll(scrollView);
}

void RLDestinationPlaceExplorePhotoViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (paginator && paginator->superview()) paginator->didEndDragging(scrollView);
}

// ---- The browser ----

void RLDestinationPlaceExplorePhotoViewController::userLikePhotoGalleryStart(const core::Notification& notification) {
    if (auto waypoint = notification.object.as<OstraWaypoint>()) showPhotoGalleryWithInitialWaypoint(waypoint);
}

// The loop runs to the end on purpose, so the last match wins: with remote ids 5, 8, 5 a waypoint
// of id 5 is found at 2. An id of 0 is matched by object alone, or all waypoints with id 0 would
// pass for the same one.
std::optional<size_t> RLDestinationPlaceExplorePhotoViewController::indexOfWaypoint(
    const std::shared_ptr<OstraWaypoint>& waypoint) const {
    if (!waypoint || !waypoints) return std::nullopt;
    std::optional<size_t> found;
    for (size_t i = 0; i < waypoints->size(); ++i) {
        const auto& held = (*waypoints)[i];
        if (held == waypoint || (held && waypoint->remoteId != 0 && held->remoteId == waypoint->remoteId)) found = i;
    }
    return found;
}

// Rebuilt whole when the browser opens and after each next page. Waypoints that yield no photo are
// left out, so indexes here can run behind positions in `waypoints`. Pages are appended at the end
// and the order is kept, so an open browser's current index still points at the same picture.
void RLDestinationPlaceExplorePhotoViewController::prepareDataForPhotoGallery() {
    photos.clear();
    if (!waypoints) return;
    for (const auto& waypoint : *waypoints)
        if (auto photo = GVTripPhotoBrowserSource::photoOfWaypoint(waypoint, nullptr)) photos.push_back(std::move(photo));
}

// Finds each photo's place in the list through its waypoint and returns the first at or after
// `position`. With waypoints A, B, C and no photo for B, `photos` is A, C: position 1 skips A (0)
// and returns index 1, which is C. If no photo follows, the result is nullopt. `photos` must be up
// to date before the call.
std::optional<size_t> RLDestinationPlaceExplorePhotoViewController::photoIndexForWaypointAt(size_t position) const {
    if (!waypoints || position >= waypoints->size()) return std::nullopt;
    for (size_t i = 0; i < photos.size(); ++i) {
        auto at = std::find(waypoints->begin(), waypoints->end(), photos[i]->waypoint);
        if (at != waypoints->end() && static_cast<size_t>(at - waypoints->begin()) >= position) return i;
    }
    return std::nullopt;
}

void RLDestinationPlaceExplorePhotoViewController::showPhotoGalleryWithInitialWaypoint(
    const std::shared_ptr<OstraWaypoint>& waypoint) {
    RL_ASSERT_MAIN_THREAD();
    auto position = indexOfWaypoint(waypoint);
    if (!position) return;
    // photoIndexForWaypointAt searches `photos`, so they are rebuilt first. A waypoint not in the
    // list, or one with no photo at or after it, opens nothing.
    prepareDataForPhotoGallery();
    auto index = photoIndexForWaypointAt(*position);
    if (!index) return;
    showPhotoGalleryWithInitialIndex(static_cast<unsigned>(*index));
}

// Expects `photos` to be filled already, since the browser draws on them through its delegate. The
// screen keeps its own pointer to the browser so that requestPage can tell it about new pages.
void RLDestinationPlaceExplorePhotoViewController::showPhotoGalleryWithInitialIndex(unsigned index) {
    browser = GVPhotoBrowser::initWithDelegate(sharedAs<RLDestinationPlaceExplorePhotoViewController>());
    browser->setInitialPageIndex(index);
    auto stack = GVNavigationController::initWithRootViewController(browser);
    stack->modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
    (void)presentViewController(stack, true);
}

void RLDestinationPlaceExplorePhotoViewController::scrollWaypointToVisible(const std::shared_ptr<OstraWaypoint>& waypoint) {
    auto position = indexOfWaypoint(waypoint);
    if (!position || !tableview) return;
    // Position 7 lies in row 7 / 3 = 2. The jump is not animated; it is made as the browser is
    // about to close.
    tableview->scrollToRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(*position / kPhotosPerRow), 0),
                                      ui::TableViewScrollPosition::Top, false);
}

// The range check for every browser callback that takes an index: one past the end gives null, and
// the callers pass on null or fall back.
std::shared_ptr<RLPhoto> RLDestinationPlaceExplorePhotoViewController::photoAt(unsigned index) const {
    return index < photos.size() ? photos[index] : nullptr;
}

unsigned RLDestinationPlaceExplorePhotoViewController::numberOfPhotosInPhotoBrowser(GVPhotoBrowser&) {
    return static_cast<unsigned>(photos.size());
}

std::shared_ptr<GVPhotoProtocol> RLDestinationPlaceExplorePhotoViewController::photoBrowserPhotoAtIndex(GVPhotoBrowser&,
                                                                                                       unsigned index) {
    return photoAt(index);
}

bool RLDestinationPlaceExplorePhotoViewController::hasMorePhotosInPhotoBrowser(GVPhotoBrowser&) { return hasMoreData(); }

void RLDestinationPlaceExplorePhotoViewController::loadMorePhotosInPhotoBrowser(GVPhotoBrowser&) { loadModelMore(); }

// Takes the first name that is not empty: the photo's travel name, then the place's name, then a
// general title from the string table.
std::optional<std::string> RLDestinationPlaceExplorePhotoViewController::photoBrowserSingleTitleForPhotoAtIndex(
    GVPhotoBrowser&, unsigned index) {
    auto photo = photoAt(index);
    if (photo && photo->waypoint) {
        std::string name = photo->waypoint->travelName.value_or("");
        if (!name.empty()) return name;
    }
    if (place && !place->name.empty()) return place->name;
    return core::localized("DESTINATION_EXPLORE_TAB_PHOTO_TITLE");
}

std::shared_ptr<GVFullCaptionView> RLDestinationPlaceExplorePhotoViewController::photoBrowserFullCaptionViewForPhotoAtIndex(
    GVPhotoBrowser&, unsigned index) {
    auto photo = photoAt(index);
    return photo ? GVFullCaptionView::initWithPhoto(photo) : nullptr;
}

std::shared_ptr<GVLeastCaptionView>
RLDestinationPlaceExplorePhotoViewController::photoBrowserLeastCaptionViewForPhotoAtIndex(GVPhotoBrowser&,
                                                                                         unsigned index) {
    auto photo = photoAt(index);
    return photo ? GVLeastCaptionView::initWithPhoto(photo) : nullptr;
}

void RLDestinationPlaceExplorePhotoViewController::photoBrowserWillDismissWithPhotoAtIndex(GVPhotoBrowser& closing,
                                                                                         unsigned index) {
    // The photo leads back to its waypoint and so to the row, which works even where photo index
    // and wall position differ. Once `browser` is reset, a page still loading joins the wall but
    // has no browser to notify.
    if (auto photo = photoAt(index)) scrollWaypointToVisible(photo->waypoint);
    closing.setDelegate(nullptr);
    browser.reset();
}
