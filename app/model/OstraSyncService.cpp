/*
 * Uploads the current trip to the server one step at a time. A check, from a timer, the network
 * listener or a caller, looks for pending work; plan picks the most urgent step, sync builds its
 * command and startCall or startTip runs it. A success saves the trip and looks for the next step,
 * so a pass chains itself until nothing is left; a failure ends the pass until a later check.
 * Refusals are counted per item and step, so one bad item stops blocking the rest. Entry points
 * assert the main thread, and the working fields describe the step in progress.
 */
#include "app/model/OstraSyncService.h"

#include <algorithm>
#include <type_traits>

#include "app/itinerary/OstraGetFlightInfoAPICall.h"
#include "app/itinerary/OstraNewFlysHotelAPICall.h"
#include "app/itinerary/RLUpdateFlyInfoAPICall.h"
#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/ostraUploadWaypointAPICall.h"
#include "app/net/OstraCompleteTripAPICall.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraCreateTripAPICall.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraUpdateTripOperationAPICall.h"
#include "app/net/OstraUploadTrackpointsAPICall.h"
#include "app/model/RLReview.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Timer.h"

namespace {

// Looked up afresh at each use, so the answer may differ between two steps. Code that must stay
// with one trip keeps its own pointer and compares.
std::shared_ptr<OstraTrip> syncedTrip() { return OstraModel::sharedInstance()->currentTripInfo(); }

// A text with nothing in it (white space only) and no place: an editor is
// still writing it, and keeps it or drops it when the writing ends. It is
// not a waypoint yet.
bool isBlankText(OstraWaypoint& point) {
    return point.type() == OstraWaypointType::Text && (!point.note || core::trimWhitespace(*point.note).empty()) &&
           !point.poi();
}

}  // namespace

std::shared_ptr<OstraSyncService> OstraSyncService::sharedInstance() {
    static core::SharedInstance<OstraSyncService> holder;
    return holder.get([] {
        auto service = create();
        // The app state asks for a check after a tip is added.
        OstraModelServices::shared().syncTimeToCheck = [] { OstraSyncService::sharedInstance()->timeToCheck(); };
        return service;
    });
}

std::shared_ptr<OstraSyncService> OstraSyncService::create() {
    std::shared_ptr<OstraSyncService> service(new OstraSyncService());
    // The listener and the timer hold weak pointers, so neither keeps the service alive nor calls
    // into a destroyed one.
    std::weak_ptr<OstraSyncService> weak = service;
    service->listenerToken_ = std::make_shared<int>(0);
    auto hub = OstraNotificationCenter::sharedInstance();
    service->hub_ = hub;
    hub->addListener(
        service->listenerToken_, kReachabilityChangedNotification, [weak](const core::Notification&) {
            if (auto self = weak.lock()) self->networkChanged();
        });
    // A one-shot timer: when it fires, startTimer makes the first check and sets up the repeating
    // one.
    service->startTimer_ = core::Timer::scheduled(kFirstCheckDelay, false, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->startTimer();
    });
    return service;
}

OstraSyncService::~OstraSyncService() {
    if (startTimer_) startTimer_->invalidate();
    if (checkTimer_) checkTimer_->invalidate();
    if (busyRetryTimer_) busyRetryTimer_->invalidate();
    // The command may outlive the service; without a delegate it has no one to report to here.
    if (workingCall) workingCall->delegate.reset();
    if (auto hub = hub_.lock()) hub->removeListener(listenerToken_);
}

void OstraSyncService::startTimer() {
    RL_ASSERT_MAIN_THREAD();
    timeToCheck();
    // Replacing the old timer keeps a second call from leaving two repeating checks.
    if (checkTimer_) checkTimer_->invalidate();
    std::weak_ptr<OstraSyncService> weak = weak_from_this();
    checkTimer_ = core::Timer::scheduled(kCheckInterval, true, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->timeToCheck();
    });
}

void OstraSyncService::start() {
    RL_ASSERT_MAIN_THREAD();
    timeToCheck();
}

void OstraSyncService::timeToCheck() {
    RL_ASSERT_MAIN_THREAD();
    // A running pass needs no second start: after each success it looks for pending work again and
    // so finds what was added meanwhile.
    if (status_ != OstraSyncStatus::Idle) return;
    checkFlightInformation();
    syncNextOrIdle();
}

bool OstraSyncService::hasUnsyncedChanges() {
    size_t firstPendingPoint = kNotWalked;
    return hasUnsyncedChanges(firstPendingPoint);
}

// Also hands back where the first pending point lies, so that plan need not walk the points again.
// kNotWalked means there was no trip to look at; an index at or past points.size() means no point
// is pending. When nothing is left to do, it has a side effect: a manual pass is over and workmode
// returns to Automatic.
bool OstraSyncService::hasUnsyncedChanges(size_t& firstPendingPoint) {
    firstPendingPoint = kNotWalked;
    auto model = OstraModel::sharedInstance();
    auto trip = model->currentTripInfo();
    if (trip && model->currentTripModel) {
        firstPendingPoint = trip->firstPendingPointIndex();
        if (firstPendingPoint < trip->points.size() || !trip->pendingFlies().empty() ||
            !trip->pendingSleeps().empty() || !trip->pendingTips().empty() || !trip->isCreatedInServer() ||
            trip->dirty || trip->endDate)
            return true;
    }
    workmode = OstraSyncWorkMode::Automatic;
    return false;
}

