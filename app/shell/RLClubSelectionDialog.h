#pragma once
// The title pickers of the in-app browser: a page that lists clubs (places,
// each with its clubs) or a family of travel products hands the list over,
// and a tap on the browser's title opens one of these dialogs over it.
//
// RLClubSelectionDialog: a place column and a club column. The list is
//   {"current": {"label", "place"}, "history": [{"label", "activities":
//   [{"label", "title", "link"}, ...]}, ...]}
// It opens on the first place whose "label" is current."place" (the first
// place when none is). A place row only switches the club column; a club
// row hands the club to the delegate, its "label" replaced by the place's
// label followed directly by the club's ("Beijing" + "Hiking" ->
// "BeijingHiking"), then the dialog goes. A list whose "history" is
// missing, empty or not a list shows no rows; entries that are not objects
// show as empty rows and choose nothing.
//
// RLTravelProductSelectionDialog: one column of products [{"title",
// "is_current", "return_value"}, ...]; shown with the current product in the
// middle; a row hands the product to the delegate, then the dialog goes.
//
// Both are made from their nibs (create<T>(), registerNibs() once), keep
// their delegate weakly and make no request. Main loop only.
#include <memory>
#include <string>

#include "app/widgets/RLBaseDialog.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"

class RLClubSelectionDialogDelegate {
public:
    virtual ~RLClubSelectionDialogDelegate() = default;
    virtual void onSelectClub(const Json& club) = 0;
};

class RLTravelProductSelectionDialogDelegate {
public:
    virtual ~RLTravelProductSelectionDialogDelegate() = default;
    virtual void onSelectProduct(const Json& product) = 0;
};

class RLClubSelectionDialog : public RLBaseDialog, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "RLClubSelectionDialog";
    static constexpr const char* kPlaceCell = "place_cell_identifier";
    static constexpr const char* kClubCell = "club_cell_identifier";

    using RLBaseDialog::RLBaseDialog;
    std::string className() const override { return kClassName; }
    // The nib's first object, both tables reloaded.
    static std::shared_ptr<RLClubSelectionDialog> create();
    // Registers the nibs of both dialogs (once per process).
    static void registerNibs();

    void initialize() override;
    // Keeps the list and selects the current place.
    void setData(const Json& data);
    const Json& data() const { return data_; }
    void showInView(const std::shared_ptr<ui::View>& host) override;
    // The selected place's label and the club's label, without separator.
    std::string titleForSelectedClub(const Json& club) const;

    std::shared_ptr<ui::TableView> placeTable;
    std::shared_ptr<ui::TableView> clubTable;
    int placeIndexSelected = 0;
    std::weak_ptr<RLClubSelectionDialogDelegate> delegate;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 44; }
    bool shouldHighlightRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return false; }
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

private:
    void reloadTables();
    const Json* places() const;
    const Json* clubsOfSelectedPlace() const;

    Json data_ = nullptr;
};

class RLTravelProductSelectionDialog : public RLBaseDialog,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "RLTravelProductSelectionDialog";
    static constexpr const char* kProductCell = "productcell";

    using RLBaseDialog::RLBaseDialog;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLTravelProductSelectionDialog> create();

    void initialize() override;
    void setProductList(const Json& products);
    const Json& productList() const { return productList_; }
    void showInView(const std::shared_ptr<ui::View>& host) override;
    // The row of the first current product, or nullopt.
    std::optional<int> currentRow() const;

    std::shared_ptr<ui::TableView> table;
    std::weak_ptr<RLTravelProductSelectionDialogDelegate> delegate;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 51; }
    bool shouldHighlightRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return false; }
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

private:
    Json productList_ = nullptr;
};
