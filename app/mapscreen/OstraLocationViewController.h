#pragma once
// The one-location screen: a pin at one coordinate on a map of 1000 m by
// 1000 m around it, with street and satellite buttons, titled with a place
// text. The waypoint's location sheet and its comment page push it; the
// destination's place map derives from it.
//
// The coordinate is in the datum maps show (the offset one in China). On
// the satellite map of systems before 6.0 the pin moves to the global
// coordinate while the region stays centred on the given one. Without a
// valid coordinate the screen waits under its loading indicator (its
// loadModel has nothing to load); made by name (the runner, routes) it
// takes the device's last position, or its first fix from the shared
// location source.
//
// Main thread only.
#include <memory>
#include <string>

#include "app/shell/OstraViewControllerBase.h"
#include "platform/geo/Coordinate.h"

namespace geo {
class MapView;
class PointAnnotation;
}  // namespace geo
namespace ui {
class Button;
}

class OstraLocationViewController : public OstraViewControllerBase {
public:
    static constexpr const char* kNibName = "OstraLocationView";
    // The side of the square the map shows, in metres.
    static constexpr double kRegionSide = 1000;

    // The screen with its nib, cross-dissolving when presented.
    static std::shared_ptr<OstraLocationViewController> initWithDefaultView();
    // As the class registry makes it: at the device's last position, else at
    // its first fix (the shared location source is asked for one).
    static std::shared_ptr<OstraLocationViewController> initAtDevicePosition();
    // The nib's loader: the map under the whole view and the two buttons.
    static void registerNib();
    std::string className() const override { return "OstraLocationViewController"; }

    // ---- Outlets ----
    std::shared_ptr<geo::MapView> map;
    std::shared_ptr<ui::Button> streetButton;
    std::shared_ptr<ui::Button> satelliteButton;

    // ---- Set by the opener ----
    geo::Coordinate coordinate = geo::kCoordinateInvalid;
    // The title; empty (the device's own position) shows LOCATION_TITLE.
    std::string locationAsTitle;

    // The pin now on the map, or nullptr.
    const std::shared_ptr<geo::PointAnnotation>& pin() const { return pin_; }

    bool isModelLoaded() override;
    void loadModel() override {}
    void modelDidLoad() override;
    virtual void adjustMapZoom();
    // Street <-> satellite (any other type becomes street), with the pin
    // placed again for the new type.
    void mapTypeChanged();
    void useStreet();
    void useSatellite();

    void viewDidLoad() override;

    // The device's position arrived (global datum): shown, unless a
    // coordinate was given meanwhile.
    void deviceLocated(geo::Coordinate global);

private:
    void placePin(geo::Coordinate at);
    std::shared_ptr<geo::PointAnnotation> pin_;
};
