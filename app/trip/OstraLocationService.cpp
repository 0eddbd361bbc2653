/*
 * Records the user's path by turning location fixes into points of the current trip. startTrack,
 * stopTrack and changeTrack drive the location manager, which answers through the two delegate
 * methods at the end. A fix passes the accuracy and speed checks, becomes the latest location, and
 * is then converted and added to the trip model before the sync service is told to check. The
 * tracking flag guards starting, stopping and the restart after an error.
 */
#include "app/trip/OstraLocationService.h"

#include "app/map/MarsCoordinate.h"
#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraSyncService.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Toast.h"

namespace {
constexpr const char* kTrackingDeniedMessage = "LOCATION_ACCESS_SUGGESTION";  // a key
}  // namespace

void OstraLocationInfo::setCoordinate(geo::Coordinate coordinate) {
    coordinate_ = coordinate;
    // The place names belonged to the previous coordinate, so they must not outlive it.
    country = "";
    province = "";
    city = "";
}

std::shared_ptr<OstraLocationService> OstraLocationService::sharedInstance() {
    static core::SharedInstance<OstraLocationService> instance;
    return instance.get([] {
        auto service = create();
        // The slot outlives this call and belongs to another object; a strong pointer in it would
        // keep the recorder alive after the shared instance lets go.
        std::weak_ptr<OstraLocationService> weak = service;
        OstraModelServices::shared().stopTrack = [weak] {
            if (auto s = weak.lock()) s->stopTrack();
        };
        return service;
    });
}

std::shared_ptr<OstraLocationService> OstraLocationService::create() {
    // The constructor is private, so make_shared cannot be used. init() runs afterwards because
    // weak_from_this() yields nothing until a shared_ptr owns the object.
    std::shared_ptr<OstraLocationService> service(new OstraLocationService());
    service->init();
    return service;
}

void OstraLocationService::init() {
    filter_ = 30;
    accurancy_ = 10;
    locationManager_ = geo::LocationManager::create();
    locationManager_->delegate = weak_from_this();
    locationManager_->distanceFilter = 30.0;
    locationManager_->desiredAccuracy = geo::kLocationAccuracyBest;
}

OstraLocationService::~OstraLocationService() {
    if (locationManager_) locationManager_->delegate.reset();
}

void OstraLocationService::requestAlwaysAuthorization() {
    RL_ASSERT_MAIN_THREAD();
    if (!locationManager_->respondsToRequestAuthorization()) return;
    // The request runs later, when the recorder may be gone, so the manager is held weakly and the
    // request is then dropped.
    std::weak_ptr<geo::LocationManager> manager = locationManager_;
    core::dispatchMain([manager] {
        if (auto m = manager.lock()) m->requestAlwaysAuthorization();
    });
}

void OstraLocationService::startTrack() {
    RL_ASSERT_MAIN_THREAD();
    if (needTrackUserLocation_) return;
    // Set before the notification goes out, so an observer that asks isTracking() already gets
    // true.
    needTrackUserLocation_ = true;
    core::NotificationCenter::defaultCenter()->post(V_TRACK_ON);
    locationManager_->distanceFilter = filter_;
    requestAlwaysAuthorization();
    locationManager_->startUpdatingLocation();
}

void OstraLocationService::stopTrack() {
    RL_ASSERT_MAIN_THREAD();
    // Without this check, stopping twice would post V_TRACK_OFF and show the toast again.
    if (!needTrackUserLocation_) return;
    needTrackUserLocation_ = false;
    locationManager_->stopUpdatingLocation();
    core::NotificationCenter::defaultCenter()->post(V_TRACK_OFF);
    ui::Toast::show(core::localized("TRACK_STOP"), ui::ToastPosition::Center, 2000);
}

void OstraLocationService::changeTrack() {
    RL_ASSERT_MAIN_THREAD();
    locationManager_->stopUpdatingLocation();
    locationManager_->distanceFilter = filter_;
    requestAlwaysAuthorization();
    locationManager_->startUpdatingLocation();
}

void OstraLocationService::locatedFail() { latestLocation_ = nullptr; }

void OstraLocationService::locationManagerDidUpdateToLocation(geo::LocationManager& manager,
                                                              const geo::Location& newLocation,
                                                              const std::optional<geo::Location>& oldLocation) {
    RL_ASSERT_MAIN_THREAD();
    (void)manager, (void)oldLocation;
    const geo::Location& location = newLocation;
    // A negative accuracy would slip through the upper limit below, so it is turned away first.
    if (location.horizontalAccuracy < 0) return;
    // With the default of 10, a fix accurate to 10 m is kept and one accurate to 15 m is dropped.
    if (location.horizontalAccuracy > static_cast<double>(accurancy_)) return;

    // A fix implying an impossible speed from the trip's latest point is a GPS jump.
    auto model = OstraModel::sharedInstance();
    if (auto trip = model->currentTripInfo(); trip && !trip->points.empty()) {
        const auto& last = trip->points.back();
        if (last && geo::CoordinateIsValid(last->coordinate()) && last->date) {
            const double distance = geo::distanceBetween(location.coordinate, last->coordinate());
            const double elapsed =
                core::Date::now().timeIntervalSince1970() - last->date->timeIntervalSince1970();
            // 5000 m covered in 20 s is 250 m/s, so the fix is dropped; 3000 m in the same time is
            // 150 m/s and is kept. A trip without points, or a last point without a date or valid
            // coordinate, skips this test.
            if (distance / elapsed > kMaxSpeed) return;
        }
    }

    auto info = std::make_shared<OstraLocationInfo>();
    latestLocation_ = info;
    info->setCoordinate(location.coordinate);

    // The trip point gets the converted coordinate, while latestLocation_ keeps the one the
    // manager delivered.
    const geo::Coordinate offset = MarsCoordinateFromWGS84(location.coordinate);
    auto point = std::make_shared<OstraWaypoint>();
    point->setType(OstraWaypointType::Trackpoint);
    point->setCoordinate(offset);

    // Without a current trip model the point goes nowhere, yet the sync check below still runs.
    if (model->currentTripModel) model->currentTripModel->addNewPoint(point, true);
    OstraSyncService::sharedInstance()->timeToCheck();
}

void OstraLocationService::locationManagerDidFailWithError(geo::LocationManager& manager, const core::Error& error) {
    RL_ASSERT_MAIN_THREAD();
    locatedFail();
    if (error.code == geo::kLocationErrorDenied) {
        // Does nothing when tracking is already off, but the alert is shown in both cases.
        stopTrack();
        ui::AlertView::create(std::nullopt, core::localized(kTrackingDeniedMessage), nullptr, core::localized("GOT_IT"))
            ->show();
        return;
    }
    if (error.code == geo::kLocationErrorLocationUnknown) return;
    // Restarting here while tracking is off would switch the GPS back on
    // behind the user's back.
    if (!needTrackUserLocation_) return;
    requestAlwaysAuthorization();
    manager.startUpdatingLocation();
}
