/*
 * Presents a waypoint to the map as an annotation, working out its position, texts, identifier and
 * picture from the waypoint at each call, so changes to the waypoint show without copying. An
 * annotation without a waypoint falls back to the base class's coordinate and to general names. A
 * table shared by all annotations also remembers, weakly, one annotation for a waypoint;
 * rememberAnnotation fills it, and the annotation's destructor clears it.
 */
#include "app/map/OstraMapAnnotationBase.h"

#include <unordered_map>

#include "app/model/OstraPOI.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "platform/ui/NamedImages.h"

namespace {

// Waypoint -> the annotation its annotation() handed out last. An entry
// lives as long as that annotation (its destructor erases it).
std::unordered_map<const OstraWaypoint*, std::weak_ptr<OstraMapAnnotationBase>>& remembered() {
    // The keys are bare addresses and are only compared, so an entry must not outlast its
    // waypoint.
    static std::unordered_map<const OstraWaypoint*, std::weak_ptr<OstraMapAnnotationBase>> table;
    return table;
}

// Shared by identifier, imageName and image, so that the three agree on what an end point is.
bool isEnd(const OstraWaypoint& w, bool showAsEndpoint) { return w.isEndPoint || showAsEndpoint; }

}  // namespace

OstraMapAnnotationBase::OstraMapAnnotationBase(std::shared_ptr<OstraWaypoint> waypoint)
    : waypoint_(std::move(waypoint)) {
    // The delay is fixed here: setting needAnimation on the waypoint later does not give this
    // annotation one, and dropInPinViews passes over a delay of 0.
    if (waypoint_) animationDelay = waypoint_->needAnimation ? kDropInDelay : 0;
}

std::shared_ptr<OstraMapAnnotationBase> OstraMapAnnotationBase::initWithTravelItem(
    std::shared_ptr<OstraWaypoint> waypoint) {
    return std::make_shared<OstraMapAnnotationBase>(std::move(waypoint));
}

OstraMapAnnotationBase::~OstraMapAnnotationBase() {
    if (!waypoint_) return;
    auto& table = remembered();
    // An object under destruction can no longer be locked, so its own entry is recognised by being
    // expired; an entry that still locks belongs to another annotation.
    auto it = table.find(waypoint_.get());
    // Only the remembered annotation clears the entry; a second annotation
    // made for the same waypoint leaves it alone.
    if (it != table.end() && (it->second.expired() || it->second.lock().get() == this)) table.erase(it);
}

geo::Coordinate OstraMapAnnotationBase::coordinate() const {
    return waypoint_ ? waypoint_->properCoordinate() : geo::Annotation::coordinate();
}

void OstraMapAnnotationBase::setCoordinate(geo::Coordinate coordinate) {
    if (!waypoint_) return geo::Annotation::setCoordinate(coordinate);
    // Moving the annotation moves the waypoint itself. The real coordinate is made invalid in the
    // same step, and coordinateDidChange comes last so that whatever it sets off reads both new
    // values.
    waypoint_->setCoordinate(coordinate);
    waypoint_->setRealCoordinate(kOstraInvalidCoordinate);
    coordinateDidChange();
}

std::string OstraMapAnnotationBase::title() const {
    return waypoint_ && waypoint_->userInfo ? waypoint_->userInfo->userName : std::string();
}

std::string OstraMapAnnotationBase::subtitle() const {
    return waypoint_ && waypoint_->note ? *waypoint_->note : std::string();
}

// The first match wins, so an end point with a photo is "endPoint". Points of interest are not
// told apart here: one of type 6 with a photo gives "photo" while its picture is pin_shoping.png,
// so the identifier alone does not settle the picture.
std::string OstraMapAnnotationBase::identifier() const {
    if (!waypoint_) return showAsEndpoint ? "endPoint" : "waypoint";
    if (isEnd(*waypoint_, showAsEndpoint)) return "endPoint";
    if (waypoint_->isStartPoint) return "startpoint";
    if (waypoint_->hasPhoto()) return "photo";
    if (waypoint_->hasText()) return "text";
    return "waypoint";
}

std::optional<std::string> OstraMapAnnotationBase::imageNameForPOIType(int type) {
    switch (type) {
    case 1:
        return "pin_car.png";
    case 5:
        return "pin_restaurant.png";
    case 6:
        return "pin_shoping.png";
    case 7:
        return "pin_life.png";
    case 9:
        return "pin_hospital.png";
    case 10:
        return "pin_hotel.png";
    case 11:
        return "pin_attraction.png";
    case 12:
        return "pin_business.png";
    case 13:
        return "pin_Experience.png";
    case 14:
        return "pin_education.png";
    case 15:
        return "pin_Traffic.png";
    case 19:
        return "pin_street.png";
    case 21:
        return "pin_relaxation.png";
    case 1000:
        return "pin_unknow.png";
    default:
        // A type without a picture of its own gives no name, and image then returns nullptr.
        return std::nullopt;
    }
}

std::optional<std::string> OstraMapAnnotationBase::imageName() const {
    if (!waypoint_) return showAsEndpoint ? "map_endpoint.png" : "map_text.png";
    if (isEnd(*waypoint_, showAsEndpoint)) return "map_endpoint.png";
    if (waypoint_->isStartPoint) return "map_flag.png";
    // A point of interest ends the search even when its type has no picture: type 2 with a photo
    // gives no name, not map_photo.png.
    if (auto poi = waypoint_->poi()) return imageNameForPOIType(poi->type);
    if (waypoint_->hasPhoto()) return "map_photo.png";
    return "map_text.png";
}

ui::ImagePtr OstraMapAnnotationBase::image() const {
    auto name = imageName();
    if (!name) return nullptr;
    // Repeats the order of imageName, so this is true only when the name came from the point of
    // interest; those pictures bypass the image cache.
    const bool pointOfInterest =
        waypoint_ && !isEnd(*waypoint_, showAsEndpoint) && !waypoint_->isStartPoint && waypoint_->poi() != nullptr;
    return pointOfInterest ? ui::imageNamedUncached(*name) : ui::imageNamed(*name);
}

std::shared_ptr<OstraMapAnnotationBase> OstraMapAnnotationBase::rememberedAnnotation(const OstraWaypoint& waypoint) {
    auto& table = remembered();
    auto it = table.find(&waypoint);
    // Also nullptr when the entry is there but its annotation is gone.
    return it == table.end() ? nullptr : it->second.lock();
}

// The annotation should be one made for this same waypoint, because its destructor looks only
// under its own waypoint. A newer annotation replaces the older one, and nullptr removes the
// entry.
void OstraMapAnnotationBase::rememberAnnotation(const OstraWaypoint& waypoint,
                                                const std::shared_ptr<OstraMapAnnotationBase>& annotation) {
    if (annotation)
        remembered()[&waypoint] = annotation;
    else
        remembered().erase(&waypoint);
}
