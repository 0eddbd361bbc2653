/*
 * Shows the photos a user has liked as a wall of rows and opens a tapped one in a photo browser.
 * Each answer from the service goes through handleResponse, which appends to waypoints and stores
 * the cursor for the next page, and then updateUI, which reloads the table. Table and browser page
 * through that same list and cursor. The browser reads photos, a copy derived from waypoints, so
 * it has to be rebuilt after waypoints grows and before the browser is told of new pages. A tap
 * arrives as a notification, and closing the browser scrolls the wall to the photo last seen.
 */
#include "app/people/RLUserLikeViewController.h"

#include <algorithm>
#include <charconv>

#include "app/category/UITableView+EmptyView.h"
#include "app/feed/OstraPhotoWallCell.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/people/PeopleListSupport.h"
#include "app/photo/GVCaptionViews.h"
#include "app/photo/GVPhoto.h"
#include "app/photo/GVTitleView.h"
#include "app/photo/GVTripPhotoBrowserSource.h"
#include "app/shell/ShellClasses.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/NamedImages.h"

namespace {
constexpr const char* kLikeRowIdentifier = "cell";

// A cursor as the service wants it back: the shortest text of the number.
std::string likeCursorText(double value) {
    char buffer[64];
    // to_chars ignores the locale and writes digits that read back as the same double, so
    // 1351234567.25 becomes "1351234567.25". It adds no terminating zero, hence the string built
    // from the range buffer to end.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}
}  // namespace

// Browser and notification centre can both outlive the screen, so each is cut loose here. The
// token is empty if viewDidLoad never ran.
RLUserLikeViewController::~RLUserLikeViewController() {
    if (browser) browser->setDelegate(nullptr);
    if (likesToken_) core::NotificationCenter::defaultCenter()->removeObserver(likesToken_);
}

std::shared_ptr<RLUserLikeViewController> RLUserLikeViewController::initWithDefaultView() {
    // Has to come before the nib is loaded, since the registration supplies the step that hands
    // the table and its paginator to the screen.
    registerClass();
    return initWithNibName<RLUserLikeViewController>(kNibName);
}

void RLUserLikeViewController::registerClass() {
    // The function-local static runs the registration on the first call only; later calls find it
    // done.
    static const bool done = [] {
        PeopleList::registerTableNib(kNibName, [](const ui::Value& owner, const std::shared_ptr<ui::TableView>& t) {
            auto screen = nibOwner<RLUserLikeViewController>(owner);
            if (!screen) return;
            screen->tableview = t;
            screen->paginator = RLPaginator::create();
            if (screen->paginator) {
                screen->paginator->setFrame({0, 0, t->frame().width(), RLPaginator::kHeight});
                screen->paginator->tableView = t;
            }
        });
        shell::registerOlderScreen<RLUserLikeViewController>(kClassName)
            .property("userinfo", &RLUserLikeViewController::userinfo)
            .receive<uint64_t>("userId", [](RLUserLikeViewController& self, uint64_t id) {
                // Lets a caller that knows only an id choose the user; the request path and the
                // empty-list texts are then taken from this userinfo.
                self.userinfo = PeopleList::userWithId(id);
            });
        return true;
    }();
    (void)done;
}

// ---- Set-up and appearance ----

void RLUserLikeViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    setOstraTitle(core::localized("LIKE"));
    auto self = sharedAs<RLUserLikeViewController>();
    if (tableview) {
        tableview->setDataSource(self);
        tableview->setDelegate(self);
    }
    if (paginator) paginator->delegate = std::static_pointer_cast<RLPaginatorDelegate>(self);
    listen();
    // The block lives in the notification centre, so it holds the screen weakly; a strong pointer
    // would keep the screen alive until the observer is removed, which happens only in its
    // destructor.
    std::weak_ptr<RLUserLikeViewController> weak = self;
    // Only marks the list as stale, and only if the user whose likes changed is the one shown
    // here. The reload waits for viewWillAppear, so the wall does not change under an open
    // browser.
    likesToken_ = core::NotificationCenter::defaultCenter()->addObserverForName(
        VNOTIFICATION_OWN_LIKED_PHOTOS_CHANGED, nullptr, [weak](const core::Notification& notification) {
            auto screen = weak.lock();
            auto me = notification.object.as<OstraUserInfo>();
            if (screen && me && screen->userinfo && me->userId == screen->userinfo->userId)
                screen->likesChanged_ = true;
        });
}

