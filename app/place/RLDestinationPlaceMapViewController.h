#pragma once
// Where a place lies: one pin framed by the place's viewport as the service
// gives it (GET "destination/place/<type>/<id>/location/" on the older
// stack), over the one-location screen. The span is the viewport's absolute
// size, at least 0.01° each way. Until an answer gives a usable location
// there is no pin (never one at 0, 0) and every appearance asks again; a
// failure hides the overlay (a network failure toasts, as the base does).
//
// Opened by name with "place" (any place, points of interest too) or the
// runner's "poiId". Main loop only.
#include <memory>
#include <optional>
#include <string>

#include "app/mapscreen/OstraLocationViewController.h"
#include "platform/core/Json.h"
#include "platform/geo/MapGeometry.h"

class OstraPlace;

class RLDestinationPlaceMapViewController : public OstraLocationViewController {
public:
    static constexpr const char* kClassName = "RLDestinationPlaceMapViewController";
    static constexpr double kMinimumDelta = 0.01;
    std::string className() const override { return kClassName; }
    static void registerClass();
    static std::shared_ptr<RLDestinationPlaceMapViewController> create();

    std::shared_ptr<OstraPlace> place;
    void setPlace(const std::shared_ptr<OstraPlace>& value) { place = value; }
    geo::CoordinateSpan coordinateSpan;

    // The pin and span of an answer; nullopt when it holds no usable location.
    struct Located {
        geo::Coordinate coordinate;
        geo::CoordinateSpan span;
    };
    static std::optional<Located> readLocation(const Json& answer);
    // Both deltas 0.01 when either is below it, else as given.
    static geo::CoordinateSpan shownSpan(const geo::CoordinateSpan& span);
    // The request path, relative to the API base; nullopt without a usable identifier.
    static std::optional<std::string> locationPath(const OstraPlace& place);

    void viewDidLoad() override;
    void loadModel() override;
    void adjustMapZoom() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
};
