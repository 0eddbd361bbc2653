// The download of an unfinished trip after sign-in.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/model/OstraModel+Internal.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraResumeOffer.h"
#include "app/model/OstraResumedTripReader.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLModelValues.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/NumberFormatter.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Timer.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "platform/ui/ViewController.h"

using modeldetail::defaults;

namespace {

std::shared_ptr<ui::ViewController> rootScreen(const std::shared_ptr<ui::NavigationController>& nav) {
    if (!nav || nav->viewControllers().empty()) return nullptr;
    return nav->viewControllers().front();
}

// Where the offer of the check stands, and who waits for its answer (the
// model is one per process).
struct ResumeOfferState {
    bool checkRunning = false;
    std::optional<std::pair<uint64_t, std::string>> offer;
    bool asking = false;
    std::vector<std::function<void(OstraResumeOutcome)>> waiters;
};

ResumeOfferState& resumeOfferState() {
    static ResumeOfferState state;
    static const bool hooked = [] {
        core::registerResetHook([] { resumeOfferState() = ResumeOfferState{}; });
        return true;
    }();
    (void)hooked;
    return state;
}

// Ends the offer (the model's timer stops at its next tick) and tells those waiting.
void settleResumeOffer(OstraResumeOutcome outcome) {
    auto& state = resumeOfferState();
    state.checkRunning = false;
    state.offer.reset();
    state.asking = false;
    auto waiters = std::move(state.waiters);
    state.waiters.clear();
    for (auto& waiter : waiters) waiter(outcome);
}

}  // namespace

bool ostraResumeOfferPending() {
    const auto& state = resumeOfferState();
    return state.checkRunning || state.offer.has_value();
}

void ostraWhenResumeOfferSettled(std::function<void(OstraResumeOutcome)> then) {
    RL_ASSERT_MAIN_THREAD();
    if (!then) return;
    if (!ostraResumeOfferPending()) {
        then(OstraResumeOutcome::None);
        return;
    }
    resumeOfferState().waiters.push_back(std::move(then));
}

bool ostraTryAgainAfterResumeOffer(std::function<void()> again) {
    if (!ostraResumeOfferPending()) return false;
    ostraWhenResumeOfferSettled([again = std::move(again)](OstraResumeOutcome outcome) {
        if (outcome != OstraResumeOutcome::Downloading && again) again();
    });
    return true;
}

void modeldetail::resumeOfferUserLeft() { settleResumeOffer(OstraResumeOutcome::None); }

std::optional<uint64_t> OstraModel::pendingDownloadId() const {
    if (!currentUserInfo_) return std::nullopt;
    auto d = defaults();
    Json id = d->objectForKey(DEFAULTS_SYNC_TRIP_ID);
    if (core::isMissing(id)) return std::nullopt;
    const uint64_t tripId = core::toId(&id);
    if (tripId == 0) return std::nullopt;
    // Another user's download is not this user's to resume.
    Json owner = d->objectForKey(DEFAULTS_SYNC_TRIP_USER_ID);
    if (!core::isMissing(owner) && core::toId(&owner) != currentUserInfo_->userId) return std::nullopt;
    return tripId;
}

bool OstraModel::isSyncingCurrentTrip() const { return pendingDownloadId().has_value(); }

void OstraModel::forgetPendingDownload() {
    auto d = defaults();
    d->removeObjectForKey(DEFAULTS_SYNC_TRIP_ID);
    d->removeObjectForKey(DEFAULTS_SYNC_TRIP_NAME);
    d->removeObjectForKey(DEFAULTS_SYNC_TRIP_USER_ID);
    d->synchronizeOrLog();
}

bool OstraModel::currentTripHasOwnContent() const {
    if (!currentTripInfo_) return false;
    if (!currentTripInfo_->hasCreated()) return false;
    // The downloaded trip itself may be fetched again while nothing of it
    // waits for upload (its photos did not all arrive last time).
    auto pending = pendingDownloadId();
    if (pending && currentTripInfo_->travelId == *pending) {
        auto& trip = *currentTripInfo_;
        return !(trip.pendingPoints().empty() && trip.pendingFlies().empty() && trip.pendingSleeps().empty() &&
                 trip.pendingTips().empty());
    }
    return true;
}