void RLUserLikeViewController::viewWillAppear(bool animated) {
    // Read again from the first page (the base asks for a list not held).
    if (likesChanged_ && waypoints) {
        // The list is unset rather than emptied: an empty list still counts as held and would not
        // be asked for again. It must also go because handleResponse appends even a first page to
        // whatever is held.
        waypoints.reset();
        lastmodified = 0;
    }
    likesChanged_ = false;
    // Comes after the reset above, because it is this call that finds the list missing and starts
    // the load.
    OstraViewControllerBase::viewWillAppear(animated);
    configHomeButton();
    configBackButton();
}

void RLUserLikeViewController::viewDidAppear(bool animated) {
    OstraViewControllerBase::viewDidAppear(animated);
    // The base drops every registration when the screen goes.
    listen();
    // Systems 6.x lay the tab's page out under the bars themselves.
    if (core::Device::compareSystemVersion("6.0") >= 0 && core::Device::compareSystemVersion("7.0") < 0)
        view()->setFrame(ui::Rect(0, 0, 320, 381));
}

void RLUserLikeViewController::listen() {
    auto self = sharedAs<RLUserLikeViewController>();
    // The screen itself is the filter key, which ties this listener to one screen when several
    // walls are open.
    OstraNotificationCenter::sharedInstance()->addListener(self, VNOTIFICATION_USER_LIKE_PHOTO_GALLERY_START,
                                                           &RLUserLikeViewController::userLikePhotoGalleryStart,
                                                           OstraFilterKey(self));
}

// Detaches the table, the paginator and the listener before the base tears down. The likes
// observer is not removed here but in the destructor.
void RLUserLikeViewController::unload_and_dealoc() {
    if (tableview) {
        tableview->setDataSource(nullptr);
        tableview->setDelegate(nullptr);
    }
    if (paginator) paginator->delegate.reset();
    OstraNotificationCenter::sharedInstance()->removeListener(this);
    OstraViewControllerBase::unload_and_dealoc();
}

void RLUserLikeViewController::scrollViewSrollToTop() {
    if (tableview) tableview->setContentOffset(ui::Point(0, 0), true);
}

// ---- Pages ----

std::string RLUserLikeViewController::loadModelURL() const {
    // Without a user the id is 0. The path already carries a query, so further parameters are
    // added with "&".
    return core::format("users/%llu/photos/liked/?gallery_mode=1",
                        static_cast<unsigned long long>(userinfo ? userinfo->userId : 0));
}

std::string RLUserLikeViewController::loadModelMoreURL() const {
    // For user 42 and cursor 1351234567.25 this gives
    // "users/42/photos/liked/?gallery_mode=1&last_modified=1351234567.25".
    return loadModelURL() + "&last_modified=" + likeCursorText(lastmodified);
}

std::string RLUserLikeViewController::emptyContentImageName() const {
    return userinfo && userinfo->isSelf() ? "userinfo_nolikes" : "userinfo_nolikes_other";
}

void RLUserLikeViewController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    requestPage(loadModelURL(), Page::First);
}

void RLUserLikeViewController::loadModelMore() {
    RL_ASSERT_MAIN_THREAD();
    requestPage(loadModelMoreURL(), Page::Next);
}

// Serves both kinds of page. They differ only in what follows the answer: a next page also has to
// report back to the paginator and to an open browser.
void RLUserLikeViewController::requestPage(const std::string& path, Page page) {
    const bool next = page == Page::Next;
    auto request = requestWithUrl(ostraAPIBase() + "/" + path);
    std::weak_ptr<RLUserLikeViewController> weak = sharedAs<RLUserLikeViewController>();
    request->setSucceedBlock([weak, next](std::shared_ptr<OstraJsonResponse> response) {
        auto self = weak.lock();
        if (!self) return;
        // A missing response is passed on as null and handled as a page without items, so the list
        // is set and the empty text can appear.
        self->handleResponse(response ? response->responseJSON() : nullptr);
        self->updateUI();
        self->hideWVProgressHUD();
        if (!next) return;
        // An open browser pages on through the same list.
        self->prepareDataForPhotoGallery();
        if (self->browser) self->browser->morePhotosLoadFinishedWithSuccess(true);
    });
    // A failure leaves waypoints and lastmodified untouched: after a failed first page the list is
    // still unset, and after a failed next page a retry asks for the same page again. The
    // paginator and the browser must still hear of it, or they would go on waiting.
    request->setFailedBlock([weak, next](const core::Error*, std::shared_ptr<OstraJsonResponse>) {
        auto self = weak.lock();
        if (!self) return;
        self->hideWVProgressHUD();
        if (!next) return;
        if (self->paginator) self->paginator->endLoading();
        if (self->browser) self->browser->morePhotosLoadFinishedWithSuccess(false);
    });
    startAsyncRequest(request);
}

