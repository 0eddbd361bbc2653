#pragma once
// What the trip page and the trip rows of lists ask of the offline trip
// store and its download total (subsystem of the offline trips, which fills
// these slots and sets `installed` when it is built). Until then the store
// answers every trip as downloaded and settled (the page then hides its
// download button), holds no trip and does nothing, and trip rows show no
// download status at all (they ask `installed` first). Tests install
// recorders. Main loop only; reset with the process state.
#include <functional>
#include <memory>

#include "platform/core/Date.h"

class OstraTrip;

// A trip's download in the offline store, by the store's numbers.
enum class RLTripDownloadStatus : int {
    None = 0,  // not downloaded
    Downloading = 1,
    Stopped = 2,  // paused or failed
    Finished = 3,
    Settled = 4,  // finished and settled
};

// A view the store tells about every status change of a trip's download.
// The store's downloaders may call from any thread; views carry the call to
// the main loop before touching anything.
class RLOfflineProgressView {
public:
    virtual ~RLOfflineProgressView() = default;
    virtual void updateStatus() = 0;
};

struct RLOfflineTripSlot {
    using TripRef = const std::shared_ptr<OstraTrip>&;
    using ViewRef = const std::shared_ptr<RLOfflineProgressView>&;

    // Whether an offline store fills the slots (false with the defaults).
    bool installed = false;

    // The store (RLOfflineTripManager).
    std::function<RLTripDownloadStatus(TripRef)> downloadStatusOfTrip;
    std::function<void(RLTripDownloadStatus, TripRef)> setDownloadStatus;
    // Registers or unregisters a view with the trip's downloader (views are
    // held weakly).
    std::function<void(ViewRef, TripRef)> addProgressView;
    std::function<void(ViewRef, TripRef)> removeProgressView;
    std::function<void(TripRef)> checkUpdateOfTrip;
    std::function<bool(TripRef)> isOfflineOfTrip;
    std::function<void(TripRef)> saveModelDictOfTrip;
    std::function<void(TripRef)> startDownloadTrip;
    std::function<void(TripRef)> stopDownloadTrip;
    std::function<void(core::Date, TripRef)> setDownloadDate;
    std::function<void(int entryType, TripRef)> setCurrentDownloadEntryType;

    // The running download total (RLDownloadAggregator).
    std::function<void(TripRef)> setLastOfflineDownloadEntity;
    std::function<void(int progress, int total, TripRef)> addProgressCount;
    std::function<void(TripRef)> removeProgressAndTotalCountOfTrip;
    std::function<void()> updateAcculativeProgressOnStatusBar;

    static RLOfflineTripSlot& shared();
    static RLOfflineTripSlot defaults();
};
