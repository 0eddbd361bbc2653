#pragma once
// What a map view marks at a coordinate: the annotation (the data; the map
// asks its delegate for a view to draw it), a plain point annotation with a
// title, and the user's own location. Reference types: make them with
// std::make_shared.
//
// A subclass may keep its coordinate elsewhere: it overrides coordinate(),
// and setCoordinate() too if it can move; whenever its coordinate changes it
// calls coordinateDidChange(), which re-places its view on every map view
// that shows it (on that map's next layout).
//
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/geo/Coordinate.h"
#include "platform/geo/Listeners.h"
#include "platform/geo/Location.h"

namespace geo {

class Annotation;

// What shows annotations (the map views): told when one of its annotations
// moved, so that it re-places it.
class AnnotationHost {
public:
    virtual ~AnnotationHost() = default;
    virtual void annotationMoved(Annotation& annotation) = 0;
};

class Annotation : public std::enable_shared_from_this<Annotation> {
public:
    Annotation() = default;
    explicit Annotation(Coordinate coordinate) : coordinate_(coordinate) {}
    virtual ~Annotation();
    Annotation(const Annotation&) = delete;
    Annotation& operator=(const Annotation&) = delete;

    virtual Coordinate coordinate() const { return coordinate_; }
    // Stores the coordinate and calls coordinateDidChange().
    virtual void setCoordinate(Coordinate coordinate);
    // Empty: none (the platform's nil).
    virtual std::string title() const { return {}; }
    virtual std::string subtitle() const { return {}; }

    // Hosts register while the annotation is on them (not kept).
    void addHost(const std::weak_ptr<AnnotationHost>& host);
    void removeHost(const AnnotationHost* host);

protected:
    void coordinateDidChange();

private:
    Coordinate coordinate_;
    std::vector<std::weak_ptr<AnnotationHost>> hosts_;
};

using AnnotationPtr = std::shared_ptr<Annotation>;

// An annotation with a settable title and subtitle.
class PointAnnotation : public Annotation {
public:
    PointAnnotation() = default;
    explicit PointAnnotation(Coordinate coordinate, std::string title = {}, std::string subtitle = {})
        : Annotation(coordinate), titleText(std::move(title)), subtitleText(std::move(subtitle)) {}
    std::string titleText;
    std::string subtitleText;
    std::string title() const override { return titleText; }
    std::string subtitle() const override { return subtitleText; }
};

// The device's position as a map shows it. A map view that shows the user's
// location owns one and feeds it fixes; apps may subclass it to feed their
// own (a subclass is recognised by the maps as a user location too, with
// dynamic_pointer_cast<UserLocation>).
//
// Listeners of the location are told after every change of location(),
// once per change (setting the same fix again tells nobody).
class UserLocation : public Annotation {
public:
    UserLocation() = default;
    ~UserLocation() override;

    // The latest fix; nullopt until the first.
    virtual std::optional<Location> location() const { return location_; }
    // Stores the fix and moves the annotation to its coordinate (a
    // nullopt keeps the coordinate).
    void setLocation(std::optional<Location> location);
    // Whether fixes are arriving (set by the first fix, cleared by a failure).
    virtual bool isUpdating() const { return updating_; }
    void setUpdating(bool updating) { updating_ = updating; }

    std::string titleText = "Current Location";
    std::string title() const override { return titleText; }

    ListenerToken addLocationListener(std::function<void()> listener) { return listeners_.add(std::move(listener)); }
    void removeLocationListener(ListenerToken token) { listeners_.remove(token); }
    size_t locationListenerCount() const { return listeners_.size(); }

private:
    std::optional<Location> location_;
    bool updating_ = false;
    ListenerList<> listeners_;
};

}  // namespace geo
