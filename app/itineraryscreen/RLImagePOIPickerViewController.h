#pragma once
// Finds a place for the photos being bound (opened by the binder's
// add-location button): a one-page container whose page is
// RLImagePOIListViewController, a place search of any category near the
// photos (the binder's "locations", escaped, go with every page). The
// keyword field in the navigation bar searches on return (an empty field
// starts nothing); the cancel button goes back with nothing added.
//
// A chosen hotel starts a new stay at it (RLRemoteSleepViewController::
// checkInHotel with key 1: the earliest photo's day, out the next day); the
// stay editor hands the hotel to the binder once saved. Any other place
// goes to the binder at once (didSelectPOI) and the picker pops. The row
// after a keyword search opens the new-place editor with the keyword.
//
// Main thread only.
#include <memory>
#include <string>

#include "app/itineraryscreen/OstraSearchPOIViewController.h"
#include "app/shell/RLTabBarController.h"
#include "platform/ui/TextField.h"

class OstraTrip;
class RLImagePOIListViewController;
namespace ui {
class ImageView;
}  // namespace ui

class RLImagePOIPickerViewController : public RLTabBarController, public ui::TextFieldDelegate {
public:
    static constexpr const char* kClassName = "RLImagePOIPickerViewController";
    static std::shared_ptr<RLImagePOIPickerViewController> create();
    static void registerClasses();
    std::string className() const override { return kClassName; }

    std::string locations;
    std::shared_ptr<OstraTrip> trip;
    int poi_Type = 0;

    std::shared_ptr<ui::TextField> txtSearchBar;
    std::shared_ptr<ui::Button> btnViewPoint, btnHotel, btnRestaurant, btnShopping;
    std::shared_ptr<ui::ImageView> imgStatusArrow;

    // The single page (nullptr before the view loads).
    std::shared_ptr<RLImagePOIListViewController> list() const;
    ui::Size CGSizeForTable() const { return contentFrame().size; }
    void configNavBar();
    void updateUI();
    void setOthersHidden(bool hidden);
    void startSearch(const std::string& text);

    void loadChildViewControllers() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;

protected:
    void loadView() override;
};

class RLImagePOIListViewController : public OstraSearchPOIViewController {
public:
    static constexpr const char* kClassName = "RLImagePOIListViewController";
    static std::shared_ptr<RLImagePOIListViewController> initWithDefaultView();
    std::string className() const override { return kClassName; }

    void modelDidLoad() override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

protected:
    void choosePoi(const std::shared_ptr<OstraPOI>& poi) override;
    void openNewPoi() override;

private:
    std::shared_ptr<RLImagePOIPickerViewController> picker() const;
};