void RLUserLikeViewController::handleResponse(const Json* answer) {
    // Created only if not held, so the same code starts the list and extends it.
    if (!waypoints) waypoints.emplace();
    // Every waypoint held stays: the next page is appended after all of them.
    const Json empty = Json::object();
    // Both branches are lvalues of the same type, so this binds without a copy. The empty object
    // must be a named local for the reference to stay valid.
    const Json& dict = answer && answer->is_object() ? *answer : empty;
    // This is a wall of photos opening a photo browser: a liked text has no
    // picture to show or open, so it is not listed here.
    for (const auto& entry : core::arrayValue(dict, "items"))
        if (entry.is_object())
            if (auto waypoint = OstraWaypoint::waypointFromDict(entry);
                waypoint && GVTripPhotoBrowserSource::photoOfWaypoint(waypoint, nullptr))
                waypoints->push_back(std::move(waypoint));
    // Taken from the answer itself, not from the last entry kept, so the cursor moves on even if
    // every item of a page was skipped.
    lastmodified = core::doubleValue(dict, "last_modified");
}

void RLUserLikeViewController::updateUI() {
    RL_ASSERT_MAIN_THREAD();
    if (!tableview) return;
    if (paginator) paginator->setHasMorePage(hasMoreData());
    // One's own empty list says where its photos come from.
    const bool own = userinfo && userinfo->isSelf();
    // The text stays empty until a page has arrived, so an unloaded list is not described as
    // having no likes.
    EmptyView::reloadDataWithEmptyImg(
        tableview, ui::imageNamed(emptyContentImageName()),
        waypoints ? core::localized(own ? "LIKED_PHOTOS_EMPTY_OWN" : "LIKED_PHOTOS_EMPTY") : std::string());
    if (paginator) paginator->endLoading();
}

// ---- Table ----

int RLUserLikeViewController::numberOfRowsInSection(ui::TableView&, int) {
    // Rounds up so that a partly filled last row counts. With four to a row, 9 waypoints give (9 +
    // 3) / 4 = 3 rows, and none give 3 / 4 = 0.
    return static_cast<int>((waypointCount() + kPhotosPerRow - 1) / kPhotosPerRow);
}

std::optional<double> RLUserLikeViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> RLUserLikeViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                   const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<OstraPhotoWallCell2>(tableView.dequeueReusableCellWithIdentifier(kLikeRowIdentifier));
    if (!cell) cell = OstraPhotoWallCell2::create(kLikeRowIdentifier);
    std::vector<std::shared_ptr<OstraWaypoint>> slice;
    const size_t from = static_cast<size_t>(std::max(indexPath.row, 0)) * kPhotosPerRow;
    // The slice stops at the end of the list: with four to a row and 9 waypoints, row 2 starts at
    // 8 and holds one.
    for (size_t i = from; i < waypointCount() && i < from + kPhotosPerRow; ++i) slice.push_back((*waypoints)[i]);
    // Set on every pass, even for a short row, because a dequeued cell still has the waypoints of
    // its former row.
    cell->setWaypoints(std::move(slice));
    cell->setUserLikeViewController(sharedAs<RLUserLikeViewController>());
    return cell;
}

// A paginator that is in no view gets no scroll events and so cannot start a load.
bool RLUserLikeViewController::paginatorShown() const { return paginator && paginator->superview(); }

void RLUserLikeViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (paginatorShown()) paginator->didScroll(scrollView);
}

void RLUserLikeViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (paginatorShown()) paginator->didEndDragging(scrollView);
}

// ---- The browser ----

void RLUserLikeViewController::userLikePhotoGalleryStart(const core::Notification& notification) {
    auto waypoint = notification.object.as<OstraWaypoint>();
    if (waypoint) showPhotoGalleryWithInitialWaypoint(waypoint);
}

// Matches the same object or an equal remoteId; an id of 0 identifies nothing, so such waypoints
// match by object only. The loop runs to the end and the last match wins: a photo held at 2 and 7
// gives 7.
std::optional<size_t> RLUserLikeViewController::indexOfWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) const {
    if (!waypoint || !waypoints) return std::nullopt;
    std::optional<size_t> found;
    for (size_t i = 0; i < waypoints->size(); ++i) {
        const auto& held = (*waypoints)[i];
        if (held == waypoint || (held && waypoint->remoteId != 0 && held->remoteId == waypoint->remoteId)) found = i;
    }
    return found;
}

// Rebuilds the whole list in waypoint order. Photos appended by a later page come after the old
// ones, so indices an open browser already uses keep their photo.
void RLUserLikeViewController::prepareDataForPhotoGallery() {
    photos.clear();
    if (!waypoints) return;
    for (const auto& waypoint : *waypoints)
        if (auto photo = GVTripPhotoBrowserSource::photoOfWaypoint(waypoint, nullptr)) photos.push_back(std::move(photo));
}

