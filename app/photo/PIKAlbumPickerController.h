#pragma once
// The album list of the multi-photo picker: one row per album of the photo
// library (name, photo count, poster picture), the albums with most photos
// first, re-sorted as each album arrives. The title says "Loading..." until
// the first album arrives. Cancel and Camera in the bar go to the picker; a
// row opens that album's photo grid. A library that refuses or fails
// leaves the list empty, titled "Loading...", behind an "Error" alert.
// Portrait only. Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/photo/PIKImagePickerController.h"
#include "platform/core/Error.h"
#include "platform/ui/TableViewController.h"

namespace media {
class AssetsGroup;
}

class PIKAlbumPickerController : public ui::TableViewController, public PIKAssetSelectionDelegate {
public:
    static constexpr double kRowHeight = 57;
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kLoadingTitle = "Loading...";

    static std::shared_ptr<PIKAlbumPickerController> create() { return std::make_shared<PIKAlbumPickerController>(); }
    // The list starts below the bar (nothing of it hides under the bar).
    PIKAlbumPickerController() { edgesForExtendedLayout = ui::RectEdgeNone; }
    std::string className() const override { return "PIKAlbumPickerController"; }

    std::shared_ptr<media::PhotoLibrary> library;
    std::weak_ptr<PIKAssetSelectionDelegate> parent;
    std::vector<std::shared_ptr<media::AssetsGroup>> assetGroups;
    // Why the albums could not be read, once the library has said so.
    const std::optional<core::Error>& loadError() const { return loadError_; }
    // The failure alert's message: "Album Error: <description> - <recovery
    // suggestion>" (the suggestion of a refusal is the settings hint).
    static std::string albumErrorMessage(const core::Error& error);

    void viewDidLoad() override;
    // Passes the grid's choice on to the parent unchanged.
    void selectedAssets(const PIKAssetList& assets) override;

    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskPortrait; }

private:
    void preparePhotos();
    void albumArrived(const std::shared_ptr<media::AssetsGroup>& group);
    void albumsFailed(const core::Error& error);
    std::shared_ptr<PIKImagePickerController> picker() const;
    std::vector<int> counts_;  // photos of each listed album, in list order
    std::optional<core::Error> loadError_;
};
