// The trip page: opening, the requests and their answers, the track points,
// the reading position and leaving. The table and header are in
// OstraTripViewController+Table.cpp, the actions in +Actions.cpp, the view
// tree in +Nib.cpp.
#include "app/trip/OstraTripViewController.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "app/category/UIFont+Gotham.h"
#include "app/feed/RLBanner.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraTripReading.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraResponse.h"
#include "app/net/OstraServicesHooks.h"
#include "app/photo/OstraPhotoView.h"
#include "app/model/RLReview.h"
#include "app/shell/BarLook.h"
#include "app/shell/RLNavigationBar.h"
#include "app/shell/RLNavigationController.h"
#include "app/trip/OstraTripSmartDays.h"
#include "app/trip/TripTrackRows.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "app/widgets/RLLoadFailureView.h"
#include "platform/core/Bundle.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Queues.h"
#include "platform/core/ResettableValue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toast.h"

namespace {

// Exits of trip pages since launch; the prompts count them.
core::ResettableValue<int>& exits() {
    static auto& counter = *new core::ResettableValue<int>(0);
    return counter;
}

// The moments read before the page first renders: more than a screen of rows.
constexpr size_t kFirstMoments = 60;
// The moments read in one turn of the main loop after that.
constexpr size_t kSliceMoments = 150;

}  // namespace

// ---- Making and opening ----

std::shared_ptr<OstraTripViewController> OstraTripViewController::initWithDefaultView() {
    return initWithNibName<OstraTripViewController>(kNibName);
}

std::shared_ptr<OstraTripViewController> OstraTripViewController::showTripWithId(uint64_t tripId) {
    RL_ASSERT_MAIN_THREAD();
    auto page = initWithDefaultView();
    page->setTripId(tripId);
    page->showInNavigationStackAnimated(true);
    return page;
}

std::shared_ptr<OstraTripViewController> OstraTripViewController::showTripWithIdJumpToWaypointWithId(
    uint64_t tripId, uint64_t waypointId) {
    RL_ASSERT_MAIN_THREAD();
    auto page = initWithDefaultView();
    page->setTripId(tripId);
    auto target = std::make_shared<OstraWaypoint>();
    target->remoteId = waypointId;
    page->setWaypointScrollTo(std::move(target));
    page->showInNavigationStackAnimated(true);
    return page;
}

void OstraTripViewController::presentModalByViewController(const std::shared_ptr<ui::ViewController>& controller) {
    RL_ASSERT_MAIN_THREAD();
    if (!controller) return;
    isModal_ = true;
    auto nav = RLNavigationController::create(self(), [] { return RLNavigationBar::create(); });
    nav->navigationBar()->translucent = false;
    controller->presentViewController(nav, true);
}

std::shared_ptr<OstraTripViewController> OstraTripViewController::self() { return sharedAs<OstraTripViewController>(); }

// ---- State ----

void OstraTripViewController::setTrip(std::shared_ptr<OstraTrip> trip) {
    RL_ASSERT_MAIN_THREAD();
    if (trip_) unregisterAsProgressView(trip_);
    trip_ = std::move(trip);
    if (!trip_) return;
    registerAsProgressView();
    auto& store = RLOfflineTripSlot::shared();
    if (static_cast<int>(store.downloadStatusOfTrip(trip_)) > static_cast<int>(RLTripDownloadStatus::Stopped))
        store.checkUpdateOfTrip(trip_);
}

void OstraTripViewController::setData(const ui::Value& value) {
    data = value;
    if (auto trip = value.object<OstraTrip>()) tripId_ = trip->travelId;
}

void OstraTripViewController::setTrackpoints(std::vector<std::shared_ptr<OstraWaypoint>> points) {
    trackpoints_ = std::move(points);
    allPointsCache_.reset();
}

void OstraTripViewController::registerAsProgressView() {
    if (!trip_) return;
    if (progressTrip_ == trip_) return;
    if (progressTrip_) unregisterAsProgressView(progressTrip_);
    progressTrip_ = trip_;
    RLOfflineTripSlot::shared().addProgressView(self(), trip_);
}

void OstraTripViewController::unregisterAsProgressView(const std::shared_ptr<OstraTrip>& trip) {
    if (!trip || progressTrip_ != trip) return;
    RLOfflineTripSlot::shared().removeProgressView(self(), trip);
    progressTrip_.reset();
}

std::optional<std::string> OstraTripViewController::stringFromDate(std::optional<core::Date> date) {
    if (!date) return std::nullopt;
    core::DateFormatter formatter(Gotham::chineseInterface() ? "yyyy年MM月dd日" : "yyyy MMM d");
    return formatter.stringFromDate(*date);
}

