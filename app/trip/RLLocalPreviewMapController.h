#pragma once
// The older full-screen map of a trip's waypoints and route, without track
// controls: the map's own locate button near the top right and the user's
// own position. The map opens on the trip's region (its route) once it has
// points, and centres once on the first fix. RLRemotePreviewMapController
// is the same screen for an uploaded trip (the remote trip editor shows it
// in a full-screen container): no own position, centred 500 m around the
// latest waypoint of the trip that was set.
//
// Opening: initWithDefaultView, setTrip (none: the app's current trip),
// push. By class name the key "trip" (an OstraTrip), or "tripId" (an
// uploaded trip, read first). Main loop only.
#include <memory>

#include "app/map/IOstraMap.h"
#include "app/shell/OstraViewControllerBase.h"

class OstraGMap;
class OstraTrip;

class RLLocalPreviewMapController : public OstraViewControllerBase, public OstraMapDelegate {
public:
    static constexpr const char* kNibName = "RLLocalPreviewMapController";
    static constexpr const char* kClassName = "RLLocalPreviewMapController";
    static constexpr int kSpan = 500;

    static std::shared_ptr<RLLocalPreviewMapController> initWithDefaultView();
    // Registers the nib and both classes with their key.
    static void registerClasses();
    std::string className() const override { return kClassName; }

    void setTrip(std::shared_ptr<OstraTrip> trip) { trip_ = std::move(trip); }
    // Reads the uploaded trip with this id (GET "trips/<id>/waypoints/"),
    // then shows it; a failure leaves the map as it is.
    void showUploadedTripWithId(uint64_t tripId);
    // The trip read by showUploadedTripWithId arrived (the map shows it).
    virtual void uploadedTripDidLoad();
    // The trip that was set, else the app's current trip.
    std::shared_ptr<OstraTrip> trip() const;
    // The trip that was set, if any.
    const std::shared_ptr<OstraTrip>& tripSet() const { return trip_; }

    void updateMap();
    void updateMapWithLocation(const std::shared_ptr<OstraGMapUserLocation>& userLocation) override;
    void newItemAdded(const core::Notification& notification);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    ~RLLocalPreviewMapController() override;

    std::shared_ptr<OstraGMap> map;

private:
    std::shared_ptr<OstraTrip> trip_;
    // The map opened on the trip's region once.
    bool mapOpened_ = false;
};

class RLRemotePreviewMapController : public RLLocalPreviewMapController {
public:
    static constexpr const char* kClassName = "RLRemotePreviewMapController";
    static std::shared_ptr<RLRemotePreviewMapController> initWithDefaultView();
    std::string className() const override { return kClassName; }
    void viewDidLoad() override;
    void uploadedTripDidLoad() override;

private:
    void centreOnLatestWaypoint();
};