bool OstraSyncService::canUpload() {
    // Manual mode overrides the trip's wifiOnly setting until workmode returns to Automatic.
    if (workmode == OstraSyncWorkMode::Manual) return true;
    auto trip = syncedTrip();
    if (trip && trip->wifiOnly && OstraModel::sharedInstance()->networkStatus() != OstraNetworkStatus::WiFi)
        return false;
    return true;
}

// --- Choosing the step -----------------------------------------------------------

struct OstraSyncService::Plan {
    // At most one of the payload fields below is filled, matching the step. The trip's own steps
    // leave them all empty.
    OstraSyncStep step = OstraSyncStep::None;
    std::shared_ptr<OstraFlyInfo> fly;
    std::shared_ptr<OstraSleepInfo> sleep;
    std::shared_ptr<RLReview> tip;
    std::vector<std::shared_ptr<OstraWaypoint>> points;  // one waypoint, or the track-point batch
};

bool OstraSyncService::rejectedTooOften(const void* item, OstraSyncStep step) const {
    // The key is a bare address, which a new object may reuse once the old one is freed. The weak
    // pointer beside it tells: an expired entry counts as no record.
    auto found = rejections_.find({item, static_cast<int>(step)});
    return found != rejections_.end() && !found->second.item.expired() && found->second.count >= kMaxRejections;
}

bool OstraSyncService::isSkipped(const OstraSyncModel& item) const {
    // plan asks this for one pending item after another, so the usual case of no refusals skips
    // the five lookups.
    if (rejections_.empty()) return false;
    for (auto step : {OstraSyncStep::Flight, OstraSyncStep::Stay, OstraSyncStep::Tip, OstraSyncStep::Waypoint,
                      OstraSyncStep::Trackpoints})
        if (rejectedTooOften(&item, step)) return true;
    return false;
}

// Looks at the trip's own steps as well: a rename refused too often also holds back the end of the
// trip.
bool OstraSyncService::anySkipped() const {
    for (const auto& [key, rejection] : rejections_)
        if (!rejection.item.expired() && rejection.count >= kMaxRejections) return true;
    return false;
}

// Changes nothing and just picks the first step that applies. The order matters: creation blocks
// everything, since later steps need the trip's server id, whereas a refused rename is passed over
// and the items still go.
OstraSyncService::Plan OstraSyncService::plan(size_t firstPendingPoint) const {
    Plan plan;
    auto trip = syncedTrip();
    if (!trip || !trip->shouldUpload) return plan;
    // Gone from the server, or asked whether it is: nothing of it goes up.
    if (tripCheck_ != TripCheck::None && checkedTrip_.lock() == trip) return plan;
    const void* tripKey = trip.get();
    if (!trip->isCreatedInServer()) {
        if (!rejectedTooOften(tripKey, OstraSyncStep::CreateTrip)) plan.step = OstraSyncStep::CreateTrip;
        return plan;  // nothing else can go before the trip exists
    }
    if (trip->dirty && !rejectedTooOften(tripKey, OstraSyncStep::UpdateTrip)) {
        plan.step = OstraSyncStep::UpdateTrip;
        return plan;
    }
    // Returns the first item that is neither null nor skipped, or a null pointer of the list's
    // element type. That null makes the assignments in the conditions below fail and leaves the
    // plan's field empty.
    auto firstUnskipped = [this](const auto& pending) {
        for (auto& item : pending)
            if (item && !isSkipped(*item)) return item;
        return typename std::decay_t<decltype(pending)>::value_type{};
    };
    if ((plan.fly = firstUnskipped(trip->pendingFlies()))) {
        plan.step = OstraSyncStep::Flight;
        return plan;
    }
    if ((plan.sleep = firstUnskipped(trip->pendingSleeps()))) {
        plan.step = OstraSyncStep::Stay;
        return plan;
    }
    if ((plan.tip = firstUnskipped(trip->pendingTips()))) {
        plan.step = OstraSyncStep::Tip;
        return plan;
    }
    // The points are walked from the first pending one, stopping as soon as
    // the step is known: with tens of thousands of points this runs after every step.
    const size_t first = firstPendingPoint != kNotWalked ? firstPendingPoint : trip->firstPendingPointIndex();
    bool pointStillOut = false;
    for (size_t i = first; i < trip->points.size(); ++i) {
        if (!trip->pointNeedsSync(i)) continue;  // an uploaded row stays a row
        auto& point = trip->points[i];
        if (isSkipped(*point)) continue;
        // A text still empty is being written: its editor keeps it or drops it.
        if (isBlankText(*point)) continue;
        // Another upload of it is on its way (an editor's): a second would
        // post it twice. Its answer settles it; the next pass sees.
        if (point->syncing) {
            pointStillOut = true;
            continue;
        }
        // A waypoint goes alone, and just when no track point was collected before it. With T1,
        // T2, W, T3 pending, this pass step sends T1, T2 and T3 together and W follows in the
        // next; with W, T1 pending, W goes first.
        if (plan.points.empty() && !point->isTrackpoint()) {
            plan.step = OstraSyncStep::Waypoint;
            plan.points = {point};
            return plan;
        }
        // Track points in order, passing over waypoints still pending
        // between them; the batch is full at 501.
        if (!point->isTrackpoint()) continue;
        plan.points.push_back(point);
        // Tested after the push, so the walk stops as soon as the batch holds kTrackpointBatch
        // points.
        if (plan.points.size() > kTrackpointBatch - 1) break;
    }
    if (!plan.points.empty()) {
        plan.step = OstraSyncStep::Trackpoints;
        return plan;
    }
    // Ending the trip clears it, skipped items included: keep them, and
    // wait for a point whose upload is still out.
    if (trip->endDate && !pointStillOut && !anySkipped() && !rejectedTooOften(tripKey, OstraSyncStep::CompleteTrip))
        plan.step = OstraSyncStep::CompleteTrip;
    // The step may still be None although something is pending, for example when what remains is
    // skipped or still being written. sync then goes idle.
    return plan;
}