// ---- The loading cycle ----

bool OstraTripViewController::isModelLoaded() { return trip_ && !trip_->changedInServer; }

void OstraTripViewController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    const std::string id = std::to_string(tripId_);
    std::string path = "trips/" + id + "/waypoints/?gallery_mode=1";
    if (tripDestPlace_) {
        // Destination mode: the answer names the waypoint at that place.
        path = core::format("trips/%@/waypoints/?target_type=%d&target_id=%@", id, tripDestPlace_->placeType(),
                            core::percentEscapeQueryValue(tripDestPlace_->identifier().value_or("")));
    }
    auto request = requestWithUrl(ostraAPIBase() + "/" + path);
    request->tag = kTagTrip;
    // Shown again over its failure note (back from another page), the page
    // asks quietly: the note already says it, the alert came once.
    const bool noteShown = loadFailureView && loadFailureView->superview();
    if (!noteShown) {
        request->titleForErrorMsg = failedTripTitle();
        request->networkErrorMessage = networkErrorMessage;
    }
    startAsyncRequest(request);
}

std::string OstraTripViewController::failedTripTitle() const {
    // Named when the opener handed the trip over, else by its number.
    auto handed = data.object<OstraTrip>();
    if (handed && handed->name() && !handed->name()->empty())
        return core::format(core::localized("TRIP_OPEN_FAILED_NAMED"), *handed->name());
    return core::format(core::localized("TRIP_OPEN_FAILED_NUMBER"), std::to_string(tripId_));
}

void OstraTripViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                              std::shared_ptr<OstraResponse> response) {
    RL_ASSERT_MAIN_THREAD();
    if (!request) return;
    switch (request->tag) {
    case kTagTrip: {
        const Json* answer = response ? response->responseDictionary() : nullptr;
        if (!answer || !answer->is_object()) {
            // Not a trip: the page stays as it was, and says so.
            core::logWarning(kClassName, "the trip answer is not an object");
            hideWVProgressHUD();
            ui::Toast::show(core::localized(networkErrorMessage));
            showLoadFailure(false);
            return;
        }
        hideLoadFailure();
        daysReading_.reset();  // the days of an earlier answer give way
        // The days are read apart: the rows of the first show before the rest.
        const Json head = tripreading::withoutDays(*answer);
        if (trip_) {
            trip_->changedInServer = false;
            cellHeightCache_.clear();
            trip_->setWithDict(head);
        } else {
            cellHeightCache_.clear();
            setTrip(OstraTrip::travelInfoFromDict(head));
        }
        if (!trip_) return;
        trip_->userInfo = OstraUserInfo::userInfoFromDict(core::field(*answer, "user"));
        banner_ = RLBanner::bannerWithDict(core::field(*answer, "top_ad"));
        startReadingDays(response);
        if (uint64_t target = core::idValue(*answer, "target_waypoint_id"); target != 0) {
            auto waypoint = std::make_shared<OstraWaypoint>();
            waypoint->remoteId = target;
            waypointScrollTo_ = std::move(waypoint);
        }
        break;
    }
    case kTagBookmark:
        bookmarkSucceed();
        break;
    case kTagCancelBookmark:
        cancelBookmarkSucceed();
        break;
    case kTagTrackPoints:
        parseTrackPoints(std::move(response));
        break;
    default:
        break;
    }
}

void OstraTripViewController::requestDidSucceed(std::shared_ptr<OstraRequest> request,
                                                std::shared_ptr<OstraResponse> response) {
    if (request && request->tag == kTagTrackPoints) {
        RL_ASSERT_MAIN_THREAD();
        succeedCallback(std::move(request), std::move(response));
        return;
    }
    OstraViewControllerBase::requestDidSucceed(std::move(request), std::move(response));
}

void OstraTripViewController::failCallback(std::shared_ptr<OstraRequest> request, const core::Error*,
                                           std::shared_ptr<OstraResponse>) {
    if (!request) return;
    if (request->tag == kTagTrip) showLoadFailure(request->isNetworkProblem());
    if (request->tag == kTagBookmark) bookmarkFailed();
    if (request->tag == kTagCancelBookmark) cancelBookmarkFailed();
    if (request->tag == kTagTrackPoints) {
        trackRequested_ = false;
        mapTapPending_ = false;  // nothing to open; the next tap asks again
    }
}

