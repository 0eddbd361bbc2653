/*
 * Shows one trip on the tablet as a table with a section per day, below a header that holds the
 * map replay, beside a bar with back, favourite, comments and share. A trip is handed in by
 * setTrip or setNotification and may carry little more than its id; loadData then starts two
 * separate reads, one for the waypoints, whose steps refill the table through updateUI, and one
 * for the track, which goes to the replay through updateUIMap. mapExpanded_ empties the table
 * while the replay fills the screen. popoverController and waypointPopoverRect keep an open
 * popover so that it can be shown again when the page comes back. Answers, timers and observers
 * hold the page weakly, so one that arrives after the page is gone does nothing.
 */
#include "app/pad/RLPadTripViewController.h"

#include <algorithm>
#include <cmath>

#include "app/category/UIButton+RoamlightLayout.h"
#include "app/category/UITableView+Cell.h"
#include "app/category/UIView+shadow.h"
#include "app/map/OstraCustomAnnotationMapWithCallout.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTripReading.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/RLAuthService.h"
#include "app/net/RLInterfaceManager.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadMapReplayViewController.h"
#include "app/pad/RLPadTripCells.h"
#include "app/shell/OstraServices.h"
#include "app/widgets/KeyboardInset.h"
#include "app/widgets/RLLoadFailureView.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/http/HttpError.h"
#include "platform/http/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

// Shared by all instances and kept while the process runs: how often a page of this kind was taken
// out of its parent. didMoveToParentViewController counts it up and decides by it when to ask the
// user something.
int gTripPagesLeft = 0;
constexpr double kTripPageAnimation = 0.3;
// Gives the animated scroll that updateUIDirectAccess starts some time to run before the comments
// of the same waypoint open.
constexpr double kTripPageDirectCommentDelay = 1.0;
constexpr double kTripPageMapSelectionDelay = 0.25;
// The moments read before the rows first show (more than a screen of them),
// and after that in each turn of the main loop.
constexpr size_t kTripPageFirstMoments = 40;
constexpr size_t kTripPageSliceMoments = 150;
// The failure note below the header: its text and button with room to spare.
constexpr double kFailureNoteHeight = 240;
const gfx::Color kTripPageSideBarColour = gfx::Color::fromBytes(251, 247, 237);
const gfx::Color kTripPageBorderColour = gfx::Color::fromBytes(201, 201, 201);

// A count of zero gives an empty title, so the button shows its picture alone; 12 gives "12".
std::string tripPageCountTitle(long count) { return count == 0 ? std::string() : std::to_string(count); }

// The bar's list of subviews keeps the button alive; callers use the returned pointer to add a
// target or another picture. The id serves as both the test identifier and the spoken label.
std::shared_ptr<ui::Button> sideBarButton(ui::View& bar, double y, const char* image, const char* id) {
    auto button = ui::Button::create(ui::Rect(10, y, RLPadTripViewController::kSideBarWidth - 20, 60));
    button->setImage(ui::imageNamed(image));
    button->setTitleColor(gfx::Color::fromBytes(153, 153, 153));
    button->accessibilityIdentifier = id;
    button->accessibilityLabel = id;
    bar.addSubview(button);
    return button;
}

}  // namespace

std::string RLPadTripViewController::storyboardName() { return pad::kMainStoryboard; }

int RLPadTripViewController::leftCount() { return gTripPagesLeft; }
void RLPadTripViewController::resetLeftCountForTesting() { gTripPagesLeft = 0; }

// Only stores what to show; nothing is read until loadData. The direct access is replaced on each
// call, also when it asks for nothing, so a wish left from an earlier trip cannot act on this one.
void RLPadTripViewController::setTrip(const std::shared_ptr<OstraTrip>& value,
                                      const std::shared_ptr<OstraWaypoint>& waypoint, bool showTripComment,
                                      bool showWaypointComment) {
    trip = value;
    directAccessInfo = DirectAccess{waypoint, showTripComment, showWaypointComment};
}

// A waypoint is preferred to a trip when the notification carries both. It brings no trip object,
// so one with just the travel id is made for loadData to fill. A comment id other than 0 asks for
// the comments of that waypoint or trip to open after loading. With neither a waypoint nor a trip,
// the page keeps what it had.
void RLPadTripViewController::setNotification(const std::shared_ptr<OstraNotificationInfo>& notification) {
    if (!notification) return;
    if (auto waypoint = notification->waypointInfo) {
        auto idOnly = std::make_shared<OstraTrip>();
        idOnly->travelId = waypoint->travelId;
        setTrip(idOnly, waypoint, false, notification->commentId != 0);
    } else if (notification->tripInfo) {
        setTrip(notification->tripInfo, nullptr, notification->commentId != 0, false);
    }
}

// ---- View ----

