#pragma once
// The form that makes a point of interest the service does not know yet, or
// changes one a user made (a stay's hotel): name, address, telephone,
// category and a place on a small map (picked with OstraLocationPickController).
//
// OK checks the location first, then the name (not only spaces), then sends
// POST "place/pois/" (new) or PUT "place/pois/<id>/" (a change of a point
// with an id) with "name", "address", "tel", "category" and, for a valid
// coordinate, "latitude"/"longitude" as the map holds them (offset datum, no
// conversion). The category sent is `type` as the opener set it unless the
// user touches the category field (an empty field tapped means sight, 11).
//
// The stored point goes back to the screen that wanted one (didSelectPOI of
// OstraSearchPOIDelegate two screens back, the stay editor for hotels), or a
// hotel starts a new stay (RLRemoteSleepViewController::checkInHotel, key 0).
// A changed hotel updates the trip's stays and waypoints that hold it. An
// answer without a positive "id" is a failure: nothing is handed back and no
// hotel is rewritten.
//
// Keys by name: "targetTrip" or "trip", "type" or "poiType", "originalPoi",
// "searchCoord" (set the type first), "name" (the name field's text),
// "context". Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/OstraViewControllerBase.h"
#include "app/trip/OstraWaypointEditingPickers.h"
#include "platform/geo/Coordinate.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TextField.h"

class OstraLocationMap;
class OstraPOI;
class OstraTrip;
class RLTextField;
namespace ui {
class Button;
}  // namespace ui

class OstraNewPOIViewController : public OstraViewControllerBase,
                                  public OstraLocationPickerDelegate,
                                  public ui::TextFieldDelegate,
                                  public ui::PickerViewDataSource,
                                  public ui::PickerViewDelegate {
public:
    static constexpr const char* kClassName = "OstraNewPOIViewController";
    static constexpr int kCategoryPickerTag = 700;

    // One row of the category picker: the name's key and the code sent.
    struct Category {
        const char* key;
        int code;
    };
    static const std::vector<Category>& categories();

    static std::shared_ptr<OstraNewPOIViewController> initWithDefaultView();
    static void registerClasses();
    std::string className() const override { return kClassName; }

    std::shared_ptr<OstraTrip> targetTrip;
    int type = 0;
    std::shared_ptr<OstraPOI> editingPoi;
    const std::shared_ptr<OstraPOI>& originalPoi() const { return originalPoi_; }
    // Keeps the point and edits a copy of it.
    void setOriginalPoi(std::shared_ptr<OstraPOI> poi);
    // Only while no point is edited yet: a new point of `type` at `coordinate`.
    void setSearchCoord(geo::Coordinate coordinate);
    // The name field's text (kept until the view loads).
    void setName(const std::string& name);

    // ---- Outlets ----
    std::shared_ptr<ui::TextField> nameField, addressField, telField;
    std::shared_ptr<RLTextField> typeField;
    std::shared_ptr<OstraLocationMap> map;
    std::shared_ptr<ui::Button> mapCoverButton;
    std::shared_ptr<ui::PickerView> categoryPicker;

    // ---- Actions ----
    void done();
    void doClickMap();
    void onClickbtnBG();

    // ---- Hooks ----
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidUnload() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void cancelCallback(std::shared_ptr<OstraRequest> request) override;
    void locationPickerGetCoordinate(geo::Coordinate coordinate) override;
    // The form keeps its point: removing the location is all it hears.
    void locationPickerRemoveCoordiateWithPOI() override {}
    bool textFieldShouldReturn(ui::TextField& textField) override;
    bool textFieldShouldBeginEditing(ui::TextField& textField) override;
    int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    int numberOfRowsInComponent(ui::PickerView&, int) override;
    std::optional<std::string> titleForRow(ui::PickerView&, int row, int component) override;
    void didSelectRow(ui::PickerView&, int row, int component) override;

    // The request that done() sent last (for the answer's hand-back).
    bool isSending() const { return sending_; }

private:
    void handBack();
    void updatePool();
    void showOnMap(geo::Coordinate coordinate);

    std::shared_ptr<OstraPOI> originalPoi_;
    std::optional<std::string> pendingName_;
    bool sending_ = false;
};
