#include "app/map/OstraMapAnnotationBase.h"
#include "app/model/OstraWaypoint.h"

std::shared_ptr<OstraMapAnnotationBase> OstraWaypoint::annotation() {
    if (isTrackpoint()) return nullptr;
    if (auto remembered = OstraMapAnnotationBase::rememberedAnnotation(*this)) return remembered;
    // The annotation owns its waypoint, so only a shared waypoint can have one.
    auto self = std::dynamic_pointer_cast<OstraWaypoint>(weak_from_this().lock());
    if (!self) return nullptr;
    auto made = OstraMapAnnotationBase::initWithTravelItem(std::move(self));
    OstraMapAnnotationBase::rememberAnnotation(*this, made);
    return made;
}
