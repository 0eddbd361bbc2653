#pragma once
// Picks the location of a waypoint or of a new point of interest: a pin
// stands fixed over the middle of a map; the user moves the map under it,
// lets it follow the device, or searches an address (the shared OstraGeo).
// OK hands the coordinate under the pin to the delegate (the map's own
// datum: offset inside China; converted from the global datum only for
// satellite imagery on a system older than 6.0) and pops.
//
// Opened with a coordinate: centred there at 500 m, a remove button below
// the map, OK on at once, and the device's fixes never move the map. Without
// one: the pin hides (unless alwaysShowPin) and OK stays off until a fix, a
// failure, or "MANU_LOCATE" in the prompt that a 10-second wait without a
// fix brings up. A drag on the map stops following the device for good.
//
// Removing asks first; confirmed, an item with a point hears
// locationPickerRemoveCoordiateWithPOI (the message names the point's kind:
// 5 "餐厅", 6 "购物点", 10 "旅店", 11 "景点"), one without hears
// locationPickerGetCoordinate with the invalid marker (2147483647, 2147483647).
//
// Keys by name: "poi", "poiName", "coordinate", "defaultCoordinate",
// "alwaysShowPin", "shouldFollowUserLocation", "delegate". Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "app/map/IOstraMap.h"
#include "app/map/OstraGeo.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/trip/OstraWaypointEditingPickers.h"
#include "platform/core/RunLoop.h"
#include "platform/geo/Coordinate.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TextField.h"

class OstraGMap;
class OstraPOI;
namespace ui {
class Button;
class ImageView;
}  // namespace ui

class OstraLocationPickController : public OstraViewControllerBase,
                                    public OstraMapDelegate,
                                    public OstraGeoDelegate,
                                    public ui::TextFieldDelegate,
                                    public ui::GestureRecognizerDelegate,
                                    public ui::AlertViewDelegate {
public:
    static constexpr const char* kClassName = "OstraLocationPickController";
    static constexpr const char* kNibName = "OstraLocationPickView";
    static constexpr geo::Coordinate kInvalidMarker{2147483647.0, 2147483647.0};
    static constexpr double kLocateTimeout = 10;
    static constexpr int kSpanMeters = 500;
    // Alert tags.
    static constexpr int kRemovePlainTag = 0, kLocatePromptTag = 1, kRemoveWithPoiTag = 2;

    static std::shared_ptr<OstraLocationPickController> initWithDefaultView();
    static void registerClasses();
    std::string className() const override { return kClassName; }
    ~OstraLocationPickController() override;

    // The category word of the removal message (fixed texts, not looked up).
    static std::string categoryWord(int type);
    // Shows the locate-failure alert ("RELOCATE" at 0, "MANU_LOCATE" at 1, tag kLocatePromptTag).
    static void showLocatePrompt(const std::shared_ptr<ui::AlertViewDelegate>& delegate);

    std::weak_ptr<OstraLocationPickerDelegate> delegate;
    std::shared_ptr<OstraPOI> poi;
    std::optional<std::string> poiName;
    bool shouldFollowUserLocation = true;
    bool alwaysShowPin = false;
    geo::Coordinate coordinate = kInvalidMarker;
    geo::Coordinate defaultCoordinate = kInvalidMarker;
    void setCoordinate(geo::Coordinate c) { coordinate = c; }

    // ---- Outlets ----
    std::shared_ptr<OstraGMap> map;
    std::shared_ptr<ui::ImageView> pinView;
    std::shared_ptr<ui::Button> streetMap, satelliteMap;
    std::shared_ptr<ui::View> mapcover;
    std::shared_ptr<ui::TextField> searchField;
    std::shared_ptr<ui::Button> removeButton;
    std::shared_ptr<ui::Button> okButton;

    bool isLocating() const { return locating_; }
    bool okEnabled() const;

    // ---- Actions ----
    void done();
    void removeLocation();
    void relocate() { locate(); }
    void useStreet();
    void userSatellite();
    void userDragged(ui::GestureRecognizer& recognizer);

    // ---- Hooks ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void unload_and_dealoc() override;
    void updateMapWithLocation(const std::shared_ptr<OstraGMapUserLocation>& userLocation) override;
    void updateMapFailed() override;
    void geoCoordGot(geo::Coordinate c) override;
    void geoCoordFailed() override;
    bool textFieldShouldReturn(ui::TextField& textField) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                            ui::GestureRecognizer&) override {
        return true;
    }
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

private:
    void getUserCurrentLocation();
    void locate();
    void cancelLocate();
    void skip();
    void showPrompt();
    void cancelDelayed();
    void setOkEnabled(bool enabled);
    void setMapTypeImages(bool satellite);
    void setRegionAround(geo::Coordinate centre, bool zoom);

    bool firstTime_ = true;
    bool locating_ = false;
    core::RunLoop::TaskId timeout_ = 0;
};