void RLPadTripViewController::loadView() {
    RLTableViewController::loadView();
    auto root = view();
    const auto bounds = root->bounds();
    root->setBackgroundColor(padlayout::kPageBackground);
    if (auto t = table()) {
        // The table starts where the side bar ends. onFoldMap sets this same frame again after the
        // replay has taken the whole width, so the two must stay alike.
        t->setFrame(ui::Rect(kSideBarWidth, 0, bounds.width() - kSideBarWidth, bounds.height()));
        t->setBackgroundColor(padlayout::kPageBackground);
        t->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    }
    // The panel slides out from under the side bar. Hidden until a panel is
    // opened: the side bar hides while the map is expanded, and the panel's
    // edge would lie over the replay.
    auto panel = padlayout::addLeftPanelContainer(root, kSideBarWidth);
    panel->setHidden(true);
    leftPanelEmbedView = panel;
    auto bar = ui::View::create(ui::Rect(0, 0, kSideBarWidth, bounds.height()));
    bar->autoresizingMask = ui::ViewAutoresizingFlexibleHeight;
    bar->setBackgroundColor(gfx::Color::white());
    bar->accessibilityIdentifier = "sideBar";
    // Added after the panel's container: later subviews are drawn on top, and the panel has to
    // come out from beneath the bar.
    root->addSubview(bar);
    sideBar = bar;
    auto self = sharedAs<RLPadTripViewController>();
    auto back = sideBarButton(*bar, 20, "map_back_button", "back");
    back->addTarget(self, &RLPadTripViewController::onBack, ui::ControlEventTouchUpInside);
    backButton = back;
    // The trip's heart adds it to the user's favourite trips, as Me names them.
    auto like = sideBarButton(*bar, 200, "feed_like", "favourite");
    // The second picture shows while the button is selected, which updateUIActionButtons sets from
    // the trip's isRecommended.
    like->setImage(ui::imageNamed("feed_like_selected"), ui::ControlStateSelected);
    like->addTarget(self, &RLPadTripViewController::onLike, ui::ControlEventTouchUpInside);
    likeButton = like;
    auto comment = sideBarButton(*bar, 280, "feed_comment", "comments");
    comment->addTarget(self, &RLPadTripViewController::onComment, ui::ControlEventTouchUpInside);
    commentButton = comment;
    auto share = sideBarButton(*bar, 360, "navbar_share", "share");
    // The bundle draws it white, for dark bars; the side bar is white.
    share->setImage(padlayout::inkedImage("navbar_share", gfx::Color::fromBytes(153, 153, 153)));
    share->addTarget(self, &RLPadTripViewController::onShare, ui::ControlEventTouchUpInside);
    shareButton = share;
    cellPopOverAnchorButton = ui::Button::create(ui::Rect(0, 0, 1, 1));
    cellPopOverAnchorButton->setHidden(true);
    root->addSubview(cellPopOverAnchorButton);
}

void RLPadTripViewController::viewDidLoad() {
    // The cells and the header are built for the table's real width; 944 stands in only when there
    // is no table.
    const double width = table() ? table()->frame().width() : 944;
    RLPadTripDateCell::registerNib(width);
    RLPadTripWaypointCell::registerNibs(width);
    RLTableViewController::viewDidLoad();
    if (auto t = table()) {
        // Each class that reuseIdentifierForIndexPath can name must be registered here, or the
        // table has no cell to hand out for it.
        RLTableViewCell::registerTableView<RLPadTripDateCell>(t);
        RLTableViewCell::registerTableView<RLPadTripWaypointCell>(t);
        RLTableViewCell::registerTableView<RLPadTripWaypointImageCell>(t);
        RLTableViewCell::registerTableView<RLPadTripWaypointTextCell>(t);
        KeyboardInset::keepLastRowAboveKeyboard(t);
        header = RLPadTripInfoHeader::create(width);
        header->expandButton->addTarget(sharedAs<RLPadTripViewController>(), &RLPadTripViewController::onExpandMap,
                                        ui::ControlEventTouchUpInside);
        header->editButton->addTarget(sharedAs<RLPadTripViewController>(), &RLPadTripViewController::onEdit,
                                      ui::ControlEventTouchUpInside);
        // The author's avatar and name open the author's page.
        std::weak_ptr<RLPadTripViewController> page = sharedAs<RLPadTripViewController>();
        for (const auto& author : {std::static_pointer_cast<ui::View>(header->avatarImageView), header->userNameContainerView}) {
            author->userInteractionEnabled = true;
            // Each of the two views gets a recognizer of its own. The page owns the header and,
            // through it, these recognizers, so a strong page pointer inside would keep the page
            // alive for ever.
            author->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([page](ui::GestureRecognizer&) {
                if (auto self = page.lock()) self->onUser();
            }));
        }
        t->setTableHeaderView(header);
    }
    // Shows what the trip already holds, before loadData has brought anything.
    updateUIHeader();
    // Must come after the header is made: prepareForSegue puts the map's view into the header and
    // skips that step when there is none.
    performSegueWithIdentifier(kSegueEmbedMap, ui::Value(sharedAs<ui::ViewController>()));
    std::weak_ptr<RLPadTripViewController> weak = sharedAs<RLPadTripViewController>();
    core::NotificationCenter::defaultCenter()->addObserver(
        sharedAs<RLPadTripViewController>(),
        [weak](const core::Notification& notification) {
            if (auto self = weak.lock()) self->onDisplayMapWaypoint(notification);
        },
        VNOTIFICATION_TRIP_MAP_ANNOTATION_SELECTED);
    // The trip's answer carries the reader's own marks (the favourite heart):
    // read again for whoever reads it now.
    for (const char* name : {VNOTIFICATION_AUTH_DID_SIGNIN, VNOTIFICATION_AUTH_DID_SIGNOUT})
        core::NotificationCenter::defaultCenter()->addObserver(
            sharedAs<RLPadTripViewController>(),
            [weak](const core::Notification&) {
                if (auto self = weak.lock()) self->accountChanged();
            },
            name);
}

void RLPadTripViewController::viewWillAppear(bool animated) {
    RLTableViewController::viewWillAppear(animated);
    // A popover is still held here if the page was covered while it was open; viewWillDisappear
    // took it off the screen but kept the object.
    if (popoverController) presentHeldPopover(animated);
}

void RLPadTripViewController::viewWillDisappear(bool animated) {
    // Kept, to come back at the same anchor.
    if (popoverController) popoverController->dismissPopoverAnimated(false);
    RLTableViewController::viewWillDisappear(animated);
}