OstraSyncStep OstraSyncService::nextStep() const { return plan().step; }

// --- Running a step ----------------------------------------------------------------

void OstraSyncService::sync() { sync(kNotWalked); }

void OstraSyncService::sync(size_t firstPendingPoint) {
    RL_ASSERT_MAIN_THREAD();
    auto trip = syncedTrip();
    Plan next = plan(firstPendingPoint);
    std::shared_ptr<OstraAPICall> call;
    // Stays empty for the trip's own steps. countRejection relies on that: with no items it counts
    // the refusal against the trip.
    std::vector<std::shared_ptr<OstraSyncModel>> items;
    switch (next.step) {
        case OstraSyncStep::None:
            setStatus(OstraSyncStatus::Idle);
            return;
        case OstraSyncStep::CreateTrip: {
            auto create = OstraAPICall::create<OstraCreateTripAPICall>();
            create->handlingTrip = trip;
            call = create;
            break;
        }
        case OstraSyncStep::UpdateTrip: {
            auto update = OstraAPICall::create<OstraUpdateTripOperationAPICall>();
            update->trip = trip;
            update->showNetworkErrorDialog = showNetworkErrorDialog;
            call = update;
            break;
        }
        case OstraSyncStep::Flight: {
            items = {next.fly};
            // A flight already on the server that needs its departure and arrival data changed is
            // updated. One never uploaded is added, whatever that flag says.
            if (next.fly->syncDate && next.fly->needUpdateDepartureArrivalInformation) {
                auto update = OstraAPICall::create<RLUpdateFlyInfoAPICall>();
                update->fly = next.fly;
                call = update;
            } else {
                auto add = OstraAPICall::create<OstraNewFlysHotelAPICall>();
                add->trip = trip;
                add->fly = next.fly;
                call = add;
            }
            break;
        }
        case OstraSyncStep::Stay: {
            items = {next.sleep};
            auto add = OstraAPICall::create<OstraNewFlysHotelAPICall>();
            add->trip = trip;
            add->sleep = next.sleep;
            call = add;
            break;
        }
        case OstraSyncStep::Tip:
            // Tips upload themselves and answer through callbacks, so they bypass startCall and
            // leave no working command.
            startTip(next.tip);
            return;
        case OstraSyncStep::Waypoint: {
            items = {next.points.front()};
            auto upload = OstraAPICall::create<ostraUploadWaypointAPICall>();
            upload->handlingWaypoint = next.points.front();
            upload->trip = trip;
            call = upload;
            break;
        }
        case OstraSyncStep::Trackpoints: {
            items.assign(next.points.begin(), next.points.end());
            auto upload = OstraAPICall::create<OstraUploadTrackpointsAPICall>();
            upload->points = next.points;
            call = upload;
            break;
        }
        case OstraSyncStep::CompleteTrip: {
            auto complete = OstraAPICall::create<OstraCompleteTripAPICall>();
            complete->trip = trip;
            call = complete;
            break;
        }
    }
    startCall(std::move(call), next.step, std::move(items));
}

