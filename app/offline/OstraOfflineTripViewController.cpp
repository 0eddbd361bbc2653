/*
 * Shows a trip from stored files and refreshes it from the server when a minor change is pending.
 * loadModel chooses between the two; both paths fill the page's trip and meet in
 * endUpdateTripTrivialUpdate, which hands the data to the base page. Two members guard against
 * late results: readGeneration_ lets the newest store read win, and refreshing_ stays true through
 * the one or two requests of a refresh, whose answers are dropped once it is false. Requests and
 * background reads hold the page weakly, so it can go away while they run.
 */
#include "app/offline/OstraOfflineTripViewController.h"

#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/offline/RLOfflineContentManager.h"
#include "app/offline/RLOfflineTripManager.h"
#include "app/offline/RLTripDownloader.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ClassRegistry.h"

namespace {

std::shared_ptr<RLOfflineTripManager> offlineTrips() { return RLOfflineTripManager::sharedOfflineTripManager(); }

// What a read of the stored files gives the page, parsed off the main loop.
struct StoredCopy {
    // Applied when it is a JSON object; otherwise the page's trip keeps the fields it has.
    nlohmann::json model;
    std::shared_ptr<OstraTrip> parts;  // itinerary and track points only
};

// Carries no error text because the failure blocks deal with the failure themselves, by showing
// the stored copy or by taking the time from the device's clock.
std::shared_ptr<OstraJsonRequest> offlinePageRequest(const std::string& path, bool cacheOff) {
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL(path));
    request->networkErrorMessage = std::nullopt;
    request->disableCache = cacheOff;
    return request;
}

}  // namespace

std::shared_ptr<OstraOfflineTripViewController> OstraOfflineTripViewController::initWithDefaultView() {
    auto page = initWithNibName<OstraOfflineTripViewController>(kNibName);
    page->setWaypointScrollTo(nullptr);
    page->setTrackpointsLoaded(false);
    page->networkErrorMessage.clear();
    return page;
}

void OstraOfflineTripViewController::registerClass() {
    ui::ClassRegistry::shared()
        .registerClass<OstraOfflineTripViewController, OstraTripViewController>(
            kOfflineClassName, [] { return initWithDefaultView(); })
        .receive<uint64_t>("tripId", [](OstraOfflineTripViewController& page, uint64_t id) {
            // The stored trip as the offline list makes it.
            auto key = RLOfflineTripManager::tripKey(id);
            const auto& index = offlineTrips()->tripsInfoDict();
            std::shared_ptr<OstraTrip> trip;
            if (key && index.contains(*key)) trip = RLOfflineContentManager::tripFromEntry(index[*key]);
            // A trip absent from the index still gets a bare object with its id, because loadModel
            // returns at once when the page has no trip.
            if (!trip) {
                trip = std::make_shared<OstraTrip>();
                trip->travelId = id;
            }
            page.setTrip(trip);
            page.setTrackpointsLoaded(true);
            page.setTripId(id);
        });
}

OstraOfflineTripViewController::~OstraOfflineTripViewController() {
    // The accessor is made by the first refresh, so a page that read nothing but the store has
    // none.
    if (accessor_) accessor_->clearAllRequests();
}

std::shared_ptr<OstraOfflineTripViewController> OstraOfflineTripViewController::offlineSelf() {
    return sharedAs<OstraOfflineTripViewController>();
}

void OstraOfflineTripViewController::viewWillAppear(bool animated) {
    OstraTripViewController::viewWillAppear(animated);
    // One registration per page and name: appearing again adds none.
    OstraNotificationCenter::sharedInstance()->addListener(offlineSelf(), VNOTIFICATION_OFFLINE_DOWNLOAD_FINISHED,
                                                           &OstraOfflineTripViewController::downloadFinished);
}

void OstraOfflineTripViewController::vBack() {
    OstraTripViewController::vBack();
    // The next opening reads the store again; the memory goes now.
    if (trip()) {
        trip()->itineraries.clear();
        trip()->trackpoints.clear();
    }
    offlineLoaded_ = false;
    // A background read still under way must not refill the lists just emptied. One started as
    // generation 3 now finds 4 and drops its result.
    ++readGeneration_;
    if (accessor_) accessor_->cancelAllRequests();
    // Answers that still arrive stop at their refreshing_ check, and the next opening is free to
    // start a new refresh.
    refreshing_ = false;
}

