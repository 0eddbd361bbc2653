#pragma once
// The playback marker of a trip map: the trip owner's photo in a white round
// frame with a soft shadow, centred on the route whether it rests or moves
// (over the pin of the stop it rests at).
//
// The annotation has no waypoint; its coordinate is its own. Its playback
// stop is a waypoint of the map's list, which keeps it alive (the annotation
// does not). The view loads the photo through the shared image downloader;
// until it comes, and when it cannot be loaded (or there is no URL), the
// frame shows the placeholder face.
//
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "app/map/OstraMapAnnotationBase.h"
#include "platform/core/Url.h"
#include "platform/geo/AnnotationView.h"

namespace http {
class ImageDownloadOperation;
}
namespace ui {
class ImageView;
}

class OstraAvatarAnnotation : public OstraMapAnnotationBase {
public:
    OstraAvatarAnnotation() : OstraMapAnnotationBase(nullptr) {}

    geo::Coordinate coordinate() const override { return geo::Annotation::coordinate(); }
    void setCoordinate(geo::Coordinate coordinate) override { geo::Annotation::setCoordinate(coordinate); }
    // The same for every avatar.
    std::string identifier() const override { return "DSFJSDIJ"; }

    std::optional<core::Url> avatarURL;
    std::shared_ptr<OstraWaypoint> waypointStopAt() const { return waypointStopAt_.lock(); }
    void setWaypointStopAt(const std::shared_ptr<OstraWaypoint>& stop) { waypointStopAt_ = stop; }

private:
    std::weak_ptr<OstraWaypoint> waypointStopAt_;
};

class OstraAvatarAnnotationView : public geo::AnnotationView {
public:
    static constexpr double kSide = 44;
    // Centre offsets while resting and while moving.
    static constexpr gfx::Point kRestingOffset{0, 0};
    static constexpr gfx::Point kMovingOffset{0, 0};

    OstraAvatarAnnotationView(geo::AnnotationPtr annotation, std::string reuseIdentifier);
    ~OstraAvatarAnnotationView() override;
    // A 44 x 44 view above the pins (z position 1), resting, showing the
    // annotation's photo.
    static std::shared_ptr<OstraAvatarAnnotationView> initWithAnnotation(geo::AnnotationPtr annotation,
                                                                         std::string reuseIdentifier);
    std::string className() const override { return "OstraAvatarAnnotationView"; }

    // Replaces the photo view by one loading the new annotation's avatar URL.
    void setAnnotation(geo::AnnotationPtr annotation) override;
    bool isMoving() const { return isMoving_; }
    // Switches the centre offset and has the map place the view again.
    void setIsMoving(bool moving);

    const std::shared_ptr<ui::View>& bg() const { return bg_; }
    const std::shared_ptr<ui::ImageView>& avatar() const { return avatar_; }

private:
    void build();
    std::shared_ptr<ui::View> bg_;
    std::shared_ptr<ui::ImageView> avatar_;
    std::shared_ptr<http::ImageDownloadOperation> download_;
    bool isMoving_ = false;
};