// Needs a held popover; the caller tests for it. If it cannot be presented it is dropped, so that
// the next appearance does not try the same one again.
void RLPadTripViewController::presentHeldPopover(bool animated) {
    auto nav = navigationController();
    auto anchorView = nav ? nav->view() : view();
    if (!popoverController->presentPopoverFromRect(waypointPopoverRect, anchorView, ui::PopoverArrowDirectionDown,
                                                   animated))
        popoverController.reset();
}

void RLPadTripViewController::didMoveToParentViewController(const std::shared_ptr<ui::ViewController>& parent) {
    RLTableViewController::didMoveToParentViewController(parent);
    // A null parent means the page was taken out of its container, as after a pop. A screen merely
    // laid over the page does not come through here and is not counted.
    if (parent) return;
    ++gTripPagesLeft;
    // Compared with ==, so signed-out users are asked at the second page they leave and not at the
    // third or later ones. The rating question below comes at 10, 20, 30 and so on.
    if (gTripPagesLeft == 2 && !OstraModel::sharedInstance()->currentUserInfo())
        OstraServices::sharedInstance()->askForSignUp();
    if (gTripPagesLeft % 10 == 0) OstraServices::sharedInstance()->askForRating();
}

// ---- Loading ----

void RLPadTripViewController::accountChanged() {
    // Without a trip there is nothing to read again; a later loadData will run for whichever
    // account is signed in then.
    if (!trip) return;
    // Read again where the reader is: a long trip's first rows come alone
    // and would leave the page at its top.
    if (auto t = table(); t && waypointsLoaded_) readerOffset_ = t->contentOffset().y;
    loadData();
}

// Starts both reads at once, and neither waits for the other: the track may arrive before or after
// the first rows. Without a trip the page is just drawn empty. It can be called again at any time,
// as the retry button, an account change and the closed editor do.
void RLPadTripViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    RLTableViewController::loadData();
    if (!trip) {
        updateUI();
        return;
    }
    std::weak_ptr<RLPadTripViewController> weak = sharedAs<RLPadTripViewController>();
    // The first days' rows show while the rest of a long trip is read.
    tripreading::loadWaypointsInSteps(
        trip, kTripPageFirstMoments, kTripPageSliceMoments,
        [weak](std::shared_ptr<OstraTrip>, bool complete) {
            auto self = weak.lock();
            if (!self) return;
            // Set by the first step already. From then on a failure is told as a passing error
            // over the rows, and no longer by the note in the footer.
            self->waypointsLoaded_ = true;
            self->hideLoadFailure();
            self->updateUI();
            // A waypoint to scroll to may be in a day read last.
            if (complete) self->updateUIDirectAccess();
            // The old position is restored only after the last step, because the table may be too
            // short for it until then.
            if (auto t = self->table(); complete && t && self->readerOffset_) {
                // Lays out the reloaded rows first, so that the largest offset read next belongs
                // to the new content. A reader who was at 3000 in a list that now ends at 2400
                // lands at 2400.
                t->layoutIfNeeded();
                t->setContentOffset({t->contentOffset().x, std::min(*self->readerOffset_, t->maximumContentOffset().y)});
                // Cleared once used, so that a later load that did not ask for it leaves the
                // scroll position alone.
                self->readerOffset_.reset();
            }
        },
        [weak](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            if (auto self = weak.lock()) self->waypointsFailed(message, error);
        });
    // A play tapped on the replay before the track comes waits for it.
    if (auto map = replay()) map->setRouteState(OstraFullScreenMap::RouteState::Loading);
    OstraTrip::loadTripTrackpoints(
        trip,
        [weak](std::shared_ptr<OstraTrip>) {
            if (auto self = weak.lock()) self->updateUIMap();
        },
        [weak](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            auto self = weak.lock();
            if (!self) return;
            // The loading state ends on failure as well, or a play tapped meanwhile would go on
            // waiting for a track that is not coming.
            if (auto map = self->replay()) map->setRouteState(OstraFullScreenMap::RouteState::Ready);
            // Told only when rows are on screen. While there are none, this callback stays silent
            // and the outcome of the waypoint read decides what the page says.
            if (self->waypointsLoaded_) self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
        });
}

// Two cases: with rows already shown the error is told over them and they stay; with none, a note
// with a retry button is placed in the table's footer, so the header above it remains in view.
void RLPadTripViewController::waypointsFailed(const std::optional<std::string>& message,
                                              const std::optional<core::Error>& error) {
    if (waypointsLoaded_) {
        updateUIWithError(error ? &*error : nullptr, message.value_or(""));
        return;
    }
    hideLoadingIndicator();
    auto t = table();
    if (!t) return;
    // No answer at all (nor a stored one): the trip was never read here.
    const bool unreachable = error && error->domain == http::kErrorDomain &&
                             (error->code == http::kConnectionFailure || error->code == http::kTimedOut ||
                              error->code == http::kConnectionLost || error->code == http::kNotCached);
    // The general text is the fallback. A failure to reach the host gets the offline text,
    // whatever message came with it. Otherwise the answer's own message is shown, unless it merely
    // equals the interface manager's standard failure text.
    std::string text = core::localized("TRIP_LOAD_FAILED");
    if (unreachable)
        text = core::localized("TRIP_NOT_READABLE_OFFLINE");
    else if (message && *message != RLInterfaceManager::failureText())
        text = *message;
    // Made at the first failure and used again for later ones; the text and the frame below are
    // set each time.
    if (!loadFailureView) {
        loadFailureView = RLLoadFailureView::create(ui::Rect(0, 0, t->bounds().width(), kFailureNoteHeight));
        loadFailureView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
        std::weak_ptr<RLPadTripViewController> weak = sharedAs<RLPadTripViewController>();
        // The page owns the note and the note owns this block, hence the weak pointer.
        loadFailureView->retryBlock = [weak] {
            auto self = weak.lock();
            if (!self) return;
            // Taken away before the new attempt, so the old failure is not on screen while the
            // trip is being read.
            self->hideLoadFailure();
            // Asked by the user: the network is tried, whatever the host's last
            // measure said (measured again meanwhile).
            auto net = RLInterfaceManager::shared();
            net->setIsOnline(true);
            if (net->reachability()) net->reachability()->refresh();
            self->loadData();
        };
    }
    loadFailureView->setMessage(text);
    loadFailureView->setFrame(ui::Rect(0, 0, t->bounds().width(), kFailureNoteHeight));
    t->setTableFooterView(loadFailureView);
}