void OstraOfflineTripViewController::downloadFinished(const core::Notification&) { loadModel(); }

void OstraOfflineTripViewController::loadModel() {
    if (!trip()) return;
    auto store = offlineTrips();
    // The running download is tested first, so a trip with status 1 reads the store even if a
    // minor change is pending too.
    if (store->downloadStatusOfTrip(*trip()) == 1) return loadOfflineModel();
    if (store->hasTrivialUpdateOfTrip(*trip())) return updateOnlineTrivialChange();
    loadOfflineModel();
}

// ---- Reading the store ------------------------------------------------------------------

void OstraOfflineTripViewController::loadOfflineModel() {
    if (!trip()) return;
    auto store = offlineTrips();
    // Two calls in a row take, say, 1 and 2; when the first read comes back it finds 2 and is
    // dropped, whichever finishes first.
    uint64_t generation = ++readGeneration_;
    // Copied as plain values here because the background block must not touch the page's trip,
    // which belongs to the main loop.
    uint64_t id = trip()->travelId, localId = trip()->localId;
    std::weak_ptr<OstraOfflineTripViewController> weak = offlineSelf();
    core::dispatchGlobal([store, weak, generation, id, localId] {
        // Everything is read into objects of its own; the page's trip is
        // changed only on the main loop, whole.
        StoredCopy copy;
        copy.parts = std::make_shared<OstraTrip>();
        copy.parts->travelId = id;
        copy.parts->localId = localId;
        // The store is asked with a bare trip holding just the travelId, apart from the one being
        // filled.
        auto key = std::make_shared<OstraTrip>();
        key->travelId = id;
        copy.model = store->modelDictOfTrip(*key);
        auto journey = store->journeyOfTrip(*key);
        if (journey.is_array()) copy.parts->setItineraryWithJSON(journey);
        auto rows = store->trackPointsOfTrip(*key);
        if (rows.is_array()) copy.parts->setTrackpointsWithJSON(rows);
        // The lambda is mutable so that the main loop can move the lists out of the copy; a const
        // capture would be copied instead.
        core::dispatchMain([weak, generation, copy = std::move(copy)]() mutable {
            auto self = weak.lock();
            // Drops the result when the page is gone, when a newer read or vBack has raised the
            // generation, or when no trip is set.
            if (!self || self->readGeneration_ != generation || !self->trip()) return;
            auto& trip = *self->trip();
            if (copy.model.is_object()) {
                trip.setWithDict(copy.model);
                // setWithDict may take an id from the stored model, so the id this read was
                // started with is put back; later store lookups and request paths use it.
                trip.travelId = copy.parts->travelId;
            }
            // Replaced even when the model was not an object. A stored part that was no array
            // arrives here as a new trip's list, so nothing of the old one remains.
            trip.itineraries = std::move(copy.parts->itineraries);
            trip.journeyJsonString = std::move(copy.parts->journeyJsonString);
            trip.trackpoints = std::move(copy.parts->trackpoints);
            self->endUpdateTripTrivialUpdate();
        });
    });
}

// Common end of a store read and a refresh. The caller must have filled the trip first, as it is
// used here without a null check, and must be on the main loop.
void OstraOfflineTripViewController::endUpdateTripTrivialUpdate() {
    auto& trip = *this->trip();
    generateModelData();
    if (trip.dictionayValue) parseWaypoints(*trip.dictionayValue);
    std::vector<std::shared_ptr<OstraWaypoint>> points;
    points.reserve(trip.trackpoints.size());
    for (size_t i = 0; i < trip.trackpoints.size(); ++i) points.push_back(trip.trackpoints[i]);
    // The page gets a list of its own that shares the point objects with the trip. The points
    // cache is cleared after this, so that nothing cached outlives the old list.
    setTrackpoints(std::move(points));
    clearAllPointsCache();
    setTrackpointsLoaded(true);
    // Set before modelDidLoad because isModelLoaded answers from this flag. A successful refresh
    // also ends here, with refreshing_ going back to false.
    offlineLoaded_ = true;
    refreshing_ = false;
    hideWVProgressHUD();
    modelDidLoad();
}

