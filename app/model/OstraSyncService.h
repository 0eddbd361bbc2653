#pragma once
// The background uploader of the current trip: one command at a time, in a
// fixed order of priority (create the trip, rename it, the first pending
// flight, stay and tip, then the first pending waypoint alone or a batch of
// at most 501 track points, then end the trip). Each success starts the next
// step at once; a failure ends the pass and the next check starts again
// from the top. Checks run 5 s after creation, then every 60 s, on every
// reachability change of the API host and on request (timeToCheck).
//
// Threads: main loop only; every callback (timers, listener hub, commands,
// tip blocks) arrives there.
//
// Items the server rejects with a client error (a 4xx answer carrying an
// "error_code") are counted; after kMaxRejections rejections of the same item
// it is skipped until the process ends or Upload now tries it again
// (retrySkipped), and the user hears it (an ItemSkipped notice), so one bad
// item cannot hold back everything recorded after it.
//
// One account may write on two devices. A step of the current trip answered
// 404 with "error_code" 40400 makes the service ask whether the trip is still
// there (GET "trips/<id>/last_modified/", fresh); when it was
// deleted (on another device), nothing more of it goes up, and the user
// hears it (a TripRemoved notice) and chooses: keep what the service never
// got as a new trip (keepRemovedTripAsNew) or let it go (letRemovedTripGo).
// Every notice (OstraSyncNotice.h) reaches a presenter once: one told while
// no editor presents waits until one does (deliverWaitingNotices).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/model/OstraSyncNotice.h"
#include "app/net/OstraAPICall.h"
#include "app/net/OstraAPICallDelegate.h"
#include "app/net/OstraServicesHooks.h"
#include "platform/core/Date.h"

namespace core {
class Timer;
}
class OstraHTTPAccessor;
class OstraNotificationCenter;
class OstraTrip;
class OstraWaypoint;
class OstraSyncModel;
class RLReview;

// V_REMOVE_TRAVEL_SUCCEED (app/net/OstraServicesHooks.h) is posted on the
// system centre, no object, when the current trip was removed on the server.

// Whether a pass runs (the service's documented status values).
enum class OstraSyncStatus : int {
    Idle = 0,
    Working = 1,
};

// How passes start: the user asked to upload now (Manual: the Wi-Fi-only mark
// of a trip does not hold it back), or the timer and network changes start
// them (Automatic: a Wi-Fi-only trip waits for Wi-Fi).
enum class OstraSyncWorkMode : int {
    Manual = 0,
    Automatic = 1,
};

// What a trip editor hears from the sync service while it is the presenter.
// Every method is called on the main loop.
class OstraSyncServicePresentViewController {
public:
    virtual ~OstraSyncServicePresentViewController() = default;
    // A waypoint upload started, succeeded or failed.
    virtual void waypointStatusChanged(std::shared_ptr<OstraWaypoint> waypoint) = 0;
    // A tip upload started, succeeded or failed.
    virtual void tipStatusChanged(std::shared_ptr<RLReview> tip) = 0;
    // Any other step started, succeeded or failed, the status changed, or
    // the service stopped.
    virtual void updateView() = 0;
    // The end-trip step started, succeeded or failed.
    virtual void tripStatusChanged() = 0;
    // Upload progress (0 to 1) of the running waypoint step.
    virtual void waypoint(std::shared_ptr<OstraWaypoint> waypoint, double uploadInProgress) = 0;
    // The server did not take a write as it was sent, and the user must
    // hear it (see OstraSyncNotice.h). Each notice reaches one presenter once.
    virtual void syncNotice(const OstraSyncNotice& notice) = 0;
};

class OstraSyncService : public OstraAPICallDelegate, public std::enable_shared_from_this<OstraSyncService> {
public:
    static constexpr double kFirstCheckDelay = 5.0;
    static constexpr double kCheckInterval = 60.0;
    // After an answer that the server is busy (503), the pass starts again
    // this long after, doubling with each such answer in a row (at most
    // kCheckInterval), so an upload refused for room goes through soon.
    static constexpr double kBusyRetryDelay = 5.0;
    static constexpr size_t kTrackpointBatch = 501;
    static constexpr int kMaxRejections = 3;
    // The server's "error_code" of a 404 for something it does not have.
    static constexpr int kNotFoundErrorCode = 40400;

