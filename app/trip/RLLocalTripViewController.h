#pragma once
// The trip page over the trip held on the device: what readers will see
// before (or while) the trip is uploaded. It shows the trip's own points,
// tips, flights and stays instead of loading the trip from the server, works
// out the header counts itself and asks the server only for the countries
// and cities the trip covers (GET "trips/<id>/covered_places", only for a
// trip with a server id; a failure shows nothing). Waypoint rows and the
// photo browser run in local preview mode: no likes, no comments.
//
// The counts are the page's own, worked out again at every preparation;
// the trip's counters and itineraries are never written (the trip may be
// the current one, saved and uploaded). A counter the trip holds already
// (the server's, over the whole trip, as the trip page shows it) stays;
// a counter of 0 is counted from the trip's stays and points' places. The
// flights are the trip's flights, or its counter when it holds none.
//
// Opening: initWithDefaultView, setTrip (before the push), push. By class
// name ("RLLocalTripViewController") the key "trip" (an OstraTrip) sets the
// trip, and "tripId" an uploaded trip read from the server first (GET
// "trips/<id>/waypoints/"; a failure leaves the page empty); without either
// the page shows the app's current trip.
//
// Main loop only.
#include <memory>

#include "app/trip/OstraTripViewController.h"

class RLLocalTripViewController : public OstraTripViewController {
public:
    static constexpr const char* kNibName = "RLLocalTripViewController";
    static constexpr const char* kClassName = "RLLocalTripViewController";
    static constexpr int kTagCoveredPlaces = 4;

    static std::shared_ptr<RLLocalTripViewController> initWithDefaultView();
    // Registers the nib (the trip page's view tree) and the class with its key.
    static void registerNib();
    std::string className() const override { return kClassName; }

    bool loaded() const { return loaded_; }
    // Shows the uploaded trip with this id, read when the page is shown.
    void showUploadedTripWithId(uint64_t tripId);
    // The number of different points of interest of `type` among the points
    // (compared by id; points of interest without an id by identity).
    int poiCountWithType(int32_t type) const;
    HeaderCounts headerCounts() const override { return counts_; }

    bool isModelLoaded() override { return loaded_; }
    void loadModel() override;
    // The base's rendering, without the trip page's actions.
    void modelDidLoad() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    void showPhotoGalleryWithInitialIndex(unsigned index) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    ui::StatusBarStyle preferredStatusBarStyle() const override;

private:
    HeaderCounts countItems() const;
    void removeRightBarButtons();

    bool loaded_ = false;
    HeaderCounts counts_;
    uint64_t uploadedTripId_ = 0;
    bool readingUploadedTrip_ = false;
};