// Records the command, trip, step and items before running the command, because call() may report
// its outcome before it returns. The handlers read these fields to know what finished.
void OstraSyncService::startCall(std::shared_ptr<OstraAPICall> call, OstraSyncStep step,
                                 std::vector<std::shared_ptr<OstraSyncModel>> items) {
    setStatus(OstraSyncStatus::Working);
    // Cuts off an earlier command so that a late answer from it cannot reach this pass.
    if (workingCall) workingCall->delegate.reset();
    call->delegate = std::static_pointer_cast<OstraAPICallDelegate>(shared_from_this());
    workingCall = call;
    workingTrip_ = syncedTrip();
    workingStep_ = step;
    workingItems_ = std::move(items);
    // While this is set, an outcome reported from inside call() is put off by deferIfStarting.
    starting_ = true;
    call->call();
    starting_ = false;
    if (workingCall != call) return;  // stopped or replaced while starting
    if (!call->isWorking && !deferredOutcome_) {
        // The command started nothing and will report nothing (an item it
        // leaves alone): end the pass instead of waiting forever.
        call->delegate.reset();
        workingCall.reset();
        workingStep_ = OstraSyncStep::None;
        workingItems_.clear();
        setStatus(OstraSyncStatus::Idle);
        return;
    }
    auto presenter = presentViewController.lock();
    if (!presenter) return;
    switch (step) {
        case OstraSyncStep::Waypoint:
            // The Waypoint step carries exactly one item, taken from a waypoint list, so front()
            // and the static cast hold.
            presenter->waypointStatusChanged(std::static_pointer_cast<OstraWaypoint>(workingItems_.front()));
            break;
        case OstraSyncStep::CompleteTrip:
            presenter->tripStatusChanged();
            break;
        case OstraSyncStep::Trackpoints:
            break;
        default:
            updateView();
    }
}

void OstraSyncService::startTip(std::shared_ptr<RLReview> tip) {
    auto trip = syncedTrip();
    // Another upload of this tip runs (an editor's): it reports to its own
    // caller, and this pass ends here instead of waiting for it.
    if (tip->syncing) {
        setStatus(OstraSyncStatus::Idle);
        return;
    }
    setStatus(OstraSyncStatus::Working);
    tip->tripId = trip ? trip->travelId : 0;
    if (workingCall) workingCall->delegate.reset();
    workingCall.reset();
    workingStep_ = OstraSyncStep::Tip;
    workingItems_ = {tip};
    // Tips have no command object to compare, so the pass number tells a current answer from a
    // stale one. stop and each new tip raise it.
    const uint64_t pass = ++passNumber_;
    std::weak_ptr<OstraSyncService> weak = weak_from_this();
    std::weak_ptr<RLReview> weakTip = tip;
    // The trip is captured strongly, so its progress can be saved even if it is no longer current
    // when the answer comes. The service and the tip are held weakly.
    tip->syncWith(
        [weak, weakTip, pass, trip](const Json&) {
            auto self = weak.lock();
            if (!self || !self->endTipStep(pass, weakTip.lock())) return;
            // endTipStep has already reset workingStep_, so saveProgress takes the whole-trip save
            // here, not the points one.
            self->saveProgress(trip);
            self->syncNextOrIdle();
        },
        [weak, weakTip, pass] {
            auto self = weak.lock();
            if (!self || !self->endTipStep(pass, weakTip.lock())) return;
            self->workmode = OstraSyncWorkMode::Automatic;
            self->setStatus(OstraSyncStatus::Idle);
        });
    // syncWith may answer before it returns, and a success then starts the next step at once.
    // Telling the presenter about this tip would be out of date.
    if (workingStep_ != OstraSyncStep::Tip || passNumber_ != pass) return;  // already answered
    if (auto presenter = presentViewController.lock()) {
        presenter->tipStatusChanged(tip);
        updateView();
    }
}

void OstraSyncService::syncNextOrIdle() {
    size_t firstPendingPoint = kNotWalked;
    // Looking for work comes first because it yields the index. canUpload is then asked just when
    // there is something to send.
    if (hasUnsyncedChanges(firstPendingPoint) && canUpload()) {
        // A status that changes is shown by the presenter, who may change the points: the plan walks them again.
        if (status_ != OstraSyncStatus::Working) firstPendingPoint = kNotWalked;
        setStatus(OstraSyncStatus::Working);
        sync(firstPendingPoint);
    } else {
        setStatus(OstraSyncStatus::Idle);
    }
}

bool OstraSyncService::isTipPass(uint64_t pass) const {
    return status_ == OstraSyncStatus::Working && workingStep_ == OstraSyncStep::Tip && passNumber_ == pass;
}

bool OstraSyncService::endTipStep(uint64_t pass, const std::shared_ptr<RLReview>& tip) {
    // The presenter hears of the tip even from a stale pass, since its upload did end. The
    // service's own state is touched just for the current pass.
    if (auto presenter = presentViewController.lock(); presenter && tip) presenter->tipStatusChanged(tip);
    if (!isTipPass(pass)) return false;
    workingStep_ = OstraSyncStep::None;
    workingItems_.clear();
    return true;
}