void OstraModel::abandonPendingDownload() {
    if (!pendingDownloadId()) return;
    forgetPendingDownload();
    // Both devices' tab bars hide the progress.
    setProgress(1, false);
}

void OstraModel::syncCurrentTrip() {
    RL_ASSERT_MAIN_THREAD();
    if (!currentUserInfo_) return;
    // The device's own trip wins, even over a pending download, which then
    // will never run: it must not stay "in progress".
    if (currentTripHasOwnContent()) {
        abandonPendingDownload();
        return;
    }
    if (isSyncingCurrentTrip()) downloadRemoteCurrentTrip();
    else checkRemoteCurrentTrip();
}

void OstraModel::checkRemoteCurrentTrip() {
    RL_ASSERT_MAIN_THREAD();
    std::string path = "accounts/trips/resumable/";
    Json excluded = defaults()->arrayForKey(DEFAULTS_SYNC_EXCLUDE_TRIP_ID_ARRAY);
    std::vector<std::string> ids;
    if (excluded.is_array()) {
        for (const auto& id : excluded) {
            if (core::isMissing(id)) continue;
            ids.push_back(core::format("%llu", static_cast<unsigned long long>(core::toId(&id))));
        }
    }
    if (!ids.empty()) path = core::format("accounts/trips/resumable/?exclude=%@", core::join(ids, ","));
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL(path));
    request->tag = kOstraResumableCheckTag;
    request->delegate = shared_from_this();
    request->disableCache = true;
    resumeOfferState().checkRunning = true;
    accessor->startAsyncRequest(request);
}

void OstraModel::downloadRemoteCurrentTrip() {
    RL_ASSERT_MAIN_THREAD();
    auto id = pendingDownloadId();
    if (!id) return;
    cancelResumedTripReading();
    auto request = OstraJsonRequest::requestWithURL(
        ostraAPIURL(core::format("accounts/trips/resumable/%llu/", static_cast<unsigned long long>(*id))));
    request->tag = kOstraResumableDownloadTag;
    request->delegate = shared_from_this();
    request->downloadProgressDelegate = shared_from_this();
    request->disableCache = true;
    // The download starts at 0 %: the tab bars show it from the first moment
    // (and again when an interrupted download starts over).
    setProgress(0, true);
    accessor->startAsyncRequest(request);
    if (auto root = rootScreen(rootNavigationController); root && root->presentedViewController())
        root->dismissViewControllerAnimated(true);
}

void OstraModel::requestDidSucceed(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) {
    RL_ASSERT_MAIN_THREAD();
    if (!request) return;
    const Json* answer = response ? response->responseDictionary() : nullptr;
    if (!answer || !answer->is_object()) {
        // An answer that is no trip ends the download like any failure.
        if (request->tag == kOstraResumableDownloadTag) endFailedDownload();
        if (request->tag == kOstraResumableCheckTag) settleResumeOffer(OstraResumeOutcome::None);
        return;
    }
    if (request->tag == kOstraResumableCheckTag) {
        auto& state = resumeOfferState();
        state.checkRunning = false;
        const uint64_t tripId = core::idValue(*answer, "trip_id");
        const std::string name = RLModelValues::textOrEmpty(*answer, "name");
        // Signed out meanwhile: nobody to offer it to.
        if (tripId == 0 || !currentUserInfo_ || currentTripHasOwnContent()) {
            settleResumeOffer(OstraResumeOutcome::None);
            return;
        }
        state.offer = std::make_pair(tripId, name);
        if (resumeTimer_) resumeTimer_->invalidate();
        std::weak_ptr<OstraModel> weak = weak_from_this();
        auto tick = [weak](core::Timer& timer) {
            auto self = weak.lock();
            auto& state = resumeOfferState();
            if (!self || !state.offer || state.asking) {
                // Settled meanwhile (the user left).
                timer.invalidate();
                return;
            }
            if (self->currentTripHasOwnContent()) {
                timer.invalidate();
                settleResumeOffer(OstraResumeOutcome::None);
                return;
            }
            // Someone waiting to start a trip is asked at once, but never
            // over the recommended-users guide: the sign-in that started the
            // trip shows it, and the question comes once the user leaves it.
            if (state.waiters.empty() && OstraModelServices::shared().tutorialIsPlaying()) return;
            auto visible = self->visibleViewController();
            if (visible && ui::ClassRegistry::shared().classNameOf(visible) == "RLHotUserViewController") return;
            timer.invalidate();
            state.asking = true;
            const auto offer = *state.offer;
            self->showResumeQuestion(offer.first, offer.second);
        };
        resumeTimer_ = core::Timer::scheduled(1.0, true, tick);
        // Someone waits to start a trip already: ask before a new one starts.
        if (!state.waiters.empty()) tick(*resumeTimer_);
    } else if (request->tag == kOstraResumableDownloadTag) {
        if (!pendingDownloadId()) return;  // the user changed meanwhile
        // Decided before the build: building starts the photo downloads, and
        // a trip that finishes at once forgets the pending id on the way.
        if (currentTripHasOwnContent()) {
            core::logWarning("OstraModel", "the downloaded trip is dropped: the current trip has content of its own");
            abandonPendingDownload();
            return;
        }
        // Parsed off the main loop; built on it, where the current trip is
        // read and changed, a slice at a time, so the screen keeps answering.
        auto json = std::dynamic_pointer_cast<OstraJsonResponse>(response);
        Json* parsed = json ? json->responseJSON() : nullptr;
        if (!parsed) {
            endFailedDownload();
            return;
        }
        readResumedTrip(*pendingDownloadId(), std::move(*parsed));
    }
}