    // The one service of the process, made (and its first check scheduled)
    // on first use. Reset with the process state.
    static std::shared_ptr<OstraSyncService> sharedInstance();

    // A new service: automatic mode, idle; listens to reachability changes
    // of the API host and schedules startTimer after 5 s.
    static std::shared_ptr<OstraSyncService> create();
    // Cancels the scheduled first check and the repeating timer, lets go of
    // the working command (its delegate cleared) and of the listener hub.
    ~OstraSyncService() override;

    // timeToCheck now, then every 60 s for the life of the service.
    void startTimer();
    void start();
    // Starts a pass when idle, something is pending and uploading is
    // allowed; does nothing while a pass runs.
    void timeToCheck();
    // True when the current trip has something the server lacks; when false
    // it also sets workmode back to automatic.
    bool hasUnsyncedChanges();
    // Manual mode: true. Automatic: false only for a Wi-Fi-only trip while
    // the network is not Wi-Fi. Reachability itself is not tested.
    bool canUpload();
    // Starts the next step (the first rule that matches), or goes idle.
    void sync();
    // Automatic, idle, the working command cancelled (its item stays
    // pending), then updateView.
    void stop();
    // Starts at most one flight-detail fetch for the current trip.
    void checkFlightInformation();
    // The reachability monitor of the API host reported a change.
    void networkChanged();
    void updateView();
    OstraSyncStatus status() const { return status_; }
    // Stores the status; calls updateView when it changed.
    void setStatus(OstraSyncStatus status);
    // The current trip was removed on the server: clears it and posts
    // V_REMOVE_TRAVEL_SUCCEED.
    void targetTripIsRemoved();

    // --- What the user must hear ------------------------------------------------
    // Delivers `notice` to the presenter now, or keeps it until one takes
    // it. Main loop only.
    void tell(OstraSyncNotice notice);
    // Hands the notices kept so far to the presenter, if there is one, in
    // the order they were told. An editor calls it once it is the presenter.
    void deliverWaitingNotices();
    size_t waitingNoticeCount() const { return waitingNotices_.size(); }

    // --- The current trip deleted on another device -------------------------------
    // True while the current trip is known to be gone from the server and
    // the user has not chosen yet: nothing of it goes up meanwhile.
    bool isCurrentTripRemovedOnServer() const;
    // Keeps what the server never got (pending points, flights, stays and
    // tips) as a new trip of the same name: it is created on the server
    // again and they go up; what the server had, and lost with the trip,
    // leaves this device too.
    void keepRemovedTripAsNew();
    // Lets the deleted trip go (targetTripIsRemoved).
    void letRemovedTripGo();
    // Upload now: the items skipped after refusals are tried again. The
    // number of them.
    size_t retrySkipped();
    // A WaypointGone notice's text kept as a new text moment of the current
    // trip (same time, zone and place), which then goes up; nullptr when
    // the notice has no text or its trip is not the current one.
    std::shared_ptr<OstraWaypoint> keepGoneWaypointText(const OstraSyncNotice& notice);
    // Tells the TripRemoved notice again while the user has not chosen
    // (Upload now asks again); false when the trip is not known to be gone.
    bool askAboutRemovedTrip();
    // Ends the current trip as its own editor does: it gets an end date
    // (saved with the trip) and a check starts, so what it holds and the
    // server lacks (points, flights, stays, tips) goes up first and the
    // end-trip step, last, ends it on the server and replaces it. Nothing
    // recorded is deleted before it is uploaded. The end date set; nullopt
    // without a current trip.
    std::optional<core::Date> endCurrentTrip();

    // Command callbacks.
    void apiCallSucceed(std::shared_ptr<OstraAPICall> call) override;
    void apiCallFailed(std::shared_ptr<OstraAPICall> call, int errorCode) override;
    void apiCallInProgress(float progress) override;
    bool respondsToApiCallInProgress() const override { return true; }

    // The step the current trip needs next (without starting it); None when
    // nothing may start. Exposed for the editors' status lines and tests.
    OstraSyncStep nextStep() const;
    // True when `item` was skipped after repeated rejections.
    bool isSkipped(const OstraSyncModel& item) const;

