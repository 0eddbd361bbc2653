#pragma once
// The map of one location inside the waypoint editor: it shows where a
// waypoint is, or follows the device while a new waypoint is placed, with a
// fixed pin whose tip marks the view's centre, a "locating" overlay while
// the device is being located, and an add-location state (a dark veil and
// a button) for a waypoint without a position.
//
// States: unlocated (pin hidden; the LOCATING overlay while locating and
// following, for at most kLocateTimeout seconds or until the device says it
// has no position: then the add-location state, with a line saying no
// location is known, while the device is still asked; a fix that comes
// later takes its place), located by a fix
// (pin shown when shouldShowPinAfterLocated),
// located by setCoordinate (following stops: later fixes move nothing but
// still run onUpdate), no location (the add-location veil and button,
// locating stopped). A valid setCoordinate leaves the last state.
//
// The map's own map view ignores touches, and a transparent button over the
// whole view swallows taps. The add-location button has no action here; its
// owner wires one.
//
// Main thread only. Make it with create(); it owns its map and is the map's
// owner, and lets go of the map when it goes.
#include <functional>
#include <memory>
#include <optional>

#include "app/map/IOstraMap.h"
#include "platform/core/Date.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class OstraGMap;

class OstraLocationMap : public ui::View, public OstraMapDelegate {
public:
    static constexpr double kPinSide = 32;
    // The square the map shows around the device's position, in metres; a
    // position given by setCoordinate shows wider, up to kWidestSpanMeters,
    // where the nearest named city needs it (bare land says nothing).
    static constexpr int kSpanMeters = 500;
    static constexpr int kWidestSpanMeters = 100000;
    static constexpr double kAddButtonWidth = 180, kAddButtonHeight = 36;
    // Seconds of LOCATING without a fix before the map says no location is known.
    static constexpr double kLocateTimeout = 20;

    // initWithFrame: the view with its parts (prepare).
    static std::shared_ptr<OstraLocationMap> create(const gfx::Rect& frame);
    explicit OstraLocationMap(const gfx::Rect& frame) : ui::View(frame) {}
    ~OstraLocationMap() override;
    std::string className() const override { return "OstraLocationMap"; }

    const std::shared_ptr<OstraGMap>& map() const { return map_; }
    const std::shared_ptr<ui::View>& mapCover() const { return mapCover_; }
    const std::shared_ptr<ui::ImageView>& pin() const { return pin_; }
    const std::shared_ptr<ui::Button>& backgroundButton() const { return backgroundButton_; }
    const std::shared_ptr<ui::View>& addLocationCover() const { return addLocationCover_; }
    const std::shared_ptr<ui::Button>& addLocationBtn() const { return addLocationBtn_; }
    // "No location is known" over the add-location button after a time-out; hidden otherwise.
    const std::shared_ptr<ui::Label>& unknownLabel() const { return unknownLabel_; }

    bool isLocated = false;
    bool shouldFollowUserlocation = true;
    bool shouldShowPinAfterLocated = true;
    std::optional<core::Date> locationUpdateDate;
    // Runs after every device fix.
    std::function<void()> onUpdate = [] {};

    // Shows the LOCATING overlay (while following and nothing is shown yet)
    // and asks the map for the device position.
    void startLocate();
    void stopLocate();
    void relocate() { startLocate(); }
    // A valid coordinate is shown under the pin (following stops); an
    // invalid one shows the add-location state.
    void setCoordinate(geo::Coordinate coordinate);
    // The map coordinate under the pin's tip while a position is shown and
    // the pin is visible (the position setCoordinate gave, exactly, while
    // the tip stands on it); otherwise the invalid coordinate (2147483647, 2147483647).
    geo::Coordinate coord() const;
    void showAddBtn(bool show);
    // Replaces the pin by one showing `image` ("map_pin.png" for nullptr),
    // sized to it, on top of everything, hidden as the old one was.
    void setCustomPinImage(ui::ImagePtr image);
    // The transparent button's action: nothing.
    void changeLocation() {}

    // ---- OstraMapDelegate ----
    void updateMapWithLocation(const std::shared_ptr<OstraGMapUserLocation>& userLocation) override;
    // The device has no position (or may not tell it): as the time-out.
    void updateMapFailed() override;

private:
    void prepare();
    void hideOverlays();
    // No fix within kLocateTimeout: the add-location state, still asking.
    void locateTimedOut();
    // The pin hidden, the veil and the add-location button shown, centred.
    void showAddLocationVeil();
    void cancelTimeout();

    std::shared_ptr<OstraGMap> map_;
    std::shared_ptr<ui::View> mapCover_;
    std::shared_ptr<ui::ImageView> pin_;
    std::shared_ptr<ui::Button> backgroundButton_;
    std::shared_ptr<ui::View> addLocationCover_;
    std::shared_ptr<ui::Button> addLocationBtn_;
    std::shared_ptr<ui::Label> unknownLabel_;
    uint64_t timeout_ = 0;  // the run loop's task, 0 when none
    bool timedOut_ = false;
    // The last position setCoordinate gave.
    geo::Coordinate given_ = geo::kCoordinateInvalid;
};