void OstraModel::readResumedTrip(uint64_t tripId, Json answer) {
    if (resumedTripReader_) resumedTripReader_->cancel();
    std::weak_ptr<OstraModel> weak = weak_from_this();
    resumedTripReader_ = OstraResumedTripReader::start(
        std::move(answer), [weak, tripId](OstraResumedTripReader::Outcome outcome, std::shared_ptr<OstraTrip> trip) {
            auto self = weak.lock();
            if (!self) return;
            self->resumedTripReader_.reset();
            // Signed out, or another user, meanwhile: nobody to hand it to.
            if (self->pendingDownloadId() != tripId) return;
            switch (outcome) {
                case OstraResumedTripReader::Outcome::NoTrip: self->endFailedDownload(); return;
                case OstraResumedTripReader::Outcome::TooLong:
                    self->endFailedDownload("SYNC_TRIP_TOO_LONG");
                    return;
                case OstraResumedTripReader::Outcome::Read: break;
            }
            // Content recorded while it was read wins, as before the download.
            if (self->currentTripHasOwnContent()) {
                core::logWarning("OstraModel", "the downloaded trip is dropped: the current trip has content of its own");
                self->abandonPendingDownload();
                return;
            }
            self->switchToDownloadedTrip(std::move(trip));
        });
}

void OstraModel::cancelResumedTripReading() {
    if (resumedTripReader_) resumedTripReader_->cancel();
    resumedTripReader_.reset();
}

void OstraModel::endFailedDownload(const char* messageKey) {
    auto id = pendingDownloadId();
    if (!id) return;  // the user changed meanwhile
    const std::string name = defaults()->stringForKey(DEFAULTS_SYNC_TRIP_NAME).value_or("");
    core::logWarning("OstraModel", core::format("the download of trip %llu failed", static_cast<unsigned long long>(*id)));
    // The trip tab works again; the trip stays on offer, so the next check
    // (at the next sign-in or launch) asks again.
    abandonPendingDownload();
    auto told = [&] {
        if (std::string_view(messageKey) != "SYNC_TRIP_TOO_LONG") return core::localizedFormat(messageKey, name);
        // This text names what a trip holds.
        core::NumberFormatter grouped;
        grouped.setNumberStyle(core::NumberFormatter::Style::Decimal);
        return core::localizedFormat(messageKey, name, grouped.stringFromInteger(int64_t(OstraTrip::kMaxPoints)));
    };
    ui::Toast::show(told(), ui::ToastPosition::Center, ui::Toast::kDefaultDurationMs);
}

void OstraModel::switchToDownloadedTrip(std::shared_ptr<OstraTrip> trip) {
    if (!trip || !currentUserInfo_) return;
    setCurrentTripInfo(trip);
    saveForOfflineMode();
}