// ---- The minor-change refresh ---------------------------------------------------------------

void OstraOfflineTripViewController::updateOnlineTrivialChange() { startDownloadModel(); }

void OstraOfflineTripViewController::startDownloadModel() {
    // One refresh at a time: a download that finishes meanwhile calls loadModel again, which may
    // lead here, and must not send a second request.
    if (refreshing_) return;
    refreshing_ = true;
    // Kept for later use: fixTrivialUpdateDateOfModelDict uses the accessor unchecked, as it runs
    // from the answer to a request started here.
    if (!accessor_) accessor_ = std::make_shared<OstraHTTPAccessor>();
    auto request = offlinePageRequest(core::format("trips/%lld/waypoints/?gallery_mode=1", (long long)trip()->travelId),
                                      true);
    std::weak_ptr<OstraOfflineTripViewController> weak = offlineSelf();
    request->setSucceedBlock([weak](std::shared_ptr<OstraJsonResponse> response) {
        auto self = weak.lock();
        // vBack clears refreshing_, so an answer that arrives after leaving the page changes
        // nothing.
        if (!self || !self->refreshing_) return;
        const nlohmann::json* answer = response ? response->responseJSON() : nullptr;
        // An answer that is no object is handled like a failed request: the refresh ends and the
        // stored copy shows.
        if (!answer || !answer->is_object()) {
            self->refreshing_ = false;
            return self->loadOfflineModel();
        }
        // The model is saved together with its "trivial_last_modified" stamp. When the answer
        // lacks one, a second request gets it before anything is stored.
        if (answer->contains("trivial_last_modified")) {
            self->saveFixedModelDict(*answer);
        } else {
            self->fixTrivialUpdateDateOfModelDict(*answer);
        }
    });
    request->setFailedBlock([weak](const core::Error*, std::shared_ptr<OstraJsonResponse>) {
        auto self = weak.lock();
        if (!self || !self->refreshing_) return;
        // The stored copy shows; the change stays pending for the next load.
        self->refreshing_ = false;
        self->loadOfflineModel();
    });
    accessor_->startAsyncRequest(request);
}

void OstraOfflineTripViewController::fixTrivialUpdateDateOfModelDict(const nlohmann::json& dict) {
    auto request = offlinePageRequest(core::format("trips/%lld/last_modified/", (long long)trip()->travelId), true);
    std::weak_ptr<OstraOfflineTripViewController> weak = offlineSelf();
    // The model is captured by value because the reference points into the first response, which
    // may be gone when this answer comes.
    request->setSucceedBlock([weak, dict](std::shared_ptr<OstraJsonResponse> response) {
        auto self = weak.lock();
        if (!self || !self->refreshing_) return;
        auto fixed = dict;
        const nlohmann::json* answer = response ? response->responseJSON() : nullptr;
        const nlohmann::json* stamp = answer && answer->is_object() ? core::field(*answer, "trivial_last_modified") : nullptr;
        // Takes the server's stamp if it is a number, else the device's time in seconds since
        // 1970, so a missing stamp does not hold up the refresh.
        fixed["trivial_last_modified"] =
            stamp && stamp->is_number() ? *stamp : nlohmann::json(core::Date::now().timeIntervalSince1970());
        self->saveFixedModelDict(fixed);
    });
    // The model itself has already arrived, so a failure here costs just the server's stamp and
    // the save goes on with the local time.
    request->setFailedBlock([weak, dict](const core::Error*, std::shared_ptr<OstraJsonResponse>) {
        auto self = weak.lock();
        if (!self || !self->refreshing_) return;
        auto fixed = dict;
        fixed["trivial_last_modified"] = core::Date::now().timeIntervalSince1970();
        self->saveFixedModelDict(fixed);
    });
    accessor_->startAsyncRequest(request);
}