    std::weak_ptr<OstraSyncServicePresentViewController> presentViewController;
    OstraSyncWorkMode workmode = OstraSyncWorkMode::Automatic;
    std::shared_ptr<OstraAPICall> workingCall;
    // Handed to the rename command when one is made.
    bool showNetworkErrorDialog = false;

private:
    struct Plan;
    OstraSyncService() = default;
    // A step walks the trip's points once: the first pending point found by
    // hasUnsyncedChanges is handed to the plan (kNotWalked: the plan walks).
    static constexpr size_t kNotWalked = static_cast<size_t>(-1);
    bool hasUnsyncedChanges(size_t& firstPendingPoint);
    void sync(size_t firstPendingPoint);
    Plan plan(size_t firstPendingPoint = kNotWalked) const;
    bool rejectedTooOften(const void* item, OstraSyncStep step) const;
    bool anySkipped() const;
    void startCall(std::shared_ptr<OstraAPICall> call, OstraSyncStep step,
                   std::vector<std::shared_ptr<OstraSyncModel>> items);
    void startTip(std::shared_ptr<RLReview> tip);
    // Starts the next step when there is one and uploading is allowed; idle otherwise.
    void syncNextOrIdle();
    bool isTipPass(uint64_t pass) const;
    // A tip's answer: tells the presenter, then ends the step when the answer
    // belongs to the running tip pass (false for an older pass's late answer).
    bool endTipStep(uint64_t pass, const std::shared_ptr<RLReview>& tip);
    // Saves the points file and the trip archive of the step's trip after a
    // successful step, also when its user signed out meanwhile.
    void saveProgress(const std::shared_ptr<OstraTrip>& trip);
    void tellPresenterAbout(const std::shared_ptr<OstraAPICall>& call);
    // Schedules timeToCheck after a busy answer (kBusyRetryDelay, doubling).
    void retryWhenLessBusy();
    // Counts a client-error rejection of the working step's items and tells
    // the presenter when they reach kMaxRejections.
    void countRejection(int errorCode);
    // True (and the outcome queued) when a command reports from inside call().
    bool deferIfStarting(std::function<void()> outcome);
    // A step of `trip` was answered 404: asks the server whether the trip is
    // still there (one question at a time).
    void checkTripIsThere(const std::shared_ptr<OstraTrip>& trip);
    enum class TripAnswer { There, Gone, Unknown };
    void tripCheckAnswered(const std::shared_ptr<OstraTrip>& trip, TripAnswer answer);
    OstraSyncNotice tripRemovedNotice(const std::shared_ptr<OstraTrip>& trip);

    OstraSyncStatus status_ = OstraSyncStatus::Idle;
    OstraSyncStep workingStep_ = OstraSyncStep::None;
    std::vector<std::shared_ptr<OstraSyncModel>> workingItems_;  // what the working step uploads
    std::shared_ptr<OstraTrip> workingTrip_;  // the trip the working step belongs to
    std::shared_ptr<core::Timer> startTimer_;
    std::shared_ptr<core::Timer> checkTimer_;
    std::shared_ptr<core::Timer> busyRetryTimer_;
    int busyAnswers_ = 0;  // busy answers in a row
    // Rejections so far, by item object and step; the item is held weakly
    // (the trip owns it) so a dead item's entry is never matched again.
    struct Rejection {
        std::weak_ptr<void> item;
        int count = 0;
    };
    std::map<std::pair<const void*, int>, Rejection> rejections_;
    // Registered with the listener hub in place of the service (the hub
    // keeps its listeners alive).
    std::shared_ptr<int> listenerToken_;
    std::weak_ptr<OstraNotificationCenter> hub_;
    // Set while a step's call() runs: outcomes reported from inside it are
    // handled on the next turn of the loop.
    bool starting_ = false;
    bool deferredOutcome_ = false;
    // Bumped by each tip step and by stop: a tip's late answer only moves
    // the pass on when it belongs to the pass still running.
    uint64_t passNumber_ = 0;
    std::vector<OstraSyncNotice> waitingNotices_;
    // Whether the trip a step was answered 404 for is still on the server.
    enum class TripCheck { None, Asking, Gone };
    TripCheck tripCheck_ = TripCheck::None;
    std::weak_ptr<OstraTrip> checkedTrip_;
    std::shared_ptr<OstraHTTPAccessor> tripCheckAccessor_;
};
