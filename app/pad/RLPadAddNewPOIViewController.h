#pragma once
// The tablet's new-place form, pushed inside the place picker sheet by a
// place list's new-place row: name (the search keyword at first), optional
// address and phone, and a map under a fixed pin.
//
// A place for something that has a position already (a photo): the opener
// hands it under "coordinate". The map then opens there with the pin shown
// and confirming on, the device is not located, and a confirm with the pin
// still on that position sends it exactly, so the photo stays where it was
// taken; once the user moved the map, the point under the pin they saw. A label at the pin shows the
// name as typed, so the map says what is placed where.
//
// Locating (no position given): on appearing the map shows the device's position; the pin hides
// and confirming is off until a fix (the map follows fixes until the user
// pans it) or, after a failure or 10 s without a fix, the "ERROR_LOCATE_FAIL"
// alert: "RELOCATE" tries again, "MANU_LOCATE" shows the pin where the map
// stands. Confirming while the pin is hidden would create the place at a
// point nobody chose, so it stays off until the pin shows.
//
// Confirming: a name that is only white space (any kind) is refused with
// "ERROR_POI_NAME_EMPTY"; otherwise POST "place/pois/" with "name" (as
// typed), "address"/"tel" (left out while never typed into; an emptied
// field is sent empty), "category", and "latitude"/"longitude" of the point
// under the pin. The created place closes the whole picker through the
// sheet's didSelectPlace; a failure toasts "LOCATION_GOT_FAILED" and keeps
// the form.
//
// Keys by name: "data" ({"addPOIName", "addPOIType"}), "addPOIName",
// "addPOIType", "coordinate". Main thread only.
#include <memory>
#include <string>

#include "app/map/IOstraMap.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/RLNavigationController.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/geo/Coordinate.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TextField.h"

class OstraGMap;
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class RLPadAddNewPOIViewController : public OstraViewControllerBase,
                                     public OstraMapDelegate,
                                     public ui::GestureRecognizerDelegate,
                                     public ui::TextFieldDelegate,
                                     public ui::AlertViewDelegate,
                                     public RLModalPresentable {
public:
    static constexpr const char* kClassName = "RLPadAddNewPOIViewController";
    static constexpr const char* kNibName = "RLPadAddNewPOIView";
    static constexpr geo::Coordinate kInvalidCoordinate{2147483647.0, 2147483647.0};
    static constexpr double kLocateTimeout = 10;
    // The map opens at least this many metres across, and wider up to
    // kWidestSpanMeters where the nearest named city needs it: a square of
    // bare land would not show where the pin stands.
    static constexpr int kSpanMeters = 500;
    static constexpr int kWidestSpanMeters = 100000;
    static int spanAround(geo::Coordinate centre);
    // The locate-failure alert's tag (the shared prompt's).
    static constexpr int kLocatePromptTag = 1;

    static std::shared_ptr<RLPadAddNewPOIViewController> initWithDefaultView();
    static void registerClasses();
    std::string className() const override { return kClassName; }
    ~RLPadAddNewPOIViewController() override;

    // {"addPOIName": keyword, "addPOIType": place type}.
    Json poiData = Json::object();
    void setData(const Json& data);
    std::string addPOIName() const;
    int addPOIType() const;

    geo::Coordinate coordinate = kInvalidCoordinate;
    // Where the form starts (a photo's position); invalid: the device's.
    geo::Coordinate startCoordinate = geo::kCoordinateInvalid;
    bool startsAtGivenPosition() const;
    bool shouldFollowUserLocation = true;
    bool firstTimeLocated = true;
    bool alwaysShowPin = false;

    // ---- Outlets ----
    std::shared_ptr<ui::TextField> fieldName, fieldAddress, fieldPhone;
    std::shared_ptr<ui::Label> labTitle, labName, labAddress, labTel;
    std::shared_ptr<ui::Button> btnOk, btnClose;
    std::shared_ptr<OstraGMap> map;
    std::shared_ptr<ui::View> mapcover;
    std::shared_ptr<ui::ImageView> pinView;
    // The name as typed, beside the pin.
    std::shared_ptr<ui::Label> pinNameLabel;

    bool okEnabled() const;
    bool isSending() const { return sending_; }
    bool isLocating() const { return locating_; }

    // ---- Operations ----
    void initUpdateUI();
    void getUserCurrentLocation();
    void cancelLocate();
    void showPrompt();
    void skip();
    void locate();
    void relocate() { locate(); }
    void userDragged(ui::GestureRecognizer& recognizer);
    void addPOIButtonClick();
    void closeBtnClick();

    // ---- Hooks ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void unload_and_dealoc() override;
    void updateMapWithLocation(const std::shared_ptr<OstraGMapUserLocation>& userLocation) override;
    void updateMapFailed() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void cancelCallback(std::shared_ptr<OstraRequest> request) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;
    bool shouldChangeCharactersInRange(ui::TextField& textField, ui::TextRange range,
                                       const std::string& replacement) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                            ui::GestureRecognizer&) override {
        return true;
    }
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    // In a picker sheet of its own, above a search for its keyword (the runner's --open).
    void presentModalByViewController(const std::shared_ptr<ui::ViewController>& presenter) override;

private:
    void cancelDelayed();
    void showPin();
    void updatePinName();
    void placeNameLabel();

    core::RunLoop::TaskId timeout_ = 0;
    bool addressTyped_ = false;
    bool phoneTyped_ = false;
    bool sending_ = false;
    bool locating_ = false;
    bool placedAtStart_ = false;
};
