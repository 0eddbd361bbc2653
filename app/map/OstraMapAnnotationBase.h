#pragma once
// What the trip maps put on their map views for waypoints:
// - OstraMapAnnotationBase: the pin of one waypoint. It sits at the
//   waypoint's properCoordinate and picks its reuse identifier and pin image
//   by the waypoint's kind (end, start, photo, text) or its point of
//   interest's category; its view is centred 15 points above the point, so
//   the pin's tip marks it.
// - OstraSimpleMapAnnotation: a plain pin at a settable coordinate.
//
// Ownership: the annotation owns its waypoint. A waypoint hands out its
// annotation with OstraWaypoint::annotation(), which makes one on first use
// and remembers it without owning it: while anyone (a map) keeps the
// annotation, the waypoint answers the same object; once it is gone, the
// waypoint answers a new one. The remembered annotations are kept in a
// table here rather than in the waypoint, since most points of a trip are
// track points that never have one.
//
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/geo/Annotation.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Layer.h"

namespace geo {
class AnnotationView;
}
class OstraWaypoint;

class OstraMapAnnotationBase : public geo::Annotation {
public:
    // Drop-in delay of a pin whose waypoint asked for an animation.
    static constexpr double kDropInDelay = 0.3;

    // Keeps `waypoint` (may be nullptr: the avatar has none); the drop-in
    // delay follows its needAnimation.
    explicit OstraMapAnnotationBase(std::shared_ptr<OstraWaypoint> waypoint);
    static std::shared_ptr<OstraMapAnnotationBase> initWithTravelItem(std::shared_ptr<OstraWaypoint> waypoint);
    ~OstraMapAnnotationBase() override;

    // The waypoint's properCoordinate.
    geo::Coordinate coordinate() const override;
    // Moves the waypoint: its displayed coordinate becomes `coordinate` and
    // its real one the invalid marker, so that it is derived again.
    void setCoordinate(geo::Coordinate coordinate) override;
    // The waypoint's author's user name, and its note.
    std::string title() const override;
    std::string subtitle() const override;

    // "endPoint", "startpoint", "photo", "text" or "waypoint".
    virtual std::string identifier() const;
    // The bundle name of the pin image, or nullopt for a point of interest
    // whose category has none.
    virtual std::optional<std::string> imageName() const;
    // That image (points of interest bypass the shared image cache); nullptr
    // without a name or file.
    virtual ui::ImagePtr image() const;
    // The pin view's centre offset.
    gfx::Point fixedOffset() const { return {0, -15}; }

    double animationDelay = 0;
    // A slot for the view showing the pin; nothing reads it.
    std::weak_ptr<geo::AnnotationView> annotationView;
    // Draw the pin as the trip's end.
    bool showAsEndpoint = false;
    const std::shared_ptr<OstraWaypoint>& waypoint() const { return waypoint_; }

    // The pin image of a point-of-interest category; nullopt for categories
    // without one.
    static std::optional<std::string> imageNameForPOIType(int type);

    // The annotation remembered for a waypoint (see above); nullptr when none
    // is alive.
    static std::shared_ptr<OstraMapAnnotationBase> rememberedAnnotation(const OstraWaypoint& waypoint);
    static void rememberAnnotation(const OstraWaypoint& waypoint,
                                   const std::shared_ptr<OstraMapAnnotationBase>& annotation);

private:
    std::shared_ptr<OstraWaypoint> waypoint_;
};

// A plain pin at a coordinate, without title or subtitle.
class OstraSimpleMapAnnotation : public geo::Annotation {
public:
    OstraSimpleMapAnnotation() = default;
    explicit OstraSimpleMapAnnotation(geo::Coordinate coordinate) : geo::Annotation(coordinate) {}
};