void OstraOfflineTripViewController::saveFixedModelDict(const nlohmann::json& dict) {
    auto store = offlineTrips();
    auto& trip = *this->trip();
    const auto& entry = store->tripsInfoDict();
    auto key = RLOfflineTripManager::tripKey(trip.travelId);
    // A trip without an index entry counts as stored at 0, so an ordinary present-day server stamp
    // then looks like a real change.
    double stored = key && entry.contains(*key) ? core::doubleValue(entry[*key], "last_modified") : 0;
    // With 1000 stored and 1500 in the answer the difference is 500, and above kStampSlack it
    // means a full download. An older server stamp gives a negative difference. This is tested
    // before the trip is touched, so a rejected answer leaves no trace in it.
    if (core::doubleValue(dict, "last_modified") - stored > RLOfflineTripManager::kStampSlack) {
        // A real change, not a minor one: its photos and parts would be
        // missing. The whole trip is fetched again when the user resumes.
        if (auto downloader = store->downloaderOfTrip(trip)) {
            // The status goes through the trip's downloader when there is one, and straight to the
            // store when there is none.
            downloader->setStatus(2);
        } else {
            store->setDownloadStatus(2, trip);
        }
        // Both positions go back to 0 so that the resumed download starts from the beginning, not
        // from where the last one stopped.
        store->setCurrentDownloadEntryType(0, trip);
        store->setCurrentDownloadImageSerialNumber(0, trip);
        refreshing_ = false;
        return loadOfflineModel();
    }
    // The trip takes the new model before saveModelDictOfTrip, which is given the trip and not the
    // dictionary.
    trip.setWithDict(dict);
    trip.userInfo = OstraUserInfo::userInfoFromDict(core::field(dict, "user"));
    trip.changedInServer = false;
    store->setLocalUpdateInfo(dict, trip);
    // A write that failed is logged by the store; the page shows the fresh model either way.
    store->saveModelDictOfTrip(trip).ignore();
    // The itinerary and track rows as stored, read on this loop: small files.
    auto journey = store->journeyOfTrip(trip);
    // A part that is not an array leaves the trip's present list in place, whereas
    // loadOfflineModel replaces it.
    if (journey.is_array()) trip.setItineraryWithJSON(journey);
    auto rows = store->trackPointsOfTrip(trip);
    if (rows.is_array()) trip.setTrackpointsWithJSON(rows);
    endUpdateTripTrivialUpdate();
}

// ---- Actions -----------------------------------------------------------------------------

void OstraOfflineTripViewController::doClickJourney() {
    // Built by class name, so the result may be a placeholder or another class; the cast below
    // skips modelDidLoad for a screen not derived from OstraViewControllerBase.
    auto screen = RLPlaceholderViewController::screenOrPlaceholder(
        "OstraTripJourneyViewController", {{"trip", ui::Value(trip())}}, core::localized("TRIP_ITINERARY_PAGE_TITLE"),
        kOfflineClassName);
    if (!screen) return;
    // The stored itinerary is there: the page shows it without a request.
    if (auto older = std::dynamic_pointer_cast<OstraViewControllerBase>(screen)) older->modelDidLoad();
    switchToController(screen, true);
}

void OstraOfflineTripViewController::showActionSheet() {
    if (!trip()) return;
    // A trip with no end date, for which shouldShowRemoveButton is false, gets settings, editing
    // and ending; any other trip gets the first two.
    const bool withoutEnd = trip()->endDate.has_value() || shouldShowRemoveButton();
    std::vector<std::string> others{core::localized("TRIP_SETTING"), core::localized("TRIP_EDITTING")};
    if (!withoutEnd) others.push_back(core::localized("END_TRIP"));
    auto sheet = ui::ActionSheet::create(std::nullopt, std::dynamic_pointer_cast<ui::ActionSheetDelegate>(offlineSelf()),
                                         core::localized("CANCEL"), std::nullopt, others);
    // Records which of the two button lists was built, so the tag must change together with the
    // list.
    sheet->tag = withoutEnd ? kSheetWithoutEnd : kSheetWithEnd;
    sheet->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
    sheet->showInView(view());
}