void OstraModel::requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error*,
                                std::shared_ptr<OstraResponse>) {
    RL_ASSERT_MAIN_THREAD();
    if (request && request->tag == kOstraResumableCheckTag) {
        // Nothing to offer this time; the next sign-in or launch asks again.
        settleResumeOffer(OstraResumeOutcome::None);
        return;
    }
    if (!request || request->tag != kOstraResumableDownloadTag) return;
    // Refused, a server error, a dropped connection or an unreadable answer:
    // the download ends and the user is told.
    endFailedDownload();
}

void OstraModel::showResumeQuestion(uint64_t tripId, const std::string& name) {
    auto alert = ui::AlertView::create(std::nullopt, core::format(core::localized("SYNC_TRIP_MESSAGE"), name), nullptr,
                                       core::localized("SYNC_TRIP_NEVER"),
                                       {core::localized("SYNC_TRIP_DOWNLOAD"), core::localized("SYNC_TRIP_CANCEL")});
    std::weak_ptr<OstraModel> weak = weak_from_this();
    alert->onClick = [weak, tripId, name](ui::AlertView& view, int index) {
        auto self = weak.lock();
        if (!self) return;
        int button = 2;
        if (index == view.cancelButtonIndex) button = 0;
        else if (index == view.firstOtherButtonIndex()) button = 1;
        self->answerResumeQuestion(button, tripId, name);
    };
    alert->show();
}

void OstraModel::answerResumeQuestion(int buttonIndex, uint64_t tripId, const std::string& name) {
    RL_ASSERT_MAIN_THREAD();
    // Those waiting hear the answer once it has been acted on.
    struct Settle {
        OstraResumeOutcome outcome = OstraResumeOutcome::Declined;
        ~Settle() { settleResumeOffer(outcome); }
    } settle;
    if (buttonIndex == 1) settle.outcome = OstraResumeOutcome::Downloading;
    auto d = defaults();
    if (buttonIndex == 0) {
        Json excluded = d->arrayForKey(DEFAULTS_SYNC_EXCLUDE_TRIP_ID_ARRAY);
        if (!excluded.is_array()) excluded = Json::array();
        excluded.push_back(tripId);
        d->setObject(excluded, DEFAULTS_SYNC_EXCLUDE_TRIP_ID_ARRAY);
        d->synchronizeOrLog();
    } else if (buttonIndex == 1) {
        d->setObject(Json(tripId), DEFAULTS_SYNC_TRIP_ID);
        d->setObject(Json(name), DEFAULTS_SYNC_TRIP_NAME);
        if (currentUserInfo_) d->setObject(Json(currentUserInfo_->userId), DEFAULTS_SYNC_TRIP_USER_ID);
        d->synchronizeOrLog();
        downloadRemoteCurrentTrip();
    }
}

void OstraModel::setProgress(float progress) { setProgress(progress, true); }

void OstraModel::setProgress(float progress, bool forData) {
    const double p = std::clamp(static_cast<double>(progress), 0.0, 1.0);
    const double fraction = forData ? p * 0.1 : 0.1 + p * 0.9;
    const unsigned percent = static_cast<unsigned>(std::lround(fraction * 100));
    if (auto root = rootScreen(rootNavigationController)) OstraModelServices::shared().setSyncingProgress(root, percent);
    core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_LOCAL_TRIP_DOWNLOAD_PROGRESS,
                                                    core::AnyObject(shared_from_this()),
                                                    core::UserInfo(Json{{"progress", percent}}));
}

void OstraModel::currentTripDidSync() {
    RL_ASSERT_MAIN_THREAD();
    forgetPendingDownload();
    std::weak_ptr<OstraModel> weak = weak_from_this();
    core::dispatchMain([weak] {
        auto self = weak.lock();
        if (!self) return;
        auto trip = self->currentTripInfo();
        std::optional<std::string> name = trip ? trip->name() : std::nullopt;
        ui::Toast::show(core::localized(core::format(core::localized("SYNC_TRIP_COMPLETE"), name)),
                        ui::ToastPosition::Center, 2000);
        // A trip without photos never reported past its answer's tenth: the
        // tablet's trip tab would keep "10%" for good.
        self->setProgress(1, false);
        if (auto root = rootScreen(self->rootNavigationController)) OstraModelServices::shared().changeTabimage(root);
    });
}