// Call this before workingStep_ and workingItems_ are cleared when the step was a point step: they
// decide which save is used and which points it covers.
void OstraSyncService::saveProgress(const std::shared_ptr<OstraTrip>& trip) {
    // Server ids and flags of the trip live in the trip archive and its
    // points file: without them a restart would create the trip again or
    // post items twice. The trip is the step's, current or not any more
    // (its user signed out while the step ran).
    // A point step changed its own points only: their save need not look at every point of a long trip.
    if (workingStep_ == OstraSyncStep::Waypoint || workingStep_ == OstraSyncStep::Trackpoints) {
        std::vector<std::shared_ptr<OstraWaypoint>> points;
        for (const auto& item : workingItems_)
            if (auto point = std::dynamic_pointer_cast<OstraWaypoint>(item)) points.push_back(std::move(point));
        OstraModel::sharedInstance()->saveTrip(trip, points);
        return;
    }
    OstraModel::sharedInstance()->saveTrip(trip);
}

// The state is reset before cancel(), so anything the cancellation triggers already finds an idle
// service. Raising the pass number disowns a tip upload, which has no command here to cancel.
void OstraSyncService::stop() {
    RL_ASSERT_MAIN_THREAD();
    workmode = OstraSyncWorkMode::Automatic;
    status_ = OstraSyncStatus::Idle;
    workingStep_ = OstraSyncStep::None;
    workingItems_.clear();
    ++passNumber_;
    if (workingCall) workingCall->cancel();
    // status_ was written directly, so the view is told here; this happens even if the service was
    // idle already.
    updateView();
}

void OstraSyncService::checkFlightInformation() {
    auto trip = syncedTrip();
    if (!trip || !trip->isCreatedInServer()) return;
    for (auto& fly : trip->flies) {
        if (fly && fly->needFetchDetailFromServer) {
            auto fetch = OstraAPICall::create<OstraGetFlightInfoAPICall>();
            fetch->call();
            // The request names no flight, so one is enough however many flights lack details.
            return;
        }
    }
}

void OstraSyncService::networkChanged() {
    RL_ASSERT_MAIN_THREAD();
    auto trip = syncedTrip();
    if (!trip) return;
    const OstraNetworkStatus network = OstraModel::sharedInstance()->networkStatus();
    // In automatic mode WiFi starts a check, and another network does so unless the trip is
    // wifiOnly; otherwise a running pass stops. A manual pass keeps going on a mobile network and
    // stops just when the network is gone.
    if (workmode == OstraSyncWorkMode::Automatic) {
        if ((!trip->wifiOnly && network == OstraNetworkStatus::Other) || network == OstraNetworkStatus::WiFi)
            timeToCheck();
        else if (status_ != OstraSyncStatus::Idle)
            stop();
    } else if (network == OstraNetworkStatus::NotReachable && status_ != OstraSyncStatus::Idle) {
        stop();
    }
}

void OstraSyncService::updateView() {
    if (auto presenter = presentViewController.lock()) presenter->updateView();
}

// The new status is stored before the view is told, so a presenter that reads it back sees the new
// one. Repeating the same status causes no refresh.
void OstraSyncService::setStatus(OstraSyncStatus status) {
    const bool changed = status != status_;
    status_ = status;
    if (changed) updateView();
}

void OstraSyncService::targetTripIsRemoved() {
    RL_ASSERT_MAIN_THREAD();
    // The trip is cleared before the post, so observers that look up the current trip no longer
    // find this one.
    OstraModel::sharedInstance()->clearCurrentTrip();
    core::NotificationCenter::defaultCenter()->post(V_REMOVE_TRAVEL_SUCCEED, nullptr, core::UserInfo{});
}

// --- What the user must hear ---------------------------------------------------------

void OstraSyncService::tell(OstraSyncNotice notice) {
    RL_ASSERT_MAIN_THREAD();
    // Queued first, then delivered: with no presenter the notice simply waits for a later
    // delivery.
    waitingNotices_.push_back(std::move(notice));
    deliverWaitingNotices();
}

void OstraSyncService::deliverWaitingNotices() {
    RL_ASSERT_MAIN_THREAD();
    // A presenter that shows a notice may take the next one at once: each
    // leaves the queue before it is handed on.
    while (!waitingNotices_.empty()) {
        // Fetched again on each round, because handling one notice may close the presenter. The
        // remaining notices then stay queued.
        auto presenter = presentViewController.lock();
        if (!presenter) return;
        OstraSyncNotice notice = std::move(waitingNotices_.front());
        waitingNotices_.erase(waitingNotices_.begin());
        presenter->syncNotice(notice);
    }
}

// --- The current trip deleted on another device -----------------------------------------

bool OstraSyncService::isCurrentTripRemovedOnServer() const {
    auto trip = syncedTrip();
    // The finding belongs to the trip object that was asked about. If another trip has become
    // current, the answer is false.
    return trip && tripCheck_ == TripCheck::Gone && checkedTrip_.lock() == trip;
}