// Turns a position in waypoints into an index in photos, or into the next photo if that waypoint
// has none. With waypoints A, B, C and no picture for B, photos is A, C; position 1 passes A,
// whose position 0 is not beyond 1, and stops at C with index 1. If nothing follows, there is no
// index and the browser is not opened.
std::optional<size_t> RLUserLikeViewController::photoIndexForWaypointAt(size_t position) const {
    if (!waypoints || position >= waypoints->size()) return std::nullopt;
    // The photos follow the waypoints in order, skipping those without a picture.
    const auto& target = (*waypoints)[position];
    for (size_t i = 0; i < photos.size(); ++i) {
        const auto& owner = photos[i]->waypoint;
        if (owner == target) return i;
        if (auto at = std::find(waypoints->begin(), waypoints->end(), owner);
            at != waypoints->end() && static_cast<size_t>(at - waypoints->begin()) > position)
            return i;
    }
    return std::nullopt;
}

void RLUserLikeViewController::showPhotoGalleryWithInitialWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) {
    RL_ASSERT_MAIN_THREAD();
    auto position = indexOfWaypoint(waypoint);
    if (!position) return;
    // Must precede the index lookup, which searches photos and would otherwise use the list of an
    // earlier opening.
    prepareDataForPhotoGallery();
    auto index = photoIndexForWaypointAt(*position);
    if (!index) return;
    showPhotoGalleryWithInitialIndex(static_cast<unsigned>(*index));
}

// Expects photos to be filled already and the index to lie within it. The browser is kept as a
// member so that page answers can reach it while it is open.
void RLUserLikeViewController::showPhotoGalleryWithInitialIndex(unsigned index) {
    browser = GVPhotoBrowser::initWithDelegate(sharedAs<RLUserLikeViewController>());
    browser->setInitialPageIndex(index);
    auto stack = GVNavigationController::initWithRootViewController(browser);
    stack->modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
    (void)presentViewController(stack, true);
}

// An index past the end gives null; the title, caption and dismissal callbacks below rely on that
// instead of checking the range themselves.
std::shared_ptr<RLPhoto> RLUserLikeViewController::photoAt(unsigned index) const {
    return index < photos.size() ? photos[index] : nullptr;
}

unsigned RLUserLikeViewController::numberOfPhotosInPhotoBrowser(GVPhotoBrowser&) {
    return static_cast<unsigned>(photos.size());
}

std::shared_ptr<GVPhotoProtocol> RLUserLikeViewController::photoBrowserPhotoAtIndex(GVPhotoBrowser&, unsigned index) {
    return photoAt(index);
}

bool RLUserLikeViewController::hasMorePhotosInPhotoBrowser(GVPhotoBrowser&) { return hasMoreData(); }

// Returns at once; the result reaches the browser through morePhotosLoadFinishedWithSuccess when
// the request ends.
void RLUserLikeViewController::loadMorePhotosInPhotoBrowser(GVPhotoBrowser&) { loadModelMore(); }

std::optional<std::string> RLUserLikeViewController::photoBrowserSingleTitleForPhotoAtIndex(GVPhotoBrowser&,
                                                                                            unsigned index) {
    auto photo = photoAt(index);
    if (photo && photo->waypoint) {
        // An unset and an empty travel name are treated alike: both fall back to the screen's
        // title.
        std::string name = photo->waypoint->travelName.value_or("");
        if (!name.empty()) return name;
    }
    return ostraTitle();
}

std::shared_ptr<GVFullCaptionView> RLUserLikeViewController::photoBrowserFullCaptionViewForPhotoAtIndex(
    GVPhotoBrowser&, unsigned index) {
    auto photo = photoAt(index);
    return photo ? GVFullCaptionView::initWithPhoto(photo) : nullptr;
}

std::shared_ptr<GVLeastCaptionView> RLUserLikeViewController::photoBrowserLeastCaptionViewForPhotoAtIndex(
    GVPhotoBrowser&, unsigned index) {
    auto photo = photoAt(index);
    return photo ? GVLeastCaptionView::initWithPhoto(photo) : nullptr;
}

// Looks the photo's waypoint up again and scrolls to its row: with four to a row, position 9 is
// row 2. The jump is not animated.
void RLUserLikeViewController::photoBrowserWillDismissWithPhotoAtIndex(GVPhotoBrowser& closing, unsigned index) {
    auto photo = photoAt(index);
    if (photo && tableview)
        if (auto position = indexOfWaypoint(photo->waypoint))
            tableview->scrollToRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(*position / kPhotosPerRow), 0),
                                              ui::TableViewScrollPosition::Top, false);
    // The delegate is cleared first, because the reset may release the last reference to this same
    // browser, after which closing must not be used.
    closing.setDelegate(nullptr);
    browser.reset();
}