void OstraTripViewController::showLoadFailure(bool offline) {
    RL_ASSERT_MAIN_THREAD();
    if (trip_ || !isViewLoaded()) return;  // a trip shown stays as it is
    if (!loadFailureView) {
        loadFailureView = RLLoadFailureView::create(view()->bounds());
        std::weak_ptr<OstraTripViewController> weak = self();
        loadFailureView->retryBlock = [weak] {
            auto page = weak.lock();
            if (!page) return;
            page->hideLoadFailure();
            page->showWVProgressHUD();
            page->loadModel();
        };
    }
    loadFailureView->setMessage(core::localized(offline ? "TRIP_NOT_READABLE_OFFLINE" : "TRIP_LOAD_FAILED"));
    loadFailureView->setFrame(view()->bounds());
    view()->addSubview(loadFailureView);
    loadFailureView->setHidden(false);
}

void OstraTripViewController::hideLoadFailure() {
    if (loadFailureView) loadFailureView->removeFromSuperview();
}

void OstraTripViewController::parseWaypoints(const Json& answer) {
    if (!trip_) return;
    daysReading_.reset();
    smartDaysObj_ = OstraTripSmartDays::smartDaysFromDic(answer, *trip_);
    placeTips(answer);
}

void OstraTripViewController::placeTips(const Json& answer) {
    trip_->points = smartDaysObj_->points();
    trip_->tips.clear();
    for (const Json& dict : core::arrayValue(answer, "tips"))
        if (dict.is_object())
            if (auto tip = RLReview::createWithData(dict)) trip_->tips.push_back(std::move(tip));
    const bool noPoint =
        smartDaysObj_->days().empty() || std::all_of(smartDaysObj_->days().begin(), smartDaysObj_->days().end(),
                                                     [](const auto& entry) { return entry.second->points.empty(); });
    if (noPoint && !trip_->tips.empty())
        smartDaysObj_->createDaysByTips(trip_->tips);
    else
        smartDaysObj_->orderByTips(trip_->tips);
    sectionRows_.clear();
}

// ---- Reading a trip's days ----

struct OstraTripViewController::DaysReading {
    std::shared_ptr<OstraResponse> response;  // holds the answer
    const Json* days = nullptr;               // its days, when a list
    size_t next = 0;
};

void OstraTripViewController::startReadingDays(std::shared_ptr<OstraResponse> response) {
    const Json& answer = *response->responseDictionary();
    auto reading = std::make_shared<DaysReading>();
    const Json* days = core::field(answer, "days");
    if (days) {
        // As the trip reads an answer with days: those of the answer only.
        trip_->days.clear();
        trip_->points.clear();
    }
    reading->days = days && days->is_array() ? days : nullptr;
    reading->response = std::move(response);
    smartDaysObj_ = std::make_shared<OstraTripSmartDays>();
    sectionRows_.clear();
    if (readDays(*reading, kFirstMoments)) {
        placeTips(answer);  // all read: the page renders it next
        return;
    }
    // What is read so far renders; the rest follows a slice per turn.
    trip_->points = smartDaysObj_->points();
    daysReading_ = reading;
    std::weak_ptr<OstraTripViewController> weak = self();
    core::dispatchMain([weak, reading] {
        if (auto page = weak.lock()) page->readDaysSlice(reading);
    });
}

bool OstraTripViewController::readDays(DaysReading& reading, size_t moments) {
    if (!reading.days) return true;
    // The trip's own days, and the page's.
    return tripreading::read(*trip_, *reading.days, reading.next, moments, [this](const Json& element) {
        smartDaysObj_->addDay(OstraTripSmartDays::dayFromAnswer(element, *trip_));
    });
}

void OstraTripViewController::readDaysSlice(const std::shared_ptr<DaysReading>& reading) {
    RL_ASSERT_MAIN_THREAD();
    if (daysReading_ != reading || !trip_) return;  // another answer came
    if (!readDays(*reading, kSliceMoments)) {
        std::weak_ptr<OstraTripViewController> weak = self();
        core::dispatchMain([weak, reading] {
            if (auto page = weak.lock()) page->readDaysSlice(reading);
        });
        return;
    }
    daysDidLoad(reading);
}

void OstraTripViewController::finishReadingDays() {
    RL_ASSERT_MAIN_THREAD();
    if (!daysReading_ || !trip_) return;
    (void)readDays(*daysReading_, SIZE_MAX);
    daysDidLoad(daysReading_);
}