void OstraSyncService::checkTripIsThere(const std::shared_ptr<OstraTrip>& trip) {
    if (!trip || !trip->isCreatedInServer()) return;
    // One question per trip: this returns while an answer is awaited and also once the trip is
    // known to be gone.
    if (tripCheck_ != TripCheck::None && checkedTrip_.lock() == trip) return;
    // From here plan returns no step for this trip until the answer resets the state, so nothing
    // is sent to a trip that may not exist.
    tripCheck_ = TripCheck::Asking;
    checkedTrip_ = trip;
    auto request = OstraJsonRequest::requestWithURL(
        ostraAPIURL(core::format("trips/%llu/last_modified/", static_cast<unsigned long long>(trip->travelId))));
    // A cached answer could still describe the trip as it was before its deletion.
    request->disableCache = true;
    request->networkErrorMessage = std::nullopt;
    std::weak_ptr<OstraSyncService> weak = weak_from_this();
    std::weak_ptr<OstraTrip> weakTrip = trip;
    request->setSucceedBlock([weak, weakTrip](std::shared_ptr<OstraJsonResponse>) {
        if (auto self = weak.lock()) self->tripCheckAnswered(weakTrip.lock(), TripAnswer::There);
    });
    request->setFailedBlock([weak, weakTrip](const core::Error*, std::shared_ptr<OstraJsonResponse> response) {
        auto self = weak.lock();
        if (!self) return;
        // Only the server saying so tells a trip gone; a failed request tells nothing.
        const bool gone = response && response->statusCode == 404 &&
                          OstraAPICall::errorCodeOf(response) == kNotFoundErrorCode;
        self->tripCheckAnswered(weakTrip.lock(), gone ? TripAnswer::Gone : TripAnswer::Unknown);
    });
    if (!tripCheckAccessor_) tripCheckAccessor_ = std::make_shared<OstraHTTPAccessor>();
    tripCheckAccessor_->startAsyncRequest(request);
}

void OstraSyncService::tripCheckAnswered(const std::shared_ptr<OstraTrip>& trip, TripAnswer answer) {
    RL_ASSERT_MAIN_THREAD();
    // The answer counts just for the trip still being asked about. One that arrives after the user
    // decided, or after another trip was checked, is dropped.
    if (!trip || checkedTrip_.lock() != trip || tripCheck_ != TripCheck::Asking) return;
    if (answer != TripAnswer::Gone) {
        // Still there (the 404 was about one item) or not known: the next
        // pass goes on as before.
        tripCheck_ = TripCheck::None;
        checkedTrip_.reset();
        return;
    }
    // Set before the notice goes out, so a presenter that asks isCurrentTripRemovedOnServer while
    // showing it gets true.
    tripCheck_ = TripCheck::Gone;
    updateView();
    tell(tripRemovedNotice(trip));
}

OstraSyncNotice OstraSyncService::tripRemovedNotice(const std::shared_ptr<OstraTrip>& trip) {
    OstraSyncNotice notice;
    notice.kind = OstraSyncNoticeKind::TripRemoved;
    notice.trip = trip;
    notice.words = trip->name().value_or("");
    // Counted when the notice is built. The dialog offers to keep the trip when this is above
    // zero.
    notice.unsent = trip->unsentItemCount();
    return notice;
}

// The result says whether the current trip is gone, not whether a new question was queued: a
// question still waiting gives true as well.
bool OstraSyncService::askAboutRemovedTrip() {
    RL_ASSERT_MAIN_THREAD();
    if (!isCurrentTripRemovedOnServer()) return false;
    auto trip = syncedTrip();
    // Asked once at a time: a question still waiting is not asked twice.
    for (const auto& waiting : waitingNotices_)
        if (waiting.kind == OstraSyncNoticeKind::TripRemoved && waiting.trip == trip) return true;
    // Built anew, so the unsent count includes what was added since the first notice.
    tell(tripRemovedNotice(trip));
    return true;
}

void OstraSyncService::keepRemovedTripAsNew() {
    RL_ASSERT_MAIN_THREAD();
    if (!isCurrentTripRemovedOnServer()) return;
    auto trip = syncedTrip();
    // The check state must be cleared before timeToCheck below, or plan would keep holding the
    // trip back. Old refusals go too, since they were counted against the trip that is gone.
    tripCheck_ = TripCheck::None;
    checkedTrip_.reset();
    rejections_.clear();
    trip->keepUnsentAsNewTrip();
    // Saved before the check starts, so the changed trip is stored before any of it is uploaded.
    OstraModel::sharedInstance()->saveTrip(trip);
    updateView();
    timeToCheck();
}

void OstraSyncService::letRemovedTripGo() {
    RL_ASSERT_MAIN_THREAD();
    if (!isCurrentTripRemovedOnServer()) return;
    // The guard above needs the Gone state, so a second call returns without clearing whatever
    // trip is current by then.
    tripCheck_ = TripCheck::None;
    checkedTrip_.reset();
    rejections_.clear();
    targetTripIsRemoved();
}