void RLPadTripViewController::hideLoadFailure() {
    auto t = table();
    // Removes the footer only if it is this note, leaving a different footer in place. Called
    // after each successful step too, when usually there is nothing to remove.
    if (t && loadFailureView && t->tableFooterView() == loadFailureView) t->setTableFooterView(nullptr);
}

// Draws the header, the bar's counts and all rows from the trip as it is now. The replay is not
// part of it: updateUIMap runs when the track arrives.
void RLPadTripViewController::updateUI() {
    RLTableViewController::updateUI();
    updateUIHeader();
    updateUIActionButtons();
    if (auto t = table()) t->reloadData();
}

void RLPadTripViewController::updateUIHeader() {
    if (!header) return;
    header->setTrip(trip);
    header->updateUI();
}

void RLPadTripViewController::updateUIActionButtons() {
    auto like = likeButton.lock();
    auto comment = commentButton.lock();
    // The two buttons belong to the side bar and exist only once loadView has run.
    if (!like || !comment) return;
    // Without a trip the heart is unselected and both titles are empty.
    like->setSelected(trip && trip->isRecommended());
    like->setTitle(tripPageCountTitle(trip ? trip->recommenCount() : 0));
    comment->setTitle(tripPageCountTitle(trip ? trip->replyCount() : 0));
    // Done after the titles are set, because the picture and the text are arranged around each
    // other and a longer count changes their place.
    RoamlightLayout::setVerticalAlignmentWithPadding(like, 5);
    RoamlightLayout::setVerticalAlignmentWithPadding(comment, 5);
}

// For a changed like: the header and the bar are redrawn without reloading the table, so the rows
// are not rebuilt under the reader.
void RLPadTripViewController::updateUICounts() {
    updateUIHeader();
    updateUIActionButtons();
}

// The replay is found among the child controllers by its title, which has to equal its class name.
// It is null until the embedding segue has run, so callers test it.
std::shared_ptr<RLPadMapReplayViewController> RLPadTripViewController::replay() const {
    return std::dynamic_pointer_cast<RLPadMapReplayViewController>(
        childViewControllerWithTitle(RLPadMapReplayViewController::kClassName));
}

// Gives the loaded track to the replay. The order matters at the end: the route state becomes
// ready only after the points and the trip are set and drawn, since a play that is waiting starts
// from them.
void RLPadTripViewController::updateUIMap() {
    auto map = replay();
    if (!map || !trip) return;
    if (trip->userInfo && trip->userInfo->avatar_m) map->avatarURL = *trip->userInfo->avatar_m;
    // A new list on each call, with missing points left out, so the replay does not have to test
    // for null.
    auto points = std::make_shared<OstraFullScreenMap::WaypointList>();
    for (size_t i = 0; i < trip->trackpoints.size(); ++i)
        if (auto point = trip->trackpoints.at(i)) points->push_back(point);
    map->waypoints = points;
    map->tripInfo = trip;
    // A trip without an end date has no end to mark on the map.
    if (!trip->endDate) map->showEndpoint = false;
    // The inner map may not exist yet; the flag then remains on the replay itself.
    if (map->map) map->map->showEndpoint = map->showEndpoint;
    map->updateUI();
    map->renderToolbar();
    map->setRouteState(OstraFullScreenMap::RouteState::Ready);
}

// Carries out once what setTrip asked for: scroll to a waypoint, open the trip's comments, or open
// the waypoint's. It runs after the last step of a load, when all days can be searched. A waypoint
// that is not in the trip is not scrolled to, but the trip's comments can still open.
void RLPadTripViewController::updateUIDirectAccess() {
    if (!directAccessInfo) return;
    // Taken first, so that a second answer of the same load opens nothing again.
    const DirectAccess access = *directAccessInfo;
    directAccessInfo.reset();
    const auto path = access.waypoint ? indexPathForData(access.waypoint) : std::nullopt;
    if (path)
        if (auto t = table()) t->scrollToRowAtIndexPath(*path, ui::TableViewScrollPosition::Middle, true);
    if (access.showTripComment) onComment();
    if (access.showWaypointComment && access.waypoint) {
        std::weak_ptr<RLPadTripViewController> weak = sharedAs<RLPadTripViewController>();
        const auto waypoint = access.waypoint;
        core::RunLoop::main().postAfter(kTripPageDirectCommentDelay, [weak, waypoint] {
            auto self = weak.lock();
            auto t = self ? self->table() : nullptr;
            if (!t) return;
            // The row is looked up again (the list may have changed) and
            // brought on screen, so its cell exists.
            auto at = self->indexPathForData(waypoint);
            if (!at) return;
            // Not animated, unlike the first scroll: showWaypointComment measures the cell's
            // button right afterwards, so the row must already stand in its final place.
            t->scrollToRowAtIndexPath(*at, ui::TableViewScrollPosition::Middle, false);
            t->layoutIfNeeded();
            if (auto cell = std::dynamic_pointer_cast<RLPadTripWaypointCell>(t->cellForRowAtIndexPath(*at)))
                self->showWaypointComment(cell);
        });
    }
}

// ---- Table model ----