void OstraTripViewController::daysDidLoad(std::shared_ptr<DaysReading> reading) {
    daysReading_.reset();
    placeTips(*reading->response->responseDictionary());
    if (!isViewLoaded() || trip_->changedInServer) return;
    // The rows read later come below those shown: the offset stays. A day
    // that came out of order moves the sections after it: heights afresh.
    renderHeader();
    cellHeightCache_.clear();
    reloadTable();
    scrollWaypointToVisible(waypointScrollTo_);
    waypointScrollTo_.reset();
    restoreReadingPosition();
}

void OstraTripViewController::generateModelData() {
    if (!trip_) return;
    auto smartDays = std::make_shared<OstraTripSmartDays>();
    smartDays->fillPoints(trip_->points, trip_->tips, true, trip_->storedStartDate(), trip_->startDateTimeZone);
    smartDaysObj_ = std::move(smartDays);
    sectionRows_.clear();
    tripId_ = trip_->travelId;
    trackpointsLoaded_ = true;
}

// ---- Track points ----

void OstraTripViewController::loadTrackPoints() {
    RL_ASSERT_MAIN_THREAD();
    if (!trip_) return;
    trackRequested_ = true;
    auto request = requestWithUrl(ostraAPIBase() + "/trips/" + std::to_string(trip_->travelId) + "/trackpoints/");
    request->tag = kTagTrackPoints;
    startAsyncRequest(request);
}

void OstraTripViewController::parseTrackPoints(std::shared_ptr<OstraResponse> response) {
    if (!trip_ || !response) {
        trackRequested_ = false;
        return;
    }
    // What the parse needs of the trip is read here, on the main loop.
    TripTrackOwner owner{tripId_, trip_->localId, trip_->name()};
    const uint64_t generation = ++trackGeneration_;
    std::weak_ptr<OstraTripViewController> weak = self();
    OstraModel::sharedInstance()->operationQueue->async([response, owner, generation, weak] {
        const Json* answer = response->responseDictionary();
        const Json& rows = answer ? core::arrayValue(*answer, "trackpoints") : core::arrayValue(Json(), "");
        std::optional<std::string> text;
        if (answer && core::field(*answer, "trackpoints")) text = core::toCompactJson(rows);
        auto points = trackWaypointsFromRows(rows, owner);
        // Everything the page shows is set on the main loop.
        core::dispatchMain([weak, points = std::move(points), generation, text = std::move(text)]() mutable {
            if (auto page = weak.lock()) page->publishTrackPoints(std::move(points), generation, std::move(text));
        });
    });
}

void OstraTripViewController::publishTrackPoints(std::vector<std::shared_ptr<OstraWaypoint>> points,
                                                 uint64_t generation, std::optional<std::string> json) {
    RL_ASSERT_MAIN_THREAD();
    if (generation != trackGeneration_) return;  // a later answer is on its way
    trackRequested_ = false;
    if (trip_ && json) trip_->pointsJsonString = std::move(json);
    trackpoints_ = std::move(points);
    trackpointsLoaded_ = true;
    // A new track is a new route on both maps.
    allPointsCache_.reset();
    if (isViewLoaded()) renderMap();
    // A tap that came while the track was read opens the map now, if the
    // page is still the one on screen.
    if (std::exchange(mapTapPending_, false) && isViewLoaded() && appearanceState() == ui::AppearanceState::Appeared)
        doClickMap();
}

std::shared_ptr<const std::vector<std::shared_ptr<OstraWaypoint>>> OstraTripViewController::allPoints() {
    if (allPointsCache_) return allPointsCache_;
    auto list = std::make_shared<std::vector<std::shared_ptr<OstraWaypoint>>>();
    list->reserve(trackpoints_.size() + 1);
    if (trip_)
        if (auto start = OstraTrip::startPointForTrack(trackpoints_, *trip_)) list->push_back(std::move(start));
    list->insert(list->end(), trackpoints_.begin(), trackpoints_.end());
    allPointsCache_ = std::move(list);
    return allPointsCache_;
}

// ---- Reading position ----

std::string OstraTripViewController::historyKey() const {
    return "trip_" + std::to_string(trip_ ? trip_->travelId : tripId_) + "_history";
}

void OstraTripViewController::saveReadingPosition() {
    if (!table || !trip_) return;
    auto defaults = core::UserDefaults::standardUserDefaults();
    const double offset = table->contentOffset().y;
    // Kept from the content's top: the next page of the trip may have no
    // banner above it (the offline page), and the top is nothing to restore.
    const double read = offset + table->contentInset().top;
    if (read > 0 && offset < std::floor(table->contentSize().height) - table->frame().height()) {
        defaults->setFloat(static_cast<float>(read), historyKey());
    } else if (defaults->floatForKey(historyKey()) != 0) {
        defaults->removeObjectForKey(historyKey());
    }
    defaults->synchronizeOrLog();
}