std::shared_ptr<OstraWaypoint> OstraSyncService::keepGoneWaypointText(const OstraSyncNotice& notice) {
    RL_ASSERT_MAIN_THREAD();
    auto model = OstraModel::sharedInstance();
    auto trip = model->currentTripInfo();
    const auto& gone = notice.waypoint;
    // The notice may have waited a long while. Unless its trip is still the current one and there
    // are words to keep, nothing is made and null is returned.
    if (notice.kind != OstraSyncNoticeKind::WaypointGone || !gone || !trip || trip != notice.trip ||
        !model->currentTripModel || core::trimWhitespace(notice.words).empty())
        return nullptr;
    auto point = OstraWaypoint::waypointWithTrip(trip.get());
    if (!point) return nullptr;
    point->note = notice.words;
    // The new moment takes the old one's date, so it keeps its time in the trip, while
    // lastModified is now because the text counts as freshly written.
    point->date = gone->date;
    point->lastModified = core::Date::now();
    point->timezone = gone->timezone;
    point->privacy = gone->privacy;
    point->setCoordinateOnly(gone->coordinate());
    point->setRealCoordinate(gone->realCoordinate());
    point->setPoi(gone->poi());
    point->countryCode = gone->countryCode;
    point->countryName = gone->countryName;
    point->province = gone->province;
    point->city = gone->city;
    model->currentTripModel->addNewPoint(point, true);
    // If a pass is running this returns at once, and that pass finds the new point after its
    // current step succeeds.
    timeToCheck();
    return point;
}

// Counts entries, one per item and step, that reached the limit. Clearing also forgets refusals
// still below it, so every item starts from zero. No pass is started here; the caller does that.
size_t OstraSyncService::retrySkipped() {
    RL_ASSERT_MAIN_THREAD();
    size_t skipped = 0;
    for (const auto& [key, rejection] : rejections_)
        if (!rejection.item.expired() && rejection.count >= kMaxRejections) ++skipped;
    rejections_.clear();
    return skipped;
}

std::optional<core::Date> OstraSyncService::endCurrentTrip() {
    RL_ASSERT_MAIN_THREAD();
    auto model = OstraModel::sharedInstance();
    auto trip = model->currentTripInfo();
    if (!trip) return std::nullopt;
    const core::Date now = core::Date::now();
    // The end date counts as an unsynced change, but plan sends CompleteTrip last, after the
    // items. It is saved before the check so that a restart still knows the trip has ended.
    trip->endDate = now;
    model->saveTripToDisk();
    timeToCheck();
    return now;
}

// --- Command outcomes -----------------------------------------------------------------

void OstraSyncService::tellPresenterAbout(const std::shared_ptr<OstraAPICall>& call) {
    auto presenter = presentViewController.lock();
    if (!presenter) return;
    // The command's class decides which message fits. Commands other than a waypoint upload or the
    // end of the trip just refresh the view.
    if (auto upload = std::dynamic_pointer_cast<ostraUploadWaypointAPICall>(call))
        presenter->waypointStatusChanged(upload->handlingWaypoint);
    else if (std::dynamic_pointer_cast<OstraCompleteTripAPICall>(call))
        presenter->tripStatusChanged();
    else
        updateView();
}

// Returns true when the outcome was put off; the handler must then return at once, and runs again
// later from the main loop. The flag set here also tells startCall that a command no longer
// working did report something, so it does not end the pass itself.
bool OstraSyncService::deferIfStarting(std::function<void()> outcome) {
    if (!starting_) return false;
    // Reported from inside call(): let the start finish (and the presenter
    // hear it) before the outcome is handled.
    deferredOutcome_ = true;
    std::weak_ptr<OstraSyncService> weak = weak_from_this();
    // The outcome captures a bare `this`; locking the weak pointer first keeps the service alive
    // while it runs.
    core::dispatchMain([weak, outcome = std::move(outcome)] {
        if (auto self = weak.lock()) {
            self->deferredOutcome_ = false;
            outcome();
        }
    });
    return true;
}

void OstraSyncService::apiCallSucceed(std::shared_ptr<OstraAPICall> call) {
    RL_ASSERT_MAIN_THREAD();
    if (deferIfStarting([this, call] { apiCallSucceed(call); })) return;
    if (workingCall && call != workingCall) return;  // a stopped pass's command
    // A success ends the row of busy answers, so the next 503 waits the shortest delay again.
    busyAnswers_ = 0;
    // Must come before the resets below: it reads workingStep_ and workingItems_. It saves the
    // trip the step began with, even if another one is current now.
    saveProgress(workingCall ? workingTrip_ : syncedTrip());
    if (auto update = std::dynamic_pointer_cast<OstraUpdateTripOperationAPICall>(workingCall);
        update && update->replacedName && update->trip) {
        OstraSyncNotice notice;
        notice.kind = OstraSyncNoticeKind::NameReplaced;
        notice.trip = update->trip;
        notice.words = *update->replacedName;
        notice.kept = update->trip->name().value_or("");
        tell(std::move(notice));
    }
    workingTrip_.reset();
    if (workingCall) {
        tellPresenterAbout(workingCall);
        workingCall.reset();
    }
    workingStep_ = OstraSyncStep::None;
    workingItems_.clear();
    // Continues the pass: the next step starts here, or the service goes idle when nothing is
    // left.
    syncNextOrIdle();
}