int RLPadTripViewController::sectionCount() const { return trip ? static_cast<int>(trip->days.size()) : 0; }

int RLPadTripViewController::rowCountInSection(int section) const {
    // A section outside the days gives 0 rows; it must not be used as an index into them.
    if (!trip || section < 0 || section >= sectionCount()) return 0;
    return static_cast<int>(trip->days[static_cast<size_t>(section)].rowCount());
}

// Row 0 of a section is the day's date, the others are its waypoints. The table's row number goes
// to waypointAtRow as it is, with the date row counted. An index outside the days, or a row
// without a waypoint, gives an empty value.
ui::Value RLPadTripViewController::dataForIndexPath(const ui::IndexPath& indexPath) const {
    if (!trip || indexPath.section < 0 || indexPath.section >= sectionCount()) return {};
    const auto& day = trip->days[static_cast<size_t>(indexPath.section)];
    if (indexPath.row == 0) {
        auto row = std::make_shared<RLPadTripDateRow>();
        // The day index may hold something other than a number; the date row then gets 0.
        row->dayIndex = day.dayIndex.is_number() ? day.dayIndex.get<long long>() : 0;
        row->date = day.date;
        return ui::Value(row);
    }
    auto waypoint = day.waypointAtRow(static_cast<size_t>(indexPath.row));
    return waypoint ? ui::Value(waypoint) : ui::Value();
}

// Splits date and waypoint rows by the same test as reuseIdentifierForIndexPath and
// dataForIndexPath. If one of the three changes, the others must follow, or a cell gets the wrong
// height or the wrong kind of data.
double RLPadTripViewController::heightForIndexPath(const ui::IndexPath& indexPath) const {
    if (indexPath.row == 0) return RLPadTripDateCell::height();
    return RLPadTripWaypointCell::heightWithData(dataForIndexPath(indexPath).object<OstraWaypoint>());
}

std::string RLPadTripViewController::reuseIdentifierForIndexPath(const ui::IndexPath& indexPath) const {
    if (indexPath.row == 0) return RLPadTripDateCell::kClassName;
    // The waypoint decides which cell class is used, and the class name is also the identifier.
    return RLPadTripWaypointCell::cellClassWithData(dataForIndexPath(indexPath).object<OstraWaypoint>());
}

// Turns the model's own path into a table path. It is valid only until the days are next replaced,
// so delayed code has to look it up again or check it.
std::optional<ui::IndexPath> RLPadTripViewController::indexPathForData(const std::shared_ptr<OstraWaypoint>& waypoint) const {
    if (!trip) return std::nullopt;
    auto path = trip->indexPathForDateWaypoint(waypoint);
    if (!path) return std::nullopt;
    return ui::IndexPath::forRow(static_cast<int>(path->row), static_cast<int>(path->section));
}

// With the replay expanded the table has no sections, which leaves the header as its only content.
// mapExpanded_ must therefore be changed before reloadData.
int RLPadTripViewController::numberOfSectionsInTableView(ui::TableView&) { return mapExpanded_ ? 0 : sectionCount(); }

int RLPadTripViewController::numberOfRowsInSection(ui::TableView&, int section) { return rowCountInSection(section); }

std::shared_ptr<ui::TableViewCell> RLPadTripViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                 const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<RLTableViewCell>(
        table.dequeueReusableCellWithIdentifier(reuseIdentifierForIndexPath(indexPath)));
    if (!cell) return nullptr;
    // The controller, the data and the final size are all set before updateUI, so that the cell
    // fills itself from the new row and not from the one it showed before being reused.
    cell->setViewController(sharedAs<ui::ViewController>());
    cell->data = dataForIndexPath(indexPath);
    auto frame = cell->frame();
    frame.size.width = table.bounds().width();
    frame.size.height = heightForIndexPath(indexPath);
    cell->setFrame(frame);
    cell->updateUI();
    return cell;
}

std::optional<double> RLPadTripViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    return heightForIndexPath(indexPath);
}

// ---- Actions ----

void RLPadTripViewController::onBack() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void RLPadTripViewController::onUser() {
    // A trip made from a waypoint notification has no user until it is loaded; a tap before that
    // does nothing.
    if (trip && trip->userInfo) performSegueWithIdentifier(kSegueToUser, ui::Value(trip->userInfo));
}

// When signed out, the tap only opens the sign-in panel and is not remembered. After the sign-in
// the trip is read again by accountChanged, and the heart has to be tapped once more.
void RLPadTripViewController::onLike() {
    if (!RLAuthService::shared()->isSignedIn()) {
        showAuthView();
        return;
    }
    likeTrip();
}

void RLPadTripViewController::onComment() {
    if (!RLAuthService::shared()->isSignedIn()) {
        showAuthView();
        return;
    }
    toggleLeftPanel(kSegueTripComment);
}

void RLPadTripViewController::onShare() {
    if (!RLAuthService::shared()->isSignedIn()) {
        showAuthView();
        return;
    }
    toggleLeftPanel(pad::kSegueTripShare);
}

void RLPadTripViewController::onEdit() {
    // The editor sends the changes of an uploaded trip to the web API one by one, so it is not
    // opened without a connection.
    if (!RLInterfaceManager::shared()->isOnline()) {
        showToastWithMessage(core::localized(kOfflineEditKey));
        return;
    }
    auto board = ui::Storyboard::storyboardWithName(pad::kTripEditStoryboard);
    auto editor = board ? board->instantiateInitialViewController() : nullptr;
    if (!editor) return;
    // The storyboard starts with a navigation controller; the values are meant for the editor
    // inside it, and are handed over before it is presented.
    auto top = pad::topOf(editor);
    // The editor gets the page's own trip object, not a copy made here. The page reads the trip
    // again when the editor closes.
    pad::handOver(top, "trip", ui::Value(trip));
    std::weak_ptr<RLPadTripViewController> weak = sharedAs<RLPadTripViewController>();
    std::function<void(const std::string&)> exit = [weak](const std::string& result) {
        if (auto self = weak.lock()) self->editorDidExit(result);
    };
    pad::handOver(top, "exitAction", ui::Value(exit));
    presentViewController(editor, true);
}

