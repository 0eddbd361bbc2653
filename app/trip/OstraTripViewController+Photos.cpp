// The trip page's photo browser.
#include "app/model/OstraWaypoint.h"
#include "app/photo/OstraPhotoView.h"
#include "app/trip/OstraTripSmartDays.h"
#include "app/trip/OstraTripViewController.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"

void OstraTripViewController::photoGalleryStart(const core::Notification& notification) {
    auto view = notification.object.as<OstraPhotoView>();
    if (!view) return;
    showPhotoGalleryWithInitialWaypoint(view->waypoint);
}

void OstraTripViewController::showPhotoGalleryWithInitialWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) {
    if (!waypoint || !smartDaysObj_) return;
    // The full-screen browser is not in the app yet: the tap is only logged.
    core::logInfo(kClassName, "photo browser for waypoint " + std::to_string(waypoint->remoteId) + " (not built yet)");
}