void OstraTripViewController::restoreReadingPosition() {
    if (!table) return;
    auto defaults = core::UserDefaults::standardUserDefaults();
    const float saved = defaults->floatForKey(historyKey());
    if (saved == 0) return;
    table->layoutIfNeeded();  // the rows' heights first, or the offset has nowhere to go
    table->setContentOffset({0, saved - table->contentInset().top});
    defaults->removeObjectForKey(historyKey());
    defaults->synchronizeOrLog();
}

// ---- Leaving ----

void OstraTripViewController::didMoveToParentViewController(const std::shared_ptr<ui::ViewController>& parent) {
    OstraViewControllerBase::didMoveToParentViewController(parent);
    if (!parent) saveReadingPosition();
}

int OstraTripViewController::exitCount() { return exits().get(); }

void OstraTripViewController::vBack() {
    RL_ASSERT_MAIN_THREAD();
    if (isModal_) {
        auto presenter = presentingViewController();
        if (!presenter) presenter = parentViewController();
        if (presenter) presenter->dismissViewControllerAnimated(true);
        isModal_ = false;
    } else {
        OstraViewControllerBase::vBack();
    }
    const int count = exits().get() + 1;
    exits().set(count);
    auto& hub = OstraServicesHooks::shared();
    auto model = OstraModel::sharedInstance();
    if (count == 2 && !model->currentUserInfo() && hub.askForSignUp) hub.askForSignUp();
    if (count % 10 == 0 && hub.askForRating) hub.askForRating();
    if (count % 3 == 0 && hub.askForSharingWithFriends) hub.askForSharingWithFriends();
}

// ---- Platform steps ----

void OstraTripViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    styleViews();
    updateOfflineButton();
    // A view made before the push (the stack asks for it first) has no
    // screen below it yet: the event waits for the first appearance.
    if (navigationController())
        trackEnterEvent();
    else
        enterEventPending_ = true;
}

void OstraTripViewController::viewWillAppear(bool animated) {
    if (core::Device::compareSystemVersion("7.0") >= 0)
        ui::Application::sharedApplication()->setStatusBarHidden(false, ui::StatusBarAnimation::Fade);
    // Taken once it joins a stack, before anything here restyles the bar.
    if (auto nav = navigationController(); nav && (!barFound_ || isMovingToParentViewController()))
        barFound_ = std::make_shared<shell::BarLook>(shell::BarLook::of(*nav->navigationBar()));
    OstraViewControllerBase::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        auto bar = nav->navigationBar();
        bar->barStyle = ui::BarStyle::Default;
        bar->rebuild();
    }
    if (core::Device::compareSystemVersion("7.0") >= 0)
        ui::Application::sharedApplication()->setStatusBarStyle(ui::StatusBarStyle::Default, animated);
    navigationItem()->setTitleView(nullptr);
    setNavItems();
    if (enterEventPending_) {
        enterEventPending_ = false;
        trackEnterEvent();
    }
    if (processIndicator) processIndicator->stopAnimating();
    if (trip_ && !trackpointsLoaded_ && !trackRequested_) loadTrackPoints();
    OstraNotificationCenter::sharedInstance()->addListener(self(), VNOTIFICATION_TRIP_PHOTO_GALLERY_START,
                                                           &OstraTripViewController::photoGalleryStart);
    registerAsProgressView();
}

void OstraTripViewController::viewWillDisappear(bool animated) {
    OstraViewControllerBase::viewWillDisappear(animated);
    mapTapPending_ = false;  // a page left behind opens nothing over another
    if (auto nav = navigationController(); nav && barFound_) barFound_->applyTo(*nav->navigationBar());
    if (core::Device::compareSystemVersion("7.0") >= 0)
        ui::Application::sharedApplication()->setStatusBarStyle(ui::StatusBarStyle::LightContent, animated);
}

ui::StatusBarStyle OstraTripViewController::preferredStatusBarStyle() const { return ui::StatusBarStyle::Default; }

void OstraTripViewController::unload_and_dealoc() {
    if (table) {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
    OstraNotificationCenter::sharedInstance()->removeListener(static_cast<const void*>(this));
    if (progressTrip_) {
        // The page is going: the store holds its views weakly, so it only forgets this one.
        RLOfflineTripSlot::shared().removeProgressView(nullptr, progressTrip_);
        progressTrip_.reset();
    }
    OstraViewControllerBase::unload_and_dealoc();
}

OstraTripViewController::~OstraTripViewController() = default;
