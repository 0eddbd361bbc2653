// The trip page's photo browser.
#include "app/model/OstraWaypoint.h"
#include "app/photo/OstraPhotoView.h"
#include "app/trip/OstraTripSmartDays.h"
#include "app/trip/OstraTripViewController.h"
#include "platform/core/NotificationCenter.h"

void OstraTripViewController::photoGalleryStart(const core::Notification& notification) {
    auto view = notification.object.as<OstraPhotoView>();
    if (!view) return;
    showPhotoGalleryWithInitialWaypoint(view->waypoint);
}

void OstraTripViewController::showPhotoGalleryWithInitialWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) {
    if (!waypoint || !smartDaysObj_) return;
}