void OstraSyncService::apiCallFailed(std::shared_ptr<OstraAPICall> call, int errorCode) {
    RL_ASSERT_MAIN_THREAD();
    if (deferIfStarting([this, call, errorCode] { apiCallFailed(call, errorCode); })) return;
    if (workingCall && call != workingCall) return;  // a stopped pass's command
    // Kept in a local because the members are reset below, while the not-found test at the end
    // still needs the trip.
    auto trip = workingTrip_;
    workmode = OstraSyncWorkMode::Automatic;
    setStatus(OstraSyncStatus::Idle);
    const int statusCode = workingCall ? workingCall->failedStatusCode : 0;
    if (workingCall) {
        // Must run before the resets: it reads the command's status code and prompt as well as the
        // working step and items.
        countRejection(errorCode);
        tellPresenterAbout(workingCall);
        workingCall.reset();
    }
    workingTrip_.reset();
    // Not found: the trip itself may be gone (deleted on another device).
    // Flights are edited by their own path, so only the trip's paths tell.
    const bool tripPath = workingStep_ != OstraSyncStep::Flight;
    workingStep_ = OstraSyncStep::None;
    workingItems_.clear();
    if (statusCode == 503) retryWhenLessBusy();
    // A trip that is no longer current is not asked about. The check itself answers later and may
    // lead to a TripRemoved notice.
    if (statusCode == 404 && errorCode == kNotFoundErrorCode && tripPath && trip && trip == syncedTrip())
        checkTripIsThere(trip);
}

void OstraSyncService::retryWhenLessBusy() {
    // The server had no room for this upload now, not for ever: try again
    // soon, waiting longer after each busy answer in a row.
    const double delay = std::min(kCheckInterval, kBusyRetryDelay * static_cast<double>(1 << std::min(busyAnswers_, 4)));
    // With kBusyRetryDelay as d, busy answers in a row wait d, 2d, 4d, 8d and 16d and then stay at
    // 16d, each capped at kCheckInterval. Raised after the delay is computed, so the first wait is
    // the plain d.
    ++busyAnswers_;
    // A new busy answer replaces the waiting retry, so at most one is scheduled.
    if (busyRetryTimer_) busyRetryTimer_->invalidate();
    std::weak_ptr<OstraSyncService> weak = weak_from_this();
    busyRetryTimer_ = core::Timer::scheduled(delay, false, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->timeToCheck();
    });
}

void OstraSyncService::apiCallInProgress(float progress) {
    auto presenter = presentViewController.lock();
    if (!presenter) return;
    // Progress is shown for waypoint uploads alone. With no working command the cast gives null
    // and the report is dropped.
    if (auto upload = std::dynamic_pointer_cast<ostraUploadWaypointAPICall>(workingCall))
        presenter->waypoint(upload->handlingWaypoint, progress);
}

void OstraSyncService::countRejection(int errorCode) {
    // Only a client error that the server explained counts: network
    // failures and server errors say nothing about the item.
    const int statusCode = workingCall ? workingCall->failedStatusCode : 0;
    // A 400 with an error code counts; a 400 without one, a 503 or a failure without a status does
    // not.
    if (errorCode == 0 || statusCode < 400 || statusCode >= 500) return;
    const int step = static_cast<int>(workingStep_);
    std::vector<std::pair<const void*, std::weak_ptr<void>>> keys;
    if (workingItems_.empty()) {
        if (auto trip = syncedTrip()) keys.emplace_back(trip.get(), trip);
    } else {
        // A refused batch counts against each of its track points, since the answer does not tell
        // which one was at fault.
        for (auto& item : workingItems_) keys.emplace_back(item.get(), item);
    }
    bool becameSkipped = false;
    for (auto& [key, owner] : keys) {
        auto& rejection = rejections_[{key, step}];
        // Covers a new entry too, whose empty weak pointer is expired. An address reused by
        // another object thus starts again at zero.
        if (rejection.item.expired()) rejection = Rejection{owner, 0};
        // Equality, not >=, so the notice goes out once, when the limit is reached. A batch whose
        // points reach it together still gives one notice.
        if (++rejection.count == kMaxRejections) becameSkipped = true;
    }
    if (!becameSkipped) return;
    OstraSyncNotice notice;
    notice.kind = OstraSyncNoticeKind::ItemSkipped;
    notice.trip = workingTrip_ ? workingTrip_ : syncedTrip();
    notice.step = workingStep_;
    // The first point stands for a whole batch; for the trip's own steps the item is null.
    notice.item = workingItems_.empty() ? nullptr : workingItems_.front();
    notice.errorCode = errorCode;
    notice.prompt = workingCall ? workingCall->failedPrompt : std::string();
    tell(std::move(notice));
}