// A removed trip has nothing left to show, so the page closes as well. Any other result, the back
// button included, reads the trip again, because it may have been edited.
void RLPadTripViewController::editorDidExit(const std::string& result) {
    if (result == "removed") {
        if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
        return;
    }
    loadData();
}

void RLPadTripViewController::onExpandMap() {
    // With neither days nor track points there is no route to fill the screen with, and the tap is
    // ignored.
    if (!trip || (trip->days.empty() && trip->trackpoints.empty())) return;
    auto t = table();
    if (!t || !header) return;
    if (auto bar = sideBar.lock()) bar->setHidden(true);
    // The owner's picture on the marker, also before the track comes.
    if (auto map = replay(); map && trip->userInfo && trip->userInfo->avatar_m) map->avatarURL = *trip->userInfo->avatar_m;
    // The replay takes the side bar's place too: no empty strip beside it.
    const auto bounds = view()->bounds();
    t->setFrame(ui::Rect(0, 0, bounds.width(), bounds.height()));
    std::weak_ptr<RLPadTripViewController> weak = sharedAs<RLPadTripViewController>();
    // Held by the animation itself, so the header lives until it ends even if the page goes first.
    auto shown = header;
    ui::View::animate(
        kTripPageAnimation, 0, 0, [shown] { shown->expandingMapView(); },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            if (auto map = self->replay()) map->didExpand();
        });
    // Set before the reload, which asks numberOfSectionsInTableView and must get 0.
    mapExpanded_ = true;
    t->reloadData();
    // The same header is set again so that the table takes over its new height.
    t->setTableHeaderView(header);
    // The table is moved to its top and stops scrolling, so the replay fills the screen and a drag
    // does not move it away.
    t->setContentOffset({0, 0});
    t->scrollEnabled = false;
}

// Undoes onExpandMap. It is also called by onDisplayMapWaypoint without asking whether the map is
// expanded, so each step has to be harmless for a map that is already small.
void RLPadTripViewController::onFoldMap() {
    auto t = table();
    if (!t || !header) return;
    if (auto bar = sideBar.lock()) bar->setHidden(false);
    const auto bounds = view()->bounds();
    t->setFrame(ui::Rect(kSideBarWidth, 0, bounds.width() - kSideBarWidth, bounds.height()));
    if (auto map = replay()) map->willFold();
    auto shown = header;
    std::weak_ptr<RLPadTripViewController> weak = sharedAs<RLPadTripViewController>();
    ui::View::animate(kTripPageAnimation, [shown] { shown->foldingMapView(); },
                      [weak](bool) {
                          // The fit above was made for the full-height map:
                          // the small one shows the whole route again.
                          auto self = weak.lock();
                          auto map = self ? self->replay() : nullptr;
                          // If the map was expanded again while this animation ran, fitting the
                          // route to the small size would be wrong.
                          if (!map || !self->header || self->mapExpanded_) return;
                          self->header->layoutIfNeeded();
                          map->updateUI();
                      });
    t->setTableHeaderView(header);
    t->scrollEnabled = true;
    // Rows are reloaded only if they were taken away. For a map that was not expanded they are
    // still there.
    if (mapExpanded_) {
        mapExpanded_ = false;
        t->reloadData();
    }
}

// Finds the row a button belongs to from the view tree. The result is null when the sender lies in
// no waypoint cell, and the callers then do nothing.
std::shared_ptr<RLPadTripWaypointCell> RLPadTripViewController::cellForSender(const std::shared_ptr<ui::View>& sender) const {
    return std::dynamic_pointer_cast<RLPadTripWaypointCell>(Cell::cellForView(table(), sender));
}

void RLPadTripViewController::onLikeWaypoint(const std::shared_ptr<ui::View>& sender) {
    if (!RLAuthService::shared()->isSignedIn()) {
        showAuthView();
        return;
    }
    auto cell = cellForSender(sender);
    auto waypoint = cell ? cell->waypoint() : nullptr;
    if (!waypoint) return;
    // The answer may come after the cell is gone; the weak pointer then skips the redraw. Success
    // and failure redraw alike, so the button follows what the waypoint holds after either.
    std::weak_ptr<RLPadTripWaypointCell> weakCell = cell;
    auto refresh = [weakCell] {
        if (auto shown = weakCell.lock()) shown->updateUIButton();
    };
    OstraWaypoint::likeWaypoint(
        waypoint, [refresh](std::shared_ptr<OstraWaypoint>) { refresh(); },
        [refresh](const std::optional<std::string>&, const std::optional<core::Error>&) { refresh(); });
}

void RLPadTripViewController::onCommentWaypoint(const std::shared_ptr<ui::View>& sender) {
    if (!RLAuthService::shared()->isSignedIn()) {
        showAuthView();
        return;
    }
    if (auto cell = cellForSender(sender)) showWaypointComment(cell);
}

