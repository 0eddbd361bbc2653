#pragma once
// The trip page for a trip of the offline store: the same page, its model,
// itinerary and track rows read from the stored files (off the main loop,
// handed over whole) instead of the network. When the server has a minor
// change the stored copy lacks, the page fetches the model once more,
// stores it and shows it; photos, track rows and itinerary are not fetched
// again. A newer full version found that way is not stored: the trip is
// marked for a full download (status 2, stage 0) and the stored copy shows.
// Any offline download's end reloads the page. Its sheet never offers
// removing the trip.
//
// Opened by the offline list (trip from the index, track points marked as
// loaded) or by name with "tripId" (a stored trip). Main loop only.
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "app/trip/OstraTripViewController.h"

class OstraHTTPAccessor;

class OstraOfflineTripViewController : public OstraTripViewController {
public:
    static constexpr const char* kOfflineClassName = "OstraOfflineTripViewController";
    static std::shared_ptr<OstraOfflineTripViewController> initWithDefaultView();
    static void registerClass();
    std::string className() const override { return kOfflineClassName; }
    ~OstraOfflineTripViewController() override;

    void viewWillAppear(bool animated) override;
    void vBack() override;
    // Loaded once the stored files were read (or a refresh shown).
    bool isModelLoaded() override { return offlineLoaded_; }
    // A running download: the store; a minor server change: a refresh; else the store.
    void loadModel() override;
    void doClickJourney() override;
    void showActionSheet() override;

    void loadOfflineModel();
    void updateOnlineTrivialChange();
    void downloadFinished(const core::Notification& notification);
    bool refreshing() const { return refreshing_; }

private:
    void startDownloadModel();
    void fixTrivialUpdateDateOfModelDict(const nlohmann::json& dict);
    void saveFixedModelDict(const nlohmann::json& dict);
    void endUpdateTripTrivialUpdate();
    std::shared_ptr<OstraOfflineTripViewController> offlineSelf();

    std::shared_ptr<OstraHTTPAccessor> accessor_;
    bool offlineLoaded_ = false;
    bool refreshing_ = false;
    // Bumped by every read: an older read's result is dropped.
    uint64_t readGeneration_ = 0;
};