// Opens the share popover above the tapped button. The steps depend on each other: first scroll so
// that button and popover fit, then measure the button on screen, then present from that place.
void RLPadTripViewController::onShareWaypoint(const std::shared_ptr<ui::View>& sender) {
    // The popover is made by hand and not by a segue, so the sign-in test that a segue would pass
    // through is called here.
    if (!shouldPerformSegueWithIdentifier(kSegueWaypointShare, ui::Value(sender))) return;
    auto cell = cellForSender(sender);
    auto t = table();
    auto waypoint = cell ? cell->waypoint() : nullptr;
    if (!waypoint || !t) return;
    auto composer = pad::makeScreen(pad::kWaypointShareNavigationScene);
    if (!composer) return;
    auto popover = ui::PopoverController::create(composer);
    popover->delegate = std::static_pointer_cast<ui::PopoverControllerDelegate>(sharedAs<RLPadTripViewController>());
    popover->setPopoverContentSize({kShareWidth, kShareHeight});
    popoverController = popover;
    // The button and the room the popover needs above it come into view first.
    const auto inTable = sender->convertRectToView(sender->bounds(), t);
    auto room = inTable;
    room.origin.x -= kShareWidth / 2;
    // The strip keeps the button's size but moves up by the popover's height, its arrow and 20
    // points; the union then stretches it down to the button. If those came to 400, a button from
    // 900 to 930 would give a strip from 500 to 930.
    room.origin.y -= kShareHeight + 20 + kArrowHeight;
    room = room.unionWith(inTable);
    t->scrollRectToVisible(room, false);
    // Measured after the scroll, which is not animated and has therefore already moved the button.
    const auto anchor = sender->convertRectToView(sender->bounds(), view());
    cellPopOverAnchorButton->setFrame(anchor);
    // Shown again from here when the page comes back from a screen over it.
    waypointPopoverRect = anchor;
    // The second margin lies a fifth of the button's width inside its left edge: a button at 600
    // that is 50 wide gives 600 + 10 = 610.
    popover->popoverLayoutMargins = {40, std::round(anchor.minX() + anchor.width() / 5), -kArrowHeight, kPopoverEdge};
    auto top = pad::topOf(composer);
    pad::handOver(top, "waypoint", ui::Value(waypoint));
    // Lets the composer reach the popover it is shown in.
    pad::handOver(top, "parentPopoverController", ui::Value(popover));
    popover->presentPopoverFromRect(anchor, view(), ui::PopoverArrowDirectionDown, true);
    showCoverView(false);
}

void RLPadTripViewController::showAuthView() { showLeftPanel(pad::kSegueAuth); }

void RLPadTripViewController::hideAuthView() { hideLeftPanel(); }

// A tap on the cover closes whatever the left panel shows, the sign-in included.
void RLPadTripViewController::onDismissCoverView() { hideLeftPanel(); }

// Expects a signed-in user and a trip; onLike has tested the former.
void RLPadTripViewController::likeTrip() {
    std::weak_ptr<RLPadTripViewController> weak = sharedAs<RLPadTripViewController>();
    OstraTrip::like(
        trip,
        [weak](std::shared_ptr<OstraTrip>) {
            if (auto self = weak.lock()) self->updateUICounts();
        },
        [weak](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            auto self = weak.lock();
            if (!self) return;
            // The like call has put the count back: shown again at once.
            self->updateUICounts();
            self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
        });
}

// The height of the comments popover is its content plus 105 for what surrounds it: 200 gives 305.
// An unknown height counts as no content and gives 105.
double RLPadTripViewController::heightOfCommentsView(std::optional<double> contentHeight) {
    return contentHeight ? *contentHeight + 55 + 10 + 40 : 105;
}

// Returns the table offset at which the row is in view with room for the popover above its lower
// edge, or nothing if the table may stay where it is. For the examples below take a table 700
// high, a popover of 305 and a row from 1000 to 1200.
std::optional<double> RLPadTripViewController::popoverScrollOffset(double visible, double offset, double top,
                                                                   double bottom, double popoverHeight) {
    const double cellHeight = bottom - top;
    // A popover higher than the table can get no more room than the table has.
    const double c = std::min(visible, popoverHeight);
    const double distance = bottom - offset;
    if (visible > cellHeight) {
        // The row's top is cut off. At offset 1100 the row is 200 high and the popover needs 105
        // more, so the answer is 1000 - 105 = 895, which leaves exactly 305 above the row's lower
        // edge.
        if (offset > top) return top - std::max(0.0, c - cellHeight);
        // The row's lower edge is below the screen. At offset 300 the screen ends at 1000, so the
        // answer is 1200 - 700 = 500, which puts the row at the bottom.
        if (bottom > offset + visible) return bottom - visible;
        // The row is in view but too near the top. At offset 950 only 250 lie above its lower
        // edge, 55 too few, giving 895. At offset 800 there are 400, and nothing moves.
        if (distance < c) return offset - (c - distance);
        return std::nullopt;
    }
    // A row as high as the table or higher cannot be shown whole, so its lower edge, where the
    // popover belongs, goes to the bottom of the table. A row from 1000 to 1900 gives 1200, and
    // nothing if the table is already there.
    if (bottom - offset == visible) return std::nullopt;
    return bottom - visible;
}

void RLPadTripViewController::scrollCellToVisible(const std::shared_ptr<RLPadTripWaypointCell>& cell,
                                                  std::optional<double> contentHeight) {
    auto t = table();
    if (!t || !cell) return;
    const auto frame = cell->frame();
    const double keyboardHeight = 0;
    auto offset = popoverScrollOffset(t->frame().height() - keyboardHeight, t->contentOffset().y, frame.minY(),
                                      frame.maxY(), heightOfCommentsView(contentHeight));
    // Unclamped: the table may show space above its first row.
    if (offset) t->setContentOffset({t->contentOffset().x, *offset});
}

// Opens the waypoint's comments above its comment button. The cell must be on screen, since its
// button is measured; the direct access scrolls to it first for that reason.
void RLPadTripViewController::showWaypointComment(const std::shared_ptr<RLPadTripWaypointCell>& cell) {
    auto waypoint = cell ? cell->waypoint() : nullptr;
    auto board = storyboard() ? storyboard() : ui::Storyboard::storyboardWithName(pad::kMainStoryboard);
    if (!waypoint || !board) return;
    auto content = board->instantiateViewControllerWithIdentifier(kWaypointCommentsScene);
    if (!content) return;
    pad::handOver(content, "waypoint", ui::Value(waypoint));
    pad::handOver(content, "backViewController", ui::Value(sharedAs<ui::ViewController>()));
    auto popover = ui::PopoverController::create(content);
    std::optional<double> contentHeight;
    // A preferred height of 0 means the content has not said how high it is, which is not the same
    // as being empty, so it is passed on as unknown.
    if (content->preferredContentSize.height > 0) contentHeight = content->preferredContentSize.height;
    // Comes before the button is measured: the scroll moves the row, and a place taken earlier
    // would point beside it.
    scrollCellToVisible(cell, contentHeight);
    const auto button = cell->commentButton->convertRectToView(cell->commentButton->bounds(), view());
    // The arrow points at a single spot on the button's upper edge. The rectangle is kept for
    // presentHeldPopover, which shows the popover there again.
    waypointPopoverRect = ui::Rect(button.minX() + kArrowBase, button.minY(), 1, 1);
    popover->delegate = std::static_pointer_cast<ui::PopoverControllerDelegate>(sharedAs<RLPadTripViewController>());
    popover->popoverLayoutMargins = {40, waypointPopoverRect.minX() - kArrowBase / 2, 0, kPopoverEdge};
    // A long thread scrolls in a shorter box above the button.
    popover->shortensToFit = true;
    popoverController = popover;
    popover->presentPopoverFromRect(waypointPopoverRect, view(), ui::PopoverArrowDirectionDown, true);
    showCoverView(false);
}

void RLPadTripViewController::onDisplayMapWaypoint(const core::Notification& notification) {
    // Folds first, whatever the notification carries, so the map becomes small even when no
    // waypoint came with it or the waypoint is not in the list.
    onFoldMap();
    auto selected = notification.userInfo.objectAs<OstraWaypoint>("waypoint");
    if (!selected) return;
    // Looked up on the main loop, where the days are replaced, so the
    // look-up never reads a list being swapped.
    auto at = indexPathForData(selected);
    if (!at) return;
    std::weak_ptr<RLPadTripViewController> weak = sharedAs<RLPadTripViewController>();
    const auto row = *at;
    core::RunLoop::main().postAfter(kTripPageMapSelectionDelay, [weak, row] {
        auto self = weak.lock();
        auto t = self ? self->table() : nullptr;
        // The path is a quarter of a second old here and a load may have replaced the days since,
        // so it is checked against the table before scrolling to it.
        if (t && row.section < t->numberOfSections() && row.row < t->numberOfRowsInSection(row.section))
            t->scrollToRowAtIndexPath(row, ui::TableViewScrollPosition::Top, true);
    });
}

// ---- Segues ----

bool RLPadTripViewController::shouldPerformSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) {
    // Only sharing a waypoint is held back for a sign-in here. The trip's own buttons test it in
    // their handlers.
    if (identifier == kSegueWaypointShare && !RLAuthService::shared()->isSignedIn()) {
        showAuthView();
        return false;
    }
    return RLTableViewController::shouldPerformSegueWithIdentifier(identifier, sender);
}

void RLPadTripViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) {
    RLTableViewController::prepareForSegue(segue, sender);
    const auto& identifier = segue->identifier();
    auto destination = segue->destinationViewController();
    // Runs from viewDidLoad. The replay gets just its place in the header; its trip and points
    // follow from updateUIMap when the track has loaded.
    if (identifier == kSegueEmbedMap) {
        if (header && destination) header->addMapView(destination->view());
        return;
    }
    // The sign-in uses the left panel too but takes no trip, so it is sorted out before the panel
    // test.
    if (identifier == pad::kSegueAuth) return;
    if (isLeftPanelSegueIdentifier(identifier)) {
        // The panel's screen may sit inside a navigation controller, so the trip goes to the top
        // screen within it.
        pad::handOver(pad::topOf(destination), "trip", ui::Value(trip));
        return;
    }
    if (identifier == kSegueToUser) {
        if (auto user = sender.object<OstraUserInfo>()) pad::handOver(pad::topOf(destination), "user", ui::Value(user));
    }
}

// Shows the container that loadView hid and sets the bar off from the open panel with a tint and a
// line. leftPanelDidHide takes all three back, so an addition here needs its counterpart there.
void RLPadTripViewController::leftPanelWillShow() {
    if (auto panel = leftPanelEmbedView.lock()) panel->setHidden(false);
    if (auto bar = sideBar.lock()) {
        bar->setBackgroundColor(kTripPageSideBarColour);
        Shadow::addRightBorderWidth(bar, 1, kTripPageBorderColour);
    }
}

void RLPadTripViewController::leftPanelDidHide() {
    if (auto panel = leftPanelEmbedView.lock()) panel->setHidden(true);
    if (auto bar = sideBar.lock()) {
        bar->setBackgroundColor(gfx::Color::white());
        Shadow::removeRightBorder(bar);
    }
}

bool RLPadTripViewController::popoverControllerShouldDismissPopover(ui::PopoverController&) {
    // The cover was laid over the page when the popover opened and goes as soon as the dismissal
    // is allowed, which is in every case.
    hideCoverView();
    return true;
}

void RLPadTripViewController::popoverControllerDidDismissPopover(ui::PopoverController& popover) {
    // Compared first, so that the late end of an older popover does not drop a newer one. Once
    // cleared, viewWillAppear has nothing to bring back.
    if (popoverController.get() == &popover) popoverController.reset();
}
